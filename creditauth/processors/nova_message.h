// The NOVA host's request message and the reading of its answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pos::cr {

struct CNovaSettings;

// What the request tells the host besides the record and the settings.
struct NovaCall {
    bool more_waiting = false;  // another request waits: the host is asked to keep the line
    bool first_number = true;   // the call runs on the first authorization number
    std::string_view card_type;
};

// The framed request (STX, text, ETX, check byte); 0 with "Invalid Amount" in `message` when the
// amount cannot be sent.
int FormatNovaRequest(const CNovaSettings& nova, const std::uint8_t* record, const NovaCall& call,
                      std::string& framed, std::string& message);

// Stores the answer (the response as received, STX through ETX) into `answer`, the working copy
// of `request`; the date and time are the host's.
void StoreNovaAnswer(const std::uint8_t* request, std::uint8_t* answer, std::string_view response,
                     std::string_view card_type);

}  // namespace pos::cr
