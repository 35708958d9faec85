// The touch pads' keys: the on-screen keyboard (form 225), the numeric keypad (form 209) and the
// entry keypad of the dialogs (form 270), each key with its control id, caption, place on its
// form in dialog units (the numeric keypad's keys are laid out by keypad_form::layout instead) and
// the bytes a press sends; and the pads' accelerator table 338, which turns the keyboard's keys
// into presses of the keypads' keys.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "terminal/shell/window/model/key_table.h"
#include "common/uimodel/screen_geometry.h"

namespace pos::shell {

struct PadKey {
    int id = 0;
    std::string_view caption;
    DluPlace place;
    bool shown = true;
    std::string_view codes;  // the bytes a press sends, in order; empty: a key of its own kind
};

namespace pad_id {
// The numeric keypad's and the entry keypad's keys.
inline constexpr int kZero = 1045;
inline constexpr int kDoubleZero = 1046;
inline constexpr int kEnter = 1050;
inline constexpr int kBack = 1309;         // numeric keypad: BACK (an enhanced button)
inline constexpr int kPrompt = 1312;       // numeric keypad: the prompt (an enhanced button)
inline constexpr int kEntry = 1308;        // numeric keypad: the entry display
inline constexpr int kHiddenStatic = 1307;
inline constexpr int kRubOut = 1105;       // entry keypad: "<<--"
inline constexpr int kClose = 1391;        // entry keypad: "X"
inline constexpr int kPadPrompt = 1390;    // entry keypad: the prompt
inline constexpr int kPadEdit = 1103;      // entry keypad: its copy of the text
// The on-screen keyboard's Enter.
inline constexpr int kKeyboardEnter = 1080;
// The on-screen keyboard's slash, left of its space bar.
inline constexpr int kKeyboardSlash = 1081;
// The on-screen keyboard's CLEAR, at the left of its bottom row: the keyboard stands over the key
// screen's own CLEAR, so it carries one that sends the same key.
inline constexpr int kKeyboardClear = 1082;
}  // namespace pad_id

// The on-screen keyboard's form.
inline constexpr DluPlace kKeyboardForm{0, 0, 330, 136};
// The entry keypad's form and its prompt and text.
inline constexpr DluPlace kKeypad2Form{0, 0, 84, 118};
inline constexpr DluPlace kKeypad2PromptPlace{2, 2, 80, 11};
inline constexpr DluPlace kKeypad2EditPlace{2, 14, 80, 16};

std::span<const PadKey> keyboard_keys();
std::span<const PadKey> keypad_keys();
std::span<const PadKey> keypad2_keys();
const PadKey* find_pad_key(std::span<const PadKey> keys, int id);

// Accelerator table 338 of both keypads.
std::span<const Accelerator> keypad_accelerators();
// The command of a key going down, or of the character it typed when no key entry takes it.
std::optional<int> keypad_command(int virtual_key, KeyModifiers modifiers, std::uint8_t typed);

}  // namespace pos::shell
