// Keyboard entry of one field on the prompt line, the pick of a line from the order list, and
// the two hooks that tender entry calls in place of optional steps.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Field input modes: what the field takes besides its control keys.
inline constexpr std::int16_t kFieldDigitsOrSign = 0;   // digits, '.', '-' into an empty field
inline constexpr std::int16_t kFieldAnyCharacter = 1;   // 32-127
inline constexpr std::int16_t kFieldCharacterOrSwipe = 2;
inline constexpr std::int16_t kFieldDigitsOrWeight = 3;  // digits and '.'
inline constexpr std::int16_t kFieldDigitsOrSwipe = 4;
inline constexpr std::int16_t kFieldDigitsOrScan = 5;    // digits and '.', or a scanned code

// Outcomes.
inline constexpr std::int16_t kFieldDone = 0;        // key 7, a full field, a swipe or a list pick
inline constexpr std::int16_t kFieldEnded = 1;       // CLEAR, 3 or '!' on an empty field; Enter
inline constexpr std::int16_t kFieldSoftKey = 2;     // the soft-key menu ran; its result is the length
inline constexpr std::int16_t kFieldPresetKey = 4;   // key 0 or a preset key
inline constexpr std::int16_t kFieldControlKey = 5;  // another control key below '-'
inline constexpr std::int16_t kFieldCode = 6;        // a scanned or keyed code
inline constexpr std::int16_t kFieldCleared = 7;     // CLEAR, 3 or '!' after typing
inline constexpr std::int16_t kFieldKey6 = 8;
inline constexpr std::int16_t kFieldIdle = 9;        // no key for 15 seconds
inline constexpr std::int16_t kFieldKey10 = 10;

inline constexpr int kFieldIdleMs = 15000;

// Reads one field of `width` characters (at most 24) in `mode` into text, with the keypad
// showing stored prompt `prompt` (0: none). key is the key that ended the entry.
void input_field(Engine& e, std::uint8_t& key, std::int16_t width, std::int16_t prompt, std::int16_t mode,
                 char* text, std::int16_t& length, std::int16_t& outcome);

// A touch terminal has no keyboard: a field whose caller shows no pad gets one. The keypad, its
// entry `width` long and the prompt line's text (kPromptLine characters) as its prompt, for the
// number modes; the on-screen keyboard for the text modes (1 and 2). input_field offers it to
// every such field; a caller that reads one key itself offers it so.
void offer_entry_pad(Engine& e, std::int16_t width, std::int16_t mode, const char* prompt_line);

// The pad of a prompt that reads its keys one at a time (a menu's number, a key to go on, a text
// typed a character at a time) for as long as the prompt waits: the keypad with the prompt line's
// text for its digits and Enter, the on-screen keyboard for a text (mode 1 or 2). CLEAR and the
// prompt's other choices are the key screen's own keys. The keypad's Enter reaches the prompt (the
// wait after a field, which drops an Enter, is over), and the pad goes when the prompt is left.
class PromptPad {
  public:
    PromptPad(Engine& e, std::int16_t width, std::int16_t mode = kFieldDigitsOrSign);
    ~PromptPad();
    PromptPad(const PromptPad&) = delete;
    PromptPad& operator=(const PromptPad&) = delete;

    // Up again, showing the prompt line as it now stands, after a key took it down (Enter
    // closes the keypad) while the prompt still waits.
    void keep_up();

  private:
    Engine& e_;
    std::int16_t width_;
    std::int16_t mode_;
};

// With a pick mode (1-11) set and a line selected on the window side: reads that line (80
// characters) and puts the columns of the pick mode into the destination. status 0 done, 1
// nothing picked (no mode, no line, or a line refused).
void list_line_pick(Engine& e, char* destination, std::int16_t& length, std::int16_t& status);

// The pick mode of a menu's choice: a line touched on the list hands over its first two
// characters (the choice's number).
inline constexpr std::int16_t kPickFirstTwo = 2;

// Sets the pick mode for as long as it lives, then puts the one before back.
class ScopedPickMode {
  public:
    ScopedPickMode(Engine& e, std::int16_t mode);
    ~ScopedPickMode();
    ScopedPickMode(const ScopedPickMode&) = delete;
    ScopedPickMode& operator=(const ScopedPickMode&) = delete;

  private:
    Engine& e_;
    std::int16_t before_;
};

// The hooks tender entry calls where an optional step would run.
std::int16_t entry_hook_zero(Engine& e);
void entry_hook_empty(Engine& e);

}  // namespace pos::engine
