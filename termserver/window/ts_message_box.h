// TKV_TS's message boxes. Every box of the window goes through MessageBoxes, so that tests answer
// them instead of an operator. With a display a box is modal and waits for its button; without one
// (Qt's offscreen platform) no one can answer it: its text goes to standard error and the trace
// log, as the program without a window always did, and it counts as answered with its default
// button.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <memory>
#include <string_view>

#include "termserver/backoffice/manual_closing.h"
#include "common/frames/trace_sink.h"

namespace pos::tswindow {

using backoffice::Answer;
using backoffice::Buttons;

inline constexpr char kBoxTitle[] = "TKV_TS";

// The button a box falls to when no one presses another: OK for OK and OK/Cancel boxes, No for
// the Yes/No and Yes/No/Cancel questions.
Answer default_answer(Buttons buttons);

// The box that a display shows: the program's name as its title, the text, the buttons with the
// default one focused, and Escape answering Cancel (OK or No where there is no Cancel).
std::unique_ptr<QMessageBox> make_message_box(QWidget* owner, std::string_view text, Buttons buttons);

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // Shows `text` over `owner` (none: over the active window) and returns the button pressed.
    virtual Answer box(QWidget* owner, std::string_view text, Buttons buttons) = 0;
};

// The program's boxes. `trace` (optional) takes the text of every box that no one can answer.
class TsMessageBoxes : public MessageBoxes {
  public:
    explicit TsMessageBoxes(frames::TraceSink* trace = nullptr) : trace_(trace) {}
    void set_trace(frames::TraceSink* trace) { trace_ = trace; }
    Answer box(QWidget* owner, std::string_view text, Buttons buttons) override;

    // Whether the application has a display that a person can answer a box on.
    static bool has_display();

  private:
    frames::TraceSink* trace_;
};

// How a dialog runs: modally (exec) in the program; a test fills its fields and presses its
// buttons instead, so that no test waits for a person.
using DialogRunner = std::function<int(QDialog&)>;
int run_modally(QDialog& dialog);

}  // namespace pos::tswindow
