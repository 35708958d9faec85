// The engine's configuration block: the fields of the parameter records that the engine's
// services consult. The parameter load fills them from the server's records; until then they
// hold the values an engine without parameters runs with.
#pragma once

#include <cstdint>

namespace pos::engine {

struct FacilityParameters {
    // File header "001600".
    std::int16_t message_box_alert = 0;  // offset 210: above 0 = message boxes without the alert
    // Location "001601".
    std::int16_t clock_option = 0;        // offset 144
    std::int16_t amount_mode = 0;         // offset 216: 2 = whole amounts, no decimal point
    std::int32_t conversion_divisor = 0;  // offset 218
    // Terminal record "17ttt" (digit options).
    std::int16_t scanner_port = 0;           // offset 84
    std::int16_t tare_option = 0;            // offset 85
    std::int16_t customer_display_kind = 0;  // offset 86: 3 = pole display
    std::int16_t printer_type = 0;           // offset 88
    std::int16_t key_reader_option = 0;      // offset 92
    std::int16_t check_service_level = 0;    // offset 172
    // Terminal options "001602        tt".
    std::int16_t order_stream_option = 0;    // offset 158: the order stream and order feed
    std::int16_t printer_number = 0;         // offset 174
    std::int16_t table_service = 0;          // offset 204
    std::int16_t key_handling_option = 0;    // offset 222
    std::int16_t pole_message_mode = 0;      // offset 224: 1-5 rotate the pole display's messages
    std::int16_t special_function_option = 0;  // offset 230
    std::int16_t display_scanner_port = 0;   // offset 244: the customer display and scanner port
};

}  // namespace pos::engine
