// What the fault and call tests compare: the answer a terminal reads back in its credit record,
// the request frames the CES host took, and the modem's ownership event seen from another
// program on the site.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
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
    // The host's date "MMDDYY" and time "HHMM" where the answer takes them from the host; empty:
    // the pinned day and a time from 10:30 on.
    std::string date = {};
    std::string time = {};
    // The 120 bytes the Paymentech check, debit and gift answers lay over 79-198 (the host's
    // answer from its STX, blank-padded); empty: blanks over 79-96, the request's bytes after.
    std::string from_79 = {};
};

ExpectedAnswer approval_of(const std::string& card_type = "VI", int input_type = 2);
ExpectedAnswer refusal_of(const std::string& text, const std::string& card_type = "VI", int input_type = 2);

// The answered record against `want`: status 2, type 13, the code, the text blank-padded to 30,
// the approval, the pinned day 03/14/24 and a time from 10:30 on at most `elapsed_ms` later (or
// the host's date and time that `want` gives), the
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

// STX, `text`, ETX and the check byte: the XOR of the low seven bits of the text's bytes and ETX.
std::string framed(const std::string& text);

// One message of the exchange journal, its pieces joined: direction '1' sent to the host, '2'
// received; trailing blanks of its last piece dropped.
struct JournalMessage {
    char direction = 0;
    std::string text;
    bool operator==(const JournalMessage&) const = default;
};
void PrintTo(const JournalMessage& m, std::ostream* os);
std::vector<JournalMessage> journal_messages(const std::vector<QueueRecord>& records);
// The journal records that hold `messages` (105 characters of text each).
std::size_t journal_record_count(const std::vector<JournalMessage>& messages);
// Polls until ORDER.QUE holds at least `count` journal records; they, as many as there are.
std::vector<QueueRecord> journal_records_once(const CreditSite& site, std::size_t count,
                                              int limit_ms = 60000);

// The calls that came after the first `from`, once the last of them has ended (the worker hangs
// up after the answer is written back), or as they stand after `limit_ms`.
std::vector<modemsim::CallRecord> calls_since(modemsim::ModemSim& modem, std::size_t from,
                                              int limit_ms = 60000);
// What the terminal sent on a call besides its request frames: NAKs, ACKs, EOT, DLE EOT.
std::string terminal_controls(const modemsim::CallRecord& call);

// Polls until TKV_CR has taken terminal n's request: it clears the token from 1 once the
// request is queued.
bool request_taken(CreditSite& site, int terminal, int limit_ms = 60000);
// Posts each request from its terminal while the modem keeps every dial's result back, and lets
// the call go on only once TKV_CR has queued them all, so that all of them wait for the first
// call whatever the pace of the programs. The images written, in order (empty when a post
// failed, or when a request was not taken: then the failure says which).
::testing::AssertionResult post_all_before_the_call(CreditSite& site,
                                                    const std::vector<std::pair<int, CardRequest>>& requests,
                                                    std::vector<Record>& posted);

// Creates "TKV_ACQUIRE_MODEM_<port>" as another program would; true once it was new, so that
// `owner` then owns the modem. A handle to an event that someone else holds is let go again.
bool take_modem_ownership(platform::NamedEvent& owner, const std::string& port, int limit_ms);
// Whether a program other than this one owns the modem on `port` now.
bool modem_owned_elsewhere(const std::string& port);

}  // namespace pos::cr::e2e
