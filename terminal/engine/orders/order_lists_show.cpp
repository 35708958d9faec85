// The open orders by kind: the server's report of the orders now open, the header of each fetched
// by its number, the orders of the chosen kind listed, one of them chosen, and the list printed
// on the receipt printer with its total.
#include <cstring>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/print_line.h"
#include "terminal/engine/core/server_layouts.h"
#include "terminal/engine/core/table_layout.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/orders/order_lists.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/screen/soft_keys.h"

namespace pos::engine {

namespace {

constexpr std::int16_t kOpenOrdersReport = 101;
constexpr std::int16_t kListScreen = 13;  // soft keys: PRINT (28), CLEAR
constexpr std::uint8_t kShowClearKey = 20;
constexpr std::uint8_t kShowPrintKey = 28;
constexpr std::uint8_t kFirstEntryKey = '@';
constexpr int kReportLineLength = 128;
constexpr int kReportOrderAt = 1;  // the order number at record positions 2-7
constexpr std::size_t kAssignedMark = 44;
constexpr std::size_t kOrderAmount = 69;  // 8 characters
constexpr int kOrderAmountLength = 8;
constexpr int kFetchLength = 10;  // the order number and the operator's
constexpr char kChoicePrompt[] = "Choose order, @ first";
constexpr char kTotalText[] = "TOTAL";

const char* list_name(std::int16_t kind) {
    if (kind == kAssignedOrders) return kAssignedOrdersName;
    if (kind == kToGoOrders) return kToGoOrdersName;
    return kDeliveryOrdersName;
}

bool of_kind(const char* h, std::int16_t kind) {
    if (kind == kAssignedOrders) return h[kAssignedMark] == 'd' || h[kAssignedMark] == 'D';
    if (kind == kToGoOrders) return h[order_header::kOrderType] == '5';
    return h[order_header::kOrderType] == '6';
}

// The headers of the orders the report lists, as table 6 records 400 + n; their count.
int fetch_listed_headers(Engine& e) {
    int count = 0;
    for (int n = 1; n <= e.state.reports.line_count && count < kMaxListedOrders; ++n) {
        char line[kReportLineLength];
        e.state.tables.read(Role::kDocumentLines, n, line);
        const char second = line[kReportOrderAt];
        if (second < '0' || second > '9') continue;
        // The order's header as the server opens it for this operator (its status query names
        // the order only); one held by another terminal (status above 1) is not listed.
        const char* number = line + kReportOrderAt;
        ServerLink& s = e.state.server;
        char data[kFetchLength];
        std::memcpy(data, number, 6);
        std::memcpy(data + 6, e.state.order.employee_number, 4);
        const std::uint16_t r =
            e.bridge.bios_host_request(kFunctionOpenOrder, data, sizeof data, s.result, s.reply);
        if (!host_succeeded(r) ||
            platform::get_u16(s.result + result_block::kLength) != open_order_reply::kSize ||
            platform::get_u16(s.reply + open_order_reply::kStatusWord) > 1)
            continue;
        const char* h = reinterpret_cast<const char*>(s.reply + open_order_reply::kHeader);
        if (std::memcmp(h + oq::kOrderNumber.at, number, oq::kOrderNumber.len) != 0) continue;
        e.state.tables.write(Role::kListedHeaders, ++count, h);
    }
    return count;
}

// One order's line: its number, the type, the owner and its amount.
void order_line(const char* h, char* line, int n) {
    std::memset(line, ' ', static_cast<std::size_t>(n));
    std::memcpy(line, h + oq::kOrderNumber.at, 6);
    line[8] = h[order_header::kOrderType];
    std::memcpy(line + 10, h + oq::kHdrOwner.at, 4);
    amount_text_of_cents(cents_of_amount_field(h + kOrderAmount, kOrderAmountLength), line + 16);
}

constexpr int kOrderLineLength = 24;

void print_list(Engine& e, std::int16_t kind, const std::vector<int>& listed) {
    const char* name = list_name(kind);
    print_line(e, name, static_cast<std::int16_t>(std::strlen(name)));
    std::int64_t total = 0;
    for (int n : listed) {
        char h[kOrderHeaderSize];
        e.state.tables.read(Role::kListedHeaders, n, h);
        char line[kOrderLineLength];
        order_line(h, line, sizeof line);
        print_line(e, line, sizeof line);
        total += cents_of_amount_field(h + kOrderAmount, kOrderAmountLength);
    }
    char line[kOrderLineLength];
    std::memset(line, ' ', sizeof line);
    std::memcpy(line, kTotalText, sizeof kTotalText - 1);
    amount_text_of_cents(static_cast<std::int32_t>(total), line + 16);
    print_line(e, line, sizeof line);
    cut_receipt_paper(e);
}

void show_words(Engine& e, const char* text) {
    char line[kPromptLine];
    std::memset(line, ' ', sizeof line);
    std::memcpy(line, text, std::strlen(text));
    show_prompt_text(e, line, sizeof line);
}

}  // namespace

void show_order_lists(Engine& e, std::int16_t kind, char* number, std::int16_t& result) {
    result = 0;
    const std::int16_t c = e.state.orders.order_class;
    if (c != 5 && c != 9) return;
    pop_display_window(e);
    clear_list_view(e);
    show_server_report(e, kOpenOrdersReport);
    list_open_orders(e, kind, fetch_listed_headers(e), number, result);
}

void list_open_orders(Engine& e, std::int16_t kind, int count, char* number, std::int16_t& result) {
    result = 0;
    clear_list_view(e);
    const char* name = list_name(kind);
    display_text(e, name, static_cast<std::int16_t>(std::strlen(name)));
    std::vector<int> listed;
    for (int n = 1; n <= count; ++n) {
        char h[kOrderHeaderSize];
        e.state.tables.read(Role::kListedHeaders, n, h);
        if (!of_kind(h, kind)) continue;
        char line[kOrderLineLength];
        order_line(h, line, sizeof line);
        add_list_line(e, line, sizeof line);
        listed.push_back(n);
    }
    select_soft_keys(e, kListScreen);
    for (;;) {
        show_words(e, kChoicePrompt);
        std::uint8_t key = 0;
        char text[24];
        std::memset(text, ' ', sizeof text);
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, 3, 0, kFieldDigitsOrSign, text, length, outcome);
        int choice = 0;
        const std::int16_t row = e.state.keys.selected_line;
        e.state.keys.selected_line = -1;
        if (row >= 0) {
            choice = row + 1;
        } else if (outcome == kFieldIdle) {
            if (stop_requested(e)) return;
            continue;
        } else if (key == kShowPrintKey) {
            print_list(e, kind, listed);
            continue;
        } else if (key == kFirstEntryKey) {
            choice = 1;
        } else if (key == kShowClearKey || outcome == kFieldCleared || length == 0) {
            return;
        } else {
            choice = field_digits(text, length);
        }
        if (choice < 1 || choice > static_cast<int>(listed.size())) continue;
        char h[kOrderHeaderSize];
        e.state.tables.read(Role::kListedHeaders, listed[static_cast<std::size_t>(choice - 1)], h);
        // A delivery order opens. (Its header's changed mark, byte 43, is no test: the server
        // clears it in every header it hands out, so no listed order would ever open.)
        if (h[order_header::kOrderType] != '6') continue;
        std::memcpy(number, h + oq::kOrderNumber.at, 6);
        result = 1;
        return;
    }
}

}  // namespace pos::engine
