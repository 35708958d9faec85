// The credit simulator's rule table: how it answers each request in a terminal's credit record.
// One rule a line, the first that matches a request answers it; '#' starts a comment line.
//
//   WHAT  AMOUNT  ENDING  ACTION [ARGUMENTS]
//
//   WHAT     card (a card sale, kind 3, also a check), debit (kind 4, or a card request whose
//            tender kind is 'D'), gift (a stored-value card: tender kind 'G'), check (a request
//            with a check code "C0", "C1" or "C2" at the start of its track, or tender kind 'C'),
//            room (room charges: kind 1 guest inquiry, 2 post), or *
//   AMOUNT   * any amount; 28.95 that amount; 10.00-20.00 from 10.00 to 20.00 (digits and one
//            point each): the request's amount (a room charge's: the tender line's amount)
//   ENDING   * any; otherwise what the card number ends with (digits; a check: the digits of its
//            data), or for a room charge what the room or folio text ends with
//   ACTION   approve [CODE [MESSAGE] [TAG=VALUE]...]
//                                       "AP" with the approval code (6 characters, 123456 when
//                                       none) and the message ("APPROVED" when none); the tags
//                                       (last on the line) go into the answer text, below
//            decline [MESSAGE]          "ER", approval "000000", the message ("DECLINED" when none)
//            silent                     never answered
//            late SECONDS ACTION ...    the ACTION's answer, written SECONDS after the request
//            guests NAME|NAME|...       room: '?' and the guest names (at most 8 of 16 characters)
//            posted                     room: "Posted OK"
//            refuse [TEXT]              room: not posted, '/' and the text
//   A room charge's post that carries a chosen guest (the tender's second post) is answered
//   "OK/" and the 16-character guest name by guests and posted rules alike.
//
// The answer text: an approval with tags also fills the 100 characters at record bytes 90-189
// (otherwise they keep the request's bytes), where the card dialogs look for the tags. Positions
// in the text (0-based): blanks at 0-3, at 4-11 the reference (the approval code, '0'-padded on
// the left to 8), then from 12 the tags in the order written, one blank between them:
//   CK=NUMBER        "CK", a blank, the check number (1-8 digits, blank-padded to 8)
//   SV=VALUE         "SV", a blank, the stored-value reference (1-8 digits, blank-padded to 8)
//   DB=VALUE[,FEE]   "DB", a blank, the debit reference (1-8 digits, blank-padded to 8), three
//                    blanks and the fee "%8.2f" ("    0.00" without one): the fee stands 14
//                    characters after the tag
//   B1=AMOUNT, B3=AMOUNT, B4=AMOUNT
//                    the tag and the amount "%10.2f" in the 10 characters after it (gift card
//                    balances and values); AMOUNT * is the request's own amount
// e.g. "approve 654321 APPROVED SV=00004444 B1=10.00 B3=35.00 B4=*"; each tag at most once, and
// an approval code with tags holds no tag's name.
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

enum class Want { kAny, kCard, kDebit, kCheck, kGift, kRoom };
enum class Act { kApprove, kDecline, kSilent, kGuests, kPosted, kRefuse };

// A tag of the answer text: its name ("CK", "SV", "DB", "B1", "B3", "B4"), its value as written
// (digits, or an amount's cents in `cents`), a debit's fee.
struct AnswerTag {
    std::string name;
    std::string value;            // CK, SV, DB: the digits
    long cents = 0;               // B1, B3, B4: the amount
    bool request_amount = false;  // B1, B3, B4 written "*": the request's amount
    long fee_cents = 0;           // DB: the fee
};

// The answer text's width and where its tags begin.
inline constexpr std::size_t kAnswerTextWidth = 100;
inline constexpr std::size_t kFirstTagAt = 12;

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
    std::vector<AnswerTag> tags;      // approve: the answer text's tags
    std::string source;               // the line as written (for the request line printed)
};

// What a rule is matched against.
struct RequestFacts {
    Want what = Want::kCard;  // kCard, kDebit, kCheck, kGift or kRoom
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

// The answer text of an approval with tags, 100 characters (`request_cents`: the request's amount,
// for the tags written "*"); empty for a rule without tags.
std::string answer_text(const Rule& rule, long request_cents);

// The first matching rule; the built-in answer when none matches.
Rule pick_rule(const std::vector<Rule>& rules, const RequestFacts& request);

// The table written to the site when it has none.
extern const char kDefaultRuleTable[];

}  // namespace pos::creditsim
