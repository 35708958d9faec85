// Two details asked around the orders of a table-service site: the number of a table that was
// bussed (the file server clears it), and the customer name that an operator keeps per open
// order in his name record, one 8-character name beside each entry of his open-order list.
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/reports/host_functions.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

namespace {

constexpr std::uint8_t kClearKey = 20;

// The bussed table.
constexpr std::int16_t kTableKeys = 10;
constexpr std::int16_t kBussedTablePrompt = 893;
constexpr std::int16_t kTableDigits = 3;
constexpr int kHighestTable = 899;
constexpr char kTableRange[] = "Table 1-899 Allowed,   Use ENTER or CLEAR to exit";
// The file server's bus update (report 66): the sub-code is 1000 x the bus digit + the table.
constexpr std::int16_t kBusDigitCode = 1000;

// The name record: "19" + operator number + 12 blanks + "0003"; data bytes 0-199 hold 25 names of
// 8 characters, in the order of the open-order list of the operator's employee record.
constexpr std::size_t kNamesEnabled = 64;    // employee image: '1' = the operator keeps names
constexpr std::size_t kOpenOrderList = 152;  // employee image: 25 table numbers (0 = free slot)
constexpr int kSlots = 25;
constexpr int kNameLength = 8;
constexpr std::int16_t kAskName = 2;
constexpr char kNamePrompt[] = "nnnnnnnn   Enter Custmer Name ";
static_assert(sizeof kNamePrompt - 1 == kPromptLine);
constexpr int kOpenOrderText = 14;  // request 537: the order number and the name

void name_record_key(const char* number, char* key) {
    std::memset(key, ' ', server_record::kKeySize);
    key[0] = '1';
    key[1] = '9';
    std::memcpy(key + 2, number, 4);
    std::memcpy(key + 18, "0003", 4);
}

char* name_of(std::uint8_t* record, int slot) {
    return reinterpret_cast<char*>(record + server_record::kData + slot * kNameLength);
}

std::int16_t open_order_table(const Engine& e, int slot) {
    return platform::get_i16(e.state.orders.employee + kOpenOrderList + 2 * slot);
}

// Step 1: the operator's name record in the shared image; a missing one is made blank and
// written, so that the server keeps it from now on. False when it could be neither read nor made.
bool read_name_record(Engine& e) {
    ServerLink& s = e.state.server;
    char key[server_record::kKeySize];
    name_record_key(e.state.order.employee_number, key);
    std::int16_t out = 1;
    read_server_record(e, key, 1, out);
    if (out == 0) return true;
    std::memset(s.record, ' ', server_record::kRecordNumber);
    std::memcpy(s.record + server_record::kKey, key, server_record::kKeySize);
    platform::put_u16(s.record + server_record::kRecordNumber, 0);
    write_server_record(e, out);
    return out == 0;
}

// Step 2: the name typed for the current order; false when the operator gave none.
bool ask_name(Engine& e, char* name) {
    show_prompt_text(e, kNamePrompt, kPromptLine);
    // A name is letters: the key screen has none, the on-screen keyboard has (the entry hides
    // it again).
    panels::show_keyboard(e);
    std::uint8_t key = 0;
    char text[24];
    std::int16_t length = 0;
    std::int16_t outcome = 0;
    input_field(e, key, kNameLength, 0, kFieldAnyCharacter, text, length, outcome);
    if (key == kClearKey || outcome == kFieldCleared || length <= 0) return false;
    std::memset(name, ' ', kNameLength);
    std::memcpy(name, text, static_cast<std::size_t>(length > kNameLength ? kNameLength : length));
    return !all_blank(name, kNameLength);
}

}  // namespace

void enter_table_number_run(Engine& e) {
    if (!table_service_on(e)) return;
    select_function_keys(e, kTableKeys);
    display_text_line4(e, kTableRange, static_cast<std::int16_t>(sizeof kTableRange - 1));
    int table = 0;
    while (table < 1 || table > kHighestTable) {
        show_prompt(e, kBussedTablePrompt, ' ', kTableDigits);
        std::uint8_t key = 0;
        char text[24];
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, kTableDigits, 0, kFieldDigitsOrSign, text, length, outcome);
        // CLEAR leaves; so does a prompt left without a key, which would hold the terminal.
        if (key == kClearKey || outcome == kFieldCleared || outcome == kFieldIdle) break;
        table = length > 0 ? field_digits(text, length) : 0;
    }
    if (table >= 1 && table <= kHighestTable) {
        ServerReportState& s = e.state.reports;
        // The bus line comes into the report lines; the screens' report stays as it was.
        const std::int16_t number = s.number;
        const std::int16_t sub_code = s.sub_code;
        const std::int16_t lines = s.line_count;
        s.number = kBusReport;
        s.sub_code = static_cast<std::int16_t>(kBusDigitCode + table);
        std::int16_t out = 1;
        fetch_server_records(e, 2, out);
        s.number = number;
        s.sub_code = sub_code;
        s.line_count = lines;
    }
    display_message(e, 0);
    clear_display_line4(e);
}

void enter_customer_name_run(Engine& e, std::int16_t mode) {
    if (e.state.orders.employee[kNamesEnabled] != '1') return;
    if (!read_name_record(e)) return;
    // The shared image serves every server record read meanwhile (the key reader's idle work).
    std::uint8_t record[server_record::kSize];
    std::memcpy(record, e.state.server.record, sizeof record);
    char name[kNameLength];
    if (mode == kAskName && ask_name(e, name)) {
        const char* number = e.state.order.header + oq::kOrderNumber.at;
        const std::int16_t table = derive_table_number(e);
        for (int i = 0; i < kSlots; ++i)
            if (open_order_table(e, i) == table) std::memcpy(name_of(record, i), name, kNameLength);
        char text[kOpenOrderText];
        std::memcpy(text, number, 6);
        std::memcpy(text + 6, name, kNameLength);
        const auto operator_number =
            static_cast<std::uint16_t>(field_digits(e.state.order.employee_number, 4));
        request_text(e, shell::REQ_COPY_SERVER_OPEN_ORDERS, text, sizeof text, operator_number);
    }
    for (int i = 0; i < kSlots; ++i)
        if (open_order_table(e, i) == 0) std::memset(name_of(record, i), ' ', kNameLength);
    std::memcpy(e.state.server.record, record, sizeof record);
    std::int16_t out = 1;
    write_server_record(e, out);
}

}  // namespace pos::engine
