/*
 * Lets the operator step through a list of order files, shows the chosen order as text, and hands
 * its file name back through a bridge buffer shared with the caller. The constructor builds the
 * widgets, and OnInitDialog must then fill the rows before stepping makes sense. A touch or a step
 * goes through take_row, which sets current_ from the file name stored in the row, and ShowOrder
 * then writes that order to a listing file and reads it back into the text box. Answer joins
 * current_ with a code, puts the result in the buffer and closes the form.
 */
#include "terminal/dialogs/closed_orders_dlg.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <ctime>

#include "terminal/dialogs/order_list_text.h"
#include "terminal/shell/files/local_copies.h"
#include "terminal/shell/files/order_file_log.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/report_list_ctrl.h"

namespace pos::shell {

namespace {
namespace closed_orders {

// The lowest byte is red: 0xAD is 173, 0xDF is 223, 0xFF is 255.
constexpr ColourRef kBackground = 0xFFDFAD;  // RGB 173,223,255
constexpr ColourRef kButtonFace = 0xC0C0C0;
// Item data under this role isn't displayed, so column 0 can show a description while the row
// still knows its file.
constexpr int kFileNameRole = Qt::UserRole + 1;

struct Button {
    int id;
    const char* caption;
};
constexpr Button kButtons[] = {
    {CClosedOrdersDlg::kUpId, "UP"},
    {CClosedOrdersDlg::kDownId, "DOWN List"},
    {CClosedOrdersDlg::kUseSelectedId, "Use Table SELECTED"},
    {CClosedOrdersDlg::kDisplayId, "Display/Print"},
    {CClosedOrdersDlg::kReOpenId, "Re-Open Order"},
    {CClosedOrdersDlg::kExitId, "Exit"},
};

constexpr const char* kColumns[] = {"File description     ", "Date of creation           ",
                                    "Date of modification", "Date of access      "};

// Without autoFillBackground Qt need not paint a child widget's background from its palette.
void paint(QWidget* w, ColourRef face) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, qcolour(face));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// "%x %X": the local date and time.
std::string local_text(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    // strftime returns 0 when the result doesn't fit in the 64 bytes and leaves the array
    // unspecified, so the text is then empty.
    return std::strftime(text, sizeof text, "%x %X", &local) ? text : "";
}

struct FileTimes {
    std::string created, modified, accessed;
};

// The creation time is the file's birth time where its file system keeps one, else the time its
// entry last changed.
FileTimes times_of(const std::string& name) {
    FileTimes t;
    // An unresolved path or a failed statx leaves all three texts empty; the row is still listed,
    // with blank time columns.
    const auto path = resolved(order_file_path(name));
    if (path.empty()) return t;
    struct statx sx {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return t;
    // A file system without birth times leaves the bit out of stx_mask even though it was
    // requested, so the mask decides, not the field's value.
    const std::time_t born = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_ctime.tv_sec;
    t.created = local_text(born);
    t.modified = local_text(sx.stx_mtime.tv_sec);
    t.accessed = local_text(sx.stx_atime.tv_sec);
    return t;
}

}  // namespace closed_orders
}  // namespace

// StepPosition(0) starts the walk and StepPosition(1) moves it on, until one returns 0. A name
// that can't be read ends the walk, and the names gathered so far are returned.
std::vector<std::string> order_log_names(COrderLog& log) {
    std::vector<std::string> names;
    for (int more = log.StepPosition(0); more; more = log.StepPosition(1)) {
        std::string name;
        if (!log.GetNameAtPosition(&name)) break;
        names.push_back(name);
    }
    return names;
}

CClosedOrdersDlg::CClosedOrdersDlg(QWidget* parent, BridgeText& buffer)
    : FormDialog(parent, kFormId, "CClosedOrdersDlg", kCaption), buffer_(buffer) {
    using namespace closed_orders;
    paint(this, kBackground);

    text_ = new QPlainTextEdit(this);
    set_control_id(text_, kTextId);
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    list_ = new CReportListCtrl(this);
    set_control_id(list_, kListId);
    list_->setRootIsDecorated(false);
    connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int) { TakeSelectedOrder(); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { TakeSelectedOrder(); });

    auto* buttons = new QHBoxLayout;
    for (const auto& b : kButtons) {
        auto* button = new CBtnEnh(this);
        set_control_id(button, b.id);
        button->SetCaptionEx(b.caption, colour::kBlack, kButtonFace);
        button->set_word_wrap(true);
        button->setMinimumSize(100, 48);
        buttons->addWidget(button);
    }
    // The handlers are attached by control id, so this has to follow the loop that creates the
    // buttons and sets their ids.
    button(kUpId)->on_click = [this] { OnUp(); };
    button(kDownId)->on_click = [this] { OnDown(); };
    button(kUseSelectedId)->on_click = [this] { TakeSelectedOrder(); };
    button(kDisplayId)->on_click = [this] { OnDisplay(); };
    button(kReOpenId)->on_click = [this] { OnReOpen(); };
    button(kExitId)->on_click = [this] { reject(); };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_, 3);
    layout->addWidget(list_, 2);
    layout->addLayout(buttons);
    resize(780, 560);
}

CBtnEnh* CClosedOrdersDlg::button(int id) const {
    return find_control<CBtnEnh>(const_cast<CClosedOrdersDlg*>(this), id);
}

void CClosedOrdersDlg::OnInitDialog(const std::vector<std::string>& order_files) {
    list_->clear();
    // Dropping the old columns makes columnCount() run 0, 1, 2, 3 as the captions are added, so
    // filling the form again doesn't append a second set.
    list_->setColumnCount(0);
    for (const char* caption : closed_orders::kColumns) list_->AddColumn(caption, list_->columnCount());
    // Each order described by its number, date and time, so that a manager tells one order from
    // another and today's from the day before's; a file without a header shows its name.
    int row = 0;
    for (const std::string& name : order_files) {
        const closed_orders::FileTimes t = closed_orders::times_of(name);
        const std::string description = describe_order_file(order_file_path(name));
        list_->SetItem(row, 0, description.empty() ? name : description);
        list_->SetItem(row, 1, t.created);
        list_->SetItem(row, 2, t.modified);
        list_->SetItem(row, 3, t.accessed);
        // The row keeps its file's name, which the answer carries, wherever a sort moves it.
        if (QTreeWidgetItem* item = list_->topLevelItem(row))
            item->setData(0, closed_orders::kFileNameRole, screen_text(name));
        ++row;
    }
    // The descriptions are read whole: the first column is as wide as the longest.
    const int caption_width = list_->columnWidth(0);
    // The width read beforehand is the floor: with 160 before and 120 for the contents, the column
    // goes back to 160; with contents of 300 it stays at 300.
    list_->resizeColumnToContents(0);
    list_->setColumnWidth(0, std::max(caption_width, list_->columnWidth(0)));
    rows_ = row;
    position_ = 0;
}

// A row outside the list, including a negative one, empties current_, and ShowOrder then does
// nothing.
void CClosedOrdersDlg::take_row(int row) {
    const QTreeWidgetItem* item = row >= 0 && row < list_->count() ? list_->topLevelItem(row) : nullptr;
    current_ = item ? system_text(item->data(0, closed_orders::kFileNameRole).toString()) : std::string();
}

void CClosedOrdersDlg::TakeSelectedOrder() {
    take_row(list_->GetSelectedItem());
    // The name goes into the buffer at once, before any button answers; OnDown and OnUp change
    // current_ without writing it there.
    buffer_.put(current_.data(), current_.size());
    ShowOrder();
}

// The stepped-to row is the one selected, also after a touch selected another.
void CClosedOrdersDlg::select_row(int row) {
    list_->clearSelection();
    if (row < rows_) list_->SelectItem(row);
}

// position_ is the row the next press shows. With 3 rows, presses show rows 0, 1 and 2; the fourth
// finds position_ 3, clears the selection and current_, and wraps to 0, so the fifth shows row 0
// again.
void CClosedOrdersDlg::OnDown() {
    select_row(position_);
    take_row(position_);
    ++position_;
    if (position_ > rows_) position_ = 0;
    ShowOrder();
}

void CClosedOrdersDlg::OnUp() {
    --position_;
    // At the top the decrement gives -1, which is put back to 0, so the first row stays selected.
    if (position_ < 0 || position_ > rows_) position_ = 0;
    select_row(position_);
    take_row(position_);
    ShowOrder();
}

void CClosedOrdersDlg::ShowOrder() {
    if (current_.empty()) return;
    // The listing file is rewritten for each order shown. If the order can't be opened, the return
    // below comes before the clear, and the box keeps its previous text.
    const OrderFileText order =
        write_order_listing(order_file_path(current_), kOrderListFile, OrderTextForm::kClosedOrder);
    if (!order.opened) return;
    text_->clear();
    if (!file_exists(kOrderListFile)) return;
    std::string shown = read_listing(kOrderListFile);
    // The box shows the lines; CR LF is how the text is kept.
    std::string lines;
    for (char c : shown)
        if (c != '\r') lines += c;
    text_->setPlainText(screen_text(lines));
}

// Puts back the CR that ShowOrder removed before each LF, so "a\nb" in the box is returned as
// "a\r\nb".
std::string CClosedOrdersDlg::shown_text() const {
    std::string text;
    for (char c : system_text(text_->toPlainText())) {
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

void CClosedOrdersDlg::Answer(const char* code) {
    // "ORDx1234.ord01": 14 characters, which is what the engine takes as an answer.
    const std::string answer = current_ + code;
    // This replaces the bare name a touch may have left in the buffer, and must come before done()
    // so that the answer is there when the form closes.
    buffer_.put(answer.data(), answer.size());
    done(kClosedByButton);
}

}  // namespace pos::shell
