/*
 * Edits employee records kept on a file server, each employee having a sales record and a time
 * record that share one card number. A report the server writes fills the pick list; touching a
 * row reads both records into two memory images, and the form is painted from the sales image. The
 * form remembers the text it painted, so that Accept carries back into the image just the fields
 * whose text differs, then writes both images. An addition starts from blank images and needs a
 * card number accepted before it is saved; a deletion writes the images back with their record
 * numbers negated. The images, their record numbers and the loaded and adding flags are shared
 * state, so the order of clearing, reading, showing and collecting matters.
 */
#include "terminal/dialogs/employee_edit_dlg.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "terminal/dialogs/form_widgets.h"
#include "common/hostlink/ctsock.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/message_box.h"
#include "terminal/shell/window/report_list_ctrl.h"
#include "terminal/shell/widgets/touch_keys.h"

namespace pos::shell {

namespace {
namespace employee {

using form::line_edit;
using form::padded;
using form::paint;

// Colours are held as blue, green, red from the high byte down: 0xC8FFFF is blue 0xC8 (200), green
// 255, red 255.
constexpr ColourRef kDialogBrush = 0xC8FFFF;  // RGB 255,255,200
constexpr ColourRef kLabelFace = 0xB4FFFF;    // RGB 255,255,180
constexpr ColourRef kYesNoFace = 0x50FFFF;    // RGB 255,255,80
constexpr ColourRef kPanelText = colour::kBlack;
constexpr ColourRef kPanelFace = 0xFF0000;  // RGB 0,0,255

// Both templates fill the 22 key bytes exactly. The "xxxx" at offset 2 is the place of the card
// number, which set_card() writes over before a key is used for a read.
constexpr char kSalesTemplate[] = "19xxxx            0002";
constexpr char kTimeTemplate[] = "19xxxx                ";
constexpr std::size_t kKeySize = 22;
constexpr std::size_t kCard = 2;
constexpr std::size_t kCardSize = 4;
constexpr std::size_t kTimeKeyTail = 18;  // the time record's key has blanks from here
// The one-character flags and digits at 58 to 62 lie below this limit and start as blanks; the
// two-byte numbers, the first of them at 72, lie above it and start as 0.
constexpr std::size_t kZeroFrom = 70;     // a cleared image is zero from here on
constexpr std::size_t kRecordNumber = 256;

constexpr std::size_t kLongName = 22;
constexpr std::size_t kLongNameSize = 24;
constexpr std::size_t kShortName = 46;
constexpr std::size_t kShortNameSize = 12;
// The two names adjoin: 22 + 24 = 46, where the short name starts. SaveEmployee() relies on this
// to copy both, 36 bytes, in one go.
constexpr std::size_t kNamesSize = kLongNameSize + kShortNameSize;

// The schedule row the form shows is the first weekday's pair (day d at 92 + 4d).
constexpr std::size_t kTimeIn = 96;
constexpr std::size_t kTimeOff = 98;
constexpr std::size_t kJob = 128;

constexpr std::uint16_t kFunctionRead = 2;
constexpr std::uint16_t kFunctionWrite = 9;
constexpr std::uint16_t kFunctionService = 12;
constexpr std::uint16_t kReadMode = 1;
constexpr std::uint16_t kAccountabilityReport = 14;
constexpr int kReportFileNumber = 4;
constexpr int kWriteReplyLimit = 260;
constexpr int kServiceReplyLimit = 40;

constexpr char kYes[] = "Yes";
// The trailing blank is part of the value and makes it as long as "Yes". The code compares against
// kYes, so whatever is not exactly "Yes" counts as no.
constexpr char kNo[] = "No ";
constexpr char kPin[] = "****";
constexpr int kDrawerCodeDigits = 5;

// The one-character flags and their value for "Yes".
struct CharFlag {
    int id;
    const char* label;
    std::size_t offset;
    char yes;
};
constexpr CharFlag kCharFlags[] = {
    {1575, "Use Current Server Name", 59, '1'},
    {1576, "Ignore 25 Open Limit", 60, '1'},
    {1577, "Training Mode", 61, '9'},
};

// A two-byte flag: 1 shows as "Yes" and any other value as "No ". A value such as 2 survives a
// save unless the field's text was changed, and then 1 or 0 is stored.
struct WordFlag {
    int id;
    const char* label;
    std::size_t offset;
};
constexpr WordFlag kWordFlags[] = {
    {1556, "Auto Account Assign", 72}, {1557, "Guest Count Prompt", 76},
    {1558, "Self Route", 80},          {1555, "Restrict Tendering", 82},
    {1554, "Enforce Card Access", 92}, {1570, "Zero Accountability at time IN", 94},
    {1569, "Restrict Transfers", 96},
};

// The one-digit character fields.
struct DigitField {
    // The digit is stored as a character, '0' to '9', not as a binary number.
    int id;
    const char* label;
    std::size_t offset;
};
constexpr DigitField kDigitFields[] = {
    {CEmployeeEditDlg::kTaxOverrideId, "Tax Override", 58},
    {CEmployeeEditDlg::kLocationId, "Location Switch", 62},
};

// The number fields.
struct NumberField {
    int id;
    const char* label;
    std::size_t offset;
    int limit;
};
constexpr NumberField kNumberFields[] = {
    {CEmployeeEditDlg::kClassId, "Employee Classification", 74, 0},
    {CEmployeeEditDlg::kDrawerCodeId, "Drawer Access Code", 78, 0},
    {CEmployeeEditDlg::kCopiesId, "Copies Accountability at time OUT", 90, 1},
};

// The position in this table equals the leading digit, and the first two characters are what
// OnClassificationChosen() puts in the class field. A new entry must keep the digit first and a
// blank or a second digit after it.
constexpr const char* kClasses[] = {
    "0 House Labor",
    "1 DR Server",
    "2 Lounge CW",
    "3 Dr CW",
    "4 Bartender",
    "5 Cashier",
    "6 nnnn Account Server",
    "7 Open Account 6ch Svr",
    "8 Table Restricted Srv",
    "9 Manager",
};

struct Button {
    int id;
    const char* caption;
};
constexpr Button kButtons[] = {
    {CEmployeeEditDlg::kScheduleButtonId, "Time and Attendance"},
    {CEmployeeEditDlg::kAddButtonId, "Add Employee"},
    {CEmployeeEditDlg::kDeleteButtonId, "Delete Employee"},
    {CEmployeeEditDlg::kAcceptButtonId, "Accept Changes"},
    {CEmployeeEditDlg::kExitButtonId, "Exit"},
};

QLabel* label(QWidget* parent, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    paint(l, kLabelFace);
    return l;
}

// Text of nothing but blanks gives an empty string; trailing blanks are kept.
std::string without_leading_blanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

// Returns exactly size bytes, padding and zero bytes included. The caller must keep offset + size
// within the record, as nothing is checked here.
std::string field(const CEmployeeEditDlg::Record& r, std::size_t offset, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(r.data() + offset), size);
}

// Longer text is cut and shorter text padded, so the field is overwritten whole and no letters of
// an earlier, longer value stay behind.
void put_field(CEmployeeEditDlg::Record& r, std::size_t offset, std::string_view text, std::size_t size) {
    const std::string p = padded(std::string(text.substr(0, size)), size);
    std::memcpy(r.data() + offset, p.data(), size);
}

// Clock times are decimal HHMM numbers: 1730 gives 17 * 60 + 30 = 1050 minutes.
int minutes_of(int hhmm) {
    return hhmm / 100 * 60 + hhmm % 100;
}

}  // namespace employee
}  // namespace

// The name carries month and day, so 5 March gives "RP040305"; tm_mon counts from 0, hence the +
// 1. When the server is this computer the local disk is used, otherwise the server's share.
std::string employee_report_path(const EmployeeServer& server, const std::tm& local) {
    char name[32];
    std::snprintf(name, sizeof name, "RP%02d%02d%02d", employee::kReportFileNumber, local.tm_mon + 1,
                  local.tm_mday);
    if (server.server_name == server.computer_name) return std::string("C:\\POS\\") + name;
    return "\\\\" + server.server_name + "\\C\\POS\\" + name;
}

std::string on_shift_text(int time_in, int time_off) {
    int minutes = employee::minutes_of(time_off) - employee::minutes_of(time_in);
    // A shift that ends at a lower clock time runs past midnight. 2200 to 0600 gives 360 - 1320 =
    // -960, plus 1440 makes 480 minutes, shown as "08:00". Equal times give "00:00", not a full
    // day.
    if (time_off < time_in) minutes += 24 * 60;
    char text[16];
    std::snprintf(text, sizeof text, "%2.2d:%2.2d", minutes / 60, minutes % 60);
    return text;
}

// ---- the schedule dialog ----

CEmployeeScheduleDlg::CEmployeeScheduleDlg(QWidget* parent)
    : FormDialog(parent, kFormId, "CEmployeeScheduleDlg",
                 "Employee Time and Attendance variables and schedules") {
    // One row of edits under two rows of headings. The control ids in this table are how
    // OnTimeAndAttendance() fills the edits and reads them back, through set_text() and text().
    auto* grid = new QGridLayout;
    const struct {
        int id;
        const char* heading;
        const char* second;
    } columns[] = {
        {kNameId, "", ""},           {kTimeInId, "TimeIn", "HHMM"}, {kTimeOffId, "TimeOff", "MMHH"},
        {kOnShiftId, "OnShift", ""}, {kJobId, "Job", ""},
    };
    grid->addWidget(new QLabel(QStringLiteral("Monday"), this), 2, 0);
    int column = 1;
    for (const auto& c : columns) {
        grid->addWidget(new QLabel(QString::fromLatin1(c.heading), this), 0, column);
        grid->addWidget(new QLabel(QString::fromLatin1(c.second), this), 1, column);
        grid->addWidget(employee::line_edit(this, c.id, 0), 2, column);
        ++column;
    }
    auto* progress = new QProgressBar(this);
    set_control_id(progress, kProgressId);
    progress->setValue(0);
    const auto [ok, cancel] = make_ok_cancel();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progress, 1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

QLineEdit* CEmployeeScheduleDlg::edit(int id) const {
    return find_control<QLineEdit>(const_cast<CEmployeeScheduleDlg*>(this), id);
}

// A control that is not found reads as empty text, and set_text() ignores it in the same way.
std::string CEmployeeScheduleDlg::text(int id) const {
    const QLineEdit* e = edit(id);
    return e ? system_text(e->text()) : std::string();
}

void CEmployeeScheduleDlg::set_text(int id, std::string_view text) {
    if (QLineEdit* e = edit(id)) e->setText(screen_text(text));
}

// ---- the employee editor ----

CEmployeeEditDlg::CEmployeeEditDlg(QWidget* parent, EmployeeServer server)
    : FormDialog(parent, kFormId, "CEmployeeEditDlg", kCaption), server_(std::move(server)) {
    using namespace employee;
    paint(this, kDialogBrush);

    // Card number, short name and the classification along the top, the long name under them:
    // each name field wide enough for its name whole.
    auto* top = new QHBoxLayout;
    auto* second = new QHBoxLayout;
    const struct {
        int id;
        const char* caption;
        int limit;
    } names[] = {
        {kCardId, "CardNbr", 4}, {kShortNameId, "Short Name", 12}, {kLongNameId, "Employee Long Name", 24}};
    for (const auto& n : names) {
        QHBoxLayout* row = n.id == kLongNameId ? second : top;
        row->addWidget(label(this, n.caption));
        QLineEdit* e = line_edit(this, n.id, n.limit);
        // The filter lets eventFilter() see the focus come and go: the card number is checked when
        // its edit loses the focus.
        e->installEventFilter(this);
        form::show_letters(e, n.limit);
        row->addWidget(e, n.id == kLongNameId ? 2 : 1);
        if (n.id == kShortNameId) short_name_ = e;
    }
    second->addStretch(1);
    combo_ = new QComboBox(this);
    set_control_id(combo_, kClassComboId);
    for (const char* c : kClasses) combo_->addItem(QString::fromLatin1(c));
    // Starts with no entry chosen. The activated signal comes from the user's choice and not from
    // setCurrentIndex(), and it comes again when the same entry is picked twice, so the class
    // field can be filled again after it was typed over.
    combo_->setCurrentIndex(-1);
    connect(combo_, &QComboBox::activated, this, [this](int entry) { OnClassificationChosen(entry); });
    top->addWidget(combo_, 1);

    list_ = new CReportListCtrl(this);
    set_control_id(list_, kListId);
    // An item that is not at the top level gives index -1, which LoadEmployee() turns away.
    connect(list_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { LoadEmployee(list_->indexOfTopLevelItem(item)); });

    // The record's fields in two columns of label and edit.
    auto* fields = new QGridLayout;
    int row = 0;
    auto place = [&](const char* caption, QLineEdit* e) {
        const int column = row % 2 * 2;
        fields->addWidget(label(this, caption), row / 2, column);
        fields->addWidget(e, row / 2, column + 1);
        ++row;
    };
    for (const auto& f : kNumberFields) {
        QLineEdit* e = line_edit(this, f.id, f.limit);
        e->installEventFilter(this);
        wants_digit_pad(e);
        // The drawer code shows its "****", or the code typed (a u16, five digits), whole.
        if (f.id == kDrawerCodeId) form::show_letters(e, kDrawerCodeDigits);
        place(f.label, e);
    }
    for (const auto& f : kDigitFields) {
        QLineEdit* e = line_edit(this, f.id, 0);
        e->installEventFilter(this);
        wants_digit_pad(e);
        place(f.label, e);
    }
    auto yes_no = [&](int id, const char* caption) {
        QLineEdit* e = line_edit(this, id, 3);
        // Being read-only is also the mark by which eventFilter() tells a Yes/No field from a
        // typed one, so another read-only edit with this filter would be toggled too.
        e->setReadOnly(true);
        // Only a touch toggles the field; Tab and Enter pass it by.
        e->setFocusPolicy(Qt::ClickFocus);
        paint(e, kYesNoFace);
        e->installEventFilter(this);
        place(caption, e);
    };
    for (const auto& f : kCharFlags) yes_no(f.id, f.label);
    for (const auto& f : kWordFlags) yes_no(f.id, f.label);

    message_ = new CBtnEnh(this);
    set_control_id(message_, kMessageId);
    message_->SetCaptionEx("Message", kPanelText, kPanelFace);
    message_->set_word_wrap(true);
    message_->setMinimumHeight(40);
    message_->hide();

    auto* buttons = new QHBoxLayout;
    for (const auto& b : kButtons) {
        auto* button = new CBtnEnh(this);
        set_control_id(button, b.id);
        button->SetCaptionEx(b.caption, colour::kBlack, 0xC0C0C0);
        button->set_word_wrap(true);
        button->setMinimumSize(96, 44);
        buttons->addWidget(button);
    }
    // The handlers are attached by looking the buttons up by id, so the loop above must have
    // created them first. Exit drops the images without writing them.
    button(kExitButtonId)->on_click = [this] { reject(); };
    button(kDeleteButtonId)->on_click = [this] { OnDeleteEmployee(); };
    button(kAddButtonId)->on_click = [this] { OnAddEmployee(); };
    button(kAcceptButtonId)->on_click = [this] { OnAcceptChanges(); };
    button(kScheduleButtonId)->on_click = [this] { OnTimeAndAttendance(); };

    auto* middle = new QHBoxLayout;
    middle->addWidget(list_, 2);
    middle->addLayout(fields, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(second);
    layout->addLayout(middle, 1);
    layout->addWidget(message_);
    layout->addLayout(buttons);
    resize(760, 440);
}

CBtnEnh* CEmployeeEditDlg::button(int id) const {
    return find_control<CBtnEnh>(const_cast<CEmployeeEditDlg*>(this), id);
}

QLineEdit* CEmployeeEditDlg::edit(int id) const {
    return find_control<QLineEdit>(const_cast<CEmployeeEditDlg*>(this), id);
}

std::string CEmployeeEditDlg::text(int id) const {
    const QLineEdit* e = edit(id);
    return e ? system_text(e->text()) : std::string();
}

void CEmployeeEditDlg::set_text(int id, std::string_view text) {
    QLineEdit* e = edit(id);
    if (!e) return;
    e->setText(screen_text(text));
    // A field shows its text from its first letter: the blanks that pad a name to its record
    // field would otherwise scroll the letters out of sight.
    e->setCursorPosition(0);
}

void CEmployeeEditDlg::OnInitDialog() {
    list_->SetAltRowTextColor(colour::kBlack);
    list_->SetAltRowBkColor(employee::kLabelFace);
    list_->clear();
    // Dropping the columns first keeps a second call from appending the same four again. Each
    // caption then goes in at the current column count: 0, 1, 2, 3.
    list_->setColumnCount(0);
    for (const char* caption : {"EmpNbr", "ShortName", "Name      ", "Class"})
        list_->AddColumn(caption, list_->columnCount());
    clear_images();
    ShowEmployee();
    LoadEmployeeList();
    // The state set here makes Accept and Delete refuse until a row is touched or an addition
    // begun.
    loaded_ = false;
    adding_ = false;
    row_ = -1;
    message_->hide();
}

void CEmployeeEditDlg::LoadEmployeeList() {
    const std::string windows_path = employee_report_path(server_, platform::local_now());
    const std::filesystem::path path = platform::resolve_path(windows_path);
    std::error_code ec;
    // A report left from an earlier run has the same name on the same day. It is removed before
    // the request, so that old rows are not taken for the new answer.
    if (!path.empty()) std::filesystem::remove(path, ec);
    std::uint8_t request[4];
    // The employees are not in the reply: the request has the server write its report to a file,
    // which is then read line by line.
    platform::put_u16(request, employee::kAccountabilityReport);
    platform::put_u16(request + 2, 0);
    std::uint8_t head[5] = {};
    std::uint8_t reply[employee::kServiceReplyLimit];
    const int got = server_.link ? server_.link->FSRequest1(employee::kFunctionService, sizeof request,
                                                            request, head, reply, sizeof reply)
                                 : -1;
    if (got == 0 || path.empty()) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 5) continue;
        // A line holds the number in characters 1 to 4 and the name in up to ten characters from
        // 6; character 0 and character 5 are skipped. Headings and rules turn into 0 in atoi and
        // fall out at the range test, as do numbers below 100.
        const std::string number = line.substr(1, 4);
        const int n = std::atoi(number.c_str());
        if (n < 100 || n > 9999) continue;
        const std::string name = employee::without_leading_blanks(line.size() > 6 ? line.substr(6, 10) : "");
        list_->SetItem(0, 0, number);
        list_->SetItem(0, 1, name.substr(0, employee::kShortNameSize));
    }
    in.close();
    // The report is closed before it is removed, since Windows does not normally delete a file
    // that is still open.
    std::filesystem::remove(path, ec);
    for (int c = 0; c < list_->columnCount(); ++c) {
        const int before = list_->columnWidth(c);
        list_->resizeColumnToContents(c);
        // Fitting to the contents may widen a column but not narrow it: a width below the earlier
        // one is put back.
        if (list_->columnWidth(c) < before) list_->setColumnWidth(c, before);
    }
}

// On entry the image must hold the key in its first 22 bytes; with the two-byte mode they make the
// 24-byte request. Only a reply of exactly kRecordSize bytes counts as found. Otherwise the image
// and the number stay as they were, which lets LoadEmployee() go on with a cleared time record.
bool CEmployeeEditDlg::read_record(Record& image, std::uint16_t& number) {
    std::uint8_t request[24];
    platform::put_u16(request, employee::kReadMode);
    std::memcpy(request + 2, image.data(), employee::kKeySize);
    std::uint8_t head[5] = {};
    Record reply{};
    const int got = server_.link
                        ? server_.link->FSRequest1(employee::kFunctionRead, sizeof request, request, head,
                                                   reply.data(), static_cast<int>(reply.size()))
                        : -1;
    if (got != static_cast<int>(kRecordSize)) return false;
    image = reply;
    number = platform::get_u16(image.data() + employee::kRecordNumber);
    return true;
}

// The record number inside the image, at offset 256, must be set before the call: SaveEmployee()
// stores the number that was read, or 0 for a new record, and OnDeleteEmployee() its negative. A
// negative result or no link counts as failure.
bool CEmployeeEditDlg::write_record(const Record& image) {
    std::uint8_t head[5] = {};
    std::uint8_t reply[employee::kWriteReplyLimit];
    if (!server_.link) return false;
    return server_.link->FSRequest1(employee::kFunctionWrite, static_cast<std::uint16_t>(image.size()),
                                    image.data(), head, reply, sizeof reply) >= 0;
}

void CEmployeeEditDlg::LoadEmployee(int row) {
    row_ = row;
    if (row < 0) return;
    message_->hide();
    sales_number_ = 0;
    time_number_ = 0;
    adding_ = false;
    const std::string card = padded_card(list_->text(row, 0));
    // The images are cleared before the card goes in, because clearing lays down the key templates
    // with "xxxx" in the card's place. It also removes the previous employee's fields, should one
    // of the reads fail.
    clear_images();
    set_card(card);
    const bool found = read_record(sales_, sales_number_);
    // A missing time record starts cleared under the employee's key; Accept adds it.
    Record time = time_;
    if (read_record(time, time_number_)) time_ = time;
    if (found) {
        ShowEmployee();
        loaded_ = true;
    } else {
        show_message_box(this, "Employee Record NOT found", MessageBoxStyle::kOk);
        if (short_name_) short_name_->setFocus();
        // The time record may have been read although the sales record was not; clearing the form
        // drops it along with its number.
        ClearForm();
        loaded_ = false;
    }
}

// The result is four characters: "12345" becomes "1234", and a shorter number is padded to fill
// the key field.
std::string CEmployeeEditDlg::padded_card(std::string_view text) {
    return employee::padded(std::string(text.substr(0, employee::kCardSize)), employee::kCardSize);
}

// Both images get the same card, so that the two records stay under matching keys.
void CEmployeeEditDlg::set_card(std::string_view card) {
    employee::put_field(sales_, employee::kCard, card, employee::kCardSize);
    employee::put_field(time_, employee::kCard, card, employee::kCardSize);
}

// Paints the form from the sales image and records the starting text of each field for changed().
// It must run after the image is loaded or cleared and before the user types; running it again
// drops typed text that was not yet collected.
void CEmployeeEditDlg::ShowEmployee() {
    using namespace employee;
    shown_.clear();
    // What the edit shows is what tells a typed field: bytes that an edit cannot show (the
    // zeros of a record the engine wrote) count as untouched.
    auto show = [this](int id, const std::string& t) {
        set_text(id, t);
        shown_[id] = text(id);
    };
    show(kCardId, field(sales_, kCard, kCardSize));
    show(kLongNameId, field(sales_, kLongName, kLongNameSize));
    show(kShortNameId, without_leading_blanks(field(sales_, kShortName, kShortNameSize)));
    char number[16];
    std::snprintf(number, sizeof number, "%1d", platform::get_u16(sales_.data() + 74));
    show(kClassId, number);
    std::snprintf(number, sizeof number, "%1d", platform::get_u16(sales_.data() + 90));
    show(kCopiesId, number);
    // The drawer code itself is not shown. While the field still reads "****", CollectFields()
    // leaves the stored code alone.
    show(kDrawerCodeId, kPin);
    for (const auto& f : kWordFlags)
        show(f.id, platform::get_u16(sales_.data() + f.offset) == 1 ? kYes : kNo);
    for (const auto& f : kCharFlags)
        show(f.id, sales_[f.offset] == static_cast<std::uint8_t>(f.yes) ? kYes : kNo);
    for (const auto& f : kDigitFields) {
        const char c = static_cast<char>(sales_[f.offset]);
        // A blank or zero byte is shown as '0', yet stays in the record as it was unless the field
        // is changed.
        show(f.id, std::string(1, c < '0' ? '0' : c));
    }
    if (short_name_) short_name_->setFocus();
}

// A field that was never shown counts as changed. Comparing texts means that a Yes/No field
// toggled twice is unchanged again.
bool CEmployeeEditDlg::changed(int id) const {
    const auto it = shown_.find(id);
    return it == shown_.end() || it->second != text(id);
}

// Moves the changed fields into the sales image. The card number is not taken from here:
// OnCardNumberKillFocus() puts it in both images once it has been accepted.
void CEmployeeEditDlg::CollectFields() {
    using namespace employee;
    if (changed(kLongNameId)) put_field(sales_, kLongName, text(kLongNameId), kLongNameSize);
    if (changed(kShortNameId)) put_field(sales_, kShortName, text(kShortNameId), kShortNameSize);
    for (const auto& f : kNumberFields) {
        if (changed(f.id)) {
            // Text without a leading number becomes 0, and a number over 65535 keeps its low 16
            // bits: 70000 is stored as 4464.
            platform::put_u16(sales_.data() + f.offset,
                              static_cast<std::uint16_t>(std::atoi(text(f.id).c_str())));
        }
    }
    for (const auto& f : kWordFlags) {
        if (changed(f.id)) platform::put_u16(sales_.data() + f.offset, text(f.id) == kYes ? 1 : 0);
    }
    for (const auto& f : kCharFlags) {
        if (changed(f.id)) sales_[f.offset] = static_cast<std::uint8_t>(text(f.id) == kYes ? f.yes : ' ');
    }
    for (const auto& f : kDigitFields) {
        if (!changed(f.id)) continue;
        const int v = std::atoi(text(f.id).c_str());
        // One digit fits: "7" is stored as '7', while "12" or a negative number is stored as '0'.
        sales_[f.offset] = static_cast<std::uint8_t>('0' + (v >= 0 && v <= 9 ? v : 0));
    }
}

bool CEmployeeEditDlg::SaveEmployee() {
    using namespace employee;
    platform::put_u16(sales_.data() + kRecordNumber, sales_number_);
    // The form edits the names in the sales image alone, so they are copied over to keep the time
    // record's names the same.
    std::memcpy(time_.data() + kLongName, sales_.data() + kLongName, kNamesSize);
    platform::put_u16(time_.data() + kRecordNumber, time_number_);
    // The sales record goes first, and the time record is not sent if that fails. On failure the
    // images, the form and the flags stay as they are, so Accept can be pressed again.
    if (!write_record(sales_) || !write_record(time_)) {
        show_message_box(this, "No answer from the server: the employee is NOT saved", MessageBoxStyle::kOk);
        return false;
    }
    // The new row takes its text from the edits, so it must be added before ClearForm() empties
    // them.
    if (adding_) {
        const int row = list_->count();
        list_->SetItem(row, 0, text(kCardId));
        list_->SetItem(row, 1, without_leading_blanks(text(kShortNameId)));
    }
    // Ended before the form is cleared: the card number's edit loses the focus on the way.
    adding_ = false;
    ClearForm();
    return true;
}

void CEmployeeEditDlg::clear_images() {
    using namespace employee;
    for (Record* r : {&sales_, &time_}) {
        std::fill(r->begin(), r->begin() + kZeroFrom, static_cast<std::uint8_t>(' '));
        std::fill(r->begin() + kZeroFrom, r->end(), static_cast<std::uint8_t>(0));
    }
    std::memcpy(sales_.data(), kSalesTemplate, kKeySize);
    std::memcpy(time_.data(), kTimeTemplate, kKeySize);
    // Number 0 marks a record that is not on file: OnDeleteEmployee() skips it, and Accept adds
    // it.
    sales_number_ = 0;
    time_number_ = 0;
}

void CEmployeeEditDlg::ClearForm() {
    clear_images();
    ShowEmployee();
    // ShowEmployee() has just put the template's "xxxx" in the card field and the focus on the
    // short name; both are replaced here, so this must come after it.
    set_text(kCardId, "    ");
    if (QLineEdit* card = edit(kCardId)) card->setFocus();
    row_ = 0;
}

void CEmployeeEditDlg::show_message(std::string_view text) {
    message_->SetCaptionEx(text, employee::kPanelText, employee::kPanelFace);
    message_->show();
}

void CEmployeeEditDlg::OnAddEmployee() {
    // The addition starts once the card number's edit has the focus, so that the focus passing
    // through the form is not taken for a card number entered.
    adding_ = false;
    clear_images();
    ShowEmployee();
    // The placeholder is no number: atoi makes it 0, so leaving the field without typing is
    // refused by the range test.
    set_text(kCardId, "xxxx");
    if (QLineEdit* card = edit(kCardId)) card->setFocus();
    adding_ = true;
    show_message("Employee ADDITION\nUse 4 digit Card Nbr");
    loaded_ = false;
}

// Looks the card up through a record of its own, so the new employee's image is not overwritten by
// the one found. False means that no whole record came back for that key.
bool CEmployeeEditDlg::on_file(std::string_view card) {
    Record probe{};
    std::memcpy(probe.data(), employee::kSalesTemplate, employee::kKeySize);
    employee::put_field(probe, employee::kCard, card, employee::kCardSize);
    std::uint16_t number = 0;
    return read_record(probe, number);
}

// Checks the number typed for an addition and puts it in both images. It runs when the card edit
// loses the focus and again from Accept, and does nothing outside an addition. A refusal ends the
// addition and clears the images, so Add Employee has to be pressed again.
void CEmployeeEditDlg::OnCardNumberKillFocus() {
    if (!adding_) return;
    const std::string typed = text(kCardId);
    const int n = std::atoi(typed.c_str());
    QLineEdit* card = edit(kCardId);
    auto refuse = [&](const std::string& why) {
        // The addition ends first: the box takes the focus from the edit.
        adding_ = false;
        clear_images();
        show_message_box(this, why, MessageBoxStyle::kOk);
        if (card) {
            card->selectAll();
            card->setFocus();
        }
    };
    if (n < 1000 || n > 9999) {
        refuse("Enter Employee number 1000 - 9999");
        return;
    }
    char number[8];
    std::snprintf(number, sizeof number, "%04d", n);
    // This number was accepted before. Returning here spares another read from the server, and
    // lets Accept be repeated after a failed save, when the sales record may already be on file
    // under this number.
    if (employee::field(sales_, employee::kCard, employee::kCardSize) == number) return;
    // A number already on file would be written over with a new employee's fields.
    if (on_file(number)) {
        refuse(std::string("Employee ") + number + " is already on file");
        return;
    }
    set_card(number);
}

void CEmployeeEditDlg::OnAcceptChanges() {
    // The card edit may still have the focus when Accept is touched, so the number is checked here
    // too. A refusal clears adding_, and the test below then stops the save.
    if (adding_) OnCardNumberKillFocus();
    if (!loaded_ && !adding_) {
        show_message_box(this, "Select EMPLOYEE or Add Employee before Accept", MessageBoxStyle::kOk);
        return;
    }
    CollectFields();
    if (!SaveEmployee()) return;
    // The images are blank by now; with the flag down, a second press of Accept does not write
    // them.
    loaded_ = false;
    message_->hide();
    row_ = 0;
}

void CEmployeeEditDlg::OnDeleteEmployee() {
    using namespace employee;
    if (row_ < 0 || !loaded_) {
        show_message_box(this, "Select EMPLOYEE before DELETE", MessageBoxStyle::kOk);
        return;
    }
    // The numbers are copied into the pairs, so sales_number_ and time_number_ keep their positive
    // values and a failed deletion can be tried again.
    for (auto [image, number] : {std::pair{&sales_, sales_number_}, std::pair{&time_, time_number_}}) {
        if (number == 0) continue;
        // A negated record number asks for deletion. In 16 bits it is the two's complement: 7 is
        // written as 65529.
        platform::put_u16(image->data() + kRecordNumber, static_cast<std::uint16_t>(-number));
        if (!write_record(*image)) {
            show_message_box(this, "No answer from the server: the employee is NOT deleted",
                             MessageBoxStyle::kOk);
            return;
        }
    }
    show_message("Employee DELETION");
    list_->SelectItem(row_);
    list_->ClearSelection();
    // The row is marked before ClearForm(), which sets row_ to 0.
    list_->SetItem(row_, 1, "Deleted ");
    ClearForm();
    loaded_ = false;
}

// Shows the schedule held in the time image and takes the times and the job back on OK. Nothing is
// sent to the server here: the changes wait in the image for Accept, and loading another employee
// drops them.
void CEmployeeEditDlg::OnTimeAndAttendance() {
    using namespace employee;
    if (!loaded_) {
        show_message_box(this, "Select EMPLOYEE before Time & Attendance Query", MessageBoxStyle::kOk);
        return;
    }
    CEmployeeScheduleDlg schedule(this);
    char number[16];
    schedule.set_text(CEmployeeScheduleDlg::kNameId, field(time_, kShortName, kShortNameSize));
    const int time_in = platform::get_u16(time_.data() + kTimeIn);
    const int time_off = platform::get_u16(time_.data() + kTimeOff);
    const struct {
        int id;
        int value;
    } numbers[] = {{CEmployeeScheduleDlg::kTimeInId, time_in},
                   {CEmployeeScheduleDlg::kTimeOffId, time_off},
                   {CEmployeeScheduleDlg::kJobId, platform::get_u16(time_.data() + kJob)}};
    for (const auto& n : numbers) {
        // Times are shown with leading zeros, 600 as "0600". On the way back atoi reads decimal,
        // so "0600" is 600 again.
        std::snprintf(number, sizeof number, "%4.4d", n.value);
        schedule.set_text(n.id, number);
    }
    schedule.set_text(CEmployeeScheduleDlg::kOnShiftId, on_shift_text(time_in, time_off));
    if (run_modal(schedule) != kIdOk) return;
    const struct {
        int id;
        std::size_t offset;
    } back[] = {{CEmployeeScheduleDlg::kTimeInId, kTimeIn},
                {CEmployeeScheduleDlg::kTimeOffId, kTimeOff},
                {CEmployeeScheduleDlg::kJobId, kJob}};
    // The name and the on-shift time are display only and are not read back; the on-shift time is
    // worked out from the other two.
    for (const auto& b : back) {
        platform::put_u16(time_.data() + b.offset,
                          static_cast<std::uint16_t>(std::atoi(schedule.text(b.id).c_str())));
    }
}

void CEmployeeEditDlg::OnClassificationChosen(int entry) {
    if (entry < 0 || entry >= static_cast<int>(std::size(employee::kClasses))) return;
    // Puts the entry's first two characters in the class field, for example "6 ". The image is not
    // touched until CollectFields() reads the number, where atoi stops at the blank.
    set_text(kClassId, std::string(employee::kClasses[entry], 2));
}

void CEmployeeEditDlg::OnYesNoFocus(int id) {
    const std::string t = text(id);
    set_text(id, t == employee::kYes ? employee::kNo : employee::kYes);
    // The focus must leave the field at once: toggling is tied to the focus coming in, so a second
    // touch on a field that kept the focus would do nothing.
    if (short_name_) short_name_->setFocus();
}

bool CEmployeeEditDlg::eventFilter(QObject* watched, QEvent* event) {
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (e && event->type() == QEvent::FocusIn && e->isReadOnly()) {
        OnYesNoFocus(control_id(e));
        // The event is swallowed, so the edit does not handle a focus that OnYesNoFocus() has
        // already moved on.
        return true;
    }
    if (e) select_on_entry(*e, *event);
    if (e && event->type() == QEvent::FocusOut && control_id(e) == kCardId) {
        // Runs on each loss of focus, including one caused by a message box or by code moving the
        // focus. This is why adding_ is cleared before such steps elsewhere.
        OnCardNumberKillFocus();
    }
    return FormDialog::eventFilter(watched, event);
}

void CEmployeeEditDlg::keyPressEvent(QKeyEvent* event) {
    // Enter goes on to the next field, as Tab does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    FormDialog::keyPressEvent(event);
}

}  // namespace pos::shell
