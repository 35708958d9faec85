/*
 * Keeps one order entry in record 1 of kSplitEntry and later uses its description and amount to
 * find the matching check line. save_entry_for_split has to run before find_saved_line, which
 * reads that record back and hands it to find_line_by_text. A new save overwrites the one before,
 * so one entry is held at a time.
 */
#include "terminal/engine/check/split_entry.h"

#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"

namespace pos::engine {

namespace {

using cl = CheckLine;
using er = ItemEntryRecord;

constexpr int kDescriptionLength = 32;
constexpr int kAmountLength = 8;
// The kept record: the entry, then the line count as a 16-bit word.
constexpr int kKeptRecord = 256;
constexpr int kKeptLineCount = er::kSize;

// The entry lies whole at column 26 of a line: its description and amount are the line's.
constexpr int kEntryDescription = cl::kDescription - cl::kEntry;
constexpr int kEntryAmount = cl::kAmount - cl::kEntry;
static_assert(kEntryDescription == er::kDescription && kEntryAmount == er::kAmountCopy);

}  // namespace

void find_line_by_text(Engine& e, const char* entry, std::int16_t& line) {
    line = 0;
    char text[cl::kSize];
    for (int n = 1; n <= e.state.check.line_count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, text);
        // A voided duplicate must not hide a live line further down.
        if (text[cl::kVoid] == 'V') continue;
        if (std::memcmp(text + cl::kDescription, entry + kEntryDescription, kDescriptionLength) != 0) continue;
        // Bytes are compared, so padding counts: "    8.95" does not match "8.95    ".
        if (std::memcmp(text + cl::kAmount, entry + kEntryAmount, kAmountLength) != 0) continue;
        line = static_cast<std::int16_t>(n);
        return;
    }
}

void find_saved_line(Engine& e, std::int16_t& line) {
    char kept[kKeptRecord];
    e.state.tables.read(Role::kSplitEntry, 1, kept);
    find_line_by_text(e, kept, line);
}

void save_entry_for_split(Engine& e, const char* entry) {
    std::uint8_t kept[kKeptRecord];
    // Blanks the bytes that the entry and the count leave unused, which would otherwise be stored
    // uninitialised.
    std::memset(kept, ' ', sizeof kept);
    std::memcpy(kept, entry, er::kSize);
    platform::put_i16(kept + kKeptLineCount, e.state.check.line_count);
    e.state.tables.write(Role::kSplitEntry, 1, kept);
}

}  // namespace pos::engine
