// Writing the message table: the code of each message ('1' to '4': the number of 20-character
// records it spans, '9': protected), and the overrides of the override document, which never
// touch a protected message.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr char kMessageCodeDefault = '1';
inline constexpr char kMessageProtected = '9';

// Every message gets the default code '1'.
void reset_message_codes(Engine& e);
// The built-in messages that no override may change get code '9'.
void protect_standard_messages(Engine& e);
char message_code(Engine& e, std::int16_t number);
bool is_message_protected(Engine& e, std::int16_t number);

// Writes `records` 20-character records of text as message N on (never past record 900),
// unless N is protected. Returns whether it wrote.
bool override_message(Engine& e, std::int16_t number, const char* text, std::int16_t records);

// One line of the override document: "NNN text". A pair of lines with the same number
// overrides: the first must match the message's current text (compared over the text's length
// rounded up to whole records) and confirms the number, the second replaces the message by as
// many records as its code says. `confirmed` carries the confirmed number from line to line.
void apply_override_line(Engine& e, const char* line, std::int16_t length, std::int16_t& confirmed);

}  // namespace pos::engine
