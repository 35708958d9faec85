// What the key screen does with a press: the bytes of the pressed key go to the document's input
// queue (CPelmoraDoc::PutKey, which translates the programmable keys and keeps the scanner's
// 0x11 ... CR rule), and ENTER enables the twelve programmable keys again. Keyboard keys reach
// the same presses through the accelerator table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "terminal/shell/window/model/key_table.h"

namespace pos::shell {

class KeyScreen {
  public:
    using PutKey = std::function<void(std::uint8_t)>;

    explicit KeyScreen(PutKey put_key) : put_key_(std::move(put_key)) {}

    struct Press {
        bool handled = false;              // the id has a handler
        bool enable_program_keys = false;  // ENTER
    };

    // A touch on the key of the id, or a command of the accelerator table.
    Press press(int id);
    // A key going down; when no key entry takes it, the character it typed (0 for none). True
    // when the accelerator table took it (also for the entries that do nothing).
    bool key_down(int virtual_key, KeyModifiers modifiers, std::uint8_t typed, Press* press_out = nullptr);

  private:
    PutKey put_key_;
};

// How a programmable key shows its caption: the 10 characters less trailing white space, or an
// arrow picture and no text.
struct ProgramKeyFace {
    std::string caption;
    int icon = 0;  // 0: none
};

namespace key_icon {
inline constexpr int kRightArrow = 181;
inline constexpr int kUpArrow = 250;
inline constexpr int kLeftArrow = 251;
inline constexpr int kDownArrow = 252;
inline constexpr int kSize = 32;
}  // namespace key_icon

ProgramKeyFace program_key_face(std::string_view caption);

}  // namespace pos::shell
