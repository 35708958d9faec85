// The order keys that the order-open screen, the order screen and the tender screen pass on: the
// check key, tender, cash drawer, look-ups, the operator's entry key, host functions, pending
// lines and re-open, the new-order-number and charge-account key, close, and the look-up key.
#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/orders/order_seams.h"

namespace pos::engine {

namespace {

constexpr std::int16_t kOpenScreen = 1;
constexpr std::int16_t kTenderScreen = 2;
constexpr std::int16_t kOperatorDrawer = 1;  // open_cash_drawer: open the operator's drawer
constexpr std::int16_t kMenuListed = 0;      // host_functions_menu: list the menu
constexpr std::int16_t kManagerMode = 9;
constexpr std::int16_t kReopenAllowed = 2;
constexpr std::size_t kOperatorEntryWord = 80;  // the employee record's word that key 28 reads
constexpr char kOnlyManagerReopens[] = "ONLY Manager->ReOpen";

std::int16_t cash_drawer_key(Engine& e, std::int16_t mode) {
    if (mode == kOpenScreen || e.state.check.line_count != 0) return 0;
    std::int16_t out = 0;
    open_cash_drawer(e, kOperatorDrawer, out);
    e.state.order.header[order_header::kSendState] = '1';
    return 5;
}

// Keys 22 and 23: each marks its own look-up; with no code typed a scanned code is read instead.
void look_up_key(Engine& e, std::int16_t mode, std::int16_t key) {
    if (mode == kOpenScreen) return;
    ItemEntryState& items = e.state.item;
    if (key == 22)
        items.sku_lookup = 1;
    else
        items.upc_lookup = 1;
    std::int16_t result = 0;
    enter_item_lookup_code(e, result);
    if (result != 0) {
        std::int16_t out = 0;
        interpret_scanned_code(e, 0, out);
    }
}

std::int16_t operator_entry_key(Engine& e) {
    OrderFlow& f = e.state.orders;
    if (platform::get_i16(f.employee + kOperatorEntryWord) == 1) f.operator_entry_flag = 1;
    return 4;
}

std::int16_t pending_lines_key(Engine& e, std::int16_t mode) {
    if (mode == kOpenScreen) {
        host_functions_menu(e, kMenuListed);
        return 0;
    }
    OrderFlow& f = e.state.orders;
    if (f.recalled == 0 && f.settings.split_checks <= 0) return 1;
    load_server_order_lines(e);
    if (f.reopen_state != kReopenAllowed) return 1;
    if (f.manager_mode == kManagerMode)
        reopen_order(e);
    else
        beep_message(e, kOnlyManagerReopens);
    return 1;
}

std::int16_t number_or_account_key(Engine& e, std::int16_t mode) {
    if (mode == kOpenScreen) return new_order_number(e);
    std::int16_t result = 0;
    select_charge_account(e, mode == kTenderScreen ? 1 : 0, result);
    return mode == kTenderScreen ? 1 : 2;
}

}  // namespace

void handle_order_key(Engine& e, std::int16_t mode, std::int16_t key) {
    std::int16_t& outcome = e.state.loop.order_key_result;
    outcome = 0;
    switch (key) {
        case 7:
            outcome = e.state.orders.settings.check_print == 1 ? 0 : 2;
            break;
        case 18:
            outcome = 3;
            break;
        case 19:
            outcome = cash_drawer_key(e, mode);
            break;
        case 22:
        case 23:
            look_up_key(e, mode, key);
            break;
        case 28:
            outcome = operator_entry_key(e);
            break;
        case 29:
            if (mode == kTenderScreen)
                outcome = 6;
            else
                host_functions_menu(e, kMenuListed);
            break;
        case 30:
            outcome = pending_lines_key(e, mode);
            break;
        case 31:
            outcome = number_or_account_key(e, mode);
            break;
        case 8:
            outcome = 6;
            break;
        case 24:
            outcome = 9;
            break;
        default:  // key 9 and any other: nothing
            break;
    }
}

}  // namespace pos::engine
