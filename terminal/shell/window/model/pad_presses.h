// What the touch pads do with a press, without their windows.
//
// The on-screen keyboard and the numeric keypad type into the engine: each press sends the key's
// bytes through the document's PutKey, as keys of the key screen do. The numeric keypad also
// echoes what it sent into its own entry text: Enter empties it; any other byte is appended, and
// the entry empties once it holds the maximum length or more (the engine still gets every byte).
// BACK takes the last character off the entry and sends 21; on an empty entry it does nothing.
//
// The entry keypad of the dialogs types into a text that its owner keeps, never into the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "terminal/shell/window/model/pad_keys.h"

namespace pos::shell {

using PutKeyFunction = std::function<void(std::uint8_t)>;

// Sends the bytes of the pad's key of the id; false when the pad has no such key.
bool send_pad_key(std::span<const PadKey> keys, int id, const PutKeyFunction& put_key);

class NumericKeypad {
  public:
    explicit NumericKeypad(PutKeyFunction put_key) : put_key_(std::move(put_key)) {}

    // The engine's mode: the maximum entry length; the entry empties.
    void set_mode(int max_length);
    // The pad is hidden: maximum length 0 (the entry stays as it is).
    void hide() { max_length_ = 0; }
    // A touch on the key of the id, or a command of the accelerator table: false when the pad
    // has no key for it.
    bool press(int id);
    // A key going down while the pad has the focus: false when the accelerator table has
    // nothing for it.
    bool key_down(int virtual_key, KeyModifiers modifiers, std::uint8_t typed);

    const std::string& entry() const { return entry_; }
    int max_length() const { return max_length_; }

  private:
    void echo(std::uint8_t code);

    PutKeyFunction put_key_;
    std::string entry_;
    int max_length_ = 0;
};

class EntryKeypad {
  public:
    enum class Action {
        kNone,     // nothing to show
        kRewrite,  // the texts changed: rewrite the pad's edit and the target
        kTab,      // Enter: the owner's dialog moves on to its next field
        kClosed,   // X: the pad hides and its owner makes a new one next time
    };

    // Aims the pad at an owner's text and takes a copy of it; a null text keeps the copy.
    void set_target(std::string* owner_text);
    Action press(int id);
    Action key_down(int virtual_key, KeyModifiers modifiers, std::uint8_t typed);
    // Opening the pad clears the closed flag.
    void open() { closed_ = false; }

    const std::string& copy() const { return copy_; }
    std::string* owner_text() const { return owner_; }
    bool closed() const { return closed_; }

  private:
    std::string* owner_ = nullptr;
    std::string copy_;
    bool closed_ = false;
};

}  // namespace pos::shell
