#include "terminal/engine/items/special_functions.h"

#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/items/quantity_price.h"
#include "terminal/engine/check/seat_prompts.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/core/upc_codes.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/core/order_stream.h"
#include "terminal/engine/items/item_seams.h"

namespace pos::engine {

namespace {

using er = ItemEntryRecord;
using ir = ItemRecord;

constexpr int kDigitsName = 6;  // the found item's short name in the digits field
constexpr int kNameLength = 8;
constexpr int kCompared = 3;
constexpr std::int16_t kPriceMode = 3;
constexpr std::int16_t kPriceRefusedStatus = 4;
constexpr std::int16_t kFuelRefusedKey = 20;
constexpr std::int16_t kManagerLevel = 9;
constexpr std::int16_t kStreamOrderType = 5;
constexpr std::int16_t kDiscountDeskOption = 230;
constexpr int kUnitsField = 8;
constexpr int kWorkLine = 20;
constexpr std::uint32_t kNoDivisor = 0;

// The 58 indicator bytes in table order.
constexpr std::int8_t kIndicators[kSpecialFunctions] = {
    1, 1, 0, 1, 1, 1, 1, 1, 1,  // *Dbl .. *FRe
    0, 1, 0, 2, 1, 1, 0, 0, 1,  // *Qry .. *Tar
    0, 0, 0, 0, 2, 2, 1, 1, 0,  // *ID# .. *CDx
    0, 1, 0, 0, 0, 1, 1, 0, 1,  // *CUT .. *E86
    1, 0, 1, 1, 0, 1, 0, 0, 1,  // *Rep .. *CpX
    0, 1, 1, 0, 0, 0, 0, 0, 0,  // *CCr .. *Tim
    0, 0, 0, 0,                 // *Fue .. *Gif
};

struct Call {
    Engine& e;
    const char* name;
    double amount_in;
    double& amount_out;
};

using Function = std::int16_t (*)(Call&);

char* entry(Engine& e) {
    return e.state.item.entry;
}
bool lines_on_check(const Engine& e) {
    return e.state.check.line_count > 0;
}

std::int16_t refuse(Engine& e, const char* text) {
    char* line = e.state.text.work_line;
    std::memset(line, ' ', kWorkLine);
    std::size_t n = std::strlen(text);
    std::memcpy(line, text, n < kWorkLine ? n : kWorkLine);
    beep_message(e, line);
    return kFunctionFinished;
}

// The Active panel was told of the key before the function ran (a toggling indicator); a function
// that then leaves its mode off takes the indicator back.
void indicator_back(Call& c) {
    update_active_panel(c.e, 1, c.name, kNameLength);
}

std::int16_t toggle(std::int16_t& word) {
    word = word == 0 ? 1 : 0;
    return word;
}

// Reads the item record of the entry the dispatch was called for.
void item_record(Engine& e, std::uint8_t* record) {
    std::memset(record, 0, ir::kSize);
    e.state.tables.read(Role::kItems, e.state.item.current_entry, record);
}

std::int16_t fuel(Call& c) {
    if (c.e.state.loop.order_key_result == kFuelRefusedKey) return kFunctionDone;
    std::int16_t status = kFunctionDone;
    double amount = c.amount_in;
    authorize_fuel_pump(c.e, amount, status);
    return status;
}

std::int16_t f_double(Call& c) {
    if (c.e.state.loop.seat_or_modifier_loop == 1) {
        c.amount_out = c.amount_in;
        return kFunctionDone;
    }
    c.e.state.item.double_flag = 1;
    return kFunctionFinished;
}

std::int16_t f_discount(Call& c) {
    FunctionModes& m = c.e.state.functions;
    if (m.discount_marker != ' ') {
        m.discount_marker = ' ';
        m.discount_kind = 0;
    } else {
        std::uint8_t record[ir::kSize];
        item_record(c.e, record);
        m.discount_marker = '2';
        std::memcpy(m.discount_name, c.name, kNameLength);
        m.discount_kind = record[ir::kKind];
    }
    return 13;
}

std::int16_t f_act(Call& c) {
    c.e.state.functions.sending = 1;
    return kFunctionDone;
}

std::int16_t f_tax_level(Call& c) {
    char& level = c.e.state.item.tax_level;
    char digit = c.name[3];
    level = level == digit ? ' ' : digit;
    return kFunctionToggled;
}

std::int16_t f_room_charge(Call& c) {
    std::int16_t posted = 1;
    post_room_charge(c.e, 1, posted);
    std::uint8_t record[ir::kSize];
    item_record(c.e, record);
    char index[PluIndexEntry::kSize];
    std::memset(index, 0, sizeof index);
    c.e.state.tables.read(Role::kPluIndex, c.e.state.item.current_entry, index);
    c.e.state.functions.posting_code =
        static_cast<std::int16_t>(static_cast<std::uint8_t>(index[PluIndexEntry::kGroup]) |
                                  (static_cast<std::uint8_t>(index[PluIndexEntry::kGroup + 1]) << 8));
    return kFunctionDone;
}

std::int16_t f_duplicate(Call& c) {
    Engine& e = c.e;
    if (lines_on_check(e)) return refuse(e, kOrderNowOpen);
    if (e.state.functions.previous_order == 0) return refuse(e, kNoPreviousOrder);
    e.state.functions.reprint_word = 1;
    e.state.functions.order_flags[0] = '8';
    std::int16_t result = 0;
    item_seams(e).reprint_previous_order(e, 2, result);
    if (e.state.facility.check_service_level > 0) item_seams(e).reprint_previous_order(e, 2, result);
    e.state.check.line_count = 0;
    return 14;
}

std::int16_t f_manager(Call& c) {
    item_seams(c.e).manager_sign_in(c.e);
    return kFunctionDone;
}

std::int16_t f_reverse(Call& c) {
    Engine& e = c.e;
    char& marker = e.state.modes.reversal;
    if (marker != ' ') {
        marker = ' ';
        display_message(e, kReversalsOffMessage);
        return kFunctionToggled;
    }
    std::int16_t desk = e.state.facility.loaded.option_words[(kDiscountDeskOption - 150) / 2];
    if (e.state.order.employee_level == kManagerLevel ||
        (desk == 1 && e.state.order.order_type == kStreamOrderType)) {
        marker = '1';
        display_message(e, kReversalsActiveMessage);
    } else {
        display_message(e, kManagerOptionsMessage);
        indicator_back(c);
    }
    return kFunctionToggled;
}

std::int16_t f_show(Call& c) {
    toggle(c.e.state.functions.show_word);
    return kFunctionFinished;
}

std::int16_t tare(Call& c, std::int16_t selection) {
    if (c.e.state.facility.tare_option == 1) c.e.state.item.tare_selection = selection;
    c.e.state.functions.function_used = 1;
    return kFunctionDone;
}
std::int16_t f_sizer(Call& c) {
    return tare(c, 2);
}
std::int16_t f_stripper(Call& c) {
    return tare(c, 3);
}

// The units count: typed before the key, else from the name, else asked for.
std::int16_t f_units(Call& c) {
    Engine& e = c.e;
    KeyEntryState& k = e.state.keys;
    double typed = 0;
    if (k.long_entry_length > 0)
        parse_real_field(e, k.long_entry, k.long_entry_length, typed);
    else
        parse_real_field(e, k.current_entry, sizeof k.current_entry, typed);
    auto units = static_cast<std::int32_t>(typed);
    if (units <= 1) {
        std::int32_t named = 0;
        parse_integer_field(named, c.name + 5, 3);
        if (named >= 0 && named <= 1000) units = named;
    }
    if (units < 1 || units > 999) {
        show_prompt(e, kUnitsMessage, ' ', 0);
        char text[kUnitsField];
        std::uint8_t key = 0;
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, kUnitsField, kUnitsPrompt, kFieldAnyCharacter, text, length, outcome);
        if (outcome == kFieldCleared || length == 0) return kFunctionFinished;
        double entered = 0;
        parse_real_field(e, text, kUnitsField, entered);
        units = static_cast<std::int32_t>(entered);
        if (units < 1 || units > 999) return kFunctionFinished;
    }
    e.state.functions.units_count = static_cast<std::int16_t>(units);
    return kFunctionFinished;
}

// The outcome is the item entry's: 11 adds the entry as a line, 7 adds none.
std::int16_t f_customer_id(Call& c) {
    std::int16_t outcome = 7;
    enter_customer_id(c.e, outcome);
    return outcome;
}
std::int16_t f_nothing(Call&) {
    return kFunctionFinished;
}
std::int16_t card_key(Call& c, std::int16_t kind) {
    std::int16_t result = 0;
    authorize_card_key(c.e, kind, result);
    c.e.state.functions.function_used = 1;
    return kFunctionFinished;
}
std::int16_t f_card_key0(Call& c) {
    return card_key(c, 0);
}
std::int16_t f_card_key4(Call& c) {
    return card_key(c, 4);
}
std::int16_t f_no_tax(Call& c) {
    toggle_tax_exemption(c.e, 1);
    return kFunctionDone;
}
std::int16_t f_all_tax(Call& c) {
    toggle_tax_exemption(c.e, 2);
    return kFunctionDone;
}
std::int16_t f_void_lines(Call& c) {
    edit_check_lines(c.e);
    return kFunctionDone;
}
std::int16_t f_send_hook(Call& c) {
    order_send_hook(c.e, 0);
    return kFunctionDone;
}

std::int16_t f_card_slot(Call& c) {
    char d = c.name[3];
    if (d >= '1' && d <= '9') {
        c.e.state.functions.card_slot[0] = '0';
        c.e.state.functions.card_slot[1] = d;
    }
    return kFunctionFinished;
}

std::int16_t f_cut(Call& c) {
    item_seams(c.e).cut_paper_on_key(c.e);
    return kFunctionDone;
}
std::int16_t f_modifier(Call& c) {
    toggle(c.e.state.functions.modifier_mode);
    return kFunctionToggled;
}
std::int16_t f_cot(Call& c) {
    enter_cot_sheet(c.e);
    return kFunctionDone;
}
std::int16_t f_cam(Call& c) {
    enter_cam_sheet(c.e, 2);
    return kFunctionDone;
}
std::int16_t f_view(Call& c) {
    toggle(c.e.state.item.inventory_view);
    return kFunctionFinished;
}
std::int16_t f_folio(Call& c) {
    print_folio_check(c.e);
    return kFunctionDone;
}

// "ppppp.pp => $$$$$.$$": the check total and the total in the other currency.
std::int16_t f_convert(Call& c) {
    Engine& e = c.e;
    std::uint32_t divisor = e.state.facility.loaded.currency_divisor;
    if (divisor <= kNoDivisor) return kFunctionFinished;
    const CheckTotals& t = e.state.check_totals.totals;
    double total = t.SubTotal + t.TaxTotal;
    char* line = e.state.text.work_line;
    std::memset(line, ' ', kWorkLine);
    std::memcpy(line + 9, "=>", 2);
    format_amount_field(e, total, 2, 8, line);
    format_amount_field(e, total / static_cast<double>(divisor) * 100.0, 2, 8, line + 12);
    return kFunctionFinished;
}

std::int16_t f_out_of_stock(Call& c) {
    Engine& e = c.e;
    std::int16_t& mode = e.state.item.out_of_stock_edit;
    if (lines_on_check(e)) {
        if (mode == 0) indicator_back(c);
        mode = 0;
        return kFunctionFinished;
    }
    if (toggle(mode) == 1) return 11;
    e.state.functions.order_flags[0] = '7';
    e.state.functions.order_flags[1] = '1';
    return 14;
}

std::int16_t f_report(Call& c) {
    toggle(c.e.state.functions.report_word);
    return kFunctionFinished;
}
// The *Dis key's own line marks the discounts it made: with none made it is not rung.
std::int16_t f_level_discount(Call& c) {
    return discount_by_level(c.e) ? kFunctionDone : kFunctionNothingEntered;
}

// *Add and *MOD add modifiers to the last line that can take them: with none on the check the
// mode is forced off; turned on, the main loop runs the add loop at its next key.
std::int16_t f_seat_add(Call& c) {
    std::int16_t& mode = c.e.state.functions.seat_add;
    if (toggle(mode) == 1 && seats::find_last_item_line(c.e) == 0) {
        mode = 0;
        if (special_function_indicator(c.e.state.functions.index) > 0) indicator_back(c);
    }
    if (mode == 1) c.e.state.main_loop.seat_entry_pending = 1;
    return kFunctionToggled;
}
std::int16_t f_seat_change(Call& c) {
    toggle(c.e.state.functions.seat_change);
    return kFunctionToggled;
}
std::int16_t f_comp(Call& c) {
    comp_items(c.e);
    return kFunctionDone;
}
std::int16_t f_percent_off(Call& c) {
    percent_off_last_item(c.e);
    return kFunctionDone;
}
std::int16_t f_stream(Call& c) {
    send_order_stream_record(c.e, 5);
    c.e.state.functions.order_flags[0] = c.e.state.functions.order_flags[1] = '1';
    return kFunctionDone;
}
std::int16_t f_discount_group(Call& c) {
    std::int16_t out = 0;
    // "*CpX150" names its number after the whole mnemonic; "*Cp150" right after the three letters.
    find_discount_definition(c.e, c.name + (c.name[3] == 'X' ? 4 : 3), out);
    return kFunctionDone;
}
std::int16_t f_card_refund(Call& c) {
    refund_card_transaction(c.e);
    return kFunctionDone;
}
std::int16_t f_sku(Call& c) {
    toggle(c.e.state.functions.sku_edit);
    return kFunctionToggled;
}

std::int16_t f_loyalty(Call& c) {
    Engine& e = c.e;
    double amount = 0;
    loyalty_card_key(e, 5, amount);
    if (amount == 0) return kFunctionFinished;
    c.amount_out = -amount;
    // The line goes out under the loyalty code. The item record itself is left as it is: it is
    // the item table's, and every later sale of the key reads it.
    std::memcpy(e.state.item.digits, kLoyaltyCode, 5);
    std::memcpy(entry(e) + er::kCode, kLoyaltyCode, 5);
    return kFunctionDone;
}

std::int16_t f_age(Call& c) {
    run_age_verification(c.e);
    return kFunctionDone;
}
std::int16_t f_previous_day(Call& c) {
    if (lines_on_check(c.e)) return refuse(c.e, kOrderNowOpen);
    // The recall's outcome is the dispatch's: a loaded order goes to the entry screen, whose
    // pending-lines key loads its lines; "*LOr" is never a line of the order it recalls.
    std::int16_t outcome = kFunctionFinished;
    recall_previous_day_order(c.e, outcome);
    c.e.state.keys.raw_poll_counter = 0;
    return outcome;
}
std::int16_t f_split(Call& c) {
    run_split_checks_dialog(c.e);
    return kFunctionDone;
}
std::int16_t f_clock(Call& c) {
    clock_in_out(c.e);
    return kFunctionDone;
}
// The outside look-up program picks the code: it goes into the UPC field (and the typed entry),
// and result 18 hands it to the scanned-code path. A card swipe in the entry field ends here.
std::int16_t f_look_up(Call& c) {
    KeyEntryState& k = c.e.state.keys;
    if (k.current_entry[0] == ';') return kFunctionFinished;
    std::int16_t status = 0;
    lookup_upc_code(c.e, k.upc_field, status);
    // No code picked: the entry is cleared; the scanned-code path would take the key's own code
    // for one and make a new SKU record of it.
    if (status != 0) return kFunctionNothingEntered;
    std::memcpy(k.current_entry, k.upc_field, sizeof k.current_entry);
    return 18;
}
std::int16_t f_fuel_order(Call& c) {
    if (lines_on_check(c.e)) return refuse(c.e, kOrderNowOpen);
    std::int16_t outcome = 19;
    recall_fuel_order(c.e, outcome);
    clear_list_view(c.e);
    return outcome;
}
std::int16_t f_gift(Call& c) {
    std::int16_t status = kFunctionDone;
    gift_card_request(c.e, 0, status);
    if (status != 4) c.e.state.functions.gift_card_printed = 1;
    return status;
}

// The functions in table order.
constexpr Function kFunctions[kSpecialFunctions] = {
    f_double,
    f_discount,
    f_act,
    f_tax_level,
    fuel,
    fuel,
    fuel,
    fuel,
    fuel,
    f_room_charge,
    f_duplicate,
    fuel,
    f_manager,
    f_reverse,
    f_show,
    f_sizer,
    f_stripper,
    f_units,
    f_customer_id,
    f_nothing,
    f_card_key0,
    f_card_key4,
    f_no_tax,
    f_all_tax,
    f_void_lines,
    f_send_hook,
    f_card_slot,
    f_cut,
    f_modifier,
    f_nothing,
    f_cot,
    f_cam,
    f_view,
    f_folio,
    f_convert,
    f_out_of_stock,
    f_report,
    f_level_discount,
    f_seat_add,
    f_seat_change,
    f_seat_add,
    f_comp,
    f_percent_off,
    f_stream,
    f_discount_group,
    f_card_refund,
    f_sku,
    f_sku,
    f_loyalty,
    f_age,
    f_nothing,
    f_previous_day,
    f_split,
    f_clock,
    fuel,
    f_look_up,
    f_fuel_order,
    f_gift,
};

// Price entry for the entry modes 1-3 (open price, weighed, counted): the price of the item's
// level goes to price entry with the entry mode as the function number, as item entry's own
// price step hands it over, so that the units and amount prompts are the same.
std::int16_t price_function(Engine& e, std::int16_t mode, double& amount_out) {
    ItemEntryState& s = e.state.item;
    std::uint8_t record[ir::kSize];
    item_record(e, record);
    int level = s.price_level >= 1 && s.price_level <= ir::kPriceLevels ? s.price_level : 1;
    std::int32_t price = platform::get_i32(record + ir::kPrices + 4 * (level - 1));
    double amount = 0;
    char text[er::kAmountLength];
    std::int16_t status = 0;
    enter_item_price(e, kPriceMode, mode, 0, price, amount, text, status);
    char& kind = entry(e)[er::kClassMark];
    if (kind != 'f') kind = 'U';
    if (status == kPriceRefusedStatus) return kFunctionFinished;
    if (status > 0) return kFunctionPriceRefused;
    amount_out = amount;
    return kFunctionDone;
}

}  // namespace

const char* special_function_mnemonic(int index) {
    if (index < 1 || index > kSpecialFunctions) return nullptr;
    return &kMnemonicRows7[(index - 1) / 9][((index - 1) % 9) * 4];
}

std::int16_t special_function_indicator(int index) {
    return index < 1 || index > kSpecialFunctions ? 0 : kIndicators[index - 1];
}

int find_special_function(const char* name) {
    // The table is rebuilt from its rows at every call, as the rows are the table's one source.
    char table[kSpecialFunctions][4];
    for (int i = 1; i <= kSpecialFunctions; ++i) std::memcpy(table[i - 1], special_function_mnemonic(i), 4);
    for (int i = 0; i < kSpecialFunctions; ++i)
        if (std::memcmp(table[i], name, kCompared) == 0) return i + 1;
    return 0;
}

void dispatch_special_function(Engine& e, std::int16_t mode, double amount_in, double& amount_out,
                               std::int16_t& result) {
    FunctionModes& m = e.state.functions;
    m.entry_mode = mode;
    amount_out = 0;
    result = kFunctionDone;
    if (e.state.order.tender_mode == 1) return;
    if (mode >= 1 && mode <= 3) {
        result = price_function(e, mode, amount_out);
        return;
    }
    if (mode != 5) m.function_used = 1;
    const char* name = e.state.item.digits + kDigitsName;
    int index = find_special_function(name);
    if (index == 0) {
        result = kNotAFunction;
        return;
    }
    m.index = static_cast<std::int16_t>(index);
    if (std::int16_t indicator = special_function_indicator(index); indicator > 0)
        update_active_panel(e, indicator, name, kNameLength);
    Call call{e, name, amount_in, amount_out};
    result = kFunctions[index - 1](call);
}

}  // namespace pos::engine
