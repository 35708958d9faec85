/*
 * Checks how a progress position becomes a percent in a caption, and how a display turns counts
 * into single steps on a window. The display gets its windows from a factory, which here hands out
 * fakes that count steps and pumps and keep the last text and range. Between calls the display
 * remembers the last position, so a count steps only the difference from it. Each test therefore
 * depends on the order of its calls.
 */
#include "terminal/shell/window/model/progress_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace pos::shell {
namespace {

TEST(ProgressBarState, TitleCarriesThePercentOnceItChanges) {
    ProgressBarState s("Progress");
    EXPECT_EQ(s.caption(), "Progress");
    // The answer tells whether the percent changed, not the position. Below, position 50 is set
    // again after the range grows to 200 and answers true, since 50% has become 25%.
    EXPECT_FALSE(s.set_pos(0));  // 0 % was the start
    EXPECT_TRUE(s.set_pos(50));
    EXPECT_EQ(s.caption(), "Progress [50%]");
    EXPECT_FALSE(s.set_pos(50));
    s.set_range(0, 200, 10);
    EXPECT_TRUE(s.set_pos(50));
    EXPECT_EQ(s.caption(), "Progress [25%]");
    // Steps by the 10 given with the range and answers the new position: 50 + 10 = 60, which is
    // 30% of 200.
    EXPECT_EQ(s.step_it(), 60);
    EXPECT_EQ(s.caption(), "Progress [30%]");
    // Answers the step that was in force before, not the new one.
    EXPECT_EQ(s.set_step(1), 10);
    // An empty range shows 0 %.
    s.set_range(5, 5, 1);
    s.set_pos(3);
    EXPECT_EQ(s.percent(), 0);
    s.cancel();
    s.reset();
    EXPECT_FALSE(s.cancelled());
    EXPECT_EQ(s.pos(), 0);
}

class FakeWindow : public ProgressWindow {
  public:
    // Clears the cancel but leaves the step and pump counts running, so tests compare against
    // earlier counts.
    void reset() override {
        calls.push_back("reset");
        shown = true;
        cancelled_ = false;
    }
    void show() override {
        calls.push_back("show");
        shown = true;
    }
    void hide() override {
        calls.push_back("hide");
        shown = false;
    }
    bool visible() const override { return shown; }
    void set_text(std::string_view t) override { text = t; }
    void set_range(int l, int u, int s) override { range = {l, u, s}; }
    int step_it() override { return ++steps; }
    void pump(bool escape_cancels) override {
        ++pumps;
        // Cancels at exactly one pump, and only if the caller lets Escape cancel; 0 turns this
        // off. As pumps is not cleared by a reset, the same cancel does not come again later.
        if (cancel_at_pump && pumps == cancel_at_pump && escape_cancels) cancelled_ = true;
    }
    bool cancelled() const override { return cancelled_; }

    std::vector<std::string> calls;
    std::string text;
    std::vector<int> range;
    bool shown = false;
    int steps = 0;
    int pumps = 0;
    int cancel_at_pump = 0;
    bool cancelled_ = false;
};

class Factory : public ProgressWindowFactory {
  public:
    std::unique_ptr<ProgressWindow> make(std::string_view title) override {
        titles.emplace_back(title);
        auto w = std::make_unique<FakeWindow>();
        // Starts out shown, so that a test can see the display hide it.
        w->shown = true;
        // Does not own the window: ownership goes to the caller, and the pointer holds only while
        // the display keeps that window.
        last = w.get();
        return w;
    }
    std::vector<std::string> titles;
    FakeWindow* last = nullptr;
};

TEST(ProgressDisplay, StepsUnitByUnitAndHidesAtOneHundred) {
    Factory f;
    ProgressDisplay d(f);
    EXPECT_EQ(d.ShowProgress(0, "Moving presets"), 1);
    FakeWindow& w = *f.last;
    EXPECT_FALSE(w.shown);
    EXPECT_EQ(w.text, "Moving presets");
    EXPECT_EQ(w.range, (std::vector<int>{0, 100, 1}));
    std::vector<int> steps;
    for (int count : {30, 60, 100}) {
        const int before = w.steps;
        EXPECT_EQ(d.ShowProgress(count, ""), 1);
        steps.push_back(w.steps - before);
    }
    // Each count steps its distance from the one before: 30 - 0, 60 - 30, 100 - 60. The window is
    // pumped once per step, which makes the 100 pumps below.
    EXPECT_EQ(steps, (std::vector<int>{30, 30, 40}));
    EXPECT_FALSE(w.shown);
    EXPECT_EQ(d.last_position(), 0);
    EXPECT_EQ(w.pumps, 100);
    // A following count of 20 steps 20 times from 0, with the same window.
    const int before = w.steps;
    d.ShowProgress(20, "");
    EXPECT_EQ(w.steps - before, 20);
    EXPECT_TRUE(w.shown);
    EXPECT_EQ(f.titles, (std::vector<std::string>{"Progress"}));
    // A count below the last position steps nothing and is remembered.
    d.ShowProgress(10, "");
    EXPECT_EQ(w.steps - before, 20);
    EXPECT_EQ(d.last_position(), 10);
}

TEST(ProgressDisplay, ACancelledDisplayAnswersZeroUntilReset) {
    Factory f;
    ProgressDisplay d(f);
    d.ShowProgress(0, "Attempting");
    FakeWindow& w = *f.last;
    w.cancel_at_pump = 3;
    // Cancelled on the way: the stepping stops there.
    EXPECT_EQ(d.ShowProgress(10, ""), 1);
    EXPECT_EQ(w.steps, 3);
    EXPECT_EQ(d.ShowProgress(20, ""), 0);
    EXPECT_EQ(w.steps, 3);
    d.ShowProgress(0, "Again");
    EXPECT_EQ(d.ShowProgress(5, ""), 1);
    // The count of 0 cleared the cancel and the position, so 5 more steps follow the 3 already
    // counted.
    EXPECT_EQ(w.steps, 8);
}

TEST(ProgressDisplay, CopyProgressUsesAWindowOfItsOwnAndTheSharedPosition) {
    Factory f;
    ProgressDisplay d(f);
    d.show_copy_progress(40);
    ASSERT_NE(f.last, nullptr);
    EXPECT_EQ(f.titles.back(), "Progress");
    EXPECT_EQ(d.last_position(), 40);
    d.show_copy_progress(100);
    EXPECT_EQ(d.last_position(), 0);
    EXPECT_EQ(f.titles.size(), 2u);
    // The key view's display then starts at the same remembered position.
    d.show_copy_progress(30);
    d.ShowProgress(50, "");
    // From the copy's 30 to 50 makes 20 steps.
    EXPECT_EQ(f.last->steps, 20);
}

}  // namespace
}  // namespace pos::shell
