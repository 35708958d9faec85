// CPresetMaskDlg: the preset key tables' editor (form 426). A table is 10 rows of 10 keys, each an
// item number and a colour number, kept on the file server as three pages ("14tt       p" and
// blanks: page '1' the items of rows 0-4, page '2' those of rows 5-9, page '4' the colours). The
// editor shows one half of the table (5 keys across, 10 down) on a grid of its own, right of its
// form: a touch on a group row of the PLU list starts that group's table, then a touch on an item
// row and a cell puts the item there, a colour button and a cell colours it, Delete and a cell
// empty it. SAVE writes the three pages back; Show lays the table out on the key screen's grid,
// Back takes it off again.
//
// A page that is not on file starts empty; a page that cannot be read leaves no table active, so
// that SAVE never writes over a table it did not read. Enter and Esc end the editor as Exit does.
#pragma once

#include <QPointer>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/shell/window/button_grid_dlg.h"
#include "terminal/shell/window/modal_run.h"

namespace pos::shell {

class CBtnEnh;
class CColorButton2;
class CReportListCtrl;
class CTSock;
class KeyPictures;
class RecordTable;

// What the editor works with: the file server's link, the engine's memory tables (the PLU index)
// and the key screen it runs over.
struct PresetKeyScreen {
    CTSock* link = nullptr;         // none: every request fails
    RecordTable* tables = nullptr;  // none: an empty PLU index
    const KeyPictures* pictures = nullptr;
    ScreenSize screen{800, 600};
    CButtonGridDlg* grid = nullptr;  // the key screen's preset grid (none: not built)
    std::function<void()> hide_keypad;
};

// A colour number's face and text colours (0 reads as 9; numbers outside 1-17 as 9 too).
struct PresetColour {
    ColourRef face;
    ColourRef text;
};
PresetColour preset_colour(int number);

class CPresetMaskDlg : public FormDialog, public PresetEditor {
  public:
    static constexpr int kFormId = 426;
    static constexpr int kListId = 1455;
    static constexpr int kStatusId = 1462;
    static constexpr int kHalfId = 1407;
    static constexpr int kSaveId = 1456;
    static constexpr int kShowId = 1459;
    static constexpr int kDeleteId = 1408;
    static constexpr int kBackId = 1157;
    static constexpr int kExitId = 1156;
    static constexpr int kHelpId = 1406;
    // The colour buttons of the colour numbers 1 to 17.
    static constexpr std::array<int, 17> kColourIds{1002, 1005, 1008, 1001, 1004, 1007, 1000, 1003, 1006,
                                                    1039, 1043, 1045, 1044, 1041, 1040, 1042, 1048};
    static constexpr std::size_t kPageSize = 260;
    static constexpr std::size_t kRecordSize = 258;
    static constexpr std::size_t kPanelSize = 950;
    static constexpr char kHelpFile[] = "C:\\POSHelp\\PresetEdits.rtf";

    using Page = std::array<std::uint8_t, kPageSize>;

    CPresetMaskDlg(QWidget* parent, PresetKeyScreen key_screen);
    ~CPresetMaskDlg() override;

    // The list filled from the PLU index, no table active, the left half, the grid blank and
    // placed right of the editor at the screen's left edge.
    void OnInitDialog();

    void FillPluList();
    void BlankGrid();
    void BuildGrid(bool read);
    void OnListClick(int row);
    void OnListDoubleClick(int row);
    // A touched cell of either grid: grid row 0-4 (across), column 0-9 (down).
    void EditPresetButton(int row, int column) override;
    void SelectColour(int number);
    void OnDelete();
    void SaveTable();
    void OnShow();
    void OnBack();
    void OnLeftRight();
    void OnHelp();
    void OnExit();

    CReportListCtrl* list() const { return list_; }
    CBtnEnh* button(int id) const;
    CColorButton2* colour_button(int number) const;
    CButtonGridDlg* grid() const { return grid_; }
    // The image of page '1', '2' or '4'.
    const Page& page(char which) const;
    const std::array<std::uint8_t, kPanelSize>& panel_table() const { return panel_; }
    int active_table() const { return table_; }
    bool right_half() const { return right_; }
    bool clear_mode() const { return clear_; }
    bool assign_mode() const { return assign_; }
    bool colour_mode() const { return colour_; }
    // Whether Show or Back changed the key screen's grid while the editor ran.
    bool key_screen_grid_changed() const { return key_screen_grid_changed_; }

    // Enter and Esc end the editor as Exit does.
    void accept() override { OnExit(); }
    void reject() override { OnExit(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    Page& page_image(char which);
    static std::string page_key(int table, char which);
    void NewTablePage(char which);
    // false when the server did not answer or did not bring back the page (the image then as it was).
    bool read_page(char which);
    bool write_page(char which);
    // The 8-character name of the index entry of the item number, none when it is not there.
    std::optional<std::string> item_name(std::int32_t number) const;
    void set_panel_entry(int row, int column, std::optional<std::string_view> caption, const PresetColour& c);
    void select_row(int row);
    void start_table(int table);
    void show_active();
    void WarnNoMask();
    // Show lends the key screen's grid to the editor's window; Back and the editor's end give it
    // back to the key screen, at its place there.
    void lend_key_screen_grid();
    void return_key_screen_grid();

    PresetKeyScreen key_screen_;
    Page page1_{};
    Page page2_{};
    Page page4_{};
    std::array<std::uint8_t, kPanelSize> panel_{};
    int table_ = 0;
    bool right_ = false;
    bool clear_ = false;
    bool assign_ = false;
    bool colour_ = false;
    int colour_number_ = 0;
    std::string plu_;
    std::string name_;
    std::string table_text_;
    bool key_screen_grid_changed_ = false;
    bool grid_lent_ = false;
    QPointer<QWidget> grid_home_;
    QRect grid_home_rect_;
    int form_width_ = 0;
    int full_width_ = 0;

    CReportListCtrl* list_;
    CBtnEnh* status_;
    CButtonGridDlg* grid_;
    QWidget* form_;
};

}  // namespace pos::shell
