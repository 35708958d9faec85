// The engine's configuration block: the fields of the parameter records that the engine's
// services consult, with the record and offset each comes from. The parameter load fills them
// from the server's records; until then they hold the values an engine without parameters runs
// with.
#pragma once

#include <cstdint>

namespace pos::engine {

// The fields that program load fills from the parameter records (loaded whole by
// unpack_parameter_record; the offsets are parameter_records.h's).
struct LoadedParameters {
    // File header "001600": the words at 202-248, by (offset - 202) / 2.
    std::int16_t header_words[24] = {};
    std::int16_t item_count_option = 0;  // header 234: item counts kept by posting
    // Location "001601".
    char location_text[48] = {};
    std::int16_t clock_option = 0;  // 144
    std::int16_t entry_style = 0;   // 150: 1 = the first caption set
    std::uint8_t discount_options[18] = {};
    std::int16_t location_word_212 = 0;   // 212
    std::int16_t checkout_slip = 0;       // 214
    std::uint32_t currency_divisor = 0;   // 218
    std::int16_t employee_site_code = 0;  // 252
    // Terminal record "17ttt".
    std::int16_t digit_options[12] = {};  // offsets 82-93, one digit each (88: printer_type)
    std::int16_t printer_type = 0;
    std::uint8_t check_print_options[18] = {};
    std::int16_t terminal_word_166 = 0;
    std::int16_t own_preset_set = 0;  // 168
    std::int16_t terminal_word_170 = 0;
    std::int16_t terminal_word_246 = 0;
    std::int16_t server_order_lines = 0;  // 248
    std::int16_t terminal_word_252 = 0;
    std::int16_t terminal_word_254 = 0;
    std::int16_t scanned_code_form = 0;
    // Terminal options "001602        tt": the words at 150-254, by (offset - 150) / 2.
    std::int16_t option_words[53] = {};
    std::int16_t host_request_result[3] = {};
    // Facility options "001602" and the options text of both option records.
    char options_text[96] = {};
    std::uint8_t option_bytes[8] = {};
    std::int16_t check_header_print[3] = {0, 1, 36};
    // Print options "001606        tt".
    char print_options_text[96] = {};
    std::int16_t print_option_words[4] = {};
};

// The settings of the check totals and the tax (location, file header and terminal options; the
// offsets are parameter_records.h's). The terminal's three tax codes and the override code have
// no place among the parameter records: until one is given a terminal taxes an item's code 1-3
// as that code and has no override code.
struct TotalsParameters {
    std::int16_t TaxRates[5] = {};          // location 180: ten-thousandths, rate r for tax class r + 1
    std::int16_t SalesClassOfKind[8] = {};  // location 226: per leading item digit
    // Terminal options 194: the check limit in whole currency units (0 = none). Quantity and
    // price entry read the same word as the maximum entry in cents (maximum_entry()).
    std::int16_t check_limit = 0;
    std::int16_t retail_mode = 0;      // terminal options 216: 1 = the check's tax is cut to the cent
    std::int16_t whole_check_tax = 0;  // terminal options 152: 1 or more = over the whole check, else per split
    std::int16_t totals_line_off = 0;  // file header 206: 1 = no totals line
    std::int16_t member_savings = 0;   // file header 214: above 0 = member promotions are active
    std::int16_t age_check = 0;        // terminal options 228: 1 = the totals pass runs the age check
    std::int16_t tax_codes[3] = {1, 2, 3};  // what an item's tax code 1-3 becomes
    std::int16_t tax_override_code = 0;

    // Cents, 0 = 9999999.
    std::uint16_t maximum_entry() const { return static_cast<std::uint16_t>(check_limit); }
};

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
    std::int16_t feed_prefix = 0;           // offset 252: the order feed's four prefix digits
    std::int16_t key_handling_option = 0;   // offset 222
    std::int16_t pole_message_mode = 0;     // offset 224: 1-5 rotate the pole display's messages
    std::int16_t display_scanner_port = 0;  // offset 244: the customer display and scanner port
    std::int16_t scale_slot = 0;            // offset 188: the scale's port slot 1-7; else no scale

    // Item entry, quantity and price, the check-line writer and the preset pages. Fields without
    // a record have no place among the parameter records and keep the values shown.
    std::int16_t time_pricing = 0;  // location 200: 1 = the price level from the time schedules
    // Terminal 94: nine rows (price level, start, end; times as HHMM); the first is the default
    // row. Terminal extension 82: four schedules of seven such rows. Item entry prices by the
    // first eight rows and copies a scheduled item's schedule over rows 2-8, which keep it until
    // the next scheduled item or the next load of the terminal record.
    std::int16_t time_rows[9][3] = {};
    std::int16_t time_schedules[4][7][3] = {};
    std::int16_t time_schedules_present = 0;  // 1 once the terminal extension was read
    // Set by the terminal record (the first to 1) and cleared by the terminal options.
    std::int16_t quick_list_options[2] = {};
    std::int16_t tare_option = 0;     // terminal digit 85: 1 = tare entry and the tare keys
    std::int16_t line_digit = 0;      // terminal 148 (first word): one digit in every check line
    std::int16_t combine_option = 0;  // terminal options 200: 1 = repeated items are merged
    std::int16_t decimal_quantities = 0;   // 1: typed quantities may carry decimals
    std::int16_t groups_by_size = 0;       // a size prefix numbers the item's group by its level
    std::int16_t default_group = 0;        // for group headers whose number is above 100
    std::int16_t presets_off = 0;          // 1: no preset panel
    std::int16_t group_keys_off = 0;       // 1: no item group keys
    std::int16_t long_text_modifiers = 0;  // 1: modifiers carry their 24-character descriptions
    // 500: the price of a "191" book price code is raised by 1.05 / 1.03 (no parameter record holds it).
    std::int16_t book_price = 0;

    // Program load.
    LoadedParameters loaded;
    TotalsParameters totals;
};

}  // namespace pos::engine
