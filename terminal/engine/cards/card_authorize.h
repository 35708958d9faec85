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
// Card line n, written by the tender screen while the window side has no card dialog to take its
// card: the card is taken by the card entry (swipe, keyed number, keyed approval) and authorized
// through the credit record as the card key's line authorization does, then the card amount and
// tip are verified. result 0 approved, 1 not.
void authorize_card_line_without_dialog(Engine& e, std::int16_t n, std::int16_t& result);
// Whether a check line is a check tender (its item "912..." and one of the site's check captions).
bool is_check_tender_line(const Engine& e, const char* line);
// The card entry dialogue. outcome 0 card ready (on line), 1 nothing, 2 restart, 3 approval
// keyed (local), 4 cancelled.
void enter_card_data(Engine& e, std::uint8_t& key, std::int16_t& length, std::int16_t& outcome);
// The terminal server's card verification for the number (up to 3 tries): accepted = the
// answer's first data byte, type_text = its 2-character card type code; status 0 answered.
void lookup_card_type(Engine& e, const char* number, char* type_text, std::int16_t& accepted, std::int16_t& status);

// What the card and check authorizations share.
namespace cards {

// Keys that the entry prompts and the authorization loop act on.
inline constexpr std::uint8_t kRepeatKey = 6;
inline constexpr std::uint8_t kOverTenderKey = 10;
inline constexpr std::uint8_t kApprovalKey = 33;

enum class Route { kCardTender, kLines, kCheck };

// How one line is authorized: the path, the key that started it (the tender screen's card keys
// 4 and 5), whether the line's own card is sent without an entry (the debit key found card
// lines) and whether the card of the line approved just before goes on (a refund chain).
struct LineAuthorization {
    Route route = Route::kCardTender;
    std::uint8_t key = 0;
    bool line_card = false;
    bool chained = false;
};

inline constexpr std::int16_t kApproved = 0;
inline constexpr std::int16_t kNothingDone = 1;
inline constexpr std::int16_t kCancelled = 2;
inline constexpr std::int16_t kToOverTender = 3;  // the operator's key 10 at the card entry

// Card entry, request, wait and answer for check line n, until it is approved, cancelled or
// ended. On approval `chain` says whether the next pending line goes on with the same card.
std::int16_t authorize_tender_line(Engine& e, LineAuthorization& how, std::int16_t n, bool& chain);

// A swiped text (starting anywhere before its ';' sentinel) into the card entry: track 2, the
// number and the expiry. false, with message 72 or 272 shown, when it cannot be a card.
bool take_swiped_card(Engine& e, const char* text, int n);
// A keyed number's form: false, with message 72 or 272 shown, when it cannot be a card number.
bool keyed_number_acceptable(Engine& e, const char* number, int n);
// Asks for the expiry until a valid one is keyed; false when the operator cleared.
bool enter_card_expiry(Engine& e);
// The keyed approval code (message 640); false when the operator cleared.
bool enter_approval_code(Engine& e);
// The card number as it may be shown: every character but the last four becomes 'x'.
void mask_card_number(const char* number, int n, char* shown);
// The card entry state and the credit record image lose every card datum (the tender ended).
void wipe_card_entry(Engine& e);

}  // namespace cards

}  // namespace pos::engine
