// The American Express host's request message and the reading of its answer.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace pos::cr {

struct CAmxSettings;

// The framed request (STX, text, ETX, check byte); 0 with "Invalid Amount" in `message` when the
// amount cannot be sent.
int FormatAmxRequest(const CAmxSettings& amx, const std::uint8_t* record, std::string& framed,
                     std::string& message);

// Stores the answer (the response as received, STX through ETX) into `answer`, the working copy
// of `request`, at local time `now`.
void StoreAmxAnswer(const std::uint8_t* request, std::uint8_t* answer, std::string_view response,
                    std::string_view card_type, const std::tm& now);

}  // namespace pos::cr
