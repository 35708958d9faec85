// CTableMapDlg: the restaurant's floor plan (form 242). Five pages ("Section 1" to "Section 5"),
// each a picture (c:\pos\TablePage0.bmp to TablePage4.bmp) under up to 100 table buttons that
// show their number (or number and server) in their status colour; a touched table types its
// number into the engine's input ('^', three digits, CR). With "Enable table edit" the tables of
// the page on view are placed from the number list and dragged over the picture; Exit (and Esc)
// keeps the layout in C:\POS\CDialog.Ini, which the map reads when it is created. "Status ALL"
// and "Status OPEN" list the file server's table status report (report 64, fetched when the
// map is created) and colour the tables from it by how long they have been open.
//
// The key view keeps one map as its modeless panel, full screen and hidden until the engine
// shows it, and runs another modally.
#pragma once

#include <QImage>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/records/settings_archive.h"
#include "terminal/shell/window/colour_button2.h"
#include "terminal/shell/window/modal_run.h"
#include "terminal/shell/window/model/window_placement.h"

class QCheckBox;
class QListWidget;

namespace pos::shell {

class CBtnEnh;
class CReportListCtrl;
class CTableMapDlg;
class CTSock;

class CTable : public CColorButton2 {
  public:
    // The status colours (faces) 0 to 3: white, green, yellow, red.
    static constexpr std::array<ColourRef, 4> kStatusFaces = {0xFFFFFF, 0x00C800, 0x00FFFF, 0x0000FF};
    static constexpr ColourRef kThirdColour = 0xFF0000;
    // The number's colour on a face: black on a light face, white on a dark one.
    static ColourRef TextColourOn(ColourRef face);

    explicit CTable(QWidget* parent = nullptr) : CColorButton2(parent) {}

    // The status and, when given, the owner; a status outside 0-3 is kept without a colour change.
    void SetStatus(int status, CTableMapDlg* owner = nullptr);
    // The number and its caption "%3d" (no caption for 0 or less).
    void SetNumber(int number);
    void SetServerLabel(std::string_view text);
    void SetOnPage(bool on);
    void SetPlaced(bool placed);

    bool placed() const { return placed_; }
    bool on_page() const { return on_page_; }
    int number() const { return number_; }
    int status() const { return status_; }
    int stored_control_id() const { return control_id_; }
    const std::string& label() const { return label_; }

    // Restores what the map's archive held for the button.
    void restore(int control_id, bool placed, int number, int status, std::string label);

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    void show_by_rule();

    bool placed_ = false;
    int control_id_ = 0;
    bool on_page_ = false;
    std::string label_;
    CTableMapDlg* owner_ = nullptr;
    int number_ = 0;
    int status_ = 0;
};

// One row of the status list from a report line, as the list shows it (11 texts).
std::array<std::string, 11> table_status_row(std::string_view line, int now_minutes);
// Whether "Status OPEN" lists the line: its closing time is 00:00 and its state is not closed.
bool table_still_open(std::string_view line);
// The table number of a report line (columns 1-3) and the colour status it gets at the minute of
// the day: 0 closed, 1 open, 2 open above 60 minutes, 3 above 120.
int table_report_number(std::string_view line);
int table_report_status(std::string_view line, int now_minutes);

// Where the map finds its server and its key view.
struct TableMapHost {
    CTSock* link = nullptr;                     // the terminal's main link (none: no report is fetched)
    bool remote_server = false;                 // the file server is another computer (its files on F:)
    std::function<void(int)> queue_table_keys;  // a touched table's number to the engine
    std::function<int()> key_view_bottom;       // the key view's bottom edge on the screen
};

class CTableMapDlg : public FormDialog, public shared::SettingsObject {
  public:
    static constexpr int kFormId = 242;
    static constexpr int kPages = 5;
    static constexpr int kTablesPerPage = 100;
    static constexpr int kTables = kPages * kTablesPerPage;
    static constexpr int kFirstTableId = 3000;
    static constexpr int kStatusReport = 64;

    static constexpr int kExitId = 1156;
    static constexpr int kSection1Id = 1158;
    static constexpr int kSection2Id = 1157;
    static constexpr int kSection3Id = 1159;
    static constexpr int kSection4Id = 1160;
    static constexpr int kSection5Id = 1161;
    static constexpr int kStatusAllId = 1253;
    static constexpr int kStatusOpenId = 1255;
    static constexpr int kClearStatusId = 1254;
    static constexpr int kEditId = 1072;
    static constexpr int kNumberListId = 1218;
    static constexpr int kStatusListId = 1216;

    // The panel (no parent; CreatePanel makes its window).
    explicit CTableMapDlg(TableMapHost host);
    // The modal map over the parent window.
    CTableMapDlg(QWidget* parent, TableMapHost host);
    ~CTableMapDlg() override;

    // The panel: full screen, its bottom at the key view's bottom, hidden; 1.
    int CreatePanel();
    // Fills the lists, fetches the status report and builds the tables from the archive (or the
    // defaults). Runs once per object.
    void OnInitDialog();
    // The table view of the current page, shown, the number list hidden.
    void ShowMap();
    void SetTableStatus(int table, int status);
    void SetTableServer(int table, std::string_view text);

    // Fetches the server's report into C:\report and remembers its name (the window side keeps
    // one such name: "XX" until a fetch, empty after a failed one).
    static void RequestStatusReport(const TableMapHost& host, int report);
    static std::string& report_name();

    // The form's commands.
    void OnSection(int page);
    void OnTableView();
    void OnStatusView(int mode);
    void OnEditToggled(bool editing);
    void OnNumberChosen(int entry);
    void OnExit();
    void OnTableClicked(CTable& table);
    void OnTableMoved();

    CTable* placing() const { return placing_; }

    // Exit and Esc store the layout; Enter ends without storing.
    void reject() override;

    std::string runtime_class_name() const override { return "CDialog"; }
    void Serialize(shared::Archive& ar) override;

    CTable* table(int position) const { return tables_[static_cast<std::size_t>(position)]; }
    // The first table of the page with the number (1-100), or none.
    CTable* table_on_page(int page, int number) const;
    int current_page() const { return current_page_; }
    const std::string& picture_path() const { return picture_path_; }
    const QImage& picture() const { return picture_; }
    bool editing() const;
    CBtnEnh* button(int id) const;
    QCheckBox* edit_box() const { return edit_; }
    QListWidget* number_list() const { return numbers_; }
    CReportListCtrl* status_list() const { return status_; }
    const std::array<int, 11>& column_widths() const { return widths_; }

  protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // While editing, a touch on the floor sets the table last put on the page there.
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    struct StoredTable {
        WindowPlacement placement;
        std::int32_t status = 0;
        std::int32_t number = 0;
        std::string label;
        std::int32_t control_id = 0;
        std::int32_t placed = 0;
    };

    void build_form();
    void init_status_list();
    void create_tables();
    void apply(const std::vector<StoredTable>& stored, int page);
    void load_picture();
    void mark_pages();
    void fill_status_list(int mode);
    void colour_from_report();
    void redraw();

    TableMapHost host_;
    QListWidget* numbers_ = nullptr;
    CReportListCtrl* status_ = nullptr;
    int page_count_ = kPages;
    std::array<int, kPages> tables_per_page_{};
    std::string picture_path_;
    int current_page_ = 0;
    std::array<int, 11> widths_{};
    std::vector<CTable*> tables_;
    QImage picture_;
    QCheckBox* edit_ = nullptr;
    bool initialised_ = false;
    // The table just put on the page from the number list, which a touch on the floor places.
    CTable* placing_ = nullptr;
    // What a load read, applied once the whole archive is there.
    std::vector<StoredTable> loaded_;
    std::int32_t loaded_page_ = 0;
};

}  // namespace pos::shell
