// Card tenders authorized on line: the card tender key of the main loop, the authorization of
// the check's pending card lines, the card keys of the tender and discount screens, and the card
// entry (stored card, swipe, keyed number with expiry and ZIP, keyed approval).
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// The main loop's card tender key: amount, card line, card entry and authorization. result 0
// approved, 1 nothing done, 2 cancelled.
void card_tender_entry_run(Engine& e, std::int16_t& result);
// Authorizes the check's pending card lines (check lines coded "912" with a check caption go to
// the check authorization). result 0 approved, 1 nothing done, 2 cancelled.
void authorize_card_lines(Engine& e, std::int16_t& result);
// The card keys (*Zvf, *Ves) and the card paths of the tender and discount screens: call kind 2
// runs authorize_card_lines and refreshes the totals; other kinds keep the working line's copy
// and answer 1.
void authorize_card_key_run(Engine& e, std::int16_t call_kind, std::int16_t& result);
// The card entry dialogue. outcome 0 card ready (on line), 1 nothing, 2 restart, 3 approval
// keyed (local), 4 cancelled.
void enter_card_data(Engine& e, std::uint8_t& key, std::int16_t& length, std::int16_t& outcome);
// The terminal server's card verification for the number (up to 3 tries): accepted = the
// answer's first data byte, type_text = its 2-character card type code; status 0 answered.
void lookup_card_type(Engine& e, const char* number, char* type_text, std::int16_t& accepted, std::int16_t& status);

}  // namespace pos::engine
