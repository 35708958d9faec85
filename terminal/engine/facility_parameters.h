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
    std::int16_t time_pricing = 0;        // 200
    std::int16_t location_word_212 = 0;   // 212
    std::int16_t checkout_slip = 0;       // 214
    std::uint32_t currency_divisor = 0;   // 218
    std::int16_t employee_site_code = 0;  // 252
    // Terminal record "17ttt".
    std::int16_t digit_options[12] = {};  // offsets 82-93, one digit each (88: printer_type)
    std::int16_t printer_type = 0;
    std::uint8_t terminal_time_rows[54] = {};
    std::uint8_t check_print_options[18] = {};
    std::int16_t terminal_word_166 = 0;
    std::int16_t own_preset_set = 0;  // 168
    std::int16_t terminal_word_170 = 0;
    std::int16_t terminal_word_246 = 0;
    std::int16_t server_order_lines = 0;  // 248
    std::int16_t terminal_word_252 = 0;
    std::int16_t terminal_word_254 = 0;
    std::int16_t scanned_code_form = 0;
    std::int16_t quick_list_options[2] = {0, 0};
    // Terminal options "001602        tt": the words at 150-254, by (offset - 150) / 2.
    std::int16_t option_words[53] = {};
    std::int16_t host_request_result[3] = {};
    // Facility options "001602" and the options text of both option records.
    char options_text[96] = {};
    std::uint8_t option_bytes[8] = {};
    std::int16_t check_header_print[3] = {0, 1, 36};
    // Terminal extension "001607        tt": four schedules of seven rows (level, start, end).
    std::int16_t time_schedules[4][7][3] = {};
    std::int16_t time_schedules_present = 0;
    // Print options "001606        tt".
    char print_options_text[96] = {};
    std::int16_t print_option_words[4] = {};
};

// The settings of the check totals (location and terminal options; the offsets are
// parameter_records.h's).
struct TotalsParameters {
    std::int16_t TaxRates[5] = {};           // location 180: ten-thousandths, class r + 1
    std::int16_t SalesClassOfKind[8] = {};   // location 226: per leading item digit
    std::int16_t check_limit = 0;            // terminal options 194 (0 = none)
    std::int16_t retail_mode = 0;            // terminal options 216
    std::int16_t whole_check_tax = 0;        // terminal options 152
    std::int16_t totals_line_off = 0;        // file header 206
    std::int16_t member_savings = 0;         // file header 214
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
    std::int16_t key_handling_option = 0;   // offset 222
    std::int16_t pole_message_mode = 0;     // offset 224: 1-5 rotate the pole display's messages
    std::int16_t display_scanner_port = 0;  // offset 244: the customer display and scanner port

    // Program load.
    LoadedParameters loaded;
    TotalsParameters totals;
};

}  // namespace pos::engine
