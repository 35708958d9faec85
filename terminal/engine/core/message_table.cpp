/*
 * Keeps a one-character code per message and uses it to decide whether, and over how many records,
 * an override may replace the message's text. Lines of the override document pass one at a time
 * through apply_override_line, which needs two lines for a change: one that quotes the current
 * text and one that brings the new text. The only memory between them is the caller's confirmed
 * number, which has to survive from call to call.
 */
#include "terminal/engine/core/message_table.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/messages.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

constexpr int kCodes = 1000;
constexpr int kLongestLine = 100;
constexpr int kShortestLine = 5;
constexpr int kTextColumn = 4;

struct NumberRange {
    std::int16_t first;
    std::int16_t last;
};

constexpr NumberRange kProtected[] = {
    {163, 164}, {238, 239}, {242, 243}, {247, 248}, {410, 449}, {487, 489}, {556, 557}, {560, 561}, {566, 567},
};

bool three_digits(const char* line) {
    for (int i = 0; i < 3; ++i)
        if (line[i] < '0' || line[i] > '9') return false;
    return true;
}

}  // namespace

void reset_message_codes(Engine& e) {
    char code = kMessageCodeDefault;
    for (int n = 1; n <= kCodes; ++n) e.state.tables.write(Role::kMessageProtection, n, &code);
}

// Runs after reset_message_codes, never before it: the reset writes '1' over codes 1 to 1000 and
// would undo the protection.
void protect_standard_messages(Engine& e) {
    char code = kMessageProtected;
    for (const auto& range : kProtected)
        for (int n = range.first; n <= range.last; ++n) e.state.tables.write(Role::kMessageProtection, n, &code);
}

char message_code(Engine& e, std::int16_t number) {
    // Preset so that a read which stores nothing yields the default code.
    char code = kMessageCodeDefault;
    e.state.tables.read(Role::kMessageProtection, number, &code);
    return code;
}

bool is_message_protected(Engine& e, std::int16_t number) { return message_code(e, number) == kMessageProtected; }

bool override_message(Engine& e, std::int16_t number, const char* text, std::int16_t records) {
    if (number < 1 || number > kMessageCount || is_message_protected(e, number)) return false;
    // The text has to hold 20 characters for each record written; a message near the end is cut at
    // record 900.
    for (int part = 0; part < records && number + part <= kMessageCount; ++part)
        e.state.tables.write(Role::kMessages, number + part, text + part * kMessageRecordLength);
    return true;
}

void apply_override_line(Engine& e, const char* line, std::int16_t length, std::int16_t& confirmed) {
    if (length > kLongestLine || length < kShortestLine || !three_digits(line)) return;
    auto number = static_cast<std::int16_t>(shell::field_to_int(line, 3));
    if (number < 1 || number > kMessageCount) return;
    int text_length = length - kTextColumn;
    // Whole records of the text: a text of exactly 20 characters is compared over 20, not 40.
    int width = kMessageRecordLength * ((text_length + kMessageRecordLength - 1) / kMessageRecordLength);
    // A text of 25 characters gives a width of 40; one of 96 would give 100 and is held to the 80
    // the buffers have.
    if (width > kMessageLine) width = kMessageLine;
    char text[kMessageLine];
    std::memset(text, ' ', sizeof text);
    std::memcpy(text, line + kTextColumn, static_cast<std::size_t>(text_length < kMessageLine ? text_length : kMessageLine));
    // Not yet confirmed, so this line can only confirm. A mismatch leaves an earlier confirmed
    // number standing, and 0 matches no line because numbers start at 1.
    if (number != confirmed) {
        char current[kMessageLine];
        get_message_text(e, number, static_cast<std::int16_t>(width), current);
        if (std::memcmp(text, current, static_cast<std::size_t>(width)) == 0) confirmed = number;
        return;
    }
    char code = message_code(e, number);
    // The code, not the new text's length, sets how many records are written, so a short text
    // blanks the rest of a longer message. Code '9' gives 1 here and is then refused by
    // override_message.
    std::int16_t records = code >= '1' && code <= '4' ? static_cast<std::int16_t>(code - '0') : 1;
    override_message(e, number, text, records);
    confirmed = 0;
}

}  // namespace pos::engine
