/*
 * Lets the cashier pick one fuel sale from a list and hands its transaction number on through a
 * shared text buffer. OnInitDialog puts a blank answer in the buffer, builds the columns and calls
 * fill, which reads the sales from the record table; set_line_count has to come before it, since a
 * count of 0 lists nothing. A touch runs OnClickList, which copies the row into the three edits
 * and writes the buffer at once. OnOK and OnCancel leave the buffer alone and differ in the result
 * the dialog closes with.
 */
#include "terminal/dialogs/fuel_select_dlg.h"

#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "terminal/dialogs/form_widgets.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/report_list_ctrl.h"

namespace pos::shell {

namespace {
namespace fuel_select {

using namespace fuel_lines;

constexpr char kCaption[] = "Select Fuel transaction---Touch far left field";
constexpr char kNoAnswer[] = "          ";         // ten blanks: no sale touched
constexpr ColourRef kAltRowBackground = 0xFFFF00;  // RGB 0,255,255
constexpr int kColumnPadding = 15;
// Form 448 (245 x 183 dialog units) in pixels.
constexpr int kWidth = 490;
// Two pixels to a dialog unit: 245 x 2 = 490 across and 183 x 2 = 366 down.
constexpr int kHeight = 366;
constexpr int kFontPoints = 16;

using Record = std::array<char, kRecordSize>;

// A field of the line cut to its width, as far as its first NUL.
std::string field(const Record& r, const Column& c) {
    const char* p = r.data() + c.at;
    // The search stops at c.chars, so a field that fills its width needs no NUL: five digits in a
    // five-character column come back whole, and the next field's characters stay out.
    return std::string(p, static_cast<std::size_t>(std::find(p, p + c.chars, '\0') - p));
}

}  // namespace fuel_select
}  // namespace

CFuelSelectDlg::CFuelSelectDlg(QWidget* parent, RecordTable& tables, BridgeText& buffer)
    : FormDialog(parent, kFormId, "CFuelSelectDlg", fuel_select::kCaption), tables_(tables), buffer_(buffer) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(fuel_select::kFontPoints);
    setFont(font);

    transaction_edit_ = form::line_edit(this, kTransactionId, 0);
    pump_edit_ = form::line_edit(this, kPumpId, 0);
    amount_edit_ = form::line_edit(this, kAmountId, 0);
    list_ = new CReportListCtrl(this);
    set_control_id(list_, kListId);
    connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int) { OnClickList(); });

    const auto [ok, cancel] = make_ok_cancel([this] { OnOK(); });
    auto* edits = new QHBoxLayout;
    edits->addWidget(transaction_edit_);
    edits->addWidget(pump_edit_);
    edits->addWidget(amount_edit_);
    auto* ends = new QHBoxLayout;
    ends->addWidget(cancel);
    ends->addStretch();
    ends->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(edits);
    layout->addWidget(list_, 1);
    layout->addLayout(ends);
    resize(fuel_select::kWidth, fuel_select::kHeight);
}

QLineEdit* CFuelSelectDlg::edit(int id) const {
    if (id == kTransactionId) return transaction_edit_;
    if (id == kPumpId) return pump_edit_;
    if (id == kAmountId) return amount_edit_;
    return nullptr;
}

void CFuelSelectDlg::put_answer() {
    buffer_.put(transaction_.data(), transaction_.size());
}

void CFuelSelectDlg::OnInitDialog() {
    transaction_ = fuel_select::kNoAnswer;
    put_answer();
    list_->SetAltRowTextColor(colour::kBlack);
    list_->SetAltRowBkColor(fuel_select::kAltRowBackground);
    list_->clear();
    list_->setColumnCount(0);
    for (std::size_t c = 0; c < fuel_lines::kColumns.size(); ++c) {
        list_->AddColumn(fuel_lines::kColumns[c].heading, static_cast<int>(c));
        // The width the list gives the new column is the floor: fill widens from here and never
        // narrows.
        widths_[c] = list_->columnWidth(static_cast<int>(c));
    }
    fill();
    // Wide enough that every column shows whole, without a scroll bar.
    int columns = 0;
    // Added up after fill, which may have widened the columns. The dialog then grows to its
    // layout's hint if that is wider, and keeps its height.
    for (int w : widths_) columns += w;
    list_->setMinimumWidth(columns + 2 * list_->frameWidth());
    resize(std::max(width(), sizeHint().width()), height());
}

void CFuelSelectDlg::fill() {
    const QFontMetrics metrics(list_->font());
    for (int line = 1; line <= kMaxLines && line <= line_count_; ++line) {
        // Zeroed anew for each line, so a record the read does not fill has no mark and ends the
        // list instead of repeating the sale before it.
        fuel_select::Record r{};
        access_record_table(tables_, kTableRead, line, fuel_lines::kTable, r.data());
        if (r[fuel_lines::kMarkAt] != fuel_lines::kMark) break;
        // Records count from 1 and rows from 0: record 1 is row 0.
        const int row = line - 1;
        for (std::size_t c = 0; c < fuel_lines::kColumns.size(); ++c) {
            const std::string text = fuel_select::field(r, fuel_lines::kColumns[c]);
            list_->SetItem(row, static_cast<int>(c), text);
            // A text 60 pixels wide asks for 60 + 15 = 75; a column already at 80 stays as it is.
            const int wanted = metrics.horizontalAdvance(screen_text(text)) + fuel_select::kColumnPadding;
            if (wanted > widths_[c]) {
                widths_[c] = wanted;
                list_->setColumnWidth(static_cast<int>(c), wanted);
            }
        }
    }
}

void CFuelSelectDlg::OnClickList() {
    const int row = list_->GetSelectedItem();
    last_row_ = row;
    if (row < 0) {
        transaction_.clear();
        pump_.clear();
        amount_.clear();
    } else {
        // Columns go by their place in kColumns: 0 the transaction number, 1 the pump, 4 the
        // amount. Reordering that table means changing these numbers too.
        transaction_ = list_->text(row, 0);
        pump_ = list_->text(row, 1);
        amount_ = list_->text(row, 4);
    }
    transaction_edit_->setText(screen_text(transaction_));
    pump_edit_->setText(screen_text(pump_));
    amount_edit_->setText(screen_text(amount_));
    put_answer();
}

// The edits are read back; the buffer keeps what the last touch put there.
void CFuelSelectDlg::OnOK() {
    // answer() returns this text, so a number changed by hand shows there but not in the buffer.
    transaction_ = system_text(transaction_edit_->text());
    pump_ = system_text(pump_edit_->text());
    amount_ = system_text(amount_edit_->text());
    list_->clear();
    done(kIdOk);
}

void CFuelSelectDlg::OnCancel() {
    list_->clear();
    done(kIdCancel);
}

}  // namespace pos::shell
