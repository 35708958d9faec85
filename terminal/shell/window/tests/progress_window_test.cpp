// The progress windows: the key view's display of requests 413 and 414 and the copy progress of
// request 69.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>

#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::QtDispatcherTest;

// Requests run through the dispatcher fixture, and each test reads the outcome from the popup or
// from what the window's progress display remembers.
class ProgressWindowTest : public QtDispatcherTest {
  protected:
    // Null until a request has made the display create its window. The cast is unchecked, so it
    // holds only while that window is a PopupProgressWindow.
    CProgressPopup* popup() {
        auto* w = static_cast<PopupProgressWindow*>(window.progress().window());
        return w ? &w->popup() : nullptr;
    }
};

TEST_F(ProgressWindowTest, StepsUpToEachCountAndHidesAtOneHundred) {
    run(REQ_PROGRESS_TEXT, 0, 0, "Loading items");
    ASSERT_NE(popup(), nullptr);
    CProgressPopup& p = *popup();
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(p.message(), "Loading items");
    std::vector<int> steps;
    // The count in a request is an absolute position, not an increment: 30, 60 and 100 move the
    // bar by 30, 30 and 40.
    int pos = p.state().pos();
    for (int count : {30, 60}) {
        run(REQ_PROGRESS_TEXT, count);
        EXPECT_TRUE(p.isVisible());
        steps.push_back(p.state().pos() - pos);
        pos = p.state().pos();
    }
    EXPECT_EQ(p.bar()->value(), 60);
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Progress [60%]"));
    testing::save_screenshot(p, "progress_window");
    run(REQ_PROGRESS_TEXT, 100);
    steps.push_back(p.state().pos() - pos);
    EXPECT_EQ(steps, (std::vector<int>{30, 30, 40}));
    // The popup is only hidden at 100, not destroyed, so p can still be read here.
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(window.progress().last_position(), 0);
}

TEST_F(ProgressWindowTest, EscapeCancelsWhileTheWindowSteps) {
    run(REQ_PROGRESS_MOVING_PRESETS, 0);
    CProgressPopup& p = *popup();
    EXPECT_EQ(p.message(), "Moving presets");
    // Escape, typed while the window works through its steps.
    QApplication::postEvent(&p, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // The posted key waits in Qt's queue until this call processes events on its way to 50. The
    // call that is interrupted still answers 1; the refusal starts with the next one.
    EXPECT_EQ(window.show_progress(50, ""), 1);
    EXPECT_TRUE(p.cancelled());
    EXPECT_FALSE(p.isVisible());
    // A cancelled display answers 0 until it is reset with count 0.
    EXPECT_EQ(window.show_progress(60, ""), 0);
    // Count 0 clears the cancelled flag, but the window shows again only with the following count
    // above 0.
    EXPECT_EQ(window.show_progress(0, "Again"), 1);
    EXPECT_FALSE(p.cancelled());
    EXPECT_EQ(window.show_progress(10, ""), 1);
    EXPECT_TRUE(p.isVisible());
}

TEST_F(ProgressWindowTest, TheCancelButtonCancelsToo) {
    window.show_progress(0, "Attempting");
    window.show_progress(10, "");
    testing::click(popup()->cancel_button());
    EXPECT_TRUE(popup()->cancelled());
    EXPECT_EQ(window.show_progress(20, ""), 0);
}

TEST_F(ProgressWindowTest, TitleCarriesThePercent) {
    CProgressPopup p(&window.frame(), "Progress", true);
    p.SetRange(0, 100, 1);
    p.SetPos(50);
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Progress [50%]"));
    EXPECT_TRUE(p.isVisible());
    // StepIt answers the position after the step, 50 + 1, and renews the percent in the title.
    EXPECT_EQ(p.StepIt(), 51);
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Progress [51%]"));
    p.Reset();
    EXPECT_EQ(p.state().pos(), 0);
    EXPECT_EQ(p.message(), "");
    EXPECT_EQ(p.cancel_button()->text(), QStringLiteral(" Cancel "));
}

// The copy progress window lives for its request only; the display remembers the position.
TEST_F(ProgressWindowTest, CopyProgressWindowOfItsOwn) {
    const auto before = QApplication::topLevelWidgets().size();
    run(REQ_SHOW_COPY_PROGRESS, 40);
    EXPECT_EQ(window.progress().last_position(), 40);
    // An unchanged number of top-level widgets shows that the request left no window behind.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
    run(REQ_SHOW_COPY_PROGRESS, 100);
    EXPECT_EQ(window.progress().last_position(), 0);
}

class RecordedPositions : public PopupPositionStore {
  public:
    void save(int x, int y) override { saved.emplace_back(x, y); }
    std::vector<std::pair<int, int>> saved;
};

TEST_F(ProgressWindowTest, AWindowThatRemembersItsPlace) {
    // Declared outside the block because the popup gets a pointer to it and must be gone first.
    // The one save is checked after the popup's end.
    RecordedPositions positions;
    {
        CProgressPopup p(nullptr, "Progress", false, &positions);
        EXPECT_EQ(p.pos(), QPoint(202, 400));
        EXPECT_EQ(p.size(), QSize(400, 180));
    }
    ASSERT_EQ(positions.saved.size(), 1u);
    EXPECT_EQ(positions.saved[0], std::make_pair(202, 400));
}

}  // namespace
}  // namespace pos::shell
