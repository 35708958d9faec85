// What one order line record shows: its text on a tile and its row on the detail list, each
// with the colour marker of the line's kind.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "orderdisplay/console/order_records.h"

namespace pos::od {

inline constexpr int kListColumns = 5;
using ListRow = std::array<std::string, kListColumns>;

inline constexpr std::size_t kTileTextWidth = 26;
inline constexpr std::size_t kSequenceWidth = 13;
inline constexpr std::size_t kNameWidth = 14;
// A modifier's name on the detail list stands indented under the item it changes.
inline constexpr std::size_t kModifierIndent = 5;

bool is_special_item(const OrderRecord& line);
bool is_modifier(const OrderRecord& line);
bool is_voided(const OrderRecord& line);
int item_number(const OrderRecord& line);

// The line's name: its description when that holds text at the start (modifier names, long
// text), else the short name; a scanned code and quantity further on are no name.
std::string line_name(const OrderRecord& line);

// The tile text: the name padded or cut to 26, then one marker, the last kind that applies.
std::string tile_text(const OrderRecord& line);

// The detail list's row; `running` counts the lines walked, from 0 at the order's last line.
ListRow detail_row(int running, const OrderRecord& line);

// Blanks added, or characters cut, to make `text` exactly `width` long.
std::string fit(std::string text, std::size_t width);

}  // namespace pos::od
