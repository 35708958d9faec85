// Clearing the order state before an order and preparing item entry once it is open.
#include <cstring>

#include "terminal/engine/items/check_keys.h"
#include "terminal/engine/items/discount_groups.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/screen/preset_pages.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/items/item_seams.h"

namespace pos::engine {

namespace {

constexpr char kClockTemplate[] = ".... ______ ......  MM/DD/YY d TIME  HH:MM:SS  tt ";
static_assert(sizeof kClockTemplate == 51);
constexpr int kDiscardedKeys = 100;
constexpr std::int16_t kItemCountPanel = 50;
constexpr int kClearedLineMarks = 10;
constexpr int kClassesKeepingPending[] = {4, 5};

void discard_keys(Engine& e) {
    while (request(e, shell::REQ_GET_INPUT_BYTE) != kNoKey) {
    }
}

}  // namespace

bool table_service_on(const Engine& e) {
    namespace pr = parameter_record;
    return e.state.facility.loaded.option_words[(pr::kOptionTableService - pr::kOptionWords) / 2] == 1;
}

void reset_order_state(Engine& e) {
    OrderFlow& f = e.state.orders;
    e.state.check.line_count = 0;
    e.state.check.pending_server_lines = 0;
    f.view_only = 0;
    f.recalled = 0;
    f.order_changed = 0;
    f.transfer = 0;
    f.split_mode = 0;
    f.timing_word = 5000;
    for (auto& w : f.order_words) w = 1;
    std::memset(f.entered, ' ', sizeof f.entered);
    std::memset(f.list_entry, ' ', sizeof f.list_entry);
    f.digits = 0;
    f.table_number = 0;
    f.lists = OrderListChoice{};
    std::memset(f.lists.customer, ' ', sizeof f.lists.customer);
    clear_discount_group_marks(e);
    hide_preset_panel(e);
    // The status line (the totals line) and the Active panel's item count belong to the order
    // that ended: a new pass shows neither, unless a text must stay.
    if (f.pending_text_flag <= 0) {
        clear_display_line4(e);
        update_active_panel(e, kItemCountPanel, nullptr, 0);
    }
    display_text_line2(e, kClockTemplate);
    e.state.clock.force_redraw = 1;
    if (f.settings.hold_word > 0) {
        for (int i = 0; i < kDiscardedKeys; ++i) read_key(e);
        focus_key_screen(e);
    }
}

void start_order_entry(Engine& e) {
    OrderFlow& f = e.state.orders;
    f.new_order = 1;
    e.state.check.line_count = 0;
    for (int n = 1; n <= kClearedLineMarks; ++n) e.state.tables.write(Role::kLineMarks, n, " ");
    e.state.check.current_check = 1;
    // The order starts on the terminal's own preset page, whatever group or half the last one
    // ended on.
    e.state.item.current_group = 0;
    if (e.state.items.layout_group != e.state.items.groups[0].number) take_own_preset_set(e);
    e.state.presets.half = 0;
    // The tax state, the ID seen and the ID prompt are the check's: none carries to the next
    // customer.
    check_keys::clear_check_keys(e);
    // The card lines listed for the vouchers and slips were the last order's.
    e.state.receipt.state.slip_count = 0;
    e.state.receipt.state.slip_positive = 0;
    e.state.modifiers.combinations.started = 0;
    std::int16_t card = 0;
    authorize_card_key(e, 0, card);
    discard_keys(e);
    if (f.pending_text_flag > 0) display_text(e, f.pending_text, sizeof f.pending_text);
}

void check_pending_order_mode(Engine& e, std::int16_t& result) {
    OrderFlow& f = e.state.orders;
    result = 2;
    if (f.pending_mode > 0) {
        const std::int16_t mode = f.settings.order_mode;
        bool keeps = false;
        for (int c : kClassesKeepingPending)
            if (f.order_class == c && mode != 3) keeps = true;
        if (keeps && mode == 2) f.order_changed = 1;
        if (f.order_class == 9 && mode == 9) keeps = true;
        if (keeps) return;
    }
    f.pending_mode = 0;
    result = 0;
}

}  // namespace pos::engine
