// The cash count sheets: *Cot counts the starting cash, *Cam the cash drop to the manager, row by
// row on the window side's order display panel; each counted row becomes a check line of the
// family "971" or "973", so that the count is posted like an order.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr int kCountRows = 12;
inline constexpr std::int16_t kCountTotalSelector = 13;
inline constexpr int kCountHeaderBlock = 350;
inline constexpr int kCountPanelLine = 25;

// The four panel messages, each in the bridge buffer after a marker byte and the row or selector
// byte (which also go as the request's count and value): the header and the 12 rows' texts (13
// lines of 20 characters in slots of 25), a row's values (its count, its value and the running
// total, 8 characters each), a row item (selector 13 the total) and the row cursor.
void show_count_sheet_header(Engine& e, const char texts[kCountRows + 1][20]);
void show_count_row_value(Engine& e, std::int16_t row, const char* count8, const char* value8,
                          const char* total8);
void show_count_row_item(Engine& e, std::int16_t selector, const char* text8);
void move_count_row_cursor(Engine& e, std::int16_t row);

namespace tender {
void enter_cot_sheet(Engine& e);
void enter_cam_sheet(Engine& e, std::int16_t mode);
}  // namespace tender

}  // namespace pos::engine
