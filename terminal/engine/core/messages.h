// The one reader of the message table: message N is the 80-character line of the four 20-character
// records N to N + 3 of the messages role.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr int kMessageRecordLength = 20;
inline constexpr int kMessageLine = 80;
inline constexpr int kMessageCount = 900;

// The first n (at most 80) characters of message line N into the destination, neither padded
// nor terminated. A few error messages sound the alarm and throw away the keys typed ahead.
// Records past the table's end are not read: their part of the line keeps what the reader's
// line held before. N below 1 gives blanks.
void get_message_text(Engine& e, std::int16_t number, std::int16_t n, char* destination);
// get_message_text; the three further arguments of the original call are not used.
void get_message_text_ex(Engine& e, std::int16_t number, std::int16_t n, char* destination, int, int, int);
// Message N's first n characters (1 <= n <= 40, 1 <= N <= 900) as one receipt line.
void print_message_line(Engine& e, std::int16_t number, std::int16_t n);

// The message a status menu number shows on line 1: 9-79 show message N + 24, 81 and above
// message N + 2; 0 for the menu numbers that are not status messages.
std::int16_t menu_message_number(std::int16_t menu);

}  // namespace pos::engine
