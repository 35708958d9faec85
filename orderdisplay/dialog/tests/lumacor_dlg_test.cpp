// The console's window on Qt's offscreen platform (one 1024 x 768 screen): its controls at their
// places, the console's state drawn (tiles, colours, headers, status), the buttons through the
// console's commands, the timers, the calls that reach the recall and bump bar seams, the end,
// and the touch map.
#include "orderdisplay/dialog/lumacor_dlg.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "orderdisplay/dialog/console_touch.h"
#include "orderdisplay/dialog/tests/dialog_test_support.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/shell/widgets/control_ids.h"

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
    CBumpBarReader bump_bar;
    LumacorSettings settings;
    int now_minutes = 0;
};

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
    EXPECT_EQ(dlg->calls(), std::vector<std::string>{"ReadBumpBar"});
}

TEST_F(LumacorDlgTest, AFailedFirstConnectionEndsTheStartWithoutTimers) {
    link.connected = false;
    CLumacorDlg dlg(state, settings);
    EXPECT_FALSE(dlg.OnInitDialog());
    EXPECT_EQ(link.prepared, 1);
    EXPECT_EQ(link.connects, 1);
    for (int id = 1; id <= 3; ++id) EXPECT_FALSE(dlg.timer(id).isActive()) << id;
}

TEST_F(LumacorDlgTest, RecallAndBumpBarCallsReachTheirSeams) {
    auto dlg = started();
    EXPECT_EQ(bump_bar.calls(), std::vector<std::string>{"Open 2"});
    dlg->show();
    testing::click(dlg->enhanced_button(1160));
    testing::click(dlg->enhanced_button(1166));
    testing::click(dlg->enhanced_button(1165));
    dlg->HandleBumpBarText("recall");
    dlg->HandleBumpBarText("down");
    dlg->HandleBumpBarText("up");
    dlg->HandleBumpBarText("Recall");  // not a word of the bump bar

    // A recall row, drawn by timer 1 and clicked.
    ASSERT_TRUE(state.recall_rows.AddRecallRow(order_12_header()));
    dlg->OnTimer(CLumacorDlg::kLinkTimer);
    CSortListCtrl* recall = dlg->list(1456);
    ASSERT_EQ(recall->GetItemCount(), 1);
    EXPECT_EQ(recall->GetItemText(0, 0), "00020 000012       ");
    EXPECT_EQ(recall->GetItemText(0, 2), "Open");
    EXPECT_EQ(recall->GetItemText(0, 3), "3");
    recall->show();
    testing::click(recall->viewport(), recall->visualItemRect(recall->topLevelItem(0)).center());

    EXPECT_EQ(state.recall.calls(),
              (std::vector<std::string>{"ToggleRecall", "RecallNext", "RecallPrevious", "ToggleRecall",
                                        "RecallNext", "RecallPrevious", "RecallClickedRow 0"}));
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
