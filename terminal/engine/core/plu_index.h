// Look-ups in the PLU index (table 4) and the item records (table 5) that the load keeps in memory:
// the index is in ascending order of the code, and every search relies on that order.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Results of next_plu_index_match and next_quick_list_match.
inline constexpr std::int16_t kMatchGoOn = 1;
inline constexpr std::int16_t kMatchEqual = 2;
inline constexpr std::int16_t kMatchNoMore = 3;

void read_plu_index(Engine& e, std::int16_t entry, char* record);
void read_item_record(Engine& e, std::int16_t entry, std::uint8_t* record);
// The price of an item record at level 1-8, in cents.
std::int32_t item_price(const std::uint8_t* item, int level);
// The 16-bit group number of a PLU index entry.
std::int16_t index_group(const char* record);

// Advances position by one; past count the result is 3. Mode 1 takes the position as the entry
// number, other modes the entry number at that position (from 1) of the list. The entry becomes
// the found entry; its first `length` code characters against code: equal 2, lower 1, higher 3.
// The entry read is left in `record` (16 bytes) when the caller passes one.
void next_plu_index_match(Engine& e, std::int16_t mode, const char* code, std::int16_t length,
                          const std::int16_t* list, std::int16_t& position, std::int16_t count,
                          std::int16_t& result, char* record = nullptr);
// Advances position through the quick list (slots 1-60): positive slots in ordinary entry,
// negative ones in seat mode. 1 when the entry taken is an item the top level may list, else 3.
void next_quick_list_match(Engine& e, std::int16_t& position, std::int16_t& result);
// Sequential search of the whole index for a 5-character code.
void find_plu_index_code(Engine& e, const char* code, std::int16_t& position, std::int16_t& not_found);
// The price 1 (a real holding cents) of the header entry whose short name equals the name,
// among entries 1 to count - 1.
void find_item_price_by_code(Engine& e, const char* name, double& price, std::int16_t& not_found);

}  // namespace pos::engine
