// The NDC and Global Payments host's messages: the purchase and return request, the check
// verification request, and the reading of its answers, whose fields are cut at FS.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace pos::cr {

struct CNdcSettings;

// The framed purchase or return request for a record whose card type is `card_type`;
// `more_requests` asks the host to keep the line. 0 with "Invalid Amount" in `message` when the
// amount cannot be sent.
int FormatNdcPurchaseRequest(const CNdcSettings& ndc, const std::uint8_t* record, std::string_view card_type,
                             bool more_requests, std::string& framed, std::string& message);

// The framed check verification request, dated `now`. 0 with "Invalid Amount" in `message`.
int FormatNdcCheckRequest(const CNdcSettings& ndc, const std::uint8_t* record, bool more_requests,
                          const std::tm& now, std::string& framed, std::string& message);

// What an answer says. `date` and `time` are empty when the host did not give them.
struct NdcAnswer {
    std::string code = "ER";
    std::string message = "Auth Error";
    std::string approval;
    std::string date;  // MMDDYY
    std::string time;  // HHMM
};
// `response` is the answer as received, STX through ETX; `check` says which request it answers.
NdcAnswer ParseNdcAnswer(std::string_view response, bool check);

// Stores the answer to `request` into `answer`, its working copy. Date and time are the host's,
// or `now` when it gave none; the card type is the looked-up code, so that nothing of the request
// stays in the answer's bytes.
void StoreNdcAnswer(const std::uint8_t* request, std::uint8_t* answer, std::string_view response,
                    std::string_view card_type, const std::tm& now);

}  // namespace pos::cr
