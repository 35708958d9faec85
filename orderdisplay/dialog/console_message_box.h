// The console's message boxes go through one function, so that tests take their texts instead
// of an operator. Where no one can see a box (Qt's offscreen platform) its text goes to standard
// error and nothing waits for an answer.
#pragma once

#include <functional>
#include <string_view>

class QWidget;

namespace pos::od {

inline constexpr char kConsoleBoxTitle[] = "Lumacor";

// Takes every box's text instead of showing it; an empty function shows them again.
using MessageSink = std::function<void(std::string_view text)>;
void set_message_sink(MessageSink sink);

// Shows the text (in the system's code page) with an OK button over `owner` until it is answered.
void show_console_message(QWidget* owner, std::string_view text);

}  // namespace pos::od
