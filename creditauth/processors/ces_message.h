// The CES host's request message and the reading of its answer.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace pos::cr {

struct CCesSettings;

// What an amount text is to the CES host. Its request has no refund: a refund ("-25.00") is
// refused unsent, as is an amount that is not money as a person writes it (digits and one
// point) or one above the site's bound.
enum class CesAmount { kSale, kInvalid, kRefund, kOverLimit };

// The amount in cents of the record's amount text (at least 100, the host's smallest), when it
// is a sale of at most `maximum_cents`.
CesAmount CesAmountCents(std::string_view amount_text, std::int64_t maximum_cents, std::int64_t& cents);

// The answer a request gets for an amount that is no sale: "Invalid Amount", "Refund Not
// Accepted" or "Amount Over Limit".
const char* CesAmountRefusal(CesAmount amount);

// The framed request (STX, text, ETX, check byte) for a record whose card type is `card_type`.
// 0 with the refusal in `message` when the amount cannot be sent.
int FormatCesRequest(const CCesSettings& ces, const std::uint8_t* record, std::string_view card_type,
                     std::string& framed, std::string& message);

// The answer's two fields: A (the code and approval, or the refusal text) and B (the date MMDD).
struct CesAnswer {
    std::string field_a;
    std::string field_b;
};
CesAnswer ParseCesAnswer(std::string_view response);

// Stores the answer (the response as received, STX through ETX) into `answer`, the working copy
// of `request`, at local time `now`.
void StoreCesAnswer(const std::uint8_t* request, std::uint8_t* answer, std::string_view response,
                    std::string_view card_type, const std::tm& now);

}  // namespace pos::cr
