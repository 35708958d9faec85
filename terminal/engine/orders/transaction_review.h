// The transaction review: a manager's search of the day's transactions (or of up to seven days
// back) through the file server's order search, its answer listed, and one transaction loaded
// from the order queue into the check as a view-only copy (or marked for re-opening).
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr std::int16_t kSearchReport = 50;
inline constexpr char kInvalidOption[] = "Invalid option taken";
inline constexpr char kNoTransaction[] = "<00000>";
inline constexpr std::int16_t kNoAnswersMessage = 134;
inline constexpr std::int16_t kInvalidOrderMessage = 61;
inline constexpr std::int16_t kImproperEditMessage = 743;
// The search ranges as they start (every range open), at bytes 26 and 66 of "21ttt".
inline constexpr char kRangesFrom26[] = "0000009999990000999900000099999900009999";
inline constexpr char kRangesFrom66[] = "0000999900990000099999";

// mode 1: the order-open screen continues with the next transaction of the last answer (no
// prompts); other modes: the manager's search. Returns 1 when an order was loaded for viewing.
std::int16_t review_transactions(Engine& e, std::int16_t mode);
// Lists the answer entries from line `start` on, at most `count` lines; more := 1 when lines
// are left after them.
void list_review_answers(Engine& e, std::int16_t start, std::int16_t count, std::int16_t& more);
// Writes a low or high value into filter line n (2-7) at position `position` and lists the six
// filter lines.
void show_review_filters(Engine& e, std::int16_t n, std::int16_t width, std::int16_t position,
                         const char* value);

}  // namespace pos::engine
