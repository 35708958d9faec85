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
};

}  // namespace pos::engine
