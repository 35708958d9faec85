// The customer's two records: made new, shown and edited in the delivery history dialog of the
// window side, written back to the server; and the delivery charge line of a delivery order.
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/item_state.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/core/table_layout.h"
#include "terminal/engine/orders/order_lists.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

namespace {

namespace cr = customer_record;
namespace dd = delivery_dialog;
using er = ItemEntryRecord;

constexpr std::size_t kCustomerRecord = 256;
constexpr std::uint8_t kDialogKind = 1;
constexpr std::uint8_t kDialogFieldCount = 6;
constexpr std::int16_t kDeliveryAnswerFirst = 4;
constexpr std::int16_t kEntryChangedMark = 55;

// The six dialog fields' places: four in the first record, two in the second.
struct FieldPlace {
    int record;
    std::size_t at;
};
constexpr FieldPlace kDialogFields[kDialogFieldCount] = {
    {1, cr::kFirstRecordFields[0]}, {1, cr::kFirstRecordFields[1]},  {1, cr::kFirstRecordFields[2]},
    {1, cr::kFirstRecordFields[3]}, {2, cr::kSecondRecordFields[0]}, {2, cr::kSecondRecordFields[1]},
};

// A record read back after its write: the server's copy (and its record number) in table 7.
bool read_back(Engine& e, int n, const std::uint8_t* record) {
    std::int16_t out = 1;
    read_server_record(e, reinterpret_cast<const char*>(record), 1, out);
    if (out != 0) return false;
    e.state.tables.write(Role::kCustomerHistory, n, e.state.server.record);
    e.state.orders.lists.record_numbers[n - 1] =
        platform::get_u16(e.state.server.record + server_record::kRecordNumber);
    return true;
}

// Record n of table 7 written with its own record number (0: the server adds it by its key).
bool write_one(Engine& e, int n, const std::uint8_t* record) {
    ServerLink& s = e.state.server;
    std::memcpy(s.record, record, kCustomerRecord);
    platform::put_u16(s.record + server_record::kRecordNumber, e.state.orders.lists.record_numbers[n - 1]);
    std::int16_t out = 1;
    write_server_record(e, out);
    return out == 0;
}

}  // namespace

void amount_text_of_cents(std::int32_t cents, char* out) {
    std::memset(out, ' ', 8);
    const bool negative = cents < 0;
    std::int64_t v = negative ? -static_cast<std::int64_t>(cents) : cents;
    int at = 7;
    for (int i = 0; i < 2; ++i, v /= 10) out[at--] = static_cast<char>('0' + v % 10);
    out[at--] = '.';
    do {
        out[at--] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && at >= 0);
    if (negative && at >= 0) out[at] = '-';
}

std::int32_t cents_of_amount_field(const char* field, int n) {
    std::int64_t cents = 0;
    int decimals = -1;
    bool negative = false;
    for (int i = 0; i < n; ++i) {
        const char c = field[i];
        if (c == '-') negative = true;
        if (c == '.' && decimals < 0) decimals = 0;
        if (c < '0' || c > '9') continue;
        if (decimals >= 2) continue;
        cents = cents * 10 + (c - '0');
        if (decimals >= 0) ++decimals;
    }
    if (decimals < 0) decimals = 0;
    for (; decimals < 2; ++decimals) cents *= 10;
    return static_cast<std::int32_t>(negative ? -cents : cents);
}

void new_customer_record(Engine& e, const char* key) {
    std::uint8_t r[kCustomerRecord];
    std::memset(r, ' ', sizeof r);
    std::memcpy(r, cr::kPrefix, 2);
    std::memcpy(r + cr::kKeyAt, key, cr::kKeyLength);
    // The visit dates, counts and amounts and the balance are binary: a new customer's are 0, or
    // the first order would count its visit on top of two blanks.
    std::uint8_t history[kCustomerRecord];
    std::memcpy(history, r, sizeof history);
    std::memset(history + cr::kBinaryFrom, 0, cr::kBinaryTo - cr::kBinaryFrom);
    e.state.tables.write(Role::kCustomerHistory, 1, history);
    std::memcpy(r + cr::kSubRecordAt, cr::kSubRecord, 4);
    e.state.tables.write(Role::kCustomerHistory, 2, r);
    e.state.orders.lists.record_numbers[0] = 0;
    e.state.orders.lists.record_numbers[1] = 0;
}

void run_delivery_history(Engine& e, std::int16_t& result) {
    OrderListChoice& L = e.state.orders.lists;
    std::uint8_t buffer[dd::kBufferSize];
    std::memset(buffer, ' ', dd::kSize);
    buffer[0] = kDialogKind;
    buffer[1] = kDialogFieldCount;
    std::uint8_t records[2][kCustomerRecord];
    e.state.tables.read(Role::kCustomerHistory, 1, records[0]);
    e.state.tables.read(Role::kCustomerHistory, 2, records[1]);
    for (int i = 0; i < kDialogFieldCount; ++i) {
        const FieldPlace& p = kDialogFields[i];
        std::memcpy(buffer + dd::kFields + i * cr::kFieldLength, records[p.record - 1] + p.at,
                    cr::kFieldLength);
    }
    std::memcpy(buffer + dd::kRecords, records[0], kCustomerRecord);
    std::memcpy(buffer + dd::kRecords + kCustomerRecord, records[1], kCustomerRecord);
    const std::uint16_t answer = request_text(e, shell::REQ_DELIVERY_HISTORY_DIALOG, buffer, sizeof buffer);
    result = static_cast<std::int16_t>(answer);
    L.list_kind = result;
    if (result == 0) return;
    // The records as the dialog left them, keys kept: an edited key would name another customer.
    std::uint8_t back[dd::kBufferSize];
    if (e.bridge.get_bridge_text(back, sizeof back) == sizeof back) {
        for (int n = 0; n < 2; ++n) {
            std::uint8_t* r = back + dd::kRecords + n * kCustomerRecord;
            std::memcpy(r, records[n], server_record::kKeySize);
            e.state.tables.write(Role::kCustomerHistory, n + 1, r);
        }
    }
    if (result >= 1 && result <= 6) {
        L.type = static_cast<char>('0' + result);
        if (result >= kDeliveryAnswerFirst) L.delivery = 1;
    }
}

void write_customer_records(Engine& e, std::int16_t& result) {
    OrderFlow& f = e.state.orders;
    OrderListChoice& L = f.lists;
    const std::int16_t entry_mode = f.entry_mode;
    f.entry_mode = 2;
    std::int16_t answer = 0;
    run_delivery_history(e, answer);
    f.entry_mode = entry_mode;
    result = 1;
    if (answer == 0) return;
    std::uint8_t records[2][kCustomerRecord];
    e.state.tables.read(Role::kCustomerHistory, 1, records[0]);
    e.state.tables.read(Role::kCustomerHistory, 2, records[1]);
    // A history record missing from table 7 is made blank with the customer's key.
    if (records[1][0] == 0 || std::memcmp(records[1] + cr::kSubRecordAt, cr::kSubRecord, 4) != 0) {
        std::memset(records[1], ' ', kCustomerRecord);
        std::memcpy(records[1], records[0], server_record::kKeySize);
        std::memcpy(records[1] + cr::kSubRecordAt, cr::kSubRecord, 4);
        e.state.tables.write(Role::kCustomerHistory, 2, records[1]);
        L.record_numbers[1] = 0;
    }
    // A failed write leaves both records in table 7: the order opens with them.
    result = 2;
    if (!write_one(e, 1, records[0]) || !write_one(e, 2, records[1])) return;
    if (!read_back(e, 1, records[0]) || !read_back(e, 2, records[1])) return;
    result = 0;
    std::uint8_t r[kCustomerRecord];
    e.state.tables.read(Role::kCustomerHistory, 1, r);
    L.customer_balance = platform::get_i32(r + cr::kBalance);
    std::memcpy(L.customer_name, r + cr::kFirstRecordFields[0], sizeof L.customer_name);
}

void add_delivery_charge_run(Engine& e, std::int16_t mode) {
    if (!order_lists_on(e)) return;
    OrderListChoice& L = e.state.orders.lists;
    const char type = e.state.order.header[order_header::kOrderType];
    if (mode != 1) {
        const std::int16_t zone =
            e.state.facility.loaded
                .option_words[(parameter_record::kOptionOrderLists - parameter_record::kOptionWords) / 2];
        if ((type == '5' || type == '6') && zone >= 1 && zone <= 3) {
            L.zone = zone;
            e.state.item.price_level = zone;
        }
        return;
    }
    if (L.delivery <= 0 || type != '6' || L.charge_added > 0) return;
    const std::int16_t cents = delivery_charge_cents(e);
    if (cents <= 0) return;
    // The item just entered keeps its entry record; the charge line is written from one of its own.
    ItemEntryState& s = e.state.item;
    char kept[er::kSize];
    std::memcpy(kept, s.entry, sizeof kept);
    const std::int16_t kept_group = s.current_group;
    std::memset(s.entry, ' ', er::kSize);
    s.entry[er::kSplit] = '1';
    s.entry[er::kCount] = '1';
    std::memcpy(s.entry + er::kCode, kDeliveryItem, 5);
    std::memcpy(s.entry + er::kDescription, kDeliveryText, 8);
    std::memcpy(s.entry + er::kQuantity, kDeliveryQuantity, 8);
    amount_text_of_cents(cents, s.entry + er::kAmountCopy);
    amount_text_of_cents(cents, s.entry + er::kAmount);
    s.entry[kEntryChangedMark] = '1';
    s.current_group = 0;
    std::int16_t written = 0;
    add_check_line(e, written);
    if (written == kLineWritten) L.charge_added = 1;
    std::memcpy(s.entry, kept, sizeof kept);
    s.current_group = kept_group;
}

}  // namespace pos::engine
