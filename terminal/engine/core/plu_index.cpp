/*
 * Reads PLU index entries and item records by entry number and searches the index in several ways.
 * The step functions move a position owned by the caller by reference, so a scan starts from
 * position 0 and repeats while the result says to go on; they also set the shared found_entry. The
 * two find functions run their own loop from entry 1.
 */
#include "terminal/engine/core/plu_index.h"

#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"

namespace pos::engine {

namespace {

// Compares as unsigned bytes, so characters above 127 sort after the ASCII ones whether or not
// char is signed.
int compare(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool is_header(const char* code) { return code[1] == '0' || code[2] == '0'; }

}  // namespace

void read_plu_index(Engine& e, std::int16_t entry, char* record) {
    e.state.tables.read(Role::kPluIndex, entry, record);
}

void read_item_record(Engine& e, std::int16_t entry, std::uint8_t* record) {
    e.state.tables.read(Role::kItems, entry, record);
}

std::int32_t item_price(const std::uint8_t* item, int level) {
    // A level outside the valid range falls back to price 1. Prices are 4 bytes each, so level 3
    // lies 8 bytes after the first.
    if (level < 1 || level > ItemRecord::kPriceLevels) level = 1;
    return platform::get_i32(item + ItemRecord::kPrices + 4 * (level - 1));
}

std::int16_t index_group(const char* record) {
    return platform::get_i16(reinterpret_cast<const std::uint8_t*>(record) + PluIndexEntry::kGroup);
}

void next_plu_index_match(Engine& e, std::int16_t mode, const char* code, std::int16_t length,
                          const std::int16_t* list, std::int16_t& position, std::int16_t count,
                          std::int16_t& result, char* record) {
    ++position;
    // Past the end, found_entry and the caller's record keep their earlier contents.
    if (position > count) {
        result = kMatchNoMore;
        return;
    }
    std::int16_t entry = mode == 1 ? position : list[position - 1];
    e.state.item.found_entry = entry;
    char own[PluIndexEntry::kSize];
    char* r = record ? record : own;
    std::memset(r, ' ', PluIndexEntry::kSize);
    read_plu_index(e, entry, r);
    int c = compare(r + PluIndexEntry::kCode, code, length);
    // A higher code ends the scan because codes ascend; in list modes the list must therefore name
    // its entries in ascending code order too.
    result = c == 0 ? kMatchEqual : (c < 0 ? kMatchGoOn : kMatchNoMore);
}

void next_quick_list_match(Engine& e, std::int16_t& position, std::int16_t& result) {
    const FacilityParameters& f = e.state.facility;
    result = kMatchNoMore;
    if (f.quick_list_options[0] == 1 || f.quick_list_options[1] == 1) return;
    bool seat = e.state.loop.seat_or_modifier_loop == 1;
    while (++position <= kSpecialItems) {
        std::int16_t slot = e.state.items.special[static_cast<std::size_t>(position - 1)].entry;
        std::int16_t entry = seat ? static_cast<std::int16_t>(-slot) : slot;
        // Skips empty slots and those of the other mode: slot -12 becomes entry 12 in seat mode
        // and is passed over otherwise.
        if (entry <= 0) continue;
        e.state.item.found_entry = entry;
        char r[PluIndexEntry::kSize];
        read_plu_index(e, entry, r);
        result = r[0] <= '8' && r[4] >= '0' ? kMatchGoOn : kMatchNoMore;
        return;
    }
}

void find_plu_index_code(Engine& e, const char* code, std::int16_t& position, std::int16_t& not_found) {
    not_found = 1;
    std::int16_t count = e.state.items.plu_count;
    for (position = 1; position <= count; ++position) {
        char r[PluIndexEntry::kSize];
        read_plu_index(e, position, r);
        int c = compare(r + PluIndexEntry::kCode, code, PluIndexEntry::kCodeLength);
        // Stops at the first higher code, leaving position where the code would belong: searching
        // 00015 between 00010 and 00020 ends at 2. If all codes are lower, position ends at count
        // + 1.
        if (c > 0) return;
        if (c == 0) {
            not_found = 0;
            return;
        }
    }
}

void find_item_price_by_code(Engine& e, const char* name, double& price, std::int16_t& not_found) {
    price = 0;
    not_found = 1;
    // The last entry is never examined.
    for (std::int16_t n = 1; n < e.state.items.plu_count; ++n) {
        char r[PluIndexEntry::kSize];
        read_plu_index(e, n, r);
        if (!is_header(r + PluIndexEntry::kCode) ||
            std::memcmp(r + PluIndexEntry::kShortName, name, PluIndexEntry::kShortNameLength) != 0)
            continue;
        std::uint8_t item[ItemRecord::kSize];
        // The item record has the same entry number as its index entry, so the two tables must
        // stay in step.
        read_item_record(e, n, item);
        price = static_cast<double>(item_price(item, 1));
        not_found = 0;
        return;
    }
}

}  // namespace pos::engine
