// The credit simulator's rule table: how it answers each request in a terminal's credit record.
// One rule a line, the first that matches a request answers it; '#' starts a comment line.
//
//   WHAT  AMOUNT  ENDING  ACTION [ARGUMENTS]
//
//   WHAT     card (a card sale, kind 3, also a check), debit (kind 4), check (a card or debit
//            request with a check code), room (room charges: kind 1 guest inquiry, 2 post), or *
//   AMOUNT   * any amount; 28.95 that amount; 10.00-20.00 from 10.00 to 20.00 (digits and one
//            point each): the request's amount (a room charge's: the tender line's amount)
//   ENDING   * any; otherwise what the card number ends with (digits), or for a room charge what
//            the room or folio text ends with
//   ACTION   approve [CODE [MESSAGE]]   "AP" with the approval code (6 characters, 123456 when
//                                       none) and the message ("APPROVED" when none)
//            decline [MESSAGE]          "ER", approval "000000", the message ("DECLINED" when none)
//            silent                     never answered
//            late SECONDS ACTION ...    the ACTION's answer, written SECONDS after the request
//            guests NAME|NAME|...       room: '?' and the guest names (at most 8 of 16 characters)
//            posted                     room: "Posted OK"
//            refuse [TEXT]              room: not posted, '/' and the text
//   A room charge's post that carries a chosen guest (the tender's second post) is answered
//   "OK/" and the 16-character guest name by guests and posted rules alike.
// A request that no rule matches is approved with 123456 (cards) or answered with the guest list
// "GUEST ONE" (rooms).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pos::creditsim {

// A room charge's guest list: at most 8 names of 16 characters.
inline constexpr std::size_t kGuestWidth = 16;
inline constexpr std::size_t kMostGuests = 8;

enum class Want { kAny, kCard, kDebit, kCheck, kRoom };
enum class Act { kApprove, kDecline, kSilent, kGuests, kPosted, kRefuse };

struct Rule {
    Want want = Want::kAny;
    bool any_amount = true;
    long low_cents = 0;
    long high_cents = 0;
    std::string ending;  // empty: any
    Act act = Act::kApprove;
    int delay_seconds = 0;            // late: the answer waits this long
    std::string code;                 // approve: the approval code
    std::string text;                 // the message, the refusal text
    std::vector<std::string> guests;  // guests: the names
    std::string source;               // the line as written (for the request line printed)
};

// What a rule is matched against.
struct RequestFacts {
    Want what = Want::kCard;  // kCard, kDebit, kCheck or kRoom
    long cents = 0;
    std::string ending_of;  // the card number, or the room or folio text
};

// Cents of an amount written as digits with at most one point (and up to two places after
// it); nullopt for anything else.
std::optional<long> parse_cents(std::string_view text);

// One line: a rule, or nullopt with `error` set (empty for a blank or comment line).
std::optional<Rule> parse_rule(std::string_view line, std::string& error);
// The rules of a whole table; each line that is not a rule and not blank or a comment gives an
// error "line N: ...".
std::vector<Rule> parse_rules(std::string_view text, std::vector<std::string>& errors);

// The first matching rule; the built-in answer when none matches.
Rule pick_rule(const std::vector<Rule>& rules, const RequestFacts& request);

// The table written to the site when it has none.
extern const char kDefaultRuleTable[];

}  // namespace pos::creditsim
