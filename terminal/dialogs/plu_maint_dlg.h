// CPluMaintDlg: the manager's PLU editor (form 428). The PLUs of the terminal's item index in a
// list; a touched or typed PLU's record ("18" + the 5-character number + 15 blanks) read from the
// file server into the form, whose fields show as the kind of PLU needs (a '9' number, a group
// or header number, an item); Accept writes the record back over the terminal's main link, Delete
// removes a record read from the server, and a number not in the list starts a new record, which
// only Accept writes. The key pictures are offered in a second list.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/shell/files/key_bitmaps.h"
#include "terminal/shell/window/modal_run.h"

class QLabel;
class QLineEdit;

namespace pos::shell {

class CBtnEnh;
class CColorButton2;
class CReportListCtrl;
class CTSock;
class KeyPictures;
class RecordTable;

// What the editor works with: the link (none: every request fails), the engine's tables with
// the item index, how many index entries to list, and the document's key pictures and their names.
struct PluServer {
    CTSock* link = nullptr;
    RecordTable* tables = nullptr;
    int index_count = 0;
    const KeyPictures* pictures = nullptr;
    KeyBitmapNames picture_names{};
};

// The cents that a typed amount stands for: digits and at most one point, with blanks around
// them and a leading minus allowed (a stored amount below 0 shows so); with the point it is in
// currency units and has at most two decimals, without one it is in cents; blanks alone are 0.
enum class TypedAmount { kCents, kNotAnAmount, kTooLarge };
TypedAmount typed_cents(std::string_view text, std::int32_t& cents);

class CPluMaintDlg : public FormDialog {
  public:
    static constexpr int kFormId = 428;
    static constexpr std::size_t kRecordSize = 258;

    static constexpr int kPluListId = 1463;
    static constexpr int kPictureListId = 1473;
    static constexpr int kPictureButtonId = 1002;
    static constexpr int kNumberId = 1464;
    static constexpr int kShortNameId = 1465;
    static constexpr int kLongNameId = 1466;
    static constexpr int kTaxLabelId = 1497;
    static constexpr int kHelpButtonId = 1406;
    static constexpr int kDeleteButtonId = 1408;
    static constexpr int kAcceptButtonId = 1398;
    static constexpr int kClearButtonId = 1162;
    static constexpr int kExitButtonId = 1156;

    using Record = std::array<std::uint8_t, kRecordSize>;

    CPluMaintDlg(QWidget* parent, PluServer server);

    // Both lists filled, the form empty with Accept and Delete disabled.
    void OnInitDialog();

    // The handlers of the form's lists, buttons and fields.
    void OnPluListClick(int row);
    void OnPictureListClick(int row);
    void OnAccept();
    void OnDelete();
    void ClearForm();
    void OnHelp();
    void OnPluNumberFocus();
    void OnShortNameFocus();

    CReportListCtrl* plu_list() const { return plu_list_; }
    CReportListCtrl* picture_list() const { return picture_list_; }
    CColorButton2* picture_button() const { return picture_; }
    CBtnEnh* button(int id) const;
    QLineEdit* edit(int id) const;
    QLabel* label(int id) const;
    std::string text(int id) const;
    void set_text(int id, std::string_view text);
    bool loaded() const { return loaded_; }
    bool new_record() const { return new_record_; }
    const Record& record() const { return image_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    enum class Read { kRecord, kNotOnFile, kNoAnswer };

    void FillPluList();
    void FillPictureList();
    void BlankFields();
    void ApplyFieldRules();
    void ShowSpecialLayout();
    void ShowGroupLayout();
    void ShowItemLayout();
    void StartNewRecord(const std::string& number);
    void LoadListedPlu(int row);
    // Reads the PLU into the image and shows what the read brought: its record, the new-record
    // form for the number when it is not on file, or (no answer) a message and the empty form.
    void ReadAndShow(const std::string& number);
    void ShowRecord(const std::string& number);
    void show_image(const std::string& number);
    Read read_record(const std::string& number);
    bool write_record();
    // After an Accept: the file server rebuilds its item file (the reply is not examined).
    void NotifyPluSaved();
    void show_picture(int slot);
    void drop_picture();
    void set_state(int id, bool enabled, bool shown);
    void set_enabled(int id, bool enabled);
    void set_shown(int id, bool shown);
    void show_label(int id, bool shown);
    void show_headings();
    void focus_number();
    int list_row_of(const std::string& number) const;
    // The row's place in the list.
    int add_plu_row(const std::string& number, const std::string& name);
    void set_buttons(bool enabled);

    PluServer server_;
    Record image_{};
    bool loaded_ = false;
    bool new_record_ = false;
    bool not_found_ = false;
    // The focus set by the form itself is no operator's move to a field.
    bool own_focus_ = false;
    std::string clicked_number_;
    std::string shown_short_name_;
    std::map<int, QLabel*> captions_;  // each edit's caption
    std::map<int, bool> labels_wanted_;

    CReportListCtrl* plu_list_;
    CReportListCtrl* picture_list_;
    CColorButton2* picture_;
    QLabel* prices_heading_ = nullptr;
    QLabel* schedule_heading_ = nullptr;
};

}  // namespace pos::shell
