// Order numbers: their significant digits, the table number they give, and the new number that
// the order-open screen's new-order-number key asks for.
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/orders/order_routines.h"

namespace pos::engine {

namespace {

constexpr std::int16_t kNewNumberSet = 7;
constexpr int kLocalRange = 99;
constexpr int kAssignTries = 18;
constexpr std::uint16_t kFunctionAssignOrderNumber = 8;
// A number and "STATUS": the frame's length word counts its 8-byte header too, and the file
// server takes 20 for a status query; a longer request would open (and create) the order.
constexpr std::uint16_t kStatusQueryLength = 12;
constexpr std::uint16_t kOrderIsOpen = 0;  // the status query's answer for an order in the index

void set_order_number(Engine& e, const char* number) {
    std::memcpy(e.state.order.header + oq::kOrderNumber.at, number, 6);
    std::memcpy(e.state.orders.entered, number, 6);
}

// Whether the server's index holds the order open; a query that fails says no.
bool order_is_open(Engine& e, const char* number) {
    const OrderStatus status = query_order_status(e, number);
    return status == OrderStatus::kOpen &&
           std::memcmp(e.state.server.reply + open_order_reply::kHeader + oq::kOrderNumber.at, number, 6) == 0;
}

bool next_local_number(Engine& e) {
    OrderFlow& f = e.state.orders;
    const int base = f.settings.local_order_base;
    int next = f.last_local_number;
    for (int tries = 0; tries < kLocalRange; ++tries) {
        next = next + 1 < base ? base : next + 1;
        if (next > base + kLocalRange) next = base + 1;
        char number[6];
        put_digits(number, next, 6);
        f.last_local_number = static_cast<std::int16_t>(next);
        if (!order_is_open(e, number)) {
            set_order_number(e, number);
            return true;
        }
    }
    return false;
}

bool server_number(Engine& e) {
    ServerLink& s = e.state.server;
    std::uint8_t data[2] = {0, 0};
    for (int tries = 0; tries < kAssignTries; ++tries) {
        std::uint16_t r = e.bridge.bios_host_request(kFunctionAssignOrderNumber, data, sizeof data, s.result, s.reply);
        if (host_succeeded(r) && platform::get_u16(s.result + result_block::kLength) == 6 &&
            platform::get_u16(s.result + result_block::kStatus) == 1) {
            set_order_number(e, reinterpret_cast<const char*>(s.reply));
            return true;
        }
    }
    return false;
}

}  // namespace

OrderStatus query_order_status(Engine& e, const char* number) {
    ServerLink& s = e.state.server;
    char data[kStatusQueryLength];
    std::memset(data, ' ', sizeof data);
    std::memcpy(data, number, 6);
    std::memcpy(data + 6, "STATUS", 6);
    std::uint16_t r = e.bridge.bios_host_request(kFunctionOpenOrder, data, sizeof data, s.result, s.reply);
    if (!host_succeeded(r) || platform::get_u16(s.result + result_block::kLength) != open_order_reply::kSize)
        return OrderStatus::kNoAnswer;
    return platform::get_u16(s.reply + open_order_reply::kStatusWord) == kOrderIsOpen ? OrderStatus::kOpen
                                                                                      : OrderStatus::kNotOpen;
}

std::int16_t count_order_digits(const char* order_number) {
    for (int i = 0; i < 6; ++i)
        if (order_number[i] > '0') return static_cast<std::int16_t>(i + 1);
    return 7;
}

std::int16_t find_non_digit(const char* field) {
    for (int i = 0; i < 6; ++i)
        if (field[i] != ' ' && (field[i] < '0' || field[i] > '9')) return static_cast<std::int16_t>(i + 1);
    return 0;
}

std::int16_t derive_table_number(Engine& e) {
    const char* number = e.state.order.header + oq::kOrderNumber.at;
    std::int16_t table;
    if ((number[0] == '0' && number[1] == '0') || e.state.orders.settings.table_numbering > 0)
        table = static_cast<std::int16_t>(field_digits(number + 2, 4));
    else
        table = static_cast<std::int16_t>(900 + field_digits(number + 4, 2));
    e.state.orders.table_number = table;
    return table;
}

std::int16_t new_order_number(Engine& e) {
    const std::int16_t c = e.state.orders.order_class;
    if (c >= 1 && c <= 3) return 1;
    if (c == 7 || c == 8) return static_cast<std::int16_t>(c - 7);
    const bool got = e.state.orders.settings.local_order_base > 0 ? next_local_number(e) : server_number(e);
    return got ? kNewNumberSet : 0;
}

}  // namespace pos::engine
