// A keyboard key as the accelerator table sees it: the virtual key that went down with its
// modifiers, and the character it typed in the system's code page. Qt names the key after its
// shifted symbol ('@', '?'); the table names the key that carries it, as on a US keyboard.
#pragma once

#include <QKeyEvent>

#include <cstdint>

#include "terminal/shell/window/model/key_table.h"

namespace pos::shell {

struct KeyStroke {
    int virtual_key = 0;
    KeyModifiers modifiers;
    std::uint8_t typed = 0;
};

KeyStroke key_stroke(const QKeyEvent& e);

}  // namespace pos::shell
