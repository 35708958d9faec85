/*
 * Runs a touch screen with two views over one dialog: waiting orders read from a server report,
 * and a bump list held in memory by the site. OnInitDialog starts a timer that reloads the orders
 * until done stops it; touching an order writes its table text to the bridge buffer and closes the
 * dialog. The toggle swaps the order buttons for four slots that show the texts of the first four
 * bump entries. Bumping a slot sends a record to the host, closes the gap in the list and redraws
 * the list and the slots.
 */
#include "terminal/dialogs/drive_up_orders_dlg.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPalette>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/clock.h"
#include "platform/file.h"
#include "terminal/shell/files/local_copies.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/report_list_ctrl.h"

namespace pos::shell {

namespace {
namespace drive_up {

constexpr ColourRef kBackground = 0xB4FFFF;  // RGB 255,255,180
constexpr ColourRef kButtonFace = 0xC0C0C0;
constexpr char kWaiting[] = "Waiting";
constexpr int kDriveUpReport = 67;
constexpr int kReportLinesRead = 7;
constexpr std::size_t kReadChars = 43;  // a read takes at most 44 characters with its terminator
constexpr std::size_t kTableChars = 3;
// A bump entry holds its order's file name in characters 0-11 and the order number in 13-18;
// character 12 between them is not read here.
constexpr std::size_t kNameChars = 12;
constexpr std::size_t kOrderAt = 13;
constexpr std::size_t kOrderChars = 6;
constexpr int kTextPixels = 11;
constexpr int kListWidth = 224;
constexpr int kWidenBy = 10;

void paint(QWidget* w, ColourRef face) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, qcolour(face));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The orders' texts and the bump list in a fixed font small enough for a header line of 40
// characters in each of two slots side by side.
QFont text_font() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(kTextPixels);
    return f;
}

CBtnEnh* make_button(QWidget* parent, int id, const char* caption) {
    auto* button = new CBtnEnh(parent);
    set_control_id(button, id);
    button->SetCaptionEx(caption, colour::kBlack, kButtonFace);
    button->set_word_wrap(true);
    button->setMinimumSize(110, 56);
    return button;
}

// "%4d" of the selector, each '0' made 'x': the first characters of the tables it shows.
std::string selector_text(int selector) {
    // Selector 305 gives " 3x5", so lines starting with 3, x or 5 pass, and so do lines starting
    // with a blank, because the padding counts too. A longer number is cut: 12345 gives "1234".
    char text[16];
    std::snprintf(text, sizeof text, "%4d", selector);
    std::string s(text);
    std::replace(s.begin(), s.end(), '0', 'x');
    return s.substr(0, 4);
}

std::string bump_caption(int slot) {
    return "BUMP " + std::to_string(slot);
}

}  // namespace drive_up
}  // namespace

// Two characters of prefix, six for the order number, 41 + 16 of fill and the closing "<" make a
// record of 66 characters.
std::string bump_record(const std::string& order_number) {
    return "0X" + cell(order_number, 6) + std::string(41, '!') + std::string(16, '1') + "<";
}

CDriveUpOrdersDlg::CDriveUpOrdersDlg(QWidget* parent, BridgeText& buffer, DriveUpSite site)
    : FormDialog(parent, kFormId, "CDriveUpOrdersDlg", kCaption), buffer_(buffer), site_(std::move(site)) {
    using namespace drive_up;
    paint(this, kBackground);

    // The order view: the six orders in two rows of three.
    auto* orders = new QGridLayout;
    for (int i = 0; i < kOrders; ++i) {
        CBtnEnh* b = make_button(this, kOrderIds[static_cast<std::size_t>(i)], kWaiting);
        b->setMinimumSize(150, 90);
        b->on_click = [this, i] { OnOrder(i); };
        orders->addWidget(b, i / 3, i % 3);
    }
    // The bump view: the four slots, each its order's text over its BUMP button.
    auto* slot_grid = new QGridLayout;
    for (int n = 0; n < kSlots; ++n) {
        auto* edit = new QPlainTextEdit(this);
        set_control_id(edit, kSlotEditIds[static_cast<std::size_t>(n)]);
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setFont(text_font());
        edits_[static_cast<std::size_t>(n)] = edit;
        CBtnEnh* b =
            make_button(this, kSlotButtonIds[static_cast<std::size_t>(n)], bump_caption(n + 1).c_str());
        b->setMinimumHeight(40);
        b->setMaximumHeight(40);
        // Slots count from 1 in OnBump, entry and the captions, but from 0 in the control arrays,
        // hence the n + 1 here.
        b->on_click = [this, n] { OnBump(n + 1); };
        auto* slot = new QVBoxLayout;
        slot->addWidget(edit, 1);
        slot->addWidget(b);
        slot_grid->addLayout(slot, n / 2, n % 2);
    }
    auto* left = new QVBoxLayout;
    left->addLayout(orders);
    left->addLayout(slot_grid, 1);

    list_ = new CReportListCtrl(this);
    set_control_id(list_, kListId);
    list_->setRootIsDecorated(false);
    list_->setFont(text_font());
    list_->setFixedWidth(kListWidth);
    CBtnEnh* toggle = make_button(this, kBumpListId, "BUMP List");
    toggle->on_click = [this] { OnBumpListToggle(); };
    CBtnEnh* clear = make_button(this, kClearId, "Clear");
    clear->on_click = [this] { OnClear(); };
    toggle->setFixedWidth(kListWidth);
    clear->setFixedWidth(kListWidth);
    auto* right = new QVBoxLayout;
    right->addWidget(list_, 1);
    right->addWidget(toggle);
    right->addWidget(clear);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    resize(796, 580);

    // The timer is only set up here; OnInitDialog starts it once the dialog has its lane selector.
    timer_.setSingleShot(false);
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
}

CBtnEnh* CDriveUpOrdersDlg::button(int id) const {
    return find_control<CBtnEnh>(const_cast<CDriveUpOrdersDlg*>(this), id);
}

void CDriveUpOrdersDlg::OnInitDialog(int lane_selector) {
    lane_selector_ = lane_selector;
    bump_view_ = false;
    unused_ = 0xFFFF;
    // Disabled before loading, because LoadWaitingOrders returns without touching the buttons when
    // the report can't be fetched or opened.
    for (int id : kOrderIds) button(id)->SetEnabled(false);
    LoadWaitingOrders();
    timer_.start(kRefreshMs);
    for (int n = 0; n < kSlots; ++n) {
        button(kSlotButtonIds[static_cast<std::size_t>(n)])->hide();
        edits_[static_cast<std::size_t>(n)]->hide();
    }
    list_->clear();
    // Dropping the columns first keeps a second call from adding the same two again. FillList
    // comes after, since it fills and measures column 0.
    list_->setColumnCount(0);
    for (const char* caption : {"File Name", "Order #"}) list_->AddColumn(caption, list_->columnCount());
    FillList();
}

// Puts the first six matching report lines on the order buttons. If the report is not there, the
// buttons keep what the last load showed.
void CDriveUpOrdersDlg::LoadWaitingOrders() {
    using namespace drive_up;
    const std::string selector = selector_text(lane_selector_);
    const auto path = fetch_server_report(site_.report, kDriveUpReport, 0, platform::local_now());
    if (path.empty()) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::vector<std::string> taken;
    std::string line;
    // Skipped lines count towards the seven as well, so a match on line eight is not seen. The
    // file is read as binary, so a blank line may still hold a '\r'; the selector test drops it.
    for (int read = 0; read < kReportLinesRead && std::getline(in, line); ++read) {
        line = line.substr(0, std::min(line.size(), kReadChars));
        if (line.empty()) continue;
        if (selector.find(line[0]) == std::string::npos) continue;
        // These three characters become the button's caption, which OnOrder later hands back as
        // the answer.
        if (taken.size() < kOrders) taken.push_back(line.substr(0, std::min(line.size(), kTableChars)));
    }
    // An order no longer waiting leaves its button: a touch on it would open an order that is
    // already served.
    for (std::size_t i = 0; i < kOrderIds.size(); ++i) {
        CBtnEnh* b = button(kOrderIds[i]);
        // With two orders taken, buttons 0 and 1 show their tables and are enabled, while 2 to 5
        // go back to "Waiting" and are disabled.
        b->SetCaption(i < taken.size() ? taken[i] : std::string(kWaiting));
        b->SetEnabled(i < taken.size());
    }
}

// Stopping first makes the next interval count from the end of the load, so a slow fetch is not
// followed at once by another.
void CDriveUpOrdersDlg::OnTimer() {
    timer_.stop();
    LoadWaitingOrders();
    timer_.start(kRefreshMs);
}

void CDriveUpOrdersDlg::OnOrder(int index) {
    // The sixth order's button takes no touch.
    if (index < 0 || index >= kOrders - 1) return;
    // The caption itself is the data, so anything added to it for display would also reach the
    // buffer.
    const std::string table = button(kOrderIds[static_cast<std::size_t>(index)])->GetCaption();
    buffer_.put(table.data(), table.size());
    done(kIdOk);
}

void CDriveUpOrdersDlg::OnBumpListToggle() {
    const bool to_bump_view = !bump_view_;
    for (int id : kOrderIds) button(id)->setVisible(!to_bump_view);
    button(kClearId)->setVisible(!to_bump_view);
    for (int n = 0; n < kSlots; ++n) {
        button(kSlotButtonIds[static_cast<std::size_t>(n)])->setVisible(to_bump_view);
        edits_[static_cast<std::size_t>(n)]->setVisible(to_bump_view);
    }
    button(kBumpListId)->SetCaption(to_bump_view ? "Order List" : "Bump List");
    bump_view_ = to_bump_view;
    // The timer refreshes the order buttons but not the slots, so they are rebuilt on entering the
    // bump view.
    if (to_bump_view) RebuildSlots();
}

// Entries count from 1: entry 3 starts 2 x kEntryBytes into the list. Without a list, or out of
// range, the result is blanks, which callers treat as an empty slot and so need no check of their
// own.
std::string CDriveUpOrdersDlg::entry(int n) const {
    if (!site_.bump_list || n < 1 || n > kBumpEntries) return std::string(kEntryBytes, ' ');
    const char* at = reinterpret_cast<const char*>(site_.bump_list->data()) + (n - 1) * kEntryBytes;
    return std::string(at, kEntryBytes);
}

void CDriveUpOrdersDlg::FillList() {
    list_->clear();
    for (int n = 1; n <= kBumpEntries; ++n) {
        const std::string text = entry(n);
        list_->SetItem(n - 1, 0, text);
        // The column grows to the widest entry plus a margin and is not narrowed again here.
        const int width = list_->fontMetrics().horizontalAdvance(screen_text(text)) + drive_up::kWidenBy;
        if (list_->columnWidth(0) < width) list_->setColumnWidth(0, width);
    }
}

void CDriveUpOrdersDlg::RebuildSlot(int slot) {
    using namespace drive_up;
    const std::size_t i = static_cast<std::size_t>(slot - 1);
    QPlainTextEdit* edit = edits_[i];
    CBtnEnh* bump = button(kSlotButtonIds[i]);
    // Text and caption are reset before the early returns below, so an empty slot or an order file
    // that won't open doesn't keep the previous order's text and number.
    edit->clear();
    bump->SetCaption(bump_caption(slot));
    platform::FileSystem& fs = platform::default_fs();
    // The slots share this one listing file, so they must be rebuilt one after another, and the
    // old listing goes first lest it be taken for this slot's.
    remove_file(fs, kOrderListFile);
    const std::string e = entry(slot);
    const std::string name = e.substr(0, kNameChars);
    if (name.find_first_not_of(' ') == std::string::npos) return;
    const OrderFileText order =
        write_order_listing(order_file_path(name), kOrderListFile, OrderTextForm::kBumpSlot);
    if (!order.opened) return;
    std::string lines;
    // The edit gets plain '\n' line ends; slot_text puts the '\r' back.
    for (char c : read_listing(kOrderListFile))
        if (c != '\r') lines += c;
    edit->setPlainText(screen_text(lines));
    bump->SetCaption(bump_caption(slot) + "  " + order.order_number);
}

void CDriveUpOrdersDlg::RebuildSlots() {
    for (int n = 1; n <= kSlots; ++n) RebuildSlot(n);
}

void CDriveUpOrdersDlg::OnBump(int slot) {
    using namespace drive_up;
    if (slot < 1 || slot > kSlots) return;
    // The number must be read before the list shifts, as the next order then stands in this place.
    // A blank number sends nothing, but the entry is still removed.
    const std::string order = entry(slot).substr(kOrderAt, kOrderChars);
    if (order != std::string(kOrderChars, ' ') && site_.send_to_host) site_.send_to_host(bump_record(order));
    if (site_.bump_list) {
        std::uint8_t* list = site_.bump_list->data();
        const std::size_t at = static_cast<std::size_t>(slot - 1) * kEntryBytes;
        const std::size_t end = kBumpEntries * kEntryBytes;
        // Bumping slot 2 moves entry 3 to place 2 and those behind it up likewise; the ranges
        // overlap, hence memmove. The last place is then blanked, or it would repeat the entry
        // before it.
        std::memmove(list + at, list + at + kEntryBytes, end - at - kEntryBytes);
        std::memset(list + end - kEntryBytes, ' ', kEntryBytes);
    }
    FillList();
    button(kSlotButtonIds[static_cast<std::size_t>(slot - 1)])->SetCaption(bump_caption(slot));
    // The entries behind the bumped one have moved up, so the slots after it show other orders
    // too.
    RebuildSlots();
}

void CDriveUpOrdersDlg::done(int result) {
    // Stopped before closing, so that no reload runs for a closed dialog; OnInitDialog starts it
    // again.
    timer_.stop();
    FormDialog::done(result);
}

// Returns the slot's text with "\r\n" line ends, or an empty string for a slot outside 1 to
// kSlots.
std::string CDriveUpOrdersDlg::slot_text(int slot) const {
    std::string text;
    if (slot < 1 || slot > kSlots) return text;
    for (char c : system_text(edits_[static_cast<std::size_t>(slot - 1)]->toPlainText())) {
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

}  // namespace pos::shell
