// Beeps and the window side's message boxes. Every box beeps first (request 22) unless the
// sound is off; the waits for the operator's answer are the bridge's.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr std::uint16_t kAnswerOk = 1;
inline constexpr std::uint16_t kAnswerCancel = 2;
inline constexpr std::uint16_t kAnswerYes = 6;
inline constexpr std::uint16_t kAnswerNo = 7;

// The beep before a box: skipped while the sound-off flag is positive.
void sound_beep(Engine& e);
// Beeps (unless the sound-off flag is exactly 1). Mode 1: nothing more. Mode 2 and above:
// "Beep Active - CLEAR" on line 1. Mode 0 and below: the same, then keys until CLEAR or Enter
// (Enter first sends 13 and 7 to top field 3), then line 1 is blanked.
void beep_until_clear(Engine& e, std::int16_t mode);
// The first 20 characters of message N in an OK box, then the focus back to the key screen.
void show_message_box(Engine& e, std::int16_t number);
// The first 20 characters of the text in an OK box.
void beep_message(Engine& e, const char* text);
// 1 <= n <= 100: the first n characters in an OK box; other n: no box.
void show_long_text_box(Engine& e, const char* text, std::int16_t n);
// Stored prompt N (40 characters) in an OK box.
void show_prompt_box(Engine& e, std::int16_t number);
// OK/Cancel with message N or a text: 1 OK, 2 Cancel. The text form shows the first n - 1
// characters of the text; the caller's text is never changed.
std::uint16_t ask_ok_cancel(Engine& e, std::int16_t number);
std::uint16_t ask_ok_cancel_text(Engine& e, const char* text, std::int16_t n);
// Yes/No with message N or the first 20 characters of a text: 6 yes, 7 no.
std::uint16_t ask_yes_no(Engine& e, std::int16_t number);
std::uint16_t ask_yes_no_text(Engine& e, const char* text);
// 0 at once while an order is replayed from the order host; else 1 unless the operator answers
// OK to message N.
std::int16_t confirm_step(Engine& e, std::int16_t number);

}  // namespace pos::engine
