// What the fault and call tests compare: the answer a terminal reads back in its credit record,
// the request frames the CES host took, and the modem's ownership event seen from another
// program on the site.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "creditauth/program/tests_e2e/credit_site.h"
#include "platform/named_event.h"
#include "tools/modemsim/sim_behaviour.h"

namespace pos::cr::e2e {

// The answer a terminal must read back.
struct ExpectedAnswer {
    std::string code;      // "AP" or "ER"
    std::string text;      // the message, before its padding to 30
    std::string approval;  // "000000" in the credit program's own refusals
    int input_type = 2;    // 1 for a swiped card, 2 for a keyed one
    std::string card_type;
};

ExpectedAnswer approval_of(const std::string& card_type = "VI", int input_type = 2);
ExpectedAnswer refusal_of(const std::string& text, const std::string& card_type = "VI", int input_type = 2);

// The answered record against `want`: status 2, type 13, the code, the text blank-padded to 30,
// the approval, the pinned day 03/14/24, a time from 10:30 on at most `elapsed_ms` later, the
// input type byte, the card type, "000", blanks over the rest of the track field (79-96) and the
// request's own bytes from 97 on as `posted` holds them.
::testing::AssertionResult answered_as(const Record& answer, const Record& posted, const ExpectedAnswer& want,
                                       std::int64_t elapsed_ms);

// Milliseconds of the monotonic clock since `since_ms`.
std::int64_t ms_since(std::int64_t since_ms);

// The numbers dialled, one per call, in order.
std::vector<std::string> dialled_numbers(const std::vector<modemsim::CallRecord>& calls);
// Every request frame of every call, in order.
std::vector<std::string> request_frames(const std::vector<modemsim::CallRecord>& calls);
// Whether a CES request frame asks for `cents` ("2500" for 25.00): its amount field stands
// between the "11" field and the card.
bool asks_for_cents(const std::string& frame, const std::string& cents);
std::size_t count_of(const std::string& bytes, char c);

// Creates "TKV_ACQUIRE_MODEM_<port>" as another program would; true once it was new, so that
// `owner` then owns the modem. A handle to an event that someone else holds is let go again.
bool take_modem_ownership(platform::NamedEvent& owner, const std::string& port, int limit_ms);
// Whether a program other than this one owns the modem on `port` now.
bool modem_owned_elsewhere(const std::string& port);

}  // namespace pos::cr::e2e
