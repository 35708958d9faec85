// The top display panel: line 1 (30 characters, messages), line 2 (50), line 3 the prompt and
// entry line (30), line 4 (50). Each service fills the line and sends it whole; the results of
// line 1 and the prompt are kept for the callers that test them.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr int kLine1 = 30;
inline constexpr int kLine2 = 50;
// Line 2 carries the clock line (29 characters) from its 21st column, after the operator's
// number and short name.
inline constexpr int kLine2Clock = 20;
inline constexpr int kClockLine = 29;
static_assert(kLine2Clock + kClockLine <= kLine2);
inline constexpr int kPromptLine = 30;
inline constexpr int kLine4 = 50;

// Line 1 := the first 20 characters of message N (N <= 0: blank), or the kept line-1 text
// while its flag is positive.
std::uint16_t display_message(Engine& e, std::int16_t number);
// Line 1 := the first n characters of the text.
std::uint16_t display_text(Engine& e, const char* text, std::int16_t n);
// Line 2 := the first 50 characters of the text (kept as the line that line 2 shows).
std::uint16_t display_text_line2(Engine& e, const char* text);
std::uint16_t display_text_line4(Engine& e, const char* text, std::int16_t n);
// Line 4 := blank, unless it holds the change that line 1 keeps.
std::uint16_t clear_display_line4(Engine& e);
// Line 1 := the text, kept there (display_message shows it in place of its message) and line 4
// kept as it stands, until the operator's next key or touch: the change given stays readable
// while the terminal goes back to its sign-on.
void hold_line1_until_next_key(Engine& e, const char* text, std::int16_t n);
// The next key or touch came: lines 1 and 4 let go of what they held and are blanked.
void release_held_line1(Engine& e);
// The prompt line: w mask characters, a blank, then as much of message N as fits (at most 20
// characters); N = 0 sends the line as it stands.
std::uint16_t show_prompt(Engine& e, std::int16_t number, char mask, std::int16_t width);
// n > 0: the text over the start of the prompt line; -1: the saved prompt back; -2: save the
// prompt. Nothing while prompt updates are suppressed.
std::uint16_t show_prompt_text(Engine& e, const char* text, std::int16_t n);
std::uint16_t focus_key_screen(Engine& e);
std::uint16_t pop_display_window(Engine& e);

}  // namespace pos::engine
