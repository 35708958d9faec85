// The out-of-stock list: keyed record "008881" names up to 20 items; each item of the PLU index
// carries a one-byte out-of-stock flag that the list sets. The record's word at 254-255 tells the
// file server who saw the list last: 1 after an edit (every terminal is told), a terminal's number
// once that terminal has marked its items.
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/plu_index.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

namespace {

using ix = PluIndexEntry;

constexpr char kStockKey[] = "008881";
constexpr int kCodes = 20;
constexpr int kCodeStep = 6;
constexpr int kFirstCode = 0;  // from the data's start: codes at 22, 28, ...
constexpr std::size_t kSeenBy = 254;
constexpr int kMarkColumn = 60;
constexpr char kOutOfStock = 1;

bool valid_code(const char* code) {
    return code[1] > '0' && code[1] <= '9' && code[2] > '0' && code[2] <= '9' && code[0] <= '8' && code[0] != '*';
}

void list_item(Engine& e, const char* index) {
    char line[kListLine];
    std::memset(line, ' ', sizeof line);
    std::memcpy(line, index + ix::kShortName, ix::kShortNameLength);
    std::memcpy(line + ix::kShortNameLength + 1, index + ix::kCode, ix::kCodeLength);
    line[kMarkColumn] = '^';
    add_list_line(e, line, kListLine);
}

}  // namespace

void refresh_out_of_stock_items(Engine& e, std::int16_t mode) {
    char key[server_record::kKeySize];
    std::memset(key, ' ', sizeof key);
    std::memcpy(key, kStockKey, sizeof kStockKey - 1);
    std::int16_t out = 1;
    read_server_record(e, key, 1, out);
    if (out != 0) return;
    std::uint8_t record[server_record::kSize];
    std::memcpy(record, e.state.server.record, sizeof record);
    const char* data = reinterpret_cast<const char*>(record + server_record::kData);
    if (mode == 1) clear_list_view(e);
    char index[ix::kSize];
    if (mode != 1) {
        for (std::int16_t n = 1; n <= e.state.items.plu_count; ++n) {
            e.state.tables.read(Role::kPluIndex, n, index);
            if (!valid_code(index + ix::kCode)) continue;
            if (index[ix::kStock] == kOutOfStock && mode > 0) {
                list_item(e, index);
                continue;
            }
            if (index[ix::kStock] == kOutOfStock) {
                index[ix::kStock] = '0';
                e.state.tables.write(Role::kPluIndex, n, index);
            }
        }
    }
    for (int c = 0; c < kCodes; ++c) {
        const char* code = data + kFirstCode + c * kCodeStep;
        if (std::memcmp(code, "     ", ix::kCodeLength) == 0 || code[0] == '\0') continue;
        std::int16_t position = 0;
        std::int16_t not_found = 1;
        find_plu_index_code(e, code, position, not_found);
        if (not_found != 0 || position < 1) continue;
        e.state.tables.read(Role::kPluIndex, position, index);
        index[ix::kStock] = kOutOfStock;
        e.state.tables.write(Role::kPluIndex, position, index);
        if (mode > 0) list_item(e, index);
    }
    if (mode != 1) {
        std::memcpy(e.state.server.record, record, sizeof record);
        platform::put_i16(e.state.server.record + kSeenBy, e.state.terminal.number);
        write_server_record(e, out);
    }
}

}  // namespace pos::engine
