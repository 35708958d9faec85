// The key screen's keys in one table: each key's control id, caption, place on the form, whether
// the form shows it, the bytes a press puts into the input queue and its colours; and the
// accelerator table that turns the keyboard's keys into presses of those keys.
//
// Keyboard input comes in two kinds, as the accelerator table distinguishes them: a key going
// down (a virtual key with its modifiers, which must match exactly) and, when no key entry took
// it, the character it typed. The first matching entry wins.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "common/uimodel/colour_ref.h"
#include "common/uimodel/screen_geometry.h"

namespace pos::shell {

// Virtual-key numbers the accelerator table uses.
namespace vk {
inline constexpr int kBack = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kReturn = 0x0D;
inline constexpr int kSpace = 0x20;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kDown = 0x28;
inline constexpr int kNumpad0 = 0x60;
inline constexpr int kDecimal = 0x6E;
inline constexpr int kSlash = 0xBF;  // the key that carries '/' and '?'
inline constexpr int kLeftButton = 0x01;
}  // namespace vk

struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    friend bool operator==(const KeyModifiers&, const KeyModifiers&) = default;
};

inline constexpr int kProgramKeys = 12;
inline constexpr int kKeyEdgeDepth = 3;

struct KeyColours {
    ColourRef face = 0;
    ColourRef text = 0;
    ColourRef third = 0;
};

struct KeyDef {
    int id = 0;
    std::string_view caption;
    DluPlace place;
    bool shown = false;
    std::uint8_t code = 0;     // the byte a press queues
    std::uint8_t presses = 0;  // how many times it queues it; 0: the key does nothing
    int program_key = 0;       // 1 to 12 for the programmable keys, else 0
    bool coloured = false;     // attached as a colour button
    KeyColours colours;
};

namespace key_id {
inline constexpr int kEnter = 1009;
inline constexpr int kAt = 1010;
inline constexpr int kDoubleZero = 1012;
inline constexpr int kSpace = 32790;
}  // namespace key_id

// Every key of the form, and the commands of the accelerator table that have no key.
std::span<const KeyDef> key_screen_keys();
const KeyDef* find_key(int id);
// The id of programmable key k (1 to 12).
int program_key_id(int k);

enum class AccelKind { kChar, kKey };

struct Accelerator {
    AccelKind kind;
    int key;  // the character, or the virtual key
    KeyModifiers modifiers;
    int command;
};

std::span<const Accelerator> accelerator_table();
// The command of the first entry that matches a key going down.
std::optional<int> accelerator_for_key(int virtual_key, KeyModifiers modifiers);
// The command of the first entry that matches a typed character.
std::optional<int> accelerator_for_char(std::uint8_t ch);
// The same in another accelerator table.
std::optional<int> accelerator_for_key(std::span<const Accelerator> table, int virtual_key, KeyModifiers modifiers);
std::optional<int> accelerator_for_char(std::span<const Accelerator> table, std::uint8_t ch);

}  // namespace pos::shell
