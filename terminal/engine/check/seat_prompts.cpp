/*
 * Supports entry of a check line: it asks for a seat number or note, writes the seat text into the
 * line, finds the item line that modifiers may follow, and keeps the customer display text. The
 * prompt and the seat text both draw on the found item's short name in the entry state's digits
 * field. The prompt hands its result back to the caller, while the display text is read from its
 * record, changed and written back. Line fields have fixed columns and are padded with blanks, not
 * ended by a zero byte.
 */
#include "terminal/engine/check/seat_prompts.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/shell/core/fixed_field.h"
#include "terminal/engine/check/check_seams.h"

namespace pos::engine::seats {

namespace {

using cl = CheckLine;
using er = ItemEntryRecord;

constexpr char kSeatPrompt[] = "xxx Seat#                     ";
constexpr char kNotePrompt[] = "xxxxxxxxxxxxxxxxxxxxxxxx NOTE ";
constexpr char kSeparator[] = "||||||| Seat# XXX ||||||";
constexpr int kSeparatorSeat = 14;
constexpr int kSeatWidth = 3;
constexpr std::uint8_t kClearKey = 20;
constexpr int kShortName = 6;  // the found item's short name in the digits field
constexpr int kDisplayTextRecord = 3;  // entry state record 1003
constexpr int kDisplayText = 40;
// Columns of the line being entered.
constexpr int kSeatDigit = 28;
constexpr int kSeatNumber = 60;
constexpr int kSeatCount = 66;
constexpr int kFixedMark = 68;
// The copies and the prompt call use these lengths without looking at the text, so a shorter
// literal would be read past its end.
static_assert(sizeof kSeparator - 1 == kNoteLength && sizeof kSeatPrompt - 1 == 30 && sizeof kNotePrompt - 1 == 30);

bool blank(const char* f, int n) {
    for (int i = 0; i < n; ++i)
        if (f[i] != ' ') return false;
    return true;
}

// Characters that are not digits are skipped, so " 12" and "1 2" both give 12 and a blank field
// gives 0.
int digits_value(const char* f, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i)
        if (f[i] >= '0' && f[i] <= '9') v = v * 10 + (f[i] - '0');
    return v;
}

}  // namespace

void prompt_seat_or_note(Engine& e, char* note, std::int16_t& length) {
    length = 0;
    const bool seat = e.state.item.digits[kShortName + 1] == 'S';
    show_prompt_text(e, seat ? kSeatPrompt : kNotePrompt, 30);
    char text[kNoteLength];
    std::memset(text, ' ', sizeof text);
    std::uint8_t key = 0;
    std::int16_t entered = 0;
    std::int16_t outcome = 0;
    input_field(e, key, seat ? kSeatWidth : kNoteLength, 0, kFieldAnyCharacter, text, entered, outcome);
    // The caller's note is overwritten only after this test, so an abandoned entry leaves it as it
    // was, with length 0.
    if (entered <= 0 || key == kClearKey || outcome == kFieldCleared) return;
    std::memset(note, ' ', kNoteLength);
    if (seat) {
        std::memcpy(note, kSeparator, kNoteLength);
        // The three seat characters replace the XXX at offsets 14 to 16 of the separator.
        std::memcpy(note + kSeparatorSeat, text, kSeatWidth);
    } else {
        std::memcpy(note, text, kNoteLength);
    }
    // A seat reports the full 24 characters of the separator, a note just the characters entered.
    length = seat ? static_cast<std::int16_t>(kNoteLength) : entered;
    if (e.state.loop.seat_ordering <= 0) e.state.item.entry[er::kCreditMark] = 'S';
}

void set_seat_line_text(Engine& e, char* line) {
    const char type = line[cl::kLineType];
    if (line[cl::kItem] == '9' || type == 'G') return;
    const bool seat_line = line[cl::kItemClass] == 'S';
    if (!seat_line && !(e.state.modifiers.seat_text.option == 2 && blank(line + cl::kText, 15))) return;
    char description[ItemRecord::kDescriptionLength];
    std::uint8_t item[ItemRecord::kSize] = {};
    e.state.tables.read(Role::kItems, e.state.item.current_entry, item);
    std::memcpy(description, item + ItemRecord::kDescription, sizeof description);
    for (char& c : description)
        if (c == '.') c = '*';
    const int n = digits_value(line + kSeatNumber, 5);
    const int c = digits_value(line + kSeatCount, 2);
    if (n >= 1 && n <= 9) line[kSeatDigit] = static_cast<char>('0' + n);
    // From seat 10 up only 15 characters of the description are copied; the columns after them
    // keep what they held.
    const int wide = n < 10 ? ItemRecord::kDescriptionLength : 15;
    if (seat_line) {
        if (e.state.modifiers.seat_text.caption_count > 0)
            std::memcpy(line + cl::kText, e.state.modifiers.seat_text.caption, 8);
        // This copy follows the caption, so with a count of 0 the description replaces it.
        if (c == 0) std::memcpy(line + cl::kText, description, static_cast<std::size_t>(wide));
    } else {
        // Leaving here skips the type change at the end, so a line marked '#' keeps its line type.
        if (line[kFixedMark] == '#') return;
        if (c == 0) std::memcpy(line + cl::kText, description, static_cast<std::size_t>(wide));
        if (blank(line + cl::kText, 10)) std::memcpy(line + cl::kText, e.state.item.digits + kShortName, 8);
    }
    line[cl::kLineType] = 'S';
}

std::int16_t find_last_item_line(Engine& e) {
    char line[cl::kSize];
    for (std::int16_t n = e.state.check.line_count; n >= 1; --n) {
        e.state.tables.read(Role::kCheckLines, n, line);
        // These lines end the search instead of being passed over, so modifiers cannot attach to
        // an older item above. The test comes before the modifier test, so a voided modifier ends
        // it too.
        if (line[cl::kVoid] == 'V' || line[cl::kMark] == 's' || line[cl::kRefund] == 's' || line[cl::kRefund] == 'r' ||
            line[cl::kItem] == '9')
            return 0;
        if (line[cl::kLineType] == 'm') continue;
        return n;
    }
    return 0;
}

void store_display_text(Engine& e, const char* text) {
    const std::int16_t kind = e.state.facility.customer_display_kind;
    if (kind == 3) return;
    char record[kDisplayText];
    e.state.tables.read(Role::kEntryState, kDisplayTextRecord, record);
    std::int16_t& reset = e.state.modifiers.keys.display_text_reset;
    if (reset != 0) {
        std::memset(record, ' ', sizeof record);
        reset = 0;
    }
    // An empty text leaves columns 17-32 as they are, or blank after a reset; other text must have
    // 16 readable characters.
    if (text[0] != '\0') std::memcpy(record + 16, text, 16);
    if (record[0] == '\0') std::memset(record, ' ', 16);
    if (kind == 1 || kind == 2) e.state.tables.write(Role::kEntryState, kDisplayTextRecord, record);
}

}  // namespace pos::engine::seats
