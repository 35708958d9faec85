// The console's window on Qt's offscreen platform (one 1024 x 768 screen): its controls at their
// places, the console's state drawn (tiles, colours, headers, status), the buttons through the
// console's commands, the timers, recall mode and the recall list, the bump bar read by timer 3,
// the end, and the touch map.
#include "orderdisplay/dialog/lumacor_dlg.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "orderdisplay/dialog/console_message_box.h"
#include "orderdisplay/dialog/console_touch.h"
#include "orderdisplay/dialog/tests/dialog_test_support.h"
#include "platform/registry.h"
#include "platform/testsupport/pty_pair.h"
#include "platform/testsupport/temp_site.h"
#include "common/ui/control_ids.h"

namespace pos::od {
namespace {

using testing::ApplicationFirst;
using testing::grabbed;
using testing::has_pixel;

// A main link that answers as told and counts what it is asked.
class FakeLink : public MainLink {
  public:
    bool PrepareWorkingDirectory() override {
        ++prepared;
        return true;
    }
    bool ConnectFirst() override {
        ++connects;
        return connected;
    }
    void Tick() override { ++ticks; }

    bool connected = true;
    int prepared = 0;
    int connects = 0;
    int ticks = 0;
};

struct Field {
    int at;
    std::string text;
};

// 128 bytes: blanks, CR LF at 126-127, the fields at their offsets.
OrderRecord record(const std::vector<Field>& fields) {
    OrderRecord r;
    r.fill(' ');
    r[126] = '\r';
    r[127] = '\n';
    for (const Field& f : fields) std::memcpy(r.data() + f.at, f.text.data(), f.text.size());
    return r;
}

// Order 12 at 11:30, open: header record 20, lines 21 (CLASSIC), 22 (CHEESE, voided) and 23
// (BACON); each line names the one before it in 111-115, the first 0.
OrderRecord order_12_header() {
    return record({{0, "0020"},
                   {4, "1130"},
                   {8, "0"},
                   {15, "0"},
                   {20, "000012"},
                   {102, "  2"},
                   {105, "  1"},
                   {111, "00021"},
                   {116, "00023"}});
}

std::string order_12_copy() {
    std::vector<OrderRecord> records = {
        order_12_header(),
        record({{0, "0021"},
                {4, "1130"},
                {15, "0"},
                {18, "01"},
                {30, "11001"},
                {36, "CLASSIC "},
                {60, "    1.00"},
                {111, "00000"}}),
        record({{0, "0022"},
                {4, "1130"},
                {15, "0"},
                {18, "01"},
                {29, "V"},
                {30, "11002"},
                {36, "CHEESE  "},
                {60, "    1.00"},
                {111, "00021"}}),
        record({{0, "0023"},
                {4, "1131"},
                {15, "0"},
                {18, "01"},
                {30, "11003"},
                {36, "BACON   "},
                {60, "    1.00"},
                {111, "00022"}}),
    };
    std::string bytes(19 * 128, '\0');
    for (const OrderRecord& r : records) bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
    return bytes;
}

// Order 12's copy with orders 13 (header record 24, at 11:40) and 14 (record 28, at 11:50) after
// it, both of order 12's three lines.
std::string three_orders_copy() {
    std::string bytes = order_12_copy();
    bytes.resize(28 * 128, '\0');
    for (const auto& [at, number, time] :
         {std::tuple{24, "000013", "1140"}, std::tuple{28, "000014", "1150"}}) {
        OrderRecord h = order_12_header();
        const std::string rec = (at < 10 ? "000" : "00") + std::to_string(at);
        std::memcpy(h.data(), rec.data(), 4);
        std::memcpy(h.data() + 4, time, 4);
        std::memcpy(h.data() + 20, number, 6);
        bytes.replace(static_cast<std::size_t>(at - 1) * 128, 128, reinterpret_cast<const char*>(h.data()),
                      128);
    }
    return bytes;
}

const std::vector<std::string> kOrder12Lines = {
    "CLASSIC                   ##0", "CHEESE                    ##2", "BACON                     ##0"};

// ColourRef values (0x00BBGGRR).
constexpr shell::ColourRef kWhiteRef = 0xFFFFFF;
constexpr shell::ColourRef kBlueRef = 0xFF0000;

class LumacorDlgTest : public ::testing::Test, protected ApplicationFirst {
  protected:
    LumacorDlgTest() {
        settings.options = read_console_options("127.0.0.1 6 CONSL0 BUMPB2 MONITR0", "HOST");
        settings.build_date = "Dec 16 2026";
        settings.build_time = "04:00:00";
        settings.link = &link;
        settings.bump_bar = &bump_bar;
        settings.now_minutes = [this] { return now_minutes; };
        // COM2, the bar of the command line, names no device unless a test gives it one.
        name_bar_port((site.path() / "no-bar").string());
        set_message_sink([this](std::string_view text) { boxes.emplace_back(text); });
    }
    ~LumacorDlgTest() override { set_message_sink(nullptr); }

    static void name_bar_port(const std::string& device) {
        EXPECT_TRUE(platform::Registry::machine().write_string("Ports", "COM2", device));
    }

    // The three orders' copy, their rows on the recall list (orders 14, 13, 12 from the top), and
    // the tiles as `held` of them are taken by other orders.
    std::unique_ptr<CLumacorDlg> with_three_recall_rows(int held = 0) {
        site.write("C/Lorwen0/ORDER.QUE", three_orders_copy());
        auto dlg = started();
        for (int at : {20, 24, 28}) {
            OrderRecord h;
            const std::string copy = three_orders_copy();
            std::memcpy(h.data(), copy.data() + (at - 1) * 128, 128);
            EXPECT_TRUE(state.recall_rows.AddRecallRow(h));
        }
        for (int k = 1; k <= held; ++k) {
            Tile& t = state.board.tile(k);
            t.rows = {ListRow{"OTHER ORDER " + std::to_string(k) + "##0"}};
            t.occupied = true;
            t.order_number = 900 + k;
        }
        dlg->OnTimer(CLumacorDlg::kLinkTimer);
        dlg->DrawBoard();
        dlg->show();
        return dlg;
    }

    std::unique_ptr<CLumacorDlg> started() {
        auto dlg = std::make_unique<CLumacorDlg>(state, settings);
        EXPECT_TRUE(dlg->OnInitDialog());
        return dlg;
    }

    // Order 12 waiting in the history with its local copy in C:\Lorwen0, and timer 2 run at 11:35.
    std::unique_ptr<CLumacorDlg> with_order_12_in_tile_1() {
        site.write("C/Lorwen0/ORDER.QUE", order_12_copy());
        EXPECT_TRUE(state.history.AddToHistory(order_12_header()));
        auto dlg = started();
        now_minutes = 11 * 60 + 35;
        dlg->OnTimer(CLumacorDlg::kTileTimer);
        return dlg;
    }

    static std::vector<std::string> lines(const CSortListCtrl& list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list.GetItemCount(); ++i) texts.push_back(list.GetItemText(i, 0));
        return texts;
    }

    testsupport::TempSiteRoot site;
    ConsoleState state;
    FakeLink link;
    std::vector<std::string> boxes;
    CBumpBarReader bump_bar{[this](std::string_view text) { boxes.emplace_back(text); }};
    LumacorSettings settings;
    int now_minutes = 0;
};

// Whether list `id` is shown on the window (the window itself shown).
bool shown(const CLumacorDlg& dlg, int id) {
    return dlg.list(id)->isVisible();
}

int px_x(int units) {
    return static_cast<int>(std::lround(units * 11 / 4.0));
}
int px_y(int units) {
    return static_cast<int>(std::lround(units * 23 / 8.0));
}

struct ControlCase {
    int id;
    int x, y, width, height;  // dialog units
    const char* caption;
    bool push_button;
};

TEST_F(LumacorDlgTest, EveryControlStandsAtItsPlaceWithItsCaptionInsideTheScreen) {
    const std::vector<ControlCase> cases = {
        {1000, 2, 0, 72, 218, "", false},        {1001, 75, 0, 72, 218, "", false},
        {1002, 148, 0, 72, 218, "", false},      {1006, 221, 0, 72, 218, "", false},
        {1008, 294, 0, 72, 218, "", false},      {1158, 2, 218, 72, 17, "", false},
        {1159, 75, 218, 72, 17, "", false},      {1161, 148, 218, 72, 17, "", false},
        {1162, 221, 218, 72, 17, "", false},     {1163, 294, 218, 72, 17, "", false},
        {1455, 149, 5, 216, 89, "", false},      {1456, 149, 95, 216, 123, "", false},
        {1003, 4, 238, 21, 14, "1", true},       {1004, 26, 238, 21, 14, "2", true},
        {1005, 48, 238, 21, 14, "3", true},      {1007, 70, 238, 21, 14, "4", true},
        {1009, 92, 238, 21, 14, "5", true},      {1458, 118, 238, 67, 14, "~", false},
        {1166, 186, 237, 29, 15, "Down", false}, {1165, 216, 237, 29, 15, "", false},
        {1164, 246, 237, 39, 15, "BUMP", false}, {1160, 286, 237, 39, 15, "RECALL", false},
        {1157, 326, 237, 39, 15, "Exit", false},
    };
    auto dlg = started();
    dlg->show();
    // 368 x 252 units.
    EXPECT_EQ(dlg->size(), QSize(1012, 725));
    EXPECT_LE(dlg->frameGeometry().width(), 1024);
    EXPECT_LE(dlg->frameGeometry().height(), 768);
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.id);
        QWidget* w = nullptr;
        if (c.push_button) {
            auto* b = shell::find_control<QPushButton>(dlg.get(), c.id);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->text().toStdString(), c.caption);
            w = b;
        } else if (auto* b = dlg->enhanced_button(c.id)) {
            EXPECT_EQ(b->GetCaption(), c.caption);
            w = b;
        } else {
            w = dlg->list(c.id);
            ASSERT_NE(w, nullptr);
        }
        const QRect expected(px_x(c.x), px_y(c.y), px_x(c.x + c.width) - px_x(c.x),
                             px_y(c.y + c.height) - px_y(c.y));
        EXPECT_EQ(w->geometry(), expected);
        EXPECT_TRUE(dlg->rect().contains(w->geometry()));
    }
    // The detail and recall lists wait hidden over tiles 3 to 5.
    EXPECT_FALSE(dlg->list(1455)->isVisible());
    EXPECT_FALSE(dlg->list(1456)->isVisible());
    EXPECT_EQ(dlg->windowTitle().toStdString(), "Lumacor 0     Revised Dec 16 2026 04:00:00");
    // One screen: the window stands in its middle.
    EXPECT_LE(std::abs(dlg->frameGeometry().center().x() - 512), 1);
    EXPECT_LE(std::abs(dlg->frameGeometry().center().y() - 384), 1);
}

TEST_F(LumacorDlgTest, TheListsGetTheirColumns) {
    auto dlg = started();
    const CSortListCtrl* recall = dlg->list(1456);
    ASSERT_EQ(recall->GetColumnCount(), 5);
    EXPECT_EQ(recall->headerItem()->text(3).toStdString(), "#Trans");
    const CSortListCtrl* detail = dlg->list(1455);
    ASSERT_EQ(detail->GetColumnCount(), 5);
    EXPECT_EQ(detail->headerItem()->text(3).toStdString(), "Seg");
    // The detail list's marker column is hidden; its widths start the line width table.
    EXPECT_EQ(detail->GetColumnWidth(0), 0);
    EXPECT_EQ(dlg->line_widths()[0], 0);
    EXPECT_EQ(dlg->line_widths()[1], detail->GetColumnWidth(1));
    const QFontMetrics metrics(detail->font());
    EXPECT_EQ(detail->GetColumnWidth(3), metrics.horizontalAdvance(QStringLiteral("Seg")) + 15);
    for (int id : {1000, 1001, 1002, 1006, 1008}) {
        EXPECT_EQ(dlg->list(id)->GetColumnCount(), 4) << id;
        EXPECT_EQ(dlg->list(id)->GetColumnWidth(0), 0) << id;
    }
}

TEST_F(LumacorDlgTest, ATilesLinesAreDrawnInTheirColoursOnItsBackground) {
    auto dlg = started();
    Tile& tile = state.board.tile(2);
    for (const std::string& line : kOrder12Lines) tile.rows.push_back(ListRow{line});
    tile.occupied = true;
    tile.open = true;
    tile.background = {150, 255, 255};
    dlg->DrawBoard();
    dlg->show();

    CSortListCtrl* list = dlg->list(1001);
    EXPECT_EQ(lines(*list), kOrder12Lines);
    const QImage shown = grabbed(*list->viewport());
    const QColor open(150, 255, 255);
    const QColor yellow(255, 255, 0);
    const QColor black(0, 0, 0);
    std::vector<QRect> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(list->visualItemRect(list->topLevelItem(i)));
    // The ordinary lines on the open order's colour, the voided one black on yellow.
    EXPECT_EQ(shown.pixelColor(rows[0].right() - 3, rows[0].center().y()), open);
    EXPECT_EQ(shown.pixelColor(rows[1].right() - 3, rows[1].center().y()), yellow);
    EXPECT_TRUE(has_pixel(shown, rows[1], black));
    EXPECT_EQ(shown.pixelColor(rows[2].right() - 3, rows[2].center().y()), open);
    EXPECT_EQ(shown.pixelColor(rows[2].right() - 3, rows[2].bottom() + 20), open);
    testing::save_screenshot(*dlg, "lumacor_tile_2_voided_line");
}

TEST_F(LumacorDlgTest, TimerTwoPutsTheWaitingOrderIntoTheFirstTileWithItsHeader) {
    auto dlg = with_order_12_in_tile_1();
    EXPECT_EQ(lines(*dlg->list(1000)), kOrder12Lines);
    // Ordered at 11:30, looked at 11:35.
    shell::CBtnEnh* header = dlg->enhanced_button(1158);
    EXPECT_EQ(header->GetCaption(), " 12  00:05 ");
    EXPECT_EQ(header->text_colour(), kWhiteRef);
    EXPECT_EQ(header->face_colour(), kBlueRef);
    EXPECT_EQ(dlg->list(1000)->bk_colour(), QColor(150, 255, 255));
    EXPECT_EQ(dlg->enhanced_button(1159)->GetCaption(), "");
    // A minute later the header counts on.
    now_minutes = 11 * 60 + 36;
    dlg->OnTimer(CLumacorDlg::kTileTimer);
    EXPECT_EQ(header->GetCaption(), " 12  00:06 ");
    dlg->show();
    testing::save_screenshot(*dlg, "lumacor_order_12_in_tile_1");
}

// The status caption as each showing of button 1458 had it, with its colours.
class StatusShowings : public QObject {
  public:
    explicit StatusShowings(shell::CBtnEnh* status) : status_(status) { status->installEventFilter(this); }
    std::vector<std::string> captions;
    bool all_white_on_blue = true;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            captions.push_back(status_->GetCaption());
            all_white_on_blue = all_white_on_blue && status_->text_colour() == kWhiteRef &&
                                status_->face_colour() == kBlueRef;
        }
        return false;
    }

  private:
    shell::CBtnEnh* status_;
};

TEST_F(LumacorDlgTest, TheTileButtonsAndHeadersSelectATileAndBumpClearsIt) {
    auto dlg = with_order_12_in_tile_1();
    dlg->show();
    CSortListCtrl* tile = dlg->list(1000);
    auto* button_1 = shell::find_control<QPushButton>(dlg.get(), 1003);
    shell::CBtnEnh* header_1 = dlg->enhanced_button(1158);

    testing::click(button_1);
    EXPECT_TRUE(state.board.tile(1).selected);
    EXPECT_EQ(tile->bk_colour(), QColor(255, 255, 150));
    testing::click(header_1);
    EXPECT_FALSE(state.board.tile(1).selected);
    EXPECT_EQ(tile->bk_colour(), QColor(255, 255, 255));

    // BUMP without a selected tile changes no tile; the status shows the bump while it runs.
    StatusShowings status(dlg->enhanced_button(1458));
    testing::click(dlg->enhanced_button(1164));
    EXPECT_EQ(lines(*tile), kOrder12Lines);
    ASSERT_FALSE(status.captions.empty());
    EXPECT_EQ(status.captions.front(), "Bump Active");
    EXPECT_EQ(status.captions.back(), "~");

    status.captions.clear();
    testing::click(header_1);
    testing::click(dlg->enhanced_button(1164));
    EXPECT_EQ(status.captions.front(), "~");  // the header's selection
    EXPECT_NE(std::find(status.captions.begin(), status.captions.end(), "Bump Active"),
              status.captions.end());
    EXPECT_EQ(status.captions.back(), "~");
    EXPECT_TRUE(status.all_white_on_blue);
    EXPECT_EQ(tile->GetItemCount(), 0);
    EXPECT_FALSE(state.board.tile(1).occupied);
    EXPECT_EQ(header_1->GetCaption(), "~");
    EXPECT_EQ(tile->bk_colour(), QColor(255, 255, 255));
}

struct TimerCase {
    int id;
    int next_interval_ms;
};

TEST_F(LumacorDlgTest, EachTimerStartsAtThreeSecondsAndRunsAgainAfterItsHandler) {
    auto dlg = started();
    const std::vector<TimerCase> cases = {{1, 1000}, {2, 1000}, {3, 500}};
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.id);
        QTimer& t = dlg->timer(c.id);
        EXPECT_TRUE(t.isActive());
        EXPECT_TRUE(t.isSingleShot());
        EXPECT_EQ(t.interval(), 3000);
        dlg->OnTimer(c.id);
        EXPECT_TRUE(t.isActive());
        EXPECT_EQ(t.interval(), c.next_interval_ms);
    }
    EXPECT_EQ(link.ticks, 1);
}

TEST_F(LumacorDlgTest, AFailedFirstConnectionEndsTheStartWithoutTimers) {
    link.connected = false;
    CLumacorDlg dlg(state, settings);
    EXPECT_FALSE(dlg.OnInitDialog());
    EXPECT_EQ(link.prepared, 1);
    EXPECT_EQ(link.connects, 1);
    for (int id = 1; id <= 3; ++id) EXPECT_FALSE(dlg.timer(id).isActive()) << id;
}

// RECALL and the bar's "recall" swap tiles 3 to 5 for the recall and detail lists and back;
// while recall mode is on, timer 2 puts no order into a tile.
TEST_F(LumacorDlgTest, RecallModeShowsTheListsOverTilesThreeToFive) {
    site.write("C/Lorwen0/ORDER.QUE", order_12_copy());
    ASSERT_TRUE(state.history.AddToHistory(order_12_header()));
    auto dlg = started();
    dlg->show();
    StatusShowings status(dlg->enhanced_button(1458));
    testing::click(dlg->enhanced_button(1160));
    for (int id : {1002, 1006, 1008}) EXPECT_FALSE(shown(*dlg, id)) << id;
    for (int id : {1000, 1001, 1455, 1456}) EXPECT_TRUE(shown(*dlg, id)) << id;
    ASSERT_FALSE(status.captions.empty());
    EXPECT_EQ(status.captions.back(), "~Recall Active");
    EXPECT_EQ(dlg->enhanced_button(1458)->GetCaption(), "~Recall Active");

    dlg->OnTimer(CLumacorDlg::kTileTimer);
    EXPECT_FALSE(state.board.tile(1).occupied);
    EXPECT_EQ(dlg->list(1000)->GetItemCount(), 0);
    // The bar's word for a tile ends its handling with "~".
    dlg->HandleBumpBarText("1");
    EXPECT_EQ(dlg->enhanced_button(1458)->GetCaption(), "~");

    dlg->HandleBumpBarText("recall");
    for (int id : {1000, 1001, 1002, 1006, 1008}) EXPECT_TRUE(shown(*dlg, id)) << id;
    for (int id : {1455, 1456}) EXPECT_FALSE(shown(*dlg, id)) << id;
    EXPECT_EQ(dlg->enhanced_button(1458)->GetCaption(), "~");
    // Out of recall mode the waiting order takes its tile.
    dlg->OnTimer(CLumacorDlg::kTileTimer);
    EXPECT_EQ(lines(*dlg->list(1000)), kOrder12Lines);
}

// "down" five times with three rows stops on the third; "up" goes back to the first and stays;
// each step draws the row's order on the detail list, with the voided line black on yellow.
TEST_F(LumacorDlgTest, DownAndUpStepThroughTheRecallRowsWithinTheList) {
    auto dlg = with_three_recall_rows();
    CSortListCtrl* recall = dlg->list(1456);
    CSortListCtrl* detail = dlg->list(1455);
    ASSERT_EQ(recall->GetItemCount(), 3);
    EXPECT_EQ(recall->GetItemText(0, 0).substr(0, 12), "00028 000014");
    EXPECT_EQ(dlg->recall_selection(), -1);
    dlg->HandleBumpBarText("recall");

    struct Step {
        const char* word;
        int row;
        int order_number;
    };
    const std::vector<Step> steps = {{"down", 0, 14}, {"down", 1, 13}, {"down", 2, 12}, {"down", 2, 12},
                                     {"down", 2, 12}, {"up", 1, 13},   {"up", 0, 14},   {"up", 0, 14}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        dlg->HandleBumpBarText(steps[i].word);
        EXPECT_EQ(dlg->recall_selection(), steps[i].row);
        EXPECT_EQ(recall->NextSelected(-1), steps[i].row);
        EXPECT_EQ(recall->NextSelected(steps[i].row), -1);
        EXPECT_EQ(state.board.tile(kDetailList).order_number, steps[i].order_number);
        EXPECT_EQ(detail->GetItemCount(), 3);
        EXPECT_TRUE(shown(*dlg, 1455));
        // Recall mode keeps its status through the steps.
        EXPECT_EQ(dlg->enhanced_button(1458)->GetCaption(), "~Recall Active");
    }
    for (int k = 1; k <= 5; ++k) EXPECT_FALSE(state.board.tile(k).occupied) << k;
    EXPECT_EQ(detail->GetItemText(0, 1), "CLASSIC       ");
    EXPECT_EQ(detail->GetItemText(1, 1), "CHEESE        ");
    EXPECT_EQ(detail->GetColumnWidth(0), 0);
    const CSortListCtrl::RowPaint voided = detail->RowPaintAt(1);
    EXPECT_EQ(voided.text, QColor(0, 0, 0));
    EXPECT_EQ(voided.background, QColor(255, 255, 0));
    testing::save_screenshot(*dlg, "lumacor_recall_order_14");

    // The screen's Down and arrow buttons are the same steps; a click picks a row.
    testing::click(dlg->enhanced_button(1166));
    EXPECT_EQ(dlg->recall_selection(), 1);
    testing::click(dlg->enhanced_button(1165));
    EXPECT_EQ(dlg->recall_selection(), 0);
    testing::click(recall->viewport(), recall->visualItemRect(recall->topLevelItem(2)).center());
    EXPECT_EQ(dlg->recall_selection(), 2);
    EXPECT_EQ(state.board.tile(kDetailList).order_number, 12);

    // Leaving recall mode forgets the row: the next step starts again from the top.
    dlg->HandleBumpBarText("recall");
    EXPECT_EQ(dlg->recall_selection(), -1);
    EXPECT_EQ(recall->NextSelected(-1), -1);
    dlg->HandleBumpBarText("recall");
    dlg->HandleBumpBarText("down");
    EXPECT_EQ(dlg->recall_selection(), 0);
}

// Out of recall mode a recalled order goes into the first free tile with the detail list left
// hidden over tiles 3 to 5, which still show their orders.
// Its header names it at once: order 14 of 11:50, recalled at 12:03, has waited 13 minutes.
TEST_F(LumacorDlgTest, ARecalledOrderOutsideRecallModeTakesTheFreeTile) {
    auto dlg = with_three_recall_rows(2);
    now_minutes = 12 * 60 + 3;
    dlg->HandleBumpBarText("up");
    EXPECT_EQ(dlg->recall_selection(), 0);
    EXPECT_TRUE(state.board.tile(3).occupied);
    EXPECT_EQ(state.board.tile(3).order_number, 14);
    EXPECT_EQ(lines(*dlg->list(1002)), kOrder12Lines);
    EXPECT_EQ(dlg->enhanced_button(1161)->GetCaption(), " 14  00:13 ");
    EXPECT_FALSE(shown(*dlg, 1455));
    EXPECT_TRUE(shown(*dlg, 1002));
    EXPECT_EQ(state.board.tile(1).order_number, 901);
}

// Order 12, shown in tile 1, is transferred into order 30 (header record 24): 12 closed in state
// 'A', its three lines now order 30's, each marked 'A' with 12 as the order it came from. Tile 1
// bumped, order 30 recalled out of recall mode ("down" from the top row): the staff asked for it,
// so its tile shows all three lines, and its header names it at 11:40, ten minutes after 11:30.
TEST_F(LumacorDlgTest, ATransferredOrderRecalledIntoATileShowsTheLinesMovedIntoIt) {
    auto dlg = with_order_12_in_tile_1();
    ASSERT_EQ(lines(*dlg->list(1000)), kOrder12Lines);
    std::string copy = order_12_copy();
    copy[19 * 128 + 39] = '1';
    copy[19 * 128 + 98] = 'A';
    for (int line = 21; line <= 23; ++line) {
        const std::size_t at = static_cast<std::size_t>(line - 1) * 128;
        copy.replace(at + 20, 6, "000030");
        copy.replace(at + 102, 6, "000012");
        copy[at + 121] = 'A';
    }
    OrderRecord thirty = order_12_header();
    std::memcpy(thirty.data(), "0024", 4);
    std::memcpy(thirty.data() + 20, "000030", 6);
    copy.resize(23 * 128, '\0');
    copy.append(reinterpret_cast<const char*>(thirty.data()), thirty.size());
    site.write("C/Lorwen0/ORDER.QUE", copy);
    ASSERT_TRUE(state.recall_rows.AddRecallRow(thirty));
    dlg->OnTimer(CLumacorDlg::kLinkTimer);

    dlg->HandleBumpBarText("1");
    dlg->HandleBumpBarText("bump");
    ASSERT_FALSE(state.board.tile(1).occupied);
    now_minutes = 11 * 60 + 40;
    dlg->HandleBumpBarText("down");
    ASSERT_TRUE(state.board.tile(1).occupied);
    EXPECT_EQ(state.board.tile(1).order_number, 30);
    EXPECT_EQ(lines(*dlg->list(1000)), kOrder12Lines);
    EXPECT_EQ(dlg->enhanced_button(1158)->GetCaption(), " 30  00:10 ");
}

// With no tile free, a recalled order goes onto the detail list, shown over tiles 3 to 5.
TEST_F(LumacorDlgTest, ARecalledOrderWithNoFreeTileGoesOntoTheDetailList) {
    auto dlg = with_three_recall_rows(5);
    dlg->HandleBumpBarText("down");
    EXPECT_EQ(state.board.tile(kDetailList).order_number, 14);
    EXPECT_EQ(dlg->list(1455)->GetItemCount(), 3);
    EXPECT_TRUE(shown(*dlg, 1455));
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(state.board.tile(k).order_number, 900 + k);
}

// Timer 3 reads the bar and carries out its word; two keys in one read are dropped; a bar that
// goes away is shown in a box and not read again, while the screen's buttons go on working.
TEST_F(LumacorDlgTest, TimerThreeCarriesOutTheBarsWords) {
    testsupport::PtyPair bar;
    ASSERT_TRUE(bar.ok()) << bar.error();
    name_bar_port(bar.slave_path());
    auto dlg = with_order_12_in_tile_1();
    ASSERT_TRUE(bump_bar.IsOpen());
    dlg->show();

    ASSERT_TRUE(bar.write("1"));
    dlg->OnTimer(CLumacorDlg::kBumpBarTimer);
    EXPECT_TRUE(state.board.tile(1).selected);
    EXPECT_EQ(dlg->timer(CLumacorDlg::kBumpBarTimer).interval(), 500);
    ASSERT_TRUE(bar.write("1"));
    ASSERT_TRUE(bar.write("bump"));
    dlg->OnTimer(CLumacorDlg::kBumpBarTimer);
    EXPECT_TRUE(state.board.tile(1).occupied);
    EXPECT_TRUE(state.board.tile(1).selected);
    ASSERT_TRUE(bar.write("bump"));
    dlg->OnTimer(CLumacorDlg::kBumpBarTimer);
    EXPECT_FALSE(state.board.tile(1).occupied);
    EXPECT_EQ(dlg->list(1000)->GetItemCount(), 0);
    EXPECT_EQ(dlg->enhanced_button(1158)->GetCaption(), "~");
    EXPECT_TRUE(boxes.empty());

    bar.close_master();
    dlg->OnTimer(CLumacorDlg::kBumpBarTimer);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].empty());
    EXPECT_FALSE(dlg->timer(CLumacorDlg::kBumpBarTimer).isActive());
    EXPECT_TRUE(dlg->timer(CLumacorDlg::kLinkTimer).isActive());
    testing::click(shell::find_control<QPushButton>(dlg.get(), 1004));
    EXPECT_TRUE(state.board.tile(2).selected);
}

// A bar port that is no serial line (a plain file) opens and takes its settings, but cannot
// raise its lines: the first read shows the port's error and the bar is not read again.
TEST_F(LumacorDlgTest, ABarPortThatIsNoSerialLineIsShownAtItsFirstRead) {
    name_bar_port(site.write("plain.txt", "not a serial line\n").string());
    auto dlg = started();
    EXPECT_TRUE(boxes.empty());
    dlg->OnTimer(CLumacorDlg::kBumpBarTimer);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].empty());
    EXPECT_FALSE(dlg->timer(CLumacorDlg::kBumpBarTimer).isActive());
}

TEST_F(LumacorDlgTest, ExitEndsWithTheCancelResultAndFreesTheRecordTables) {
    auto dlg = with_order_12_in_tile_1();
    ASSERT_EQ(state.history.Entry(1)->at(20), '0');
    dlg->show();
    dlg->setResult(QDialog::Accepted);
    testing::click(dlg->enhanced_button(1157));
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(dlg->isVisible());
    for (int id = 1; id <= 3; ++id) EXPECT_FALSE(dlg->timer(id).isActive()) << id;
    // Table 6 was freed: what it held reads back as zeros.
    EXPECT_EQ(state.history.Entry(1)->at(20), 0);
}

const touchmap::TouchTarget* target(const std::vector<touchmap::TouchTarget>& targets, int id) {
    for (const auto& t : targets)
        if (t.id == id) return &t;
    return nullptr;
}

TEST_F(LumacorDlgTest, TheTouchMapListsButtonsHeadersAndTilesWithTheirLines) {
    auto dlg = with_order_12_in_tile_1();
    dlg->show();
    ASSERT_TRUE(
        testing::process_until([&] { return dlg->windowHandle() && dlg->windowHandle()->isExposed(); }));
    const std::vector<touchmap::TouchTarget> targets =
        touchmap::visible_touch_targets(console_widget_kinds());
    struct Expected {
        int id;
        const char* kind;
        const char* caption;
    };
    const std::vector<Expected> expected = {
        {1164, "button", "BUMP"},
        {1160, "button", "RECALL"},
        {1166, "button", "Down"},
        {1157, "button", "Exit"},
        {1003, "button", "1"},
        {1009, "button", "5"},
        {1158, "button", " 12  00:05 "},
        {1163, "button", ""},
        {1458, "field", "~"},
        {1000, "tile", "CLASSIC | CHEESE | BACON"},
        {1008, "tile", ""},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        const touchmap::TouchTarget* t = target(targets, e.id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->kind, e.kind);
        EXPECT_EQ(t->caption, e.caption);
        EXPECT_EQ(t->window, "Lumacor 0     Revised Dec 16 2026 04:00:00");
    }
    // Hidden lists are no targets.
    EXPECT_EQ(target(targets, 1455), nullptr);
    EXPECT_EQ(target(targets, 1456), nullptr);
}

}  // namespace
}  // namespace pos::od
