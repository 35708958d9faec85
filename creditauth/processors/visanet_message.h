// The VisaNet host's request message, the reading of its answer and the way its answer is
// journaled.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "creditauth/exchange/exchange_journal.h"

namespace pos::cr {
class CCreditAuthConfig;
}

namespace pos::cr::visanet {

// The framed request (STX, text, ETX, check byte). Takes the next three-digit transaction number
// from `config` only when the request can be built; 0 with "Invalid Amount" in `message` when
// the amount text is empty or has no decimal point. A `resend_count` above 0 marks the request
// as sent again; `more_requests` asks the host to keep the line for the next one ("K2.").
int FormatVisaNetRequest(CCreditAuthConfig& config, const std::uint8_t* record, int resend_count,
                         bool more_requests, std::string& framed, std::string& message);

// The fields of an answer, each at its width (blanks where the answer's text ended).
struct VisaNetAnswer {
    std::string result;    // "00" and "85" approve
    std::string approval;  // 6
    std::string date;      // MMDDYY
    std::string time;      // HHMM (the host sends seconds too)
    std::string message;   // trimmed
};
// `response` as received: STX at position 0, through ETX (the check byte may follow).
VisaNetAnswer ParseVisaNetAnswer(std::string_view response);

// Stores the answer into `answer`, the working copy of `request`.
void StoreVisaNetAnswer(const std::uint8_t* request, std::uint8_t* answer, std::string_view response,
                        std::string_view card_type);

// The received text as the journal keeps it: the text between STX and ETX, then "<03>" and,
// when a check byte follows the ETX, that byte as two hexadecimal digits in "<>".
std::string VisaNetJournalText(std::string_view response);

// The journal records of one exchange made at `now`: the request's text (STX and ETX off), then,
// when one was received, the response as VisaNetJournalText gives it.
std::vector<ExchangeJournalRecord> VisaNetJournalRecords(std::string_view request, std::string_view response,
                                                         const std::tm& now);

}  // namespace pos::cr::visanet
