// The progress windows' arithmetic, without a window.
//
// ProgressBarState is one progress window's bar and title: the position, the range and step, the
// last percentage shown, which titles the window "Progress [50%]" when it changes.
//
// ProgressDisplay is what the key view does with a progress window for the engine: one window
// for the whole run, built on first use, stepped one unit at a time up to a count and hidden at
// 100 (requests 413 and 414 and the reconnect of the main link), and the copy progress window of
// request 69, which is built for the request and destroyed at its end. Both share one remembered
// position.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pos::shell {

class ProgressBarState {
  public:
    explicit ProgressBarState(std::string title) : title_(std::move(title)), caption_(title_) {}

    void set_range(int lower, int upper, int step);
    int set_step(int step);  // the previous step
    // Returns whether the title changed.
    bool set_pos(int pos);
    // The position plus the step; the new position.
    int step_it();
    // Clears the position and the cancelled flag (the window shows itself again).
    void reset();
    void cancel() { cancelled_ = true; }

    int pos() const { return pos_; }
    int lower() const { return lower_; }
    int upper() const { return upper_; }
    int step() const { return step_; }
    int percent() const { return percent_; }
    bool cancelled() const { return cancelled_; }
    const std::string& title() const { return title_; }
    // The window's title: the title, and the percentage once one was shown.
    const std::string& caption() const { return caption_; }

  private:
    std::string title_;
    std::string caption_;
    int pos_ = 0;
    int percent_ = 0;
    int step_ = 1;
    int lower_ = 0;
    int upper_ = 100;
    bool cancelled_ = false;
};

// What the display needs of a progress window.
class ProgressWindow {
  public:
    virtual ~ProgressWindow() = default;
    virtual void reset() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool visible() const = 0;
    virtual void set_text(std::string_view text) = 0;
    virtual void set_range(int lower, int upper, int step) = 0;
    virtual int step_it() = 0;
    // Lets the window thread handle what waits; a typed Escape cancels when allowed.
    virtual void pump(bool escape_cancels) = 0;
    virtual bool cancelled() const = 0;
};

class ProgressWindowFactory {
  public:
    virtual ~ProgressWindowFactory() = default;
    // A window titled `title`, shown.
    virtual std::unique_ptr<ProgressWindow> make(std::string_view title) = 0;
};

class ProgressDisplay {
  public:
    static constexpr int kFull = 100;
    static constexpr char kTitle[] = "Progress";
    static constexpr char kCopyingFiles[] = "C o p y i n g   F i l e s ...";

    explicit ProgressDisplay(ProgressWindowFactory& factory) : factory_(factory) {}

    // Count 0 resets and hides the window with the title as its message line; another count
    // shows it and steps it from the remembered position up to the count (stopping when the
    // operator cancels it meanwhile), hiding it at 100. 0 when the operator had cancelled it,
    // else 1.
    int ShowProgress(int count, std::string_view title);
    void reset_position() { last_ = 0; }
    // Request 69: a window of its own for this request, stepped up to the count.
    void show_copy_progress(int count);

    int last_position() const { return last_; }
    ProgressWindow* window() { return window_.get(); }

  private:
    ProgressWindowFactory& factory_;
    std::unique_ptr<ProgressWindow> window_;
    int last_ = 0;
};

}  // namespace pos::shell
