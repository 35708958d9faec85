/*
 * Keeps a progress bar's position and caption, and steps a progress window up to a requested
 * count. ShowProgress() and show_copy_progress() both start from last_, so a call takes just the
 * steps still missing: 30 and then 45 takes 15 more. A count of 100 or above puts last_ back to 0
 * for the next run.
 */
#include "terminal/shell/window/model/progress_model.h"

#include <cstdio>

namespace pos::shell {

void ProgressBarState::set_range(int lower, int upper, int step) {
    lower_ = lower;
    upper_ = upper;
    step_ = step;
}

int ProgressBarState::set_step(int step) {
    const int previous = step_;
    step_ = step;
    return previous;
}

bool ProgressBarState::set_pos(int pos) {
    pos_ = pos;
    // Widened to long long so that pos times 100 cannot overflow; an empty or reversed range
    // counts as 0 percent.
    const int percent = lower_ < upper_ ? static_cast<int>(static_cast<long long>(pos) * 100 / (upper_ - lower_)) : 0;
    // percent_ starts at 0, so the caption stays the bare title until another percentage comes.
    if (percent == percent_) return false;
    percent_ = percent;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, " [%d%%]", percent);
    caption_ = title_ + suffix;
    return true;
}

int ProgressBarState::step_it() {
    set_pos(pos_ + step_);
    return pos_;
}

void ProgressBarState::reset() {
    set_pos(0);
    cancelled_ = false;
    pos_ = 0;
}

int ProgressDisplay::ShowProgress(int count, std::string_view title) {
    if (!window_) window_ = factory_.make(kTitle);
    ProgressWindow& w = *window_;
    if (count == 0) {
        w.reset();
        w.hide();
        w.set_text(title);
        w.set_range(0, kFull, 1);
        last_ = 0;
        return 1;
    }
    if (!w.visible()) w.show();
    if (w.cancelled()) return 0;
    // A cancel typed meanwhile stops the stepping: the window stays hidden, and the next call
    // answers 0.
    for (int i = last_; i < count && !w.cancelled(); ++i) {
        w.step_it();
        // Pumping after each step lets a typed Escape set the flag that the loop tests.
        w.pump(true);
    }
    if (count >= kFull) {
        w.hide();
        last_ = 0;
    } else {
        last_ = count;
    }
    return 1;
}

void ProgressDisplay::show_copy_progress(int count) {
    std::unique_ptr<ProgressWindow> w = factory_.make(kTitle);
    w->set_range(0, kFull, 1);
    w->set_text(kCopyingFiles);
    for (int i = last_; i < count; ++i) w->step_it();
    last_ = count >= kFull ? 0 : count;
}

}  // namespace pos::shell
