// The status view drawn on Qt's offscreen platform: the six boxes in their places and colours,
// the lines that records change, the records it ignores, the timer and the fatal stop box.
#include "termserver/window/status_view.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <string>
#include <vector>

#include "termserver/window/main_frame.h"
#include "termserver/window/tests/window_test_app.h"

namespace pos::tswindow {
namespace {
namespace status_view_test {

using frames::DisplayRecord;

// The character cell of the view: 10 pixels wide, 40 high.
constexpr int kW = 10;
constexpr int kH = 40;

struct BoxPlace {
    const char* name;
    int column, row, lines, columns;
    QRgb text, background;
};

// The boxes as the operator's console lays them out.
const BoxPlace kBoxes[] = {
    {"title", 0, 0, 1, 82, 0xFFFFFF, 0x0000FF},
    {"left", 0, 3, 3, 16, 0x000080, 0xFFFF00},
    {"banner", 18, 3, 3, 46, 0xFFFFFF, 0x008000},
    {"right", 66, 3, 3, 16, 0x000080, 0xFFFF00},
    {"terminals 1-16", 0, 8, 16, 40, 0x000080, 0x00FFFF},
    {"terminals 17-32", 42, 8, 16, 40, 0x000080, 0x00FFFF},
};

QRgb rgb_at(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

// Line i of a box, from its cells: one cell in from the frame, i cells down.
QRect line_rect(const BoxPlace& b, int line) {
    return QRect(QPoint((b.column + 1) * kW, (b.row + line) * kH),
                 QPoint((b.column + b.columns + 1) * kW - 1, (b.row + line + 1) * kH - 1));
}

int count_colour(const QImage& image, const QRect& r, QRgb colour) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (rgb_at(image, x, y) == colour) ++n;
    return n;
}

QImage render(const CStatusView& view) {
    QImage image(840, 1040, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    view.canvas()->render(&image);
    return image;
}

DisplayRecord record(int kind, int terminal, int line, int column, std::string text) {
    DisplayRecord r;
    r.kind = static_cast<std::uint16_t>(kind);
    r.terminal = static_cast<std::int16_t>(terminal);
    r.line = static_cast<std::int16_t>(line);
    r.column = static_cast<std::int16_t>(column);
    r.text = std::move(text);
    return r;
}

class StatusViewTest : public ::testing::Test {
  protected:
    StatusViewTest() { testing::window_test_app(); }
    ~StatusViewTest() override { set_stop_box({}); }
};

TEST_F(StatusViewTest, TheSixBoxesStandInTheirCellsWithTheirColours) {
    CStatusView view;
    EXPECT_EQ(view.canvas()->size(), QSize(840, 1040));
    const QImage image = render(view);
    for (const BoxPlace& b : kBoxes) {
        SCOPED_TRACE(b.name);
        const int left = b.column * kW, top = b.row * kH;
        const int right = (b.column + b.columns + 2) * kW, bottom = (b.row + b.lines + 2) * kH;
        // The frame is black; inside it, the margins around the lines have the background colour.
        EXPECT_EQ(rgb_at(image, left, (top + bottom) / 2), 0x000000u);
        EXPECT_EQ(rgb_at(image, (left + right) / 2, top), 0x000000u);
        EXPECT_EQ(rgb_at(image, right - 1, (top + bottom) / 2), 0x000000u);
        EXPECT_EQ(rgb_at(image, (left + right) / 2, bottom - 1), 0x000000u);
        EXPECT_EQ(rgb_at(image, left + kW / 2, top + kH / 2), b.background);
        EXPECT_EQ(rgb_at(image, right - kW / 2, bottom - kH / 2), b.background);
        EXPECT_EQ(rgb_at(image, left + kW + kW / 2, top + kH / 2), b.background);
        EXPECT_EQ(rgb_at(image, left + kW / 2, bottom - kH - kH / 2), b.background);
    }
    // The banner's three lines are written in white from the start; the other boxes are empty.
    for (int line = 1; line <= 3; ++line)
        EXPECT_GT(count_colour(image, line_rect(kBoxes[2], line), 0xFFFFFF), 50);
    EXPECT_EQ(count_colour(image, line_rect(kBoxes[0], 1), 0xFFFFFF), 0);
    EXPECT_EQ(count_colour(image, line_rect(kBoxes[4], 5), 0x000080), 0);
    EXPECT_EQ(view.box(ts::ViewBox::kBanner).line_text(1), "TOLVAN KESTRANE CORPORATION");
    EXPECT_EQ(view.box(ts::ViewBox::kBanner).line_text(2), "POINT-OF-SALE TERMINAL SERVER");
    EXPECT_EQ(view.box(ts::ViewBox::kBanner).line_text(3), "TKV_TS   V3.8.16   10-AUG- 2004   08:45");
}

TEST_F(StatusViewTest, ARecordWritesItsLineInTheTextColourOfItsBox) {
    struct Case {
        const char* what;
        DisplayRecord rec;
        int box;  // in kBoxes
        int line;
        const char* text;  // the box's line afterwards
    };
    const Case cases[] = {
        {"terminal 5", record(1, 5, 5, 0, "SIGNED ON"), 4, 5, "05 SIGNED ON                            "},
        {"terminal 40 on terminal 32's line", record(1, 40, 1, 0, "ORDER"), 5, 16,
         "32 ORDER                                "},
        {"the message line", record(4, 0, 0, 0, "FILE SERVER READY"), 0, 1, "FILE SERVER READY"},
        {"the clock", record(5, 0, 1, 0, "10:15:00"), 1, 1, "10:15:00"},
        {"the closing field", record(6, 0, 3, 0, "CLOSING"), 3, 3, "CLOSING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStatusView view;
        const BoxPlace& b = kBoxes[c.box];
        const QRect r = line_rect(b, c.line);
        EXPECT_EQ(count_colour(render(view), r, b.text), 0);
        view.ShowRecord(c.rec);
        const QImage after = render(view);
        EXPECT_GT(count_colour(after, r, b.text), 20);
        // The text's cells stand on the box's background.
        EXPECT_GT(count_colour(after, r, b.background), 20);
        EXPECT_EQ(view.box(static_cast<ts::ViewBox>(c.box)).line_text(c.line), c.text);
    }
}

// What the canvas is asked to paint.
class PaintLog : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    QRegion region;
};

TEST_F(StatusViewTest, ALineChangedInTheDocumentsModelRepaintsThatLineOnly) {
    ts::StatusViewModel model;
    CStatusView view(&model);
    view.resize(900, 1100);
    view.show();
    QCoreApplication::processEvents();
    PaintLog log;
    view.canvas()->installEventFilter(&log);

    // The document applies the record to its model and tells the view which line changed.
    const auto change = model.ShowRecord(record(1, 5, 5, 0, "SIGNED ON"));
    ASSERT_TRUE(change.has_value());
    view.LineChanged(*change);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.region, QRegion(line_rect(kBoxes[4], 5)));
    EXPECT_EQ(view.box(ts::ViewBox::kTerminalsLow).line_text(5), "05 SIGNED ON                            ");
    EXPECT_GT(count_colour(render(view), line_rect(kBoxes[4], 5), 0x000080), 20);

    // The view's own ShowRecord goes through the same model.
    log.region = QRegion();
    view.ShowRecord(record(6, 0, 2, 0, "CLOSED"));
    QCoreApplication::processEvents();
    EXPECT_EQ(model.line(ts::ViewBox::kRight, 2), "CLOSED");
    EXPECT_EQ(log.region, QRegion(line_rect(kBoxes[3], 2)));
    view.canvas()->removeEventFilter(&log);
}

TEST_F(StatusViewTest, RecordsTheViewDropsLeaveThePictureAsItWas) {
    CStatusView view;
    view.ShowRecord(record(1, 5, 5, 0, "SIGNED ON"));
    const QImage before = render(view);
    const DisplayRecord dropped[] = {
        record(5, 0, 4, 0, "10:15:00"),                                         // the left box has 3 lines
        record(1, 5, 5, 0, "THIS TEXT IS FAR TOO LONG FOR A TERMINAL'S LINE"),  // over 40 columns
        record(1, 5, 5, 30, "ELEVEN CHAR"),                                     // 30 + 11 over 40
        record(1, -1, 1, 0, "X"),
        record(9, 1, 1, 0, "X"),
    };
    for (const DisplayRecord& rec : dropped) view.ShowRecord(rec);
    EXPECT_TRUE(render(view) == before);
}

TEST_F(StatusViewTest, ABoxShowsOnlyTheFirstColumnsLessOneOfALine) {
    // A box of five columns shows four characters: whatever follows them is never drawn.
    CDisplayBox shortened(0, 0, 2, 5, kH, kW, 2, 0x000080, 0x00FFFF);
    CDisplayBox cut(0, 0, 2, 5, kH, kW, 2, 0x000080, 0x00FFFF);
    shortened.SetLine(1, "ABCD");
    EXPECT_EQ(cut.SetLine(1, "ABCDWWWWWWWWWW"), QRect(QPoint(10, 40), QPoint(59, 79)));
    EXPECT_TRUE(cut.SetLine(3, "X").isEmpty());
    auto draw = [](const CDisplayBox& box, QRect clip) {
        QImage image(80, 160, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter p(&image);
        box.Draw(p, clip);
        return image;
    };
    const QRect all(0, 0, 80, 160);
    EXPECT_TRUE(draw(shortened, all) == draw(cut, all));
    EXPECT_GT(count_colour(draw(cut, all), QRect(10, 40, 50, 40), 0x000080), 10);

    // Drawn for a clip that misses the frame, the box draws nothing.
    QImage untouched(80, 160, QImage::Format_RGB32);
    untouched.fill(Qt::magenta);
    EXPECT_TRUE(draw(cut, QRect(75, 0, 5, 5)) == untouched);
}

TEST_F(StatusViewTest, TheFatalRecordShowsAStopBoxWithTheLowerPartInSightThenAsksToClose) {
    std::vector<std::string> events;
    set_stop_box([&](QWidget* owner, std::string_view text) {
        auto* view = dynamic_cast<CStatusView*>(owner);
        ASSERT_NE(view, nullptr);
        EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
        EXPECT_EQ(view->horizontalScrollBar()->value(), view->horizontalScrollBar()->maximum());
        events.push_back("box " + std::string(text));
    });
    CStatusView view;
    view.on_shutdown_request = [&] { events.push_back("shutdown"); };
    view.resize(300, 200);
    view.show();
    view.ShowRecord(record(8, 0, 0, 0, "[774] ORDER1.QUE FAILED"));
    EXPECT_EQ(events, (std::vector<std::string>{"box Send File: ORDER1.QUE FAILED", "shutdown"}));

    events.clear();
    view.verticalScrollBar()->setValue(0);
    view.horizontalScrollBar()->setValue(0);
    view.ShowFatal(108);
    EXPECT_EQ(events, (std::vector<std::string>{"box STOP SYSTEM?"}));
}

TEST_F(StatusViewTest, TheTimerTicksUntilTheTickAnswersZero) {
    CStatusView view;
    int ticks = 0;
    view.tick = [&] { return ++ticks < 3 ? 1 : 0; };
    view.StartTimer(1, 1);
    view.StartTimer(2, 100000);  // a second start is ignored
    EXPECT_EQ(view.timer_id(), 1);
    view.StopTimer(2);  // not the running one
    EXPECT_EQ(view.timer_id(), 1);
    while (view.timer_id() != 0 && ticks < 10) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(view.timer_id(), 0);

    // Stopped, it can be started again.
    ticks = 0;
    view.StartTimer(3, 1);
    EXPECT_EQ(view.timer_id(), 3);
    view.StopTimer(3);
    EXPECT_EQ(view.timer_id(), 0);
}

}  // namespace status_view_test
}  // namespace
}  // namespace pos::tswindow
