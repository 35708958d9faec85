// The engine's configuration block: the fields of the parameter records that the engine's
// services consult, with the record and offset each comes from. The parameter load fills them
// from the server's records; until then they hold the values an engine without parameters runs
// with.
#pragma once

#include <cstdint>

namespace pos::engine {

struct FacilityParameters {
    // Location "001601".
    std::int16_t amount_mode = 0;  // offset 216: 2 = whole amounts, no decimal point
    // Terminal record "17ttt" (digit options).
    std::int16_t scanner_port = 0;           // offset 84
    std::int16_t customer_display_kind = 0;  // offset 86: 3 = pole display
    std::int16_t key_reader_option = 0;      // offset 92
    std::int16_t check_service_level = 0;    // offset 172
    // Terminal options "001602        tt".
    std::int16_t order_stream_option = 0;   // offset 158: the order stream and order feed
    std::int16_t key_handling_option = 0;   // offset 222
    std::int16_t pole_message_mode = 0;     // offset 224: 1-5 rotate the pole display's messages
    std::int16_t display_scanner_port = 0;  // offset 244: the customer display and scanner port

    // The item road: item entry, quantity and price, the check-line writer, the check totals and
    // the preset pages. Fields without an offset are terminal parameters whose record the load
    // chooses.
    std::int16_t TaxRates[5] = {};  // location offset 180: ten-thousandths, rate r for tax class r + 1
    std::int16_t tax_codes[3] = {};  // the terminal's three tax codes for item tax codes 1-3
    std::int16_t tax_override_code = 0;
    std::uint16_t maximum_entry = 0;  // terminal options offset 194: cents, 0 = 9999999
    std::int16_t check_limit = 0;     // whole currency units, 0 = none
    std::int16_t retail_mode = 0;     // 1: the check's tax is cut to the cent
    std::int16_t whole_check_tax = 0;  // 1 or more: tax over the whole check, else per split check
    std::int16_t totals_line_off = 0;
    std::int16_t member_savings = 0;
    std::int16_t age_check = 0;          // terminal options offset 228
    std::int16_t SalesClassOfKind[8] = {};
    std::int16_t decimal_quantities = 0;  // 1: typed quantities may carry decimals
    std::int16_t tare_option = 0;         // terminal digit 85
    std::int16_t quick_list_options[2] = {};
    std::int16_t time_pricing = 0;  // location offset 200
    // Terminal offset 94: nine rows (price level, start, end; times as HHMM); the first is the
    // default row. Terminal extension offset 82: four schedules of seven such rows.
    std::int16_t time_rows[9][3] = {};
    std::int16_t time_schedules[4][7][3] = {};
    std::int16_t time_schedules_present = 0;
    std::int16_t groups_by_size = 0;  // a size prefix numbers the item's group by its level
    std::int16_t default_group = 0;   // for group headers whose number is above 100
    std::int16_t preset_set = 0;      // terminal offset 168
    std::int16_t presets_off = 0;
    std::int16_t group_keys_off = 0;
    std::int16_t combine_option = 0;  // terminal options offset 200
    std::int16_t to_go_option = 0;    // terminal options offset 172
    std::int16_t line_digit = 0;      // terminal offset 148: one digit in every check line
    std::int16_t long_text_modifiers = 0;  // 1: modifiers carry their 24-character descriptions
};

}  // namespace pos::engine
