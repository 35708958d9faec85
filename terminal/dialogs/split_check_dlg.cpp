/*
 * Sorts the shown lines of one check into nine lists and, on Accept, turns a row's list back into
 * the check digit of its record. Rows are plain text: split_row_text writes the record number into
 * the row and split_row_line reads it back, which ties a row to its record. OnInitDialog must run
 * first, as it fills flags_, counts_ and the lists the handlers use. OnListClick remembers a row
 * and OnCheckButton moves it, or takes the number of checks while mode_ is kChoosing. Moves stay
 * in the lists until OnAccept; the number of checks reaches the header at once.
 */
#include "terminal/dialogs/split_check_dlg.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/help_file_dlg.h"
#include "terminal/shell/window/message_box.h"
#include "terminal/shell/window/program_style.h"
#include "terminal/shell/window/report_list_ctrl.h"

namespace pos::shell {

namespace {
namespace split {

using namespace split_records;

constexpr ColourRef kBackground = 0xA0FFFF;  // RGB 255,255,160
constexpr ColourRef kButtonFace = 0xC0C0C0;
constexpr std::size_t kRowChars = 23;
// Counted from 0: the digit, a blank, 8 characters of item, 6 of amount and 2 blanks come first, 1
// + 1 + 8 + 6 + 2 = 18. It has to change together with the layout in split_row_text.
constexpr std::size_t kRowLineNumber = 18;
constexpr std::size_t kRowLineDigits = 3;
// Wider than the 23 characters of a row, so in a fixed-pitch font a column measured by its title
// also holds its rows.
constexpr std::size_t kTitleChars = 28;
constexpr int kTitlePadding = 15;
constexpr char kNoLines[] = " There are No trans to Split";
constexpr char kHelpPage[] = "C:\\POSHelp\\SplitChecks.rtf";

// The form: three rows of three checks, each its button over its list, under a bar with the
// status label and the dialog's four buttons.
constexpr int kMargin = 6;
constexpr int kGap = 6;
constexpr int kBarHeight = 40;
constexpr int kCommandWidth = 110;
constexpr int kCheckButtonHeight = 32;
constexpr int kListHeight = 124;
constexpr int kRowHeight = 20;
constexpr int kListFrame = 24;  // the list's frame and a scroll bar beside the column
constexpr int kColumns = 3;

struct Command {
    int id;
    const char* caption;
};

constexpr Command kCommands[] = {
    {CSplitCheckDlg::kAssignId, "Assign # Of Checks"},
    {CSplitCheckDlg::kAcceptId, "Accept"},
    {CSplitCheckDlg::kIgnoreId, "Ignore"},
    {CSplitCheckDlg::kHelpId, "Help"},
};

// A fixed field up to its first NUL, as the row's "%s" takes it.
std::string field(const Record& r, std::size_t at, std::size_t n) {
    const char* p = r.data() + at;
    // The search ends at n, so a field that fills its width without a NUL is taken whole and does
    // not run into the next one.
    return std::string(p, static_cast<std::size_t>(std::find(p, p + n, '\0') - p));
}

// A blank, NUL, '0' or other character gives 0, for no check. The result can therefore index the
// ten entries of counts_ directly.
int digit_of(char c) {
    return c >= '1' && c <= '9' ? c - '0' : 0;
}

std::string column_title(int check) {
    std::string title = check == 1 ? "Ck# 1" : "Ck#  " + std::to_string(check);
    title.resize(kTitleChars, ' ');
    return title;
}

CBtnEnh* make_button(QWidget* parent, int id, std::string_view caption, QRect place) {
    auto* b = new CBtnEnh(parent);
    set_control_id(b, id);
    b->SetCaptionEx(caption, colour::kBlack, kButtonFace);
    b->set_word_wrap(true);
    b->setGeometry(place);
    return b;
}

// A row taken out of a list; the odd rows' tint starts again from the top.
void remove_row(CReportListCtrl* list, int index) {
    // The texts are copied before clear() empties the list. With rows A, B, C and index 1, A and C
    // go back in as rows 0 and 1.
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i) {
        if (i != index) rows.push_back(list->text(i, 0));
    }
    list->clear();
    for (std::size_t i = 0; i < rows.size(); ++i) list->SetItem(static_cast<int>(i), 0, rows[i]);
}

// NM_CLICK: a click in a list once its selection has followed the click.
class ListClicks : public QObject {
  public:
    ListClicks(QObject* parent, std::function<void()> clicked)
        : QObject(parent), clicked_(std::move(clicked)) {}

  protected:
    // The view selects on the press, so at the release the clicked row is already the selected
    // one. Returning false lets the viewport handle the release as usual.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease) clicked_();
        return false;
    }

  private:
    std::function<void()> clicked_;
};

}  // namespace split
}  // namespace

std::string split_row_text(const split_records::Record& line, int line_number) {
    using namespace split_records;
    char number[16];
    std::snprintf(number, sizeof number, "%3d", line_number);
    std::string row = split::field(line, kSplitDigit, 1) + " " +
                      split::field(line, kItemText, kItemTextChars) +
                      split::field(line, kAmountText, kAmountTextChars) + "  " + number;
    row.resize(split::kRowChars, ' ');
    return row;
}

// Columns holding " 12" give 12: leading blanks are passed over, then digits are gathered up to
// the first other character. Blank columns or a row shorter than 21 characters give 0, which
// OnAccept skips, since lines count from 1.
int split_row_line(std::string_view row) {
    if (row.size() < split::kRowLineNumber + split::kRowLineDigits) return 0;
    int value = 0;
    bool digits = false;
    for (char c : row.substr(split::kRowLineNumber, split::kRowLineDigits)) {
        if (c == ' ' && !digits) continue;
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        digits = true;
    }
    return value;
}

CSplitCheckDlg::CSplitCheckDlg(QWidget* parent, RecordTable& tables)
    : FormDialog(parent, kFormId, "CSplitCheckDlg", ""), tables_(tables) {
    QPalette p = palette();
    p.setColor(QPalette::Window, qcolour(split::kBackground));
    setPalette(p);
    setAutoFillBackground(true);

    const QFont row_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const int column_width =
        QFontMetrics(row_font).horizontalAdvance(screen_text(split::column_title(2))) + split::kTitlePadding;
    const int cell_width = column_width + split::kListFrame;
    const int width = 2 * split::kMargin + split::kColumns * cell_width + (split::kColumns - 1) * split::kGap;

    // The bar: the status label, then the four buttons at the right.
    const int commands = static_cast<int>(std::size(split::kCommands));
    // Placed from the right: the buttons take 4 * 110 + 3 * 6 = 458, so with the margin the first
    // starts at width - 464. The status label gets the room that is left.
    int x = width - split::kMargin - commands * split::kCommandWidth - (commands - 1) * split::kGap;
    status_ = new CBtnEnh(this);
    set_control_id(status_, kStatusId);
    status_->SetCaptionEx("Current", colour::kBlack, colour::kBlue);
    status_->setGeometry(split::kMargin, split::kMargin, x - split::kGap - split::kMargin, split::kBarHeight);
    for (const auto& c : split::kCommands) {
        CBtnEnh* b = split::make_button(this, c.id, c.caption,
                                        QRect(x, split::kMargin, split::kCommandWidth, split::kBarHeight));
        x += split::kCommandWidth + split::kGap;
        switch (c.id) {
            case kAssignId:
                b->on_click = [this] { OnAssignChecks(); };
                break;
            case kAcceptId:
                b->on_click = [this] { OnAccept(); };
                break;
            case kIgnoreId:
                b->on_click = [this] { OnIgnore(); };
                break;
            default:
                b->on_click = [this] { OnHelp(); };
                break;
        }
    }

    const int cell_height = split::kCheckButtonHeight + split::kGap + split::kListHeight;
    // Checks fill the grid row by row. A cell is 32 + 6 + 124 = 162 high and rows start 168 apart,
    // so check 5, in column 1 of row 1, has its top at 12 + 40 + 168 = 220.
    for (int k = 1; k <= kChecks; ++k) {
        const int left = split::kMargin + ((k - 1) % split::kColumns) * (cell_width + split::kGap);
        const int top = 2 * split::kMargin + split::kBarHeight +
                        ((k - 1) / split::kColumns) * (cell_height + split::kGap);
        const auto at = static_cast<std::size_t>(k - 1);
        // Every check button shows its check's number, as the lists' titles do.
        buttons_[at] = split::make_button(this, kButtonIds[at], "Ck " + std::to_string(k),
                                          QRect(left, top, cell_width, split::kCheckButtonHeight));
        buttons_[at]->on_click = [this, k] { OnCheckButton(k); };
        auto* list = new CReportListCtrl(this);
        set_control_id(list, kListIds[at]);
        list->setFont(row_font);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        // Nine lists share the screen: their rows stay low enough that a check's lines show.
        list->setProperty(PelmoraStyle::kRowHeightProperty, split::kRowHeight);
        list->setGeometry(left, top + split::kCheckButtonHeight + split::kGap, cell_width,
                          split::kListHeight);
        // An item view gets its mouse events at the viewport, so the filter goes there. The list
        // owns the filter as its Qt parent, and k is captured by value because the loop variable
        // is gone when a click comes.
        list->viewport()->installEventFilter(new split::ListClicks(list, [this, k] { OnListClick(k); }));
        lists_[at] = list;
    }
    setFixedSize(width,
                 2 * split::kMargin + split::kBarHeight + split::kColumns * (cell_height + split::kGap));
}

void CSplitCheckDlg::OnInitDialog(int line_count, std::string_view flags) {
    lines_ = line_count;
    // Cut or padded to 18 characters, so that pays() and carries() can index flags_ for checks 1
    // to 9 whatever length came in. A missing flag becomes a blank and counts as not set.
    flags_ = std::string(flags.substr(0, std::min<std::size_t>(flags.size(), kFlagChars)));
    flags_.resize(kFlagChars, ' ');
    mode_ = Mode::kMoving;
    selected_list_ = 0;
    selected_index_ = 0;
    selected_text_.clear();
    counts_.fill(0);

    const QFontMetrics metrics(lists_[0]->font());
    for (int k = 1; k <= kChecks; ++k) {
        CReportListCtrl* l = list(k);
        l->clear();
        l->setColumnCount(0);
        const std::string title = split::column_title(k);
        l->AddColumn(title, 0);
        l->setColumnWidth(0, metrics.horizontalAdvance(screen_text(title)) + split::kTitlePadding);
        l->SetAltRowTextColor(colour::kBlack);
        l->SetAltRowBkColor(colour::kCyan);
    }
    // Loading comes before ArrangeControls, which decides by counts_. It also leaves row texts in
    // the status label, which ShowOrderLabel then replaces.
    LoadCheckLines();

    const split_records::Record header = read(split_records::kHeaderRecord);
    checks_ = split::digit_of(header[split_records::kCheckCount]);
    ShowOrderLabel(header);
    ArrangeControls();
    // OnIgnore restores this copy, so it is taken before StoreCheckCount can change the header.
    write(split_records::kSavedHeaderRecord, header);
}

void CSplitCheckDlg::LoadCheckLines() {
    using namespace split_records;
    if (lines_ <= 0) {
        show_message_box(this, split::kNoLines, MessageBoxStyle::kOk);
        return;
    }
    auto shown = [](const Record& line) { return line[kState] != 'V' && line[kKind] != 'm'; };
    for (int n = 1; n <= lines_; ++n) {
        const Record line = read(n);
        if (!shown(line)) continue;
        const int g = split::digit_of(line[kSplitDigit]);
        const std::string row = split_row_text(line, n);
        // A line with digit 0 goes into no list but is still counted, in counts_[0].
        if (g > 0) list(g)->SetItem(list(g)->count(), 0, row);
        ++counts_[static_cast<std::size_t>(g)];
        set_status(row);
    }
    // A check holding a tender or another special item is locked: none of its lines can move.
    for (int n = 1; n <= lines_; ++n) {
        const Record line = read(n);
        if (shown(line) && line[kItemFirstDigit] > '8')
            counts_[static_cast<std::size_t>(split::digit_of(line[kSplitDigit]))] = 0;
    }
}

void CSplitCheckDlg::OnListClick(int k) {
    // A count of 0 stands for a locked list as well as an empty one. A refused click leaves an
    // earlier choice in place.
    if (lines_in(k) == 0 || settled(k)) return;
    selected_list_ = k;
    selected_index_ = list(k)->GetSelectedItem();
    selected_text_ = selected_index_ >= 0 ? list(k)->text(selected_index_, 0) : std::string();
}

void CSplitCheckDlg::OnCheckButton(int k) {
    // While choosing, the button gives a number of checks and not a destination: check 4 stores 4,
    // and the next press moves lines again.
    if (mode_ == Mode::kChoosing) {
        checks_ = k;
        mode_ = Mode::kMoving;
        StoreCheckCount(k);
        ArrangeControls();
        return;
    }
    if (selected_list_ <= 0 || selected_index_ < 0) return;
    std::string moved = selected_text_;
    // Only the leading check digit changes; the line number that OnAccept reads stays in its
    // columns.
    if (!moved.empty()) moved[0] = static_cast<char>('0' + k);
    // The row is appended before the old one is removed. When both lists are the same, the copy
    // goes to the end, so selected_index_ still names the old row and the count comes out
    // unchanged.
    list(k)->SetItem(list(k)->count(), 0, moved);
    ++counts_[static_cast<std::size_t>(k)];
    set_status(moved);
    split::remove_row(list(selected_list_), selected_index_);
    --counts_[static_cast<std::size_t>(selected_list_)];
    // List 0 means nothing is chosen, so another press moves nothing until a row is clicked.
    selected_list_ = 0;
    selected_index_ = 0;
}

void CSplitCheckDlg::OnAssignChecks() {
    // Nine is a temporary value that lets ArrangeControls offer the buttons to choose from; the
    // header is not written until one is pressed.
    checks_ = kChecks;
    mode_ = Mode::kChoosing;
    ArrangeControls();
}

void CSplitCheckDlg::StoreCheckCount(int checks) {
    // The header is read afresh and two of its bytes are changed, so the rest stays as the table
    // has it. One character holds the number, which must be 1 to 9.
    split_records::Record header = read(split_records::kHeaderRecord);
    header[split_records::kCheckCount] = static_cast<char>('0' + checks);
    header[split_records::kCheckCountStored] = '1';
    write(split_records::kHeaderRecord, header);
    ShowOrderLabel(header);
}

// The steps run in this order: a later one overrides an earlier one.
void CSplitCheckDlg::ArrangeControls() {
    // isVisibleTo() tells whether a control would show along with the dialog, so it also works
    // before the dialog is on screen. With 3 checks, check 5 holding 2 lines and neither flag set
    // shows its list but no button; with both flags set it shows both.
    for (int k = 1; k <= kChecks; ++k) {
        const auto at = static_cast<std::size_t>(k);
        // With no number of checks, check 1 keeps what it shows.
        bool button = check_button(k)->isVisibleTo(this);
        if (k >= 2 && checks_ < k) button = false;
        if (checks_ >= k) button = true;
        if (settled(k)) button = false;
        if (pays(k) && carries(k)) button = true;
        if (pays(k) && counts_[at] == 0) button = false;
        check_button(k)->setVisible(button);

        bool shown = list(k)->isVisibleTo(this);
        if (k >= 2 && checks_ < k) shown = false;
        if (checks_ >= k) shown = true;
        if (counts_[at] > 0) shown = true;
        // A check with an amount but no balance is closed to moves, and the zero count makes
        // OnListClick refuse it. Its rows stay in the hidden list, so OnAccept still writes them
        // with this check's digit.
        if (settled(k)) {
            shown = false;
            counts_[at] = 0;
        }
        list(k)->setVisible(shown);
    }
}

void CSplitCheckDlg::OnAccept() {
    using namespace split_records;
    for (int k = 1; k <= kChecks; ++k) {
        CReportListCtrl* l = list(k);
        for (int i = 0; i < l->count(); ++i) {
            l->SelectItem(i);
            const std::string row = l->text(i, 0);
            if (row.empty()) break;
            const int b = split_row_line(row);
            // A row that names no line of this check is skipped, so nothing outside records 1 to
            // lines_ is written here.
            if (b < 1 || b > lines_) continue;
            Record line = read(b);
            line[kSplitDigit] = static_cast<char>('0' + k);
            line[kDivided] = '1';
            write(b, line);
        }
    }
    // Modifier lines go with the item before them.
    char item_digit = 0;
    for (int n = 1; n <= lines_; ++n) {
        Record line = read(n);
        if (line[kKind] == 'm') {
            if (item_digit != 0) {
                line[kSplitDigit] = item_digit;
                line[kDivided] = '1';
            }
        } else {
            // Voided lines come through here as well, so a modifier after one takes that line's
            // digit.
            item_digit = line[kSplitDigit];
        }
        write(n, line);
    }
    done(kClosed);
}

void CSplitCheckDlg::OnIgnore() {
    // The check lines need no undoing, as OnAccept alone writes them. The result is the same
    // kClosed as on Accept, so it does not tell the two apart.
    write(split_records::kHeaderRecord, read(split_records::kSavedHeaderRecord));
    done(kClosed);
}

void CSplitCheckDlg::keyPressEvent(QKeyEvent* event) {
    // accept() is overridden to run OnIgnore, so Enter gives up the division; OnAccept is reached
    // through its button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    FormDialog::keyPressEvent(event);
}

void CSplitCheckDlg::OnHelp() {
    ShowHelpFile(split::kHelpPage);
}

void CSplitCheckDlg::ShowOrderLabel(const split_records::Record& header) {
    using namespace split_records;
    set_status(split::field(header, kOrderNumber, kOrderNumberChars) + " " +
               split::field(header, kCheckReference, kCheckReferenceChars) + " Cks " +
               split::field(header, kCheckCount, 1));
}

void CSplitCheckDlg::set_status(std::string_view text) {
    status_->SetCaption(text);
}

std::string CSplitCheckDlg::status() const {
    return status_->GetCaption();
}

CBtnEnh* CSplitCheckDlg::button(int id) const {
    return find_control<CBtnEnh>(const_cast<CSplitCheckDlg*>(this), id);
}

split_records::Record CSplitCheckDlg::read(int record) {
    // Zeroed first, so bytes that the access does not fill read as NUL.
    split_records::Record r{};
    access_record_table(tables_, kTableRead, record, split_records::kTable, r.data());
    return r;
}

void CSplitCheckDlg::write(int record, const split_records::Record& r) {
    // The table access takes a writable buffer, and the copy keeps the caller's record out of its
    // reach.
    split_records::Record copy = r;
    access_record_table(tables_, kTableWrite, record, split_records::kTable, copy.data());
}

}  // namespace pos::shell
