/*
 * Ties the console's shared state to its window: button clicks and bump bar words go to the
 * commands held in that state, and the lists and headers are redrawn from it. The constructor
 * makes the controls and registers with the commands; OnInitDialog must follow, since it makes the
 * columns, connects and starts the timers. From then on OnTimer does the recurring work and rearms
 * a timer once its work is done, except the bump bar's after a port error. Drawing compares the
 * state with what was last drawn and refills a list only on a difference.
 */
#include "orderdisplay/dialog/lumacor_dlg.h"

#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <ctime>

#include "common/records/field.h"
#include "orderdisplay/dialog/console_layout.h"
#include "orderdisplay/dialog/console_message_box.h"
#include "orderdisplay/dialog/monitor_placement.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"

namespace pos::od {

namespace {

constexpr shell::ColourRef kStatusText = shell::colour::kWhite;
constexpr shell::ColourRef kStatusFace = shell::colour::kBlue;

// Button 1165 shows a picture: an arrow pointing up the recall list.
class ArrowBtnEnh : public shell::CBtnEnh {
  public:
    using CBtnEnh::CBtnEnh;

  protected:
    // The base class paints the button first, so the arrow lies on top of it. The insets take 35%
    // of the width and 25% of the height from each side: a 100 by 40 button gets a triangle 30
    // wide and 20 high.
    void paintEvent(QPaintEvent* e) override {
        CBtnEnh::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(shell::qcolour(text_colour()));
        const QRectF r =
            QRectF(rect()).adjusted(width() * 0.35, height() * 0.25, -width() * 0.35, -height() * 0.25);
        const QPointF arrow[] = {{r.center().x(), r.top()}, {r.right(), r.bottom()}, {r.left(), r.bottom()}};
        p.drawPolygon(arrow, 3);
    }
};

QColor screen_colour(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

QRect qt_rect(const shell::PixelRect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

// The lists' column captions; the blanks set the first columns' widths.
const char* const kRecallColumns[] = {"File description                  ", "Time ", "Closed ", "#Trans",
                                      "Amount"};
const char* const kDetailColumns[] = {"Sequence #", "File description                      ", "Time ", "Seg",
                                      "Sequence #"};
const char* const kFirstTileColumn = "File description              ";
const char* const kTileColumn = "File description                  ";
const char* const kTileColumns[] = {"Time ", "Closed ", "#Trans"};

}  // namespace

CLumacorDlg::CLumacorDlg(ConsoleState& state, LumacorSettings settings, QWidget* parent)
    : QDialog(parent), state_(state), settings_(std::move(settings)) {
    setFont(console_font());
    const shell::PixelRect size = shell::map_dialog_rect(kDialogPlace, kConsoleUnits);
    resize(size.width(), size.height());
    CreateControls();
    // Single-shot timers do not fire again until OnTimer restarts them, so a slow handler delays
    // its next run. They are only connected here; nothing ticks before OnInitDialog.
    for (int id = kLinkTimer; id <= kBumpBarTimer; ++id) {
        QTimer& t = timer(id);
        t.setSingleShot(true);
        connect(&t, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    state_.commands.set_status_listener([this](const std::string& caption) { SetStatus(caption); });
    state_.commands.set_recall_commands(this);
}

// The commands belong to the console state, which this window only refers to; both registrations
// are withdrawn so that a later command does not call into a destroyed window.
CLumacorDlg::~CLumacorDlg() {
    state_.commands.set_status_listener(nullptr);
    state_.commands.set_recall_commands(nullptr);
}

void CLumacorDlg::CreateControls() {
    for (const ControlPlace& c : kControls) {
        const QRect r = qt_rect(shell::map_dialog_rect(c.place, kConsoleUnits));
        QWidget* w = nullptr;
        switch (c.kind) {
            case ControlKind::kTileList:
            case ControlKind::kReportList: {
                const bool report = c.kind == ControlKind::kReportList;
                auto* l = new CSortListCtrl(
                    report ? CSortListCtrl::Style::kReport : CSortListCtrl::Style::kList, this);
                if (report) {
                    l->setSelectionMode(QAbstractItemView::SingleSelection);
                    l->set_sorted_descending(true);
                }
                w = l;
                break;
            }
            case ControlKind::kPushButton: {
                auto* b = new QPushButton(QString::fromLatin1(c.caption), this);
                // Enter on the keyboard presses no tile's button.
                b->setAutoDefault(false);
                w = b;
                break;
            }
            case ControlKind::kHeader:
            case ControlKind::kEnhancedButton:
            case ControlKind::kArrowButton: {
                auto* b =
                    c.kind == ControlKind::kArrowButton ? new ArrowBtnEnh(this) : new shell::CBtnEnh(this);
                b->SetCaption(c.caption);
                w = b;
                break;
            }
        }
        shell::set_control_id(w, c.id);
        w->setGeometry(r);
    }
    for (int k = 1; k <= kTileCount; ++k) {
        // The command word is the tile's digit, "3" for tile 3, sent alike by its header and its
        // select button. One character holds it, so the tile count must stay below 10.
        const std::string word(1, static_cast<char>('0' + k));
        tiles_[k - 1] = list(kTileIds[k - 1]);
        headers_[k - 1] = enhanced_button(kHeaderIds[k - 1]);
        headers_[k - 1]->on_click = [this, word] { Command(word); };
        auto* select = shell::find_control<QPushButton>(this, kSelectIds[k - 1]);
        connect(select, &QPushButton::clicked, this, [this, word] { Command(word); });
    }
    detail_ = list(id::kDetailList);
    recall_ = list(id::kRecallList);
    status_ = enhanced_button(id::kStatus);
    enhanced_button(id::kBump)->on_click = [this] { Command("bump"); };
    enhanced_button(id::kRecall)->on_click = [this] { ToggleRecall(); };
    enhanced_button(id::kDown)->on_click = [this] { RecallNext(); };
    enhanced_button(id::kUp)->on_click = [this] { RecallPrevious(); };
    enhanced_button(id::kExit)->on_click = [this] { OnExit(); };
    recall_->on_row_clicked = [this](int) { RecallClickedRow(); };
    detail_->hide();
    recall_->hide();
}

CSortListCtrl* CLumacorDlg::list(int id) const {
    return shell::find_control<CSortListCtrl>(const_cast<CLumacorDlg*>(this), id);
}

shell::CBtnEnh* CLumacorDlg::enhanced_button(int id) const {
    return shell::find_control<shell::CBtnEnh>(const_cast<CLumacorDlg*>(this), id);
}

void CLumacorDlg::PrepareColumns() {
    for (CSortListCtrl* l : {recall_, detail_}) {
        l->DeleteAllItems();
        l->DeleteAllColumns();
    }
    for (const char* caption : kRecallColumns) recall_->InsertColumnAuto(caption, recall_->GetColumnCount());
    for (const char* caption : kDetailColumns) detail_->InsertColumnAuto(caption, detail_->GetColumnCount());
    detail_->SetColumnWidth(0, 0);
    for (int k = 1; k <= kTileCount; ++k) {
        CSortListCtrl* tile = tiles_[k - 1];
        tile->DeleteAllItems();
        tile->DeleteAllColumns();
        tile->InsertColumnAuto(k == 1 ? kFirstTileColumn : kTileColumn, 0);
        for (const char* caption : kTileColumns) tile->InsertColumnAuto(caption, tile->GetColumnCount());
        tile->SetColumnWidth(0, 0);
    }
    // Read after the detail list's first column was set to 0, so the table starts at 0 there and
    // at the caption widths elsewhere. The remembered rows are dropped because the lists were just
    // emptied; otherwise DrawList would see no change and leave them blank.
    for (int c = 0; c < kLineColumns; ++c) line_widths_[c] = detail_->GetColumnWidth(c);
    drawn_rows_ = {};
    drawn_recall_.clear();
}

// The columns must exist before DrawBoard writes into them. When the first connection fails, the
// method leaves before the timers start and the item ranges load.
bool CLumacorDlg::OnInitDialog() {
    const ConsoleOptions& o = settings_.options;
    setWindowTitle(
        QString::fromStdString(console_title(o.monitor_number, settings_.build_date, settings_.build_time)));
    place_on_monitor(this, o.monitor_number);
    PrepareColumns();
    DrawBoard();
    SetStatus(kIdleStatus);
    if (!StartUp()) return false;
    raise();
    detail_->hide();
    recall_->hide();
    for (QTimer& t : timers_) t.start(kFirstIntervalMs);
    state_.board.set_recall_mode(false);
    state_.ranges.Load(item_range_file(), o.console_number);
    return true;
}

bool CLumacorDlg::StartUp() {
    if (settings_.bump_bar && !settings_.bump_bar->IsOpen())
        settings_.bump_bar->Open(settings_.options.bump_bar_port);
    if (!settings_.link) return true;
    // Without its working directory the console takes no copy, shows no order and runs on.
    settings_.link->PrepareWorkingDirectory();
    return settings_.link->ConnectFirst();
}

void CLumacorDlg::OnTimer(int id) {
    // Other ids are turned away first, because timer() would throw std::out_of_range for them.
    if (id < kLinkTimer || id > kBumpBarTimer) return;
    QTimer& t = timer(id);
    t.stop();
    switch (id) {
        case kLinkTimer:
            if (settings_.link) settings_.link->Tick();
            DrawRecallList();
            t.start(kLinkIntervalMs);
            break;
        case kTileTimer: {
            // The order counts: a waiting order takes its tile, the headers are then updated for
            // the current time, and the drawing shows both in one pass.
            state_.board.ShowNextWaitingOrder(state_.history, LocalCopy());
            state_.board.UpdateTileHeaders(state_.history, NowMinutes());
            DrawBoard();
            t.start(kTileIntervalMs);
            break;
        }
        case kBumpBarTimer:
            try {
                ReadBumpBar();
            } catch (const serial::CSerialException& e) {
                // The bar is not read again; the screen's buttons go on working.
                show_console_message(this, e.GetErrorMessage());
                break;
            }
            t.start(kBumpBarIntervalMs);
            break;
    }
}

std::filesystem::path CLumacorDlg::LocalCopy() const {
    return platform::resolve_path(console_working_directory(settings_.options.console_number) +
                                  "\\ORDER.QUE");
}

int CLumacorDlg::NowMinutes() const {
    if (settings_.now_minutes) return settings_.now_minutes();
    const std::tm now = platform::local_now();
    // Minutes since local midnight: 14:05 gives 14 * 60 + 5 = 845.
    return now.tm_hour * 60 + now.tm_min;
}

void CLumacorDlg::SetStatus(const std::string& caption) {
    // Hidden while it changes, so that it is never seen half drawn.
    status_->hide();
    status_->SetCaptionEx(caption, kStatusText, kStatusFace, 0, 0, 0, 0, 0);
    status_->show();
}

void CLumacorDlg::OnExit() {
    reject();
}

void CLumacorDlg::reject() {
    // The timers stop before the table is cleared, so that no later tick works on the emptied
    // records.
    for (QTimer& t : timers_) t.stop();
    shell::access_record_table(state_.tables, shell::kTableClear, 0, 0, nullptr);
    QDialog::reject();
}

void CLumacorDlg::HandleBumpBarText(std::string_view text) {
    state_.commands.HandleBumpBarText(text);
    DrawBoard();
}

void CLumacorDlg::Command(std::string_view word) {
    HandleBumpBarText(word);
}

void CLumacorDlg::ReadBumpBar() {
    CBumpBarReader* bar = settings_.bump_bar;
    if (!bar) return;
    bar->Clear();
    bar->Read();
    // The text is copied out before the reader is cleared again. If Read throws, the exception
    // passes through to OnTimer and no word is handled.
    bump_text_ = bar->Text();
    bar->Clear();
    if (!bump_text_.empty()) HandleBumpBarText(bump_text_);
}

void CLumacorDlg::ToggleRecall() {
    // With -1 the first step in either direction lands on row 0. clearSelection removes the
    // highlight, which SelectRow(-1) does not: that call resets just the list's current item.
    recall_selection_ = -1;
    recall_->clearSelection();
    recall_->SelectRow(-1);
    const bool on = !state_.board.recall_mode();
    for (int k = 3; k <= kTileCount; ++k) tiles_[k - 1]->setVisible(!on);
    recall_->setVisible(on);
    detail_->setVisible(on);
    state_.board.set_recall_mode(on);
    state_.commands.SetStatusCaption(on ? kRecallActiveStatus : kIdleStatus);
}

// The position is clamped to the rows: with three rows, a step of 1 from row 2 stays on row 2. In
// an empty list it becomes 0, the row text is empty, and ShowRecalledOrder keeps the order chosen
// before.
void CLumacorDlg::StepRecall(int by) {
    const int last = std::max(recall_->GetItemCount() - 1, 0);
    recall_selection_ = std::clamp(recall_selection_ + by, 0, last);
    recall_->SelectRow(recall_selection_);
    ShowRecalledOrder(recall_->GetItemText(recall_selection_, 0));
}

void CLumacorDlg::RecallNext() {
    StepRecall(1);
}

void CLumacorDlg::RecallPrevious() {
    StepRecall(-1);
}

void CLumacorDlg::RecallClickedRow() {
    // With no row selected this is -1, whose text is empty, so the order chosen before is shown
    // again.
    recall_selection_ = recall_->NextSelected(-1);
    ShowRecalledOrder(recall_->GetItemText(recall_selection_, 0));
}

// Whether the detail list shows is decided before FillTile runs: an order taking the last free
// tile would otherwise make AllOccupied true and cover tiles 3 to 5.
void CLumacorDlg::ShowRecalledOrder(std::string_view row_text) {
    // At most the first nine characters are read as the record number; a shorter text passes its
    // own size, which keeps the read inside it.
    if (!row_text.empty())
        state_.board.set_order_to_show(shared::field_to_int(
            row_text.data(), static_cast<std::uint16_t>(std::min<std::size_t>(row_text.size(), 9))));
    TileBoard& board = state_.board;
    // Outside recall mode the detail list covers tiles 3 to 5 only when the order has no free
    // tile to go to: an empty list there would hide three orders still to be made.
    const bool on_detail = board.recall_mode() || board.AllOccupied();
    // Remembers which tiles were occupied, so that one newly occupied by FillTile can be told from
    // the rest. Slot 0 is unused, as tiles count from 1.
    std::array<bool, kTileCount + 1> held{};
    for (int k = 1; k <= kTileCount; ++k) held[k] = board.tile(k).occupied;
    board.FillTile(LocalCopy());
    // The tile that took the order shows its number over its lines at once: left to timer 2,
    // the header would name the tile's former order for up to a second.
    for (int k = 1; k <= kTileCount; ++k) {
        Tile& t = board.tile(k);
        if (!held[k] && t.occupied) t.header = tile_header_caption(t.order_number, t.time, NowMinutes());
    }
    detail_->setVisible(on_detail);
    DrawBoard();
}

int CLumacorDlg::Margin(int list_id) const {
    if (list_id == id::kDetailList) return kDetailMargin;
    return list_id == id::kTile1 ? kFirstTileMargin : kTileMargin;
}

void CLumacorDlg::AddLineText(int list_id, int column, std::size_t length, std::string_view text) {
    if (CSortListCtrl* l = list(list_id))
        od::AddLineText(*l, line_widths_, Margin(list_id), column, length, text);
}

// The board's tiles and the remembered rows are indexed by k, with 0 for the detail list, while
// the widget arrays start at tile 1, hence k - 1.
void CLumacorDlg::DrawList(int k) {
    const Tile& t = state_.board.tile(k);
    const int list_id = k == kDetailList ? id::kDetailList : kTileIds[k - 1];
    CSortListCtrl* l = k == kDetailList ? detail_ : tiles_[k - 1];
    if (drawn_rows_[k] != t.rows) {
        l->DeleteAllItems();
        // Each line goes in at the top: the last row first.
        for (auto row = t.rows.rbegin(); row != t.rows.rend(); ++row) {
            const int columns = k == kDetailList ? kListColumns : 1;
            // Column 0 must come first: it inserts the row that the later columns write into. The
            // length passed is the text's own, so a 12-character text is padded to 40 and cut back
            // to 12.
            for (int c = 0; c < columns; ++c) AddLineText(list_id, c, (*row)[c].size(), (*row)[c]);
        }
        drawn_rows_[k] = t.rows;
    }
    if (k == kDetailList) return;
    if (l->bk_colour() != screen_colour(t.background)) l->SetBkColor(screen_colour(t.background));
    if (drawn_headers_[k] != t.header) {
        headers_[k - 1]->SetCaptionEx(t.header, kStatusText, kStatusFace, 0, 0, 0, 0, 0);
        drawn_headers_[k] = t.header;
    }
}

void CLumacorDlg::DrawBoard() {
    for (int k = kDetailList; k <= kTileCount; ++k) DrawList(k);
}

void CLumacorDlg::DrawRecallList() {
    const std::vector<RecallRow>& rows = state_.recall_rows.rows();
    std::vector<std::array<std::string, 5>> now;
    now.reserve(rows.size());
    for (const RecallRow& r : rows) now.push_back(r.columns);
    if (now == drawn_recall_) return;
    // The highlighted row stays on its order while new ones come in.
    int selected = recall_->NextSelected(-1);
    // The texts are copied before DeleteAllItems, which drops the selection together with the
    // rows. Without a selected row the loop does not run.
    std::array<std::string, 5> kept;
    for (int c = 0; selected >= 0 && c < kListColumns; ++c)
        kept[static_cast<std::size_t>(c)] = recall_->GetItemText(selected, c);
    recall_->DeleteAllItems();
    for (const auto& columns : now) {
        // SetRowText returns where the row really went, since a list sorted descending ignores the
        // row asked for; the other columns need that place.
        const int at = recall_->SetRowText(recall_->GetItemCount(), 0, columns[0]);
        for (int c = 1; c < kListColumns; ++c)
            recall_->SetRowText(at, c, columns[static_cast<std::size_t>(c)]);
        // The first row whose five texts match gets the highlight back; setting selected to -1
        // keeps a duplicate from being highlighted too. If no row matches, none is highlighted.
        if (selected >= 0 && columns == kept) {
            recall_->topLevelItem(at)->setSelected(true);
            selected = -1;
        }
    }
    drawn_recall_ = std::move(now);
}

}  // namespace pos::od
