// Every message box of the program goes through one function, so that tests answer them
// instead of an operator. The boxes carry the program's name as their title and the program's
// message font.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string_view>

#include "terminal/shell/services/window_side.h"

namespace pos::shell {

inline constexpr char kMessageBoxTitle[] = "Pelmora";

// A test's answer to a box: the button (1 OK, 2 Cancel, 6 Yes, 7 No), or none to show it.
using MessageBoxAnswerer = std::function<std::optional<int>(std::string_view text, MessageBoxStyle style)>;

// Installs (or, with an empty function, removes) the answerer.
void set_message_box_answerer(MessageBoxAnswerer answerer);

// Shows the text (in the system's code page) modally over `owner` and returns the button pressed.
// Digits typed while the box waits go to `type_ahead` (the key screen) when one is given.
int show_message_box(QWidget* owner, std::string_view text, MessageBoxStyle style, QWidget* type_ahead = nullptr);

}  // namespace pos::shell
