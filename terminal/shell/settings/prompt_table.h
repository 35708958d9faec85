// The operator prompt table: 1000 numbered 40-character prompts that the keypad, the message
// banner and the engine's prompt box show when the engine names a prompt by number. Blank until
// the defaults are loaded; prompt files (request 431) then overwrite single slots.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace pos::shell {

class CPromptDefaults {
  public:
    static constexpr int kSlots = 1000;
    static constexpr std::size_t kWidth = 40;

    CPromptDefaults();
    virtual ~CPromptDefaults() = default;

    // Writes the built-in prompts into their slots.
    void LoadDefaults();
    // Copies 40 bytes of text (blank-padded when shorter) into the slot; slots outside 0-999
    // are ignored.
    void SetPrompt(int slot, std::string_view text);
    // Copies the slot's 40 bytes; a slot outside 0-999 leaves the destination unchanged.
    void GetPrompt(int slot, char* destination) const;
    std::string_view prompt(int slot) const;

  private:
    std::array<std::array<char, kWidth>, kSlots> slots_;
};

}  // namespace pos::shell
