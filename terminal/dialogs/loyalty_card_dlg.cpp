/*
 * Shows a loyalty account from the engine's reply and answers with a record and an input code.
 * ShowAccount starts each account: it copies the reply out of the shared buffer, resets the panel,
 * fills the fields and the list, and puts a summary back into the same buffer. Button callbacks
 * and the event filter then carry the operator's work until OnAccept or OnIgnore hides the panel,
 * which is kept for the next account. The accept record is built from card_, the names and
 * summary_, so it depends on ShowAccount having run. Outside services are optional callbacks in
 * host_, tested before use.
 */
#include "terminal/dialogs/loyalty_card_dlg.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "terminal/dialogs/form_widgets.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/help_file_dlg.h"
#include "terminal/shell/window/report_list_ctrl.h"

namespace pos::shell {

namespace {
namespace loyalty {

using namespace loyalty_panel;

constexpr char kCaption[] = "Loyalty Card";
constexpr char kHelpPage[] = "C:\\POSHelp\\Loyalty.rtf";
constexpr char kNotOnFile[] = "No ";
constexpr char kNotOnFileStatus[] = "Customer Not On File";
constexpr char kFundsStatus[] = "Funds Available ";
constexpr char kFirstStatus[] = "Funds Available $$$.$$";
constexpr char kNoFunds[] = "0.00";
constexpr char kLastPlaceholder[] = "LAST NAME";
constexpr char kFirstPlaceholder[] = "FIRST";
// Requests are cut to this many characters before they go to the exchange callback.
constexpr std::size_t kMaxRequest = 128;

// The PLU index (table 4: code 0-4, short description 5-12) and the items (table 5: long
// description 0-23), records 1 to 3349; the discount definitions (records 1-99 of their store:
// strategy 3-4, description 20-43).
constexpr int kIndexTable = 4;
constexpr int kItemTable = 5;
constexpr int kLastIndexRecord = 3349;
constexpr int kIndexRecordLength = 16;
constexpr int kItemRecordLength = 85;
constexpr std::size_t kShortDescription = 5;
constexpr std::size_t kShortDescriptionLength = 8;
constexpr std::size_t kLongDescriptionLength = 24;
constexpr int kLastDefinition = 99;
constexpr int kDefinitionLength = 128;
constexpr std::size_t kDefinitionStrategy = 3;
constexpr std::size_t kDefinitionText = 20;
constexpr std::size_t kDefinitionTextLength = 24;

// These numbers are also the positions in kHeadings, so the two must change together.
constexpr int kPluColumn = 0;
constexpr int kLongColumn = 1;
constexpr int kShortColumn = 2;
constexpr int kStrategyColumn = 3;
constexpr int kUnitsColumn = 4;
constexpr int kDescriptionColumn = 5;
constexpr const char* kHeadings[CLoyaltyCardDlg::kColumns] = {"PLU # ",     "Long Description             ",
                                                              "ShortDescr", "Stratagy",
                                                              "Units",      "Strategy Description       "};
constexpr int kHeadingRoom = 15;
constexpr int kCellRoom = 10;
// The upper bound on a cell's text, whatever width the caller allows.
constexpr int kCellMax = 40;

constexpr ColourRef kButtonFace = 0xC0C0C0;

// The form: three rows of labelled fields, the status line, then the list (with the keypad
// in its place while funds are added) beside the column of commands.
constexpr int kMargin = 8;
constexpr int kRowHeight = 26;
constexpr int kRowGap = 6;
constexpr int kLabelWidth = 130;
constexpr int kFormWidth = 780;
constexpr int kFormHeight = 470;
// With these sizes the status line starts at 3 * 32 + 8 = 104 and the list's area at 104 + 30 + 6
// = 140.
constexpr int kStatusTop = 3 * (kRowHeight + kRowGap) + kMargin;
constexpr int kStatusHeight = 30;
constexpr int kAreaTop = kStatusTop + kStatusHeight + kRowGap;
constexpr int kCommandWidth = 150;
constexpr int kCommandHeight = 40;
constexpr int kCommandGap = 6;
constexpr int kKeyWidth = 80;
constexpr int kKeyHeight = 60;
constexpr int kKeyGap = 6;

// Row and column place the field on a grid of three rows by two halves of the form; label_id lets
// show_name_fields find a label again.
struct Field {
    int id;
    int label_id;
    const char* label;
    int limit;
    int row;
    int column;
    int width;
};

constexpr Field kFields[] = {
    {CLoyaltyCardDlg::kCardId, 1597, "Card #", 8, 0, 0, 110},
    {CLoyaltyCardDlg::kNamePresentationId, 1596, "Name Presentation", 24, 0, 1, 230},
    {CLoyaltyCardDlg::kFundsId, 1595, "Funds Available", 0, 1, 0, 110},
    {CLoyaltyCardDlg::kAddFundsEditId, 1592, "ADD Funds", 0, 1, 1, 110},
    {CLoyaltyCardDlg::kLastNameId, CLoyaltyCardDlg::kLastNameLabelId, "Last Name Entry", 15, 2, 0, 150},
    {CLoyaltyCardDlg::kFirstNameId, CLoyaltyCardDlg::kFirstNameLabelId, "First Name Entry", 8, 2, 1, 110},
};

struct Command {
    int id;
    const char* caption;
};

// The order here is the order on screen, from the top down. Handlers are attached by id in
// build_form, so a new entry also needs its on_click there.
constexpr Command kCommands[] = {
    {CLoyaltyCardDlg::kAddFundsId, "Add Funds"},
    {CLoyaltyCardDlg::kAddCustomerId, "Add Customer to Sytem?"},
    {CLoyaltyCardDlg::kPrintStatusId, "Print Status"},
    {CLoyaltyCardDlg::kHistoryId, "History"},
    {CLoyaltyCardDlg::kAcceptId, "ACCEPT"},
    {CLoyaltyCardDlg::kIgnoreId, "Ignore"},
    {CLoyaltyCardDlg::kHelpId, "Help"},
};

// A field of the text; what lies past its end is not there.
std::string field(std::string_view text, std::size_t at, std::size_t n) {
    // substr throws when it starts past the end, so a short reply has to be caught here; a field
    // that is only partly there comes back shortened.
    if (at >= text.size()) return {};
    return std::string(text.substr(at, n));
}

// A record's bytes as a cell shows them: up to the first NUL.
std::string cell_text(const char* p, std::size_t n) {
    // When the bytes hold no NUL, std::find gives the end and all n characters are taken.
    return std::string(p, static_cast<std::size_t>(std::find(p, p + n, '\0') - p));
}

std::string clock_text(const std::tm& now) {
    char text[16];
    // The remainder keeps each part to two digits, so that the text stays eight characters and the
    // fields behind it in a request keep their places.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.tm_hour % 100, now.tm_min % 100, now.tm_sec % 100);
    return text;
}

// Pads on the left and cuts on the right to exactly eight characters: "123" gets five blanks
// before it, and "1234567890" becomes "12345678".
std::string card8(std::string_view card) {
    char text[16];
    std::snprintf(text, sizeof text, "%8.8s", std::string(card).c_str());
    return text;
}

}  // namespace loyalty
}  // namespace

// ---- the records and texts ----

namespace loyalty_panel {

// Reads the amount as typed, where digits without a point count as cents: "1250" gives 12.50, and
// so does "12.50". Empty text is zero. No value comes back for text that is not an amount or is
// over the limit, so the caller can tell a refusal from zero.
std::optional<double> added_funds(std::string_view text) {
    const std::string s(text);
    if (s.empty()) return 0.0;
    // Checked before strtod, which would also take signs, exponents, leading blanks and words such
    // as "inf".
    for (char c : s) {
        if ((c < '0' || c > '9') && c != '.') return std::nullopt;
    }
    if (std::count(s.begin(), s.end(), '.') > 1) return std::nullopt;
    double value = 0;
    // A point alone counts as zero; strtod finds no number in it and would stop at the start.
    if (s != ".") {
        char* end = nullptr;
        errno = 0;
        value = std::strtod(s.c_str(), &end);
        // Refuses a value out of double's range and text that was not read to its end.
        if (errno != 0 || end != s.c_str() + s.size()) return std::nullopt;
    }
    const std::size_t point = s.find('.');
    if (point == std::string::npos || point == 0) value *= 0.01;
    // The small margin lets the largest amount through despite binary rounding, yet is under a
    // cent, so the next amount up is refused.
    if (value > kLargestAmount + 0.004) return std::nullopt;
    return value;
}

// Both names are set to the right in their columns: "SMITH" and "ANN" give ten blanks and SMITH,
// five blanks and ANN, then 15 blanks, 38 characters in all.
std::string name_presentation(std::string_view last, std::string_view first) {
    char text[64];
    std::snprintf(text, sizeof text, "%15s%8s", std::string(last.substr(0, kLastNameLength)).c_str(),
                  std::string(first.substr(0, kFirstNameLength)).c_str());
    return std::string(text) + std::string(15, ' ');
}

// The parts have fixed widths, so with a kind of one digit the card starts at character 19, the
// bar is at 29 and the name starts at 30. A longer kind would shift all that follows it.
std::string printout_request(int kind, const std::tm& now, std::string_view card,
                             std::string_view presentation) {
    return "26 " + std::to_string(kind) + " 001 " + loyalty::clock_text(now) + "  " + loyalty::card8(card) +
           "  |" + std::string(presentation);
}

// Card, bar and names start at the same characters as in printout_request, 19, 29 and 30. The
// names are laid out as in name_presentation but without the blanks at the end, which makes 53
// characters.
std::string add_customer_request(const std::tm& now, std::string_view card, std::string_view last,
                                 std::string_view first) {
    char names[64];
    std::snprintf(names, sizeof names, "%15s%8s", std::string(last.substr(0, kLastNameLength)).c_str(),
                  std::string(first.substr(0, kFirstNameLength)).c_str());
    return "29000001 " + loyalty::clock_text(now) + "  " + loyalty::card8(card) + "  |" + names;
}

// Drops the blanks that pad a short card number: "     123" gives "SD123.SLT". A blank card gives
// "SD.SLT".
std::string status_file_name(std::string_view card) {
    const std::size_t first = card.find_first_not_of(' ');
    const std::string digits =
        first == std::string_view::npos ? std::string() : std::string(card.substr(first));
    return "SD" + digits + ".SLT";
}

}  // namespace loyalty_panel

// ---- CLoyaltyCardDlg ----

CLoyaltyCardDlg::CLoyaltyCardDlg(QWidget* owner, LoyaltyHost host)
    : FormDialog(nullptr, kFormId, "CLoyaltyCardDlg", loyalty::kCaption),
      host_(std::move(host)),
      owner_(owner) {
    // The owner is not the Qt parent, so it does not delete the panel. ShowPanel still uses the
    // pointer, so the owner must exist whenever an account is shown.
    setWindowFlag(Qt::FramelessWindowHint);
    setModal(false);
    // The widgets must exist before OnInitDialog, which sets up the list's columns.
    build_form();
    OnInitDialog();
}

CLoyaltyCardDlg::~CLoyaltyCardDlg() = default;

void CLoyaltyCardDlg::build_form() {
    using namespace loyalty;
    form::paint(this, kBackground);
    const int half = (kFormWidth - 2 * kMargin) / 2;
    for (const auto& f : kFields) {
        // Half of the inner width is (780 - 16) / 2 = 382, so the second column starts at 390.
        const int x = kMargin + f.column * half;
        const int y = kMargin + f.row * (kRowHeight + kRowGap);
        auto* label = new QLabel(QString::fromLatin1(f.label), this);
        set_control_id(label, f.label_id);
        form::paint(label, kLabelFace);
        label->setGeometry(x, y, kLabelWidth, kRowHeight);
        QLineEdit* e = form::line_edit(this, f.id, f.limit);
        e->setGeometry(x + kLabelWidth + 4, y, f.width, kRowHeight);
    }
    QLineEdit* card = edit(kCardId);
    card->setAlignment(Qt::AlignRight);
    // The card number comes from the reply; the operator cannot change it.
    card->setEnabled(false);
    // Digits and one point, as the keypad and a keyboard give them.
    edit(kAddFundsEditId)
        ->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), this));
    // The filter sees the focus come and go on these three edits; eventFilter relies on there
    // being no others.
    for (int id : {kLastNameId, kFirstNameId, kAddFundsEditId}) edit(id)->installEventFilter(this);

    auto* status = new CBtnEnh(this);
    set_control_id(status, kStatusId);
    status->setGeometry(kMargin, kStatusTop, kFormWidth - 2 * kMargin, kStatusHeight);

    const int area_width = kFormWidth - 3 * kMargin - kCommandWidth;
    const int area_height = kFormHeight - kAreaTop - kMargin;
    // The keypad lies where the list's left part is; one or the other shows.
    const char* keys = "1234567890";
    // Steps 0 to 8 are the keys 1 to 9, step 9 is 0 and step 10 is Back, which has no character in
    // keys. Step 4, for example, is the key 5 in row 1, column 1. The ids of 1 to 9 are counted up
    // from kFirstDigitId.
    for (int k = 0; k < 11; ++k) {
        const int id = k < 9 ? kFirstDigitId + k : (k == 9 ? kZeroId : kBackId);
        auto* b = new CBtnEnh(this);
        set_control_id(b, id);
        b->SetCaptionEx(k < 10 ? std::string_view(keys + k, 1) : std::string_view("Back"), colour::kBlack,
                        kButtonFace);
        // 1-9 in three rows, then Back and 0.
        const int row = k < 9 ? k / 3 : 3;
        const int column = k < 9 ? k % 3 : (k == 9 ? 1 : 0);
        b->setGeometry(kMargin + column * (kKeyWidth + kKeyGap), kAreaTop + row * (kKeyHeight + kKeyGap),
                       kKeyWidth, kKeyHeight);
        if (k < 10) {
            // Copied out so that each callback holds its own character and not the loop's counter.
            const char digit = keys[k];
            b->on_click = [this, digit] { OnDigit(digit); };
        } else {
            b->on_click = [this] { OnBack(); };
        }
    }
    list_ = new CReportListCtrl(this);
    set_control_id(list_, kListId);
    // This covers the keypad's place, so show_keypad has to hide one whenever it shows the other.
    list_->setGeometry(kMargin, kAreaTop, area_width, area_height);

    const int command_x = kFormWidth - kMargin - kCommandWidth;
    int y = kAreaTop;
    // Seven buttons at steps of 46 run from 140 to 456 on a form 470 high, so an eighth would not
    // fit without other sizes.
    for (const auto& c : kCommands) {
        auto* b = new CBtnEnh(this);
        set_control_id(b, c.id);
        b->SetCaptionEx(c.caption, colour::kBlack, kButtonFace);
        b->set_word_wrap(true);
        b->setGeometry(command_x, y, kCommandWidth, kCommandHeight);
        y += kCommandHeight + kCommandGap;
    }
    button(kAddFundsId)->on_click = [this] { OnAddFunds(); };
    button(kAddCustomerId)->on_click = [this] { ShowNameEntry(); };
    // The number picks the kind of printout: 1 for the status, 2 for the history.
    button(kPrintStatusId)->on_click = [this] { RequestStatusPrint(1); };
    button(kHistoryId)->on_click = [this] { RequestStatusPrint(2); };
    button(kAcceptId)->on_click = [this] { OnAccept(); };
    button(kIgnoreId)->on_click = [this] { OnIgnore(); };
    button(kHelpId)->on_click = [this] { OnHelp(); };
    resize(kFormWidth, kFormHeight);
    set_status(kFirstStatus);
    // The panel starts with the list in view and the name fields hidden, the state that
    // ResetAccount and ShowAccount also return to.
    show_keypad(false);
    show_name_fields(false);
}

// Gives null for an id that has no line edit. The methods here that use the result unchecked pass
// ids from kFields, so removing a field there means looking at them too.
QLineEdit* CLoyaltyCardDlg::edit(int id) const {
    return find_control<QLineEdit>(const_cast<CLoyaltyCardDlg*>(this), id);
}

CBtnEnh* CLoyaltyCardDlg::button(int id) const {
    return find_control<CBtnEnh>(const_cast<CLoyaltyCardDlg*>(this), id);
}

// Line edits are tried first, then buttons, which include the status line; any other id gives an
// empty text.
std::string CLoyaltyCardDlg::text(int id) const {
    if (QLineEdit* e = edit(id)) return system_text(e->text());
    if (CBtnEnh* b = button(id)) return b->GetCaption();
    return {};
}

std::tm CLoyaltyCardDlg::now() const {
    if (host_.now) return host_.now();
    // Without a clock the requests carry 00:00:00, which keeps their layout.
    return std::tm{};
}

void CLoyaltyCardDlg::OnInitDialog() {
    SetupList();
    new_customer_ = false;
}

// Removes the old columns before adding new ones, so it can be run again without doubling them. It
// also sets widths_, which SetListCell compares with, so it must come before the first cell.
void CLoyaltyCardDlg::SetupList() {
    list_->clear();
    list_->setColumnCount(0);
    const QFontMetrics fm(list_->header()->font());
    for (int c = 0; c < kColumns; ++c) {
        list_->AddColumn(loyalty::kHeadings[c], c);
        const int width =
            fm.horizontalAdvance(QString::fromLatin1(loyalty::kHeadings[c])) + loyalty::kHeadingRoom;
        list_->setColumnWidth(c, width);
        widths_[static_cast<std::size_t>(c)] = width;
    }
}

// Cuts the text to the given width or to 40, whichever is less, and widens the column if the text
// needs it. Columns do not shrink: the width reached with one account stays for the next.
void CLoyaltyCardDlg::SetListCell(int row, int column, std::string_view text, int width) {
    const std::string cut(text.substr(0, static_cast<std::size_t>(std::min(width, loyalty::kCellMax))));
    list_->SetItem(row, column, cut);
    const QFontMetrics fm(list_->font());
    const int wanted = fm.horizontalAdvance(screen_text(cut)) + loyalty::kCellRoom;
    int& remembered = widths_[static_cast<std::size_t>(column)];
    if (wanted > remembered) {
        remembered = wanted;
        list_->setColumnWidth(column, wanted);
    }
}

void CLoyaltyCardDlg::set_status(std::string_view text) {
    button(kStatusId)->SetCaptionEx(text, colour::kWhite, colour::kBlue);
}

void CLoyaltyCardDlg::show_keypad(bool on) {
    // Depends on the digit ids running without a gap from kFirstDigitId up to kZeroId, as each
    // button found is used unchecked.
    for (int id = kFirstDigitId; id <= kZeroId; ++id) button(id)->setVisible(on);
    button(kBackId)->setVisible(on);
    list_->setVisible(!on);
}

void CLoyaltyCardDlg::show_name_fields(bool on) {
    for (int id : {kLastNameId, kFirstNameId}) edit(id)->setVisible(on);
    for (int id : {kLastNameLabelId, kFirstNameLabelId}) {
        if (auto* label = find_control<QLabel>(this, id)) label->setVisible(on);
    }
}

void CLoyaltyCardDlg::focus_add_funds() {
    QLineEdit* e = edit(kAddFundsEditId);
    e->setFocus(Qt::OtherFocusReason);
    e->selectAll();
}

// Takes the former customer out of the panel and the summary, so that a short reply cannot leave
// old names, funds or entries standing. ShowAccount must call it before it fills anything in.
void CLoyaltyCardDlg::ResetAccount() {
    summary_.fill('\0');
    // Entries are appended from this offset on, behind the card and the funds.
    summary_used_ = loyalty_panel::kSummaryEntries;
    button(kAddFundsId)->show();
    button(kAddCustomerId)->hide();
    show_name_fields(false);
    last_.clear();
    first_.clear();
    edit(kLastNameId)->clear();
    edit(kFirstNameId)->clear();
    keypad_.clear();
    edit(kAddFundsEditId)->setText(QString::fromLatin1(loyalty::kNoFunds));
}

void CLoyaltyCardDlg::ShowAccount(BridgeText& buffer) {
    using namespace loyalty_panel;
    // The reply first: the summary record goes where it lies.
    const std::size_t length = std::min(buffer.text_length(), kReplyTaken);
    // A copy is needed, because the summary written at the end of this method replaces the reply
    // in the same buffer.
    const std::string reply(reinterpret_cast<const char*>(buffer.bytes().data()), length);

    new_customer_ = false;
    ResetAccount();

    card_ = loyalty::field(reply, kCard, kCardLength);
    edit(kCardId)->setText(screen_text(card_));
    // A short card leaves NULs behind it, as ResetAccount has just cleared the record; the funds
    // still go to their fixed place after kCardLength.
    std::memcpy(summary_.data(), card_.data(), card_.size());
    const std::string name = loyalty::field(reply, kNameField, kNameFieldLength);
    edit(kNamePresentationId)->setText(screen_text(name));
    last_ = loyalty::field(reply, kLastName, kLastNameLength);
    first_ = loyalty::field(reply, kFirstName, kFirstNameLength);
    edit(kLastNameId)->setText(screen_text(last_));
    edit(kFirstNameId)->setText(screen_text(first_));
    funds_ = loyalty::field(reply, kFunds, kFundsLength);
    edit(kFundsId)->setText(screen_text(funds_));
    std::memcpy(summary_.data() + kCardLength, funds_.data(), funds_.size());

    // Tests whether the name field begins with "No ", blank included, so a customer called "Noah"
    // still counts as on file.
    if (name.rfind(loyalty::kNotOnFile, 0) == 0) {
        set_status(loyalty::kNotOnFileStatus);
        button(kAddCustomerId)->show();
        // Makes OnAccept send the customer to be added and push the code for a new one.
        new_customer_ = true;
    } else {
        set_status(loyalty::kFundsStatus + funds_);
        button(kAddCustomerId)->hide();
    }

    list_->clear();
    const std::string used = reply.substr(0, std::min(reply.size(), kReplyUsed));
    std::size_t at = used.find(kEntryMark);
    // Entries must follow one another without a gap. The loop ends at the first place that lacks
    // the mark or where less than a whole entry is left, so a cut-off last entry is not shown.
    while (at != std::string::npos && at + kEntryLength <= used.size() && used[at] == kEntryMark) {
        // Behind the mark come five characters of PLU, two of strategy and two of units: with the
        // mark at 50, they lie at 51-55, 56-57 and 58-59.
        const std::string plu = used.substr(at + 1, 5);
        const std::string strategy = used.substr(at + 6, 2);
        const std::string units = used.substr(at + 8, 2);
        SetListCell(0, loyalty::kPluColumn, plu, 5);
        SetListCell(0, loyalty::kStrategyColumn, strategy, 2);
        SetListCell(0, loyalty::kUnitsColumn, units, 2);
        // The item's descriptions; a PLU the index does not hold shows none.
        std::string short_text, long_text;
        if (host_.read_table) {
            for (int n = 1; n <= loyalty::kLastIndexRecord; ++n) {
                // Cleared for each record, so that a read which fills in nothing cannot match on
                // the bytes of the record before.
                char index[loyalty::kIndexRecordLength] = {};
                host_.read_table(loyalty::kIndexTable, n, index);
                // The first record with this PLU wins and ends the search; its number also finds
                // the item in the other table.
                if (std::memcmp(index, plu.data(), plu.size()) != 0) continue;
                short_text =
                    loyalty::cell_text(index + loyalty::kShortDescription, loyalty::kShortDescriptionLength);
                char item[loyalty::kItemRecordLength] = {};
                host_.read_table(loyalty::kItemTable, n, item);
                long_text = loyalty::cell_text(item, loyalty::kLongDescriptionLength);
                break;
            }
        }
        SetListCell(0, loyalty::kShortColumn, short_text, static_cast<int>(loyalty::kShortDescriptionLength));
        SetListCell(0, loyalty::kLongColumn, long_text, static_cast<int>(loyalty::kLongDescriptionLength));
        // Four bytes per entry, strategy and then units. When the record is full, further entries
        // still appear in the list but are left out of the summary.
        if (summary_used_ + 4 <= kSummarySize) {
            std::memcpy(summary_.data() + summary_used_, strategy.data(), 2);
            std::memcpy(summary_.data() + summary_used_ + 2, units.data(), 2);
            summary_used_ += 4;
        }
        // The strategy's description: the last definition that names it.
        std::string description;
        if (host_.discount_definition) {
            for (int n = 1; n <= loyalty::kLastDefinition; ++n) {
                char definition[loyalty::kDefinitionLength] = {};
                if (!host_.discount_definition(n, definition)) continue;
                // There is no break on a match, so all 99 definitions are gone through and a later
                // one replaces an earlier one.
                if (std::memcmp(definition + loyalty::kDefinitionStrategy, strategy.data(), 2) == 0)
                    description = loyalty::cell_text(definition + loyalty::kDefinitionText,
                                                     loyalty::kDefinitionTextLength);
            }
        }
        SetListCell(0, loyalty::kDescriptionColumn, description,
                    static_cast<int>(loyalty::kDefinitionTextLength));
        at += kEntryLength;
    }

    // Replaces the reply in the buffer, so from here on the reply can be had only from the local
    // copy.
    buffer.put(summary_.data(), summary_.size());
    show_keypad(false);
    ShowPanel();
    focus_add_funds();
    if (new_customer_) {
        // The placeholders go into the fields only; last_ and first_ keep the reply's text until a
        // name field is left or ACCEPT is pressed.
        edit(kLastNameId)->setText(QString::fromLatin1(loyalty::kLastPlaceholder));
        edit(kFirstNameId)->setText(QString::fromLatin1(loyalty::kFirstPlaceholder));
        edit(kNamePresentationId)
            ->setText(screen_text(name_presentation(loyalty::kLastPlaceholder, loyalty::kFirstPlaceholder)));
        show_name_fields(true);
    }
    list_->show();
}

void CLoyaltyCardDlg::ShowPanel() {
    // Centred over the owner's window, and kept above it.
    if (owner_) {
        QWidget* over = owner_->window();
        // Centre minus half of the panel's size gives its top left corner: over a window of 1000
        // by 800 at the screen's origin, (499,399) - (389,234) = (110,165).
        move(over->geometry().center() - rect().center());
        // Asking for the id makes Qt create the native window. Before that windowHandle() is null,
        // and the link to the owner's window could not be set ahead of show().
        winId();
        if (windowHandle() && over->windowHandle()) windowHandle()->setTransientParent(over->windowHandle());
    }
    show();
    raise();
    activateWindow();
}

void CLoyaltyCardDlg::HidePanel() {
    hide();
}

void CLoyaltyCardDlg::OnAddFunds() {
    // The field shows 0.00 while keypad_ is emptied below, so the first digit replaces the zero
    // amount and is not added behind it.
    edit(kAddFundsEditId)->setText(QString::fromLatin1(loyalty::kNoFunds));
    show_keypad(true);
    focus_add_funds();
    keypad_.clear();
}

void CLoyaltyCardDlg::OnDigit(char digit) {
    // Digits gather in keypad_ and the field shows just that string, so a key replaces anything
    // typed at the keyboard. The keys 1, 2, 5 and 0 show "1250", which OnAccept takes as 12.50.
    keypad_ += digit;
    edit(kAddFundsEditId)->setText(QString::fromLatin1(keypad_));
}

void CLoyaltyCardDlg::OnBack() {
    // With nothing left to remove the field stays empty, which added_funds reads as zero.
    if (!keypad_.empty()) keypad_.pop_back();
    edit(kAddFundsEditId)->setText(QString::fromLatin1(keypad_));
}

void CLoyaltyCardDlg::ShowNameEntry() {
    new_customer_ = true;
    button(kAddFundsId)->show();
    show_name_fields(true);
    edit(kLastNameId)->setText(QString::fromLatin1(loyalty::kLastPlaceholder));
    edit(kFirstNameId)->setText(QString::fromLatin1(loyalty::kFirstPlaceholder));
    QLineEdit* last = edit(kLastNameId);
    last->setFocus(Qt::OtherFocusReason);
    // Selected whole, so that the first letter typed replaces the placeholder.
    last->selectAll();
}

// Runs both from Enter and, queued, from the loss of focus. After Enter, moving the focus here
// queues a second run, so the method must do no harm when repeated.
void CLoyaltyCardDlg::OnLastNameLeft() {
    last_ = system_text(edit(kLastNameId)->text());
    edit(kNamePresentationId)->setText(screen_text(last_));
    QLineEdit* first = edit(kFirstNameId);
    first->setFocus(Qt::OtherFocusReason);
    first->selectAll();
}

// Reads both names again, as the first name can be reached without the last name having been left
// through its own handler. Like OnLastNameLeft it can run twice in a row and must stay repeatable.
void CLoyaltyCardDlg::OnFirstNameLeft() {
    last_ = system_text(edit(kLastNameId)->text());
    first_ = system_text(edit(kFirstNameId)->text());
    new_customer_ = true;
    focus_add_funds();
}

void CLoyaltyCardDlg::SendAddCustomer() {
    const std::string request = loyalty_panel::add_customer_request(now(), card_, last_, first_);
    if (host_.exchange) host_.exchange(request.substr(0, loyalty::kMaxRequest));
}

// Puts together the summary's opening bytes, the added amount, the names and the card. The amount
// has to come through added_funds, because only eight characters of its text are copied and a
// longer one would lose its end.
loyalty_panel::Accept CLoyaltyCardDlg::BuildAcceptRecord(double amount) {
    using namespace loyalty_panel;
    Accept record{};
    char text[32];
    // The text is at least eight characters wide: 12.5 becomes three blanks and 12.50. The field
    // is set to the same text, so the operator's figure and the record agree.
    std::snprintf(text, sizeof text, "%8.2f", amount);
    edit(kAddFundsEditId)->setText(QString::fromLatin1(text));
    std::memcpy(record.data(), summary_.data(), kAddedFunds);
    std::memcpy(record.data() + kAddedFunds, text, 8);
    record[kAddedFunds + 8] = '\0';
    presentation_ = name_presentation(last_, first_);
    // Blanks, not NULs, fill the record from the name onward, so a name shorter than its space is
    // followed by blanks.
    std::fill(record.begin() + kAcceptName, record.end(), ' ');
    std::memcpy(record.data() + kAcceptName, presentation_.data(),
                std::min(presentation_.size(), kAcceptSize - kAcceptName));
    // Written last, so that neither the blanks nor the name can cover the card.
    std::memcpy(record.data() + kAcceptCard, card_.data(), std::min(card_.size(), kCardLength));
    return record;
}

// Reads the names from the edits themselves, because the handlers for leaving a name field are
// queued and may not have run yet. A refused amount returns before anything is sent, with the
// panel still open.
void CLoyaltyCardDlg::OnAccept() {
    // The names as they stand in their fields.
    last_ = system_text(edit(kLastNameId)->text());
    first_ = system_text(edit(kFirstNameId)->text());
    // An amount that is none, or too large for the record, is not taken: the operator mends it.
    const std::optional<double> amount =
        loyalty_panel::added_funds(system_text(edit(kAddFundsEditId)->text()));
    if (!amount) {
        QApplication::beep();
        focus_add_funds();
        return;
    }
    // The request to add the customer goes out before the engine hears of the acceptance.
    if (new_customer_) SendAddCustomer();
    const loyalty_panel::Accept record = BuildAcceptRecord(*amount);
    // The record is put in place before the input code is pushed, so that it is there when the
    // engine acts on the code.
    if (host_.put_bridge_text) host_.put_bridge_text(record.data(), record.size());
    if (host_.push_input)
        host_.push_input(new_customer_ ? loyalty_panel::kAcceptedNew : loyalty_panel::kAccepted);
    close_panel();
}

// Writes no record: the bridge's buffer keeps the summary that ShowAccount put there, and the code
// alone tells the engine of the choice.
void CLoyaltyCardDlg::OnIgnore() {
    if (host_.push_input) host_.push_input(loyalty_panel::kIgnored);
    close_panel();
}

void CLoyaltyCardDlg::close_panel() {
    HidePanel();
}

// Sends the request first and then has the card's file printed. The file name does not depend on
// the kind, so status and history use the same one.
void CLoyaltyCardDlg::RequestStatusPrint(int kind) {
    const std::string request = loyalty_panel::printout_request(kind, now(), card_, presentation_);
    if (host_.exchange) host_.exchange(request.substr(0, loyalty::kMaxRequest));
    if (host_.print_server_file) host_.print_server_file(loyalty_panel::status_file_name(card_));
}

void CLoyaltyCardDlg::OnHelp() {
    CHelpFileDlg viewer(this);
    viewer.set_file_name(loyalty::kHelpPage);
    // The viewer gets its file name before this call, so that the name is known when it sets
    // itself up.
    viewer.OnInitDialog();
    run_modal(viewer);
}

bool CLoyaltyCardDlg::eventFilter(QObject* watched, QEvent* e) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field) return FormDialog::eventFilter(watched, e);
    // The amount field is what remains once the two names are ruled out, so a filter installed on
    // a fourth edit would be treated as the amount.
    const int id = field == edit(kLastNameId)    ? kLastNameId
                   : field == edit(kFirstNameId) ? kFirstNameId
                                                 : kAddFundsEditId;
    if (e->type() == QEvent::FocusIn && (id == kFirstNameId || id == kAddFundsEditId)) {
        // Either field's focus selects the whole amount, to be typed over.
        edit(kAddFundsEditId)->selectAll();
    } else if (e->type() == QEvent::FocusOut && isVisible()) {
        // Leaving a name field for another of the panel's; not the panel losing the keyboard.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        // Switching to another window or opening a popup also takes the focus, but the operator
        // has not finished with the name then, and moving on would pull the cursor away.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Queued, because the handler moves the focus itself and must not do so while Qt is
            // still in the middle of this change.
            if (id == kLastNameId)
                QMetaObject::invokeMethod(
                    this, [this] { OnLastNameLeft(); }, Qt::QueuedConnection);
            if (id == kFirstNameId)
                QMetaObject::invokeMethod(
                    this, [this] { OnFirstNameLeft(); }, Qt::QueuedConnection);
        }
    }
    // The event is passed on in every case, so the edit still does its own focus work.
    return FormDialog::eventFilter(watched, e);
}

// The engine waits for ACCEPT or Ignore: Escape does not close the panel under it, and Enter
// moves on from a name field as leaving it does.
void CLoyaltyCardDlg::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        // QDialog would close on Escape, and the engine would then get neither an accept nor an
        // ignore code.
        case Qt::Key_Escape:
            e->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (focusWidget() == edit(kLastNameId)) {
                OnLastNameLeft();
            } else if (focusWidget() == edit(kFirstNameId)) {
                OnFirstNameLeft();
            }
            // Enter is taken even when the focus is elsewhere, so that QDialog does not press a
            // default button with it.
            e->accept();
            return;
        default:
            FormDialog::keyPressEvent(e);
    }
}

}  // namespace pos::shell
