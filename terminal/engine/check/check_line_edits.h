// Editing the lines of the current check: the two line editors (an order being entered, and one
// that already has sent lines), the move of a line to a split check, the line actions of the
// check list, and the settling, reversing and entering again of sent lines. Every change marks
// the line to be sent again; the send decides what goes.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr std::int16_t kNotAcceptableMessage = 35;
inline constexpr std::int16_t kSeeManagerMessage = 38;
inline constexpr std::int16_t kHouseChargeLineMessage = 232;
inline constexpr std::int16_t kManagerOperationMessage = 235;
inline constexpr char kHeldPrompt[] = "   *On HOLD*    ";
inline constexpr char kReversedPrompt[] = " *Now Reversed* ";
inline constexpr char kToggleReverse[] = "Toggle REVERSE                ";
static_assert(sizeof kToggleReverse - 1 == 30);

// The line editors (the seams edit_check_lines, items, and edit_sent_check_lines, loop).
void edit_check_lines_run(Engine& e);
void edit_sent_check_lines_run(Engine& e);

// The working line becomes line n with its line-status mark, and the list shows it.
void rewrite_check_line(Engine& e, std::int16_t n);
// The modifier lines after item line n take its check number and void mark and go again.
void resend_modifier_lines(Engine& e, std::int16_t n);
// Every held line is released and goes again.
void release_held_lines(Engine& e);

// result 0 moved, 1 refused (message shown when the refusal has one).
void move_line_to_split_check(Engine& e, std::int16_t line, std::int16_t kind, std::int16_t& result);
// The line actions of the check list (the check's seam dispatch_line_action); out 1 refused.
void dispatch_line_action_run(Engine& e, std::int16_t action, std::int16_t line, std::int16_t& out);

// Mode 1 reverses a payment, mode 2 settles a line, other modes enter a line and its modifiers
// again. False when the line was refused (nothing changed).
bool settle_sent_line(Engine& e, std::int16_t mode, std::int16_t line);

// ---- helpers the editors and the settling share ----
bool edit_manager(const Engine& e);
// A split check (1-9) that has a total and owes nothing more.
bool split_check_paid(const Engine& e, int split);
// The check digit of a line as a number 1-9 (blank counts as 1).
int line_split(const char* line);
// A payment or other special line (item number starting '9').
bool special_line(const char* line);
// Appends a line after the last one with its status mark, as the check-line writer does;
// false (and the full-check menu) when the check has no room.
bool append_check_line(Engine& e, const char* line);
// An amount field negated in place: a '-' comes off, or goes on before the first digit.
void negate_amount(char* field, int width);
// The terminal prints the chits of lines voided or moved to another check (its options word 220
// is 1).
bool prints_line_chits(const Engine& e);

}  // namespace pos::engine
