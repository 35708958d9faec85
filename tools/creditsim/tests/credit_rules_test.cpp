// The rule table: how a line is read, which lines are refused, and which rule answers a request.
#include "tools/creditsim/credit_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pos::creditsim {
namespace {

// Each text goes through parse_cents alone, and an accepted one comes back in whole cents: "28.9"
// reads its single decimal as tenths and gives 2890, and ".50" needs no digit before the point. A
// lone point, a third decimal, a comma, a sign or an exponent yields no value at all instead of a
// rounded one.
TEST(CreditRules, AmountsAreDigitsWithOnePoint) {
    struct Case {
        const char* text;
        long cents;  // -1: refused
    } cases[] = {{"28.95", 2895},   {"28", 2800},  {"28.9", 2890}, {".50", 50},    {"0", 0},
                 {"100.00", 10000}, {"", -1},      {".", -1},      {"28.955", -1}, {"2,00", -1},
                 {"-5", -1},        {"1.2.3", -1}, {"12a", -1},    {"1e3", -1}};
    for (const Case& c : cases) {
        auto cents = parse_cents(c.text);
        // A negative number can serve as the mark for refusal because no accepted amount is
        // negative: "-5" is itself among the refused texts.
        if (c.cents < 0) {
            EXPECT_FALSE(cents) << c.text;
        } else {
            // ASSERT_TRUE leaves the test on failure, so the line after it does not dereference an
            // empty result.
            ASSERT_TRUE(cents) << c.text;
            EXPECT_EQ(*cents, c.cents) << c.text;
        }
    }
}

// A rule line reads as request, amount, card or room ending, action, and then the action's own
// arguments. The samples take one action after another and check the fields that its arguments
// land in.
TEST(CreditRules, EachActionIsReadWithItsArguments) {
    std::string error;
    auto approve = parse_rule("card * * approve 654321 GOOD TO GO", error);
    ASSERT_TRUE(approve) << error;
    EXPECT_EQ(approve->act, Act::kApprove);
    EXPECT_EQ(approve->code, "654321");
    EXPECT_EQ(approve->text, "GOOD TO GO");

    // With nothing after the action, the approval falls back to a fixed code and message, so a
    // rule for a plain approval needs neither.
    auto plain = parse_rule("card * * approve", error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(plain->code, "123456");
    EXPECT_EQ(plain->text, "APPROVED");

    // Leading blanks and runs of blanks between the fields do not matter. The range 10.00-20.00
    // turns into 1000 and 2000 cents with any_amount off, and the ending stays text, so the zeros
    // of 0002 survive.
    auto decline = parse_rule("  card  10.00-20.00  0002  decline DENIED [755]", error);
    ASSERT_TRUE(decline) << error;
    EXPECT_EQ(decline->act, Act::kDecline);
    EXPECT_EQ(decline->text, "DENIED [755]");
    EXPECT_FALSE(decline->any_amount);
    EXPECT_EQ(decline->low_cents, 1000);
    EXPECT_EQ(decline->high_cents, 2000);
    EXPECT_EQ(decline->ending, "0002");

    // "late" is a prefix and not an act of its own: 15 goes to delay_seconds and the rest is read
    // as an ordinary action, which is why act is kDecline here.
    auto late = parse_rule("debit * * late 15 decline SLOW NO", error);
    ASSERT_TRUE(late) << error;
    EXPECT_EQ(late->want, Want::kDebit);
    EXPECT_EQ(late->act, Act::kDecline);
    EXPECT_EQ(late->delay_seconds, 15);
    EXPECT_EQ(late->text, "SLOW NO");

    // A room's ending may hold more than digits, unlike a card's. The names are split at '|' and
    // lose the blanks around it.
    auto guests = parse_rule("room * H/12 guests SMITH JOHN | DOE JANE", error);
    ASSERT_TRUE(guests) << error;
    EXPECT_EQ(guests->ending, "H/12");
    EXPECT_EQ(guests->guests, (std::vector<std::string>{"SMITH JOHN", "DOE JANE"}));

    auto refuse = parse_rule("room * * refuse CHECKED OUT", error);
    ASSERT_TRUE(refuse) << error;
    EXPECT_EQ(refuse->act, Act::kRefuse);
    EXPECT_EQ(refuse->text, "CHECKED OUT");

    // A comment or a blank line gives no rule but leaves the error empty. That is how a caller
    // tells a line to skip from a line to report.
    EXPECT_FALSE(parse_rule("# a comment", error));
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(parse_rule("   ", error));
    EXPECT_TRUE(error.empty());
}

TEST(CreditRules, LinesThatAreNoRuleAreRefusedWithTheirLineNumber) {
    // The lines without a note of their own fail on size or shape: a guest name of 17 characters,
    // a list of nine guests, and a line that ends before its action.
    const char* bad[] = {
        "cash * * approve",                // no such request
        "card 12,50 * approve",            // not an amount
        "card 20.00-10.00 * approve",      // a range backwards
        "card * 11x1 approve",             // a card ending is digits
        "card * * approve 1234567",        // approval of 7
        "card * * silent now",             // stray words
        "card * * late 5 silent",          // a late answer is an answer
        "card * * late 601 approve",       // too late
        "card * * late 5 late 5 approve",  // once
        "card * * guests A",               // a room answer for a card
        "room * * approve",                // a card answer for a room
        "room * * guests 12345678901234567",
        "room * * guests A|B|C|D|E|F|G|H|I",
        "card * *",
    };
    for (const char* line : bad) {
        // The string is made anew for each line, so a message found below was set by that very
        // line and not left over from an earlier one.
        std::string error;
        EXPECT_FALSE(parse_rule(line, error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
    std::vector<std::string> errors;
    auto rules = parse_rules("# rules\ncard * * approve\n\nroom * * bogus\n", errors);
    EXPECT_EQ(rules.size(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the wording of the reason open.
    EXPECT_EQ(errors[0].rfind("line 4: ", 0), 0u) << errors[0];
}

// The cases run against the built-in table, so a change to kDefaultRuleTable must be matched here.
// 9999 and 10000 cents sit on either side of a limit: 99.99 is approved and 100.00 gets "CALL
// CENTER". The debit case ending 0002 is approved, which shows that the card rule for that ending
// does not reach debit requests.
TEST(CreditRules, TheFirstMatchingRuleAnswers) {
    std::vector<std::string> errors;
    const auto rules = parse_rules(kDefaultRuleTable, errors);
    // errors[0] is evaluated only when the assertion fails, and then the list has at least one
    // entry.
    ASSERT_TRUE(errors.empty()) << errors[0];
    struct Case {
        Want what;
        long cents;
        const char* ending_of;
        Act act;
        // Holds the code for an approval and the message for a decline or a refusal. For silent
        // and guest answers it is empty and is not compared.
        const char* code_or_text;
        int delay;
    } cases[] = {
        {Want::kCard, 2895, "4111111111111111", Act::kApprove, "123456", 0},
        {Want::kCard, 2895, "4000000000000002", Act::kDecline, "DENIED [755]", 0},
        {Want::kCard, 2895, "4000000000000010", Act::kSilent, "", 0},
        {Want::kCard, 2895, "4000000000000028", Act::kApprove, "654321", 20},
        {Want::kCard, 9999, "4111111111111111", Act::kApprove, "123456", 0},
        {Want::kCard, 10000, "4111111111111111", Act::kDecline, "CALL CENTER", 0},
        {Want::kCheck, 2895, "123456789", Act::kApprove, "222222", 0},
        {Want::kDebit, 2895, "4111111111111111", Act::kApprove, "333333", 0},
        {Want::kDebit, 2895, "4000000000000002", Act::kApprove, "333333", 0},
        {Want::kRoom, 2895, "H/1234", Act::kGuests, "", 0},
        {Want::kRoom, 2895, "999", Act::kRefuse, "NO SUCH ROOM", 0},
        {Want::kGift, 0, "6012345678901234", Act::kApprove, "444444", 0},
        {Want::kGift, 2500, "6012345678901234", Act::kApprove, "444444", 0},
        {Want::kGift, 1250, "6012345678900002", Act::kDecline, "CARD NOT ACTIVE", 0},
        {Want::kGift, 100000, "6012345678901234", Act::kApprove, "444444", 0},
    };
    for (const Case& c : cases) {
        const Rule r = pick_rule(rules, RequestFacts{c.what, c.cents, c.ending_of});
        EXPECT_EQ(r.act, c.act) << c.ending_of << " " << c.cents;
        if (c.act == Act::kApprove) {
            EXPECT_EQ(r.code, c.code_or_text) << c.ending_of;
        } else if (c.act == Act::kDecline || c.act == Act::kRefuse) {
            EXPECT_EQ(r.text, c.code_or_text) << c.ending_of;
        }
        // The delay is compared for every act, so a 0 in the table also guards against a rule
        // becoming late by mistake; only the card ending 0028 waits, for 20 seconds.
        EXPECT_EQ(r.delay_seconds, c.delay) << c.ending_of;
    }
}

// Words of the form NAME=value at the end of an approval are taken off its message, together with
// the blanks before them: "GOOD TO GO" ends at its last letter although two blanks follow it.
TEST(CreditRules, AnApprovalsTagsComeAfterItsMessage) {
    std::string error;
    auto gift = parse_rule("gift * * approve 654321 GOOD TO GO  SV=4444 B1=10.00 B3=35 B4=*", error);
    ASSERT_TRUE(gift) << error;
    EXPECT_EQ(gift->want, Want::kGift);
    EXPECT_EQ(gift->code, "654321");
    EXPECT_EQ(gift->text, "GOOD TO GO");
    ASSERT_EQ(gift->tags.size(), 4u);
    EXPECT_EQ(gift->tags[0].name, "SV");
    EXPECT_EQ(gift->tags[0].value, "4444");
    EXPECT_EQ(gift->tags[1].name, "B1");
    // Amount tags are held in cents, with or without decimals: 10.00 gives 1000 and 35 gives 3500.
    // A '*' sets request_amount in place of a fixed sum.
    EXPECT_EQ(gift->tags[1].cents, 1000);
    EXPECT_EQ(gift->tags[2].cents, 3500);
    EXPECT_FALSE(gift->tags[2].request_amount);
    EXPECT_TRUE(gift->tags[3].request_amount);

    // Tags without a message or a code: the default ones.
    auto bare = parse_rule("debit * * approve DB=00003333,0.50", error);
    ASSERT_TRUE(bare) << error;
    EXPECT_EQ(bare->code, "123456");
    EXPECT_EQ(bare->text, "APPROVED");
    ASSERT_EQ(bare->tags.size(), 1u);
    // The value is split at the comma: the reference stays text and keeps its leading zeros, while
    // the fee 0.50 becomes 50 cents.
    EXPECT_EQ(bare->tags[0].value, "00003333");
    EXPECT_EQ(bare->tags[0].fee_cents, 50);

    // A late approval keeps its tags; a decline's words are all its message.
    auto late = parse_rule("check * * late 5 approve 222222 CK=1001", error);
    ASSERT_TRUE(late) << error;
    EXPECT_EQ(late->delay_seconds, 5);
    ASSERT_EQ(late->tags.size(), 1u);
    EXPECT_EQ(late->tags[0].name, "CK");
    auto decline = parse_rule("gift * * decline NO FUNDS B1=0.00", error);
    ASSERT_TRUE(decline) << error;
    EXPECT_EQ(decline->text, "NO FUNDS B1=0.00");
    EXPECT_TRUE(decline->tags.empty());

    // Tags are checked when the rule is read, not when it answers. The fee 100000, for example,
    // written with its cents as 100000.00, takes nine characters where eight are allowed.
    const char* bad[] = {
        "gift * * approve 1 OK B1=10.00 MORE",  // a word after the tags
        "gift * * approve 1 OK B1=1.2.3",       // not an amount
        "gift * * approve 1 OK B1=",            // no amount
        "gift * * approve 1 OK B1=5 B1=6",      // twice
        "check * * approve 1 OK CK=123456789",  // nine digits
        "check * * approve 1 OK CK=12A4",       // not digits
        "gift * * approve 1 OK SV=",            // no value
        "debit * * approve 1 OK DB=1234,x",     // a fee that is no amount
        "debit * * approve 1 OK DB=,0.50",      // no reference
        "debit * * approve 1 OK DB=1,100000",   // a fee wider than its 8 characters
        "gift * * approve SV1234 OK SV=1",      // the code holds a tag's name
        "gift * * approve 1DB OK B1=1",
        "toy * * approve",  // no such request
    };
    for (const char* line : bad) {
        EXPECT_FALSE(parse_rule(line, error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
}

TEST(CreditRules, GiftAndDebitRulesAnswerTheirOwnRequests) {
    std::vector<std::string> errors;
    // The check rule has to stand before the card rule. A card rule takes checks too, so in the
    // opposite order the check request would stop at "CARD".
    const auto rules = parse_rules(
        "gift * * decline GIFT\ndebit * * decline DEBIT\ncheck * * decline CHECK\ncard * * decline CARD\n",
        errors);
    ASSERT_TRUE(errors.empty());
    struct Case {
        Want what;
        const char* text;
    } cases[] = {
        {Want::kGift, "GIFT"}, {Want::kDebit, "DEBIT"}, {Want::kCheck, "CHECK"}, {Want::kCard, "CARD"}};
    for (const Case& c : cases)
        EXPECT_EQ(pick_rule(rules, RequestFacts{c.what, 100, "1"}).text, c.text) << c.text;
    // A card rule takes checks too, never gift or debit cards; * takes them all.
    const auto card_only = parse_rules("card * * decline CARD\n", errors);
    EXPECT_EQ(pick_rule(card_only, RequestFacts{Want::kCheck, 100, "1"}).act, Act::kDecline);
    // No rule fits a gift or a debit request here, so the approval comes from the answer given
    // when nothing matches, not from the table.
    EXPECT_EQ(pick_rule(card_only, RequestFacts{Want::kGift, 100, "1"}).act, Act::kApprove);
    EXPECT_EQ(pick_rule(card_only, RequestFacts{Want::kDebit, 100, "1"}).act, Act::kApprove);
    const auto any = parse_rules("* * * decline ANY\n", errors);
    EXPECT_EQ(pick_rule(any, RequestFacts{Want::kGift, 100, "1"}).text, "ANY");
}

TEST(CreditRules, AnyRuleLeavesRoomsToRoomRulesUnlessSilentAndNoMatchHasAnAnswer) {
    std::vector<std::string> errors;
    const auto rules = parse_rules("* * * decline NO\n", errors);
    EXPECT_EQ(pick_rule(rules, RequestFacts{Want::kDebit, 100, "1"}).act, Act::kDecline);
    // The decline for any request is passed over for a room, and a built-in guest list with one
    // name answers instead.
    const Rule room = pick_rule(rules, RequestFacts{Want::kRoom, 100, "101"});
    EXPECT_EQ(room.act, Act::kGuests);
    EXPECT_EQ(room.guests, std::vector<std::string>{"GUEST ONE"});
    // Silence is the exception: under a '*' rule it applies to a room as well, even one with an
    // empty ending.
    EXPECT_EQ(pick_rule(parse_rules("* * * silent\n", errors), RequestFacts{Want::kRoom, 1, ""}).act,
              Act::kSilent);
    // An empty table still answers, with the same default code that a bare approve rule gets.
    const Rule none = pick_rule({}, RequestFacts{Want::kCard, 100, "4111111111111111"});
    EXPECT_EQ(none.act, Act::kApprove);
    EXPECT_EQ(none.code, "123456");
}

}  // namespace
}  // namespace pos::creditsim
