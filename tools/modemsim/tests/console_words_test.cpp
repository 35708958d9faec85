// The console's words for the host's conduct and a number's result, as a person types them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/modemsim/modem_console.h"

namespace pos::modemsim {
namespace {

// Typed console lines are split at whitespace by `words`, handed to the parsers for scenarios,
// host kinds and dial outcomes, and the fields they fill are checked. A scenario test reuses one
// HostScenario from parse to parse, so several checks look at a field set by an earlier line and
// expect its default back: a successful parse replaces the whole scenario rather than adding to
// it. The order of the lines inside such a test therefore matters. Each scenario test ends with
// lines that must be refused.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

TEST(ConsoleWords, ScenariosTakeTheirArgumentsInSecondsAndWords) {
    HostScenario s;
    std::string error;
    ASSERT_TRUE(parse_scenario(words("dc2 5 20"), &s, &error));
    EXPECT_EQ(s.keepalive_every_ms, 5000);
    EXPECT_EQ(s.keepalive_for_ms, 20000);
    // Seconds may carry a fraction: 2.5 becomes 2500 ms.
    ASSERT_TRUE(parse_scenario(words("slow 2.5"), &s, &error));
    EXPECT_EQ(s.answer_delay_ms, 2500);
    // The text arrives as three words, so the parser has to join them again with single spaces.
    ASSERT_TRUE(parse_scenario(words("decline NO SUCH CARD"), &s, &error));
    EXPECT_EQ(s.decline_text, "NO SUCH CARD");
    ASSERT_TRUE(parse_scenario(words("approve 654321"), &s, &error));
    EXPECT_EQ(s.approval, "654321");
    // The decline text of the line before must be gone, or the host would hold both an approval
    // and a refusal.
    EXPECT_EQ(s.decline_text, "");
    ASSERT_TRUE(parse_scenario(words("drop ack"), &s, &error));
    EXPECT_EQ(s.drop, CarrierDrop::kAfterAck);
    ASSERT_TRUE(parse_scenario(words("badlrc 4"), &s, &error));
    EXPECT_EQ(s.bad_lrcs, 4);
    // The empty line splits into no words at all, so the parser must cope with an empty vector.
    // "dc2 5" gives the interval without the duration, and "approveX" shows that a command word
    // has to match whole.
    for (const char* wrong : {"nak", "decline", "dc2 5", "drop sideways", "approveX", ""})
        EXPECT_FALSE(parse_scenario(words(wrong), &s, &error)) << wrong;
}

TEST(ConsoleWords, DepositHostsScenariosAndTheMessageTheyFallOn) {
    HostScenario s;
    std::string error;
    ASSERT_TRUE(parse_scenario(words("code QD"), &s, &error));
    EXPECT_EQ(s.deposit_code, "QD");
    EXPECT_FALSE(s.short_deposit_answer);
    ASSERT_TRUE(parse_scenario(words("code GB short"), &s, &error));
    EXPECT_TRUE(s.short_deposit_answer);
    ASSERT_TRUE(parse_scenario(words("ackack"), &s, &error));
    EXPECT_TRUE(s.repeat_ack);
    // Without a number the repeated ACK falls on message 2, while `refuse` below falls on message
    // 1: the default belongs to the command.
    EXPECT_EQ(s.fault_message, 2);
    ASSERT_TRUE(parse_scenario(words("ackack 4"), &s, &error));
    EXPECT_EQ(s.fault_message, 4);
    ASSERT_TRUE(parse_scenario(words("header none"), &s, &error));
    // "none" is a keyword here and is stored as an empty answer, not as the text "none".
    EXPECT_EQ(s.header_answer, "");
    ASSERT_TRUE(parse_scenario(words("header E905"), &s, &error));
    EXPECT_EQ(s.header_answer, "E905");
    // Setting one of the two answers leaves the other at its default, A100 for the trailer and
    // A901 for the header.
    EXPECT_EQ(s.trailer_answer, "A100");
    ASSERT_TRUE(parse_scenario(words("trailer E903"), &s, &error));
    EXPECT_EQ(s.trailer_answer, "E903");
    EXPECT_EQ(s.header_answer, "A901");
    // The first number is how many NAKs, the one after "at" is the message they fall on.
    ASSERT_TRUE(parse_scenario(words("nak 2 at 3"), &s, &error));
    EXPECT_EQ(s.naks, 2);
    EXPECT_EQ(s.fault_message, 3);
    ASSERT_TRUE(parse_scenario(words("drop request at 5"), &s, &error));
    EXPECT_EQ(s.drop, CarrierDrop::kAfterRequest);
    EXPECT_EQ(s.fault_message, 5);
    // Messages count from 1, so "at 0" is refused. "none" is accepted for a header but not for a
    // trailer, and A9 and X901 fail where E905 passes.
    for (const char* wrong :
         {"code", "code GB long", "header A9", "header X901", "trailer none", "nak 2 at 0"})
        EXPECT_FALSE(parse_scenario(words(wrong), &s, &error)) << wrong;
}

TEST(ConsoleWords, CesNdcAndNovaDepositScenarios) {
    HostScenario s;
    std::string error;
    // The code is kept as text, so 051 keeps its leading zero; the same holds for batch 0042
    // below.
    ASSERT_TRUE(parse_scenario(words("refuse 051 at 3"), &s, &error));
    EXPECT_EQ(s.refuse_code, "051");
    EXPECT_EQ(s.fault_message, 3);
    ASSERT_TRUE(parse_scenario(words("refuse NG"), &s, &error));
    EXPECT_EQ(s.refuse_code, "NG");
    EXPECT_EQ(s.fault_message, 1);
    ASSERT_TRUE(parse_scenario(words("shorttext"), &s, &error));
    EXPECT_TRUE(s.short_trailer_text);
    EXPECT_EQ(s.refuse_code, "");
    ASSERT_TRUE(parse_scenario(words("batch 0042"), &s, &error));
    EXPECT_EQ(s.deposit_batch, "0042");
    EXPECT_FALSE(s.short_trailer_text);
    ASSERT_TRUE(parse_scenario(words("code QDUP"), &s, &error));
    EXPECT_EQ(s.deposit_code, "QDUP");
    // `refuse` takes a single code word, `shorttext` takes no argument, and a batch must not
    // contain a letter.
    for (const char* wrong : {"refuse", "refuse NG BAD", "shorttext 12", "batch", "batch 00A2"})
        EXPECT_FALSE(parse_scenario(words(wrong), &s, &error)) << wrong;
    const std::pair<const char*, HostKind> kinds[] = {{"ces-deposit", HostKind::kCesDeposit},
                                                      {"ndc-deposit", HostKind::kNdcDeposit},
                                                      {"nova-deposit", HostKind::kNovaDeposit}};
    for (const auto& [name, kind] : kinds) {
        // Starts as a kind that is not in the table, so a parse that returned true without storing
        // its result would fail the comparison.
        HostKind k = HostKind::kCes;
        EXPECT_TRUE(parse_host_kind(name, &k)) << name;
        EXPECT_EQ(k, kind) << name;
    }
}

TEST(ConsoleWords, AnswerTextsAndTheLaterHostsScenarios) {
    HostScenario s;
    std::string error;
    // "|" stands for FS (0x1C) and "~" for RS (0x1E), since neither control character can be
    // typed.
    ASSERT_TRUE(parse_scenario(words("text 02|ID PLEASE||||121524143000008"), &s, &error));
    // The literal is broken before the date because a hex escape takes every hex digit after it:
    // "\x1c121524" would be read as one oversized escape.
    EXPECT_EQ(s.raw_answer,
              "02\x1cID PLEASE\x1c\x1c\x1c\x1c"
              "121524143000008");
    ASSERT_TRUE(parse_scenario(words("text AA000123456121524143045|NV|OK|~"), &s, &error));
    EXPECT_EQ(s.raw_answer, "AA000123456121524143045\x1cNV\x1cOK\x1c\x1e");
    // Takes the same interval and duration as dc2; the flag alone tells which character is sent.
    ASSERT_TRUE(parse_scenario(words("syn 5 20"), &s, &error));
    EXPECT_TRUE(s.keepalive_syn);
    EXPECT_EQ(s.keepalive_every_ms, 5000);
    EXPECT_EQ(s.keepalive_for_ms, 20000);
    ASSERT_TRUE(parse_scenario(words("eotreq"), &s, &error));
    EXPECT_TRUE(s.eot_for_request);
    ASSERT_TRUE(parse_scenario(words("second"), &s, &error));
    EXPECT_TRUE(s.second_message);
    // The text is optional for `second`, whereas a bare `text` is refused below.
    EXPECT_EQ(s.second_answer, "");
    // The space before the first "|" splits the line into two words, and joining them puts it back
    // in the answer.
    ASSERT_TRUE(parse_scenario(words("second ND000 |NV|LATER|~"), &s, &error));
    EXPECT_EQ(s.second_answer, "ND000 \x1cNV\x1cLATER\x1c\x1e");
    ASSERT_TRUE(parse_scenario(words("quiet"), &s, &error));
    EXPECT_TRUE(s.silent_after_ack);
    EXPECT_FALSE(s.second_message);
    for (const char* wrong : {"text", "syn 5"})
        EXPECT_FALSE(parse_scenario(words(wrong), &s, &error)) << wrong;
}

TEST(ConsoleWords, HostKindsByName) {
    const std::pair<const char*, HostKind> kinds[] = {
        {"ces", HostKind::kCes},   {"amex", HostKind::kAmex},       {"ndc", HostKind::kNdc},
        {"nova", HostKind::kNova}, {"visanet", HostKind::kVisaNet}, {"paymentech", HostKind::kPaymentech}};
    for (const auto& [name, kind] : kinds) {
        HostKind k = HostKind::kCes;
        EXPECT_TRUE(parse_host_kind(name, &k)) << name;
        EXPECT_EQ(k, kind) << name;
        // Checks the way back too, so the name printed for a kind is one that can be typed.
        EXPECT_STREQ(host_kind_name(kind), name);
    }
    HostKind k = HostKind::kCes;
    // Names are matched with their case, so capitals are refused.
    EXPECT_FALSE(parse_host_kind("AMEX", &k));
    EXPECT_FALSE(parse_host_kind("Paymentech", &k));
}

TEST(ConsoleWords, ThePaymentLibrarysScenarios) {
    HostScenario s;
    std::string error;
    ASSERT_TRUE(parse_scenario(words("sendfail 3012 HOST DOWN"), &s, &error));
    EXPECT_EQ(s.send_error_code, 3012);
    EXPECT_EQ(s.send_error_text, "HOST DOWN");
    // A negative code is valid, and with no words after it the text is empty.
    ASSERT_TRUE(parse_scenario(words("sendfail -5"), &s, &error));
    EXPECT_EQ(s.send_error_code, -5);
    EXPECT_EQ(s.send_error_text, "");
    ASSERT_TRUE(parse_scenario(words("hold"), &s, &error));
    EXPECT_TRUE(s.hold_send);
    // Zero means no send error, so `hold` also shows that the -5 was cleared.
    EXPECT_EQ(s.send_error_code, 0);
    ASSERT_TRUE(parse_scenario(words("empty"), &s, &error));
    EXPECT_TRUE(s.empty_response);
    EXPECT_FALSE(s.hold_send);
    ASSERT_TRUE(parse_scenario(words("noprocessor"), &s, &error));
    EXPECT_TRUE(s.no_processor);
    EXPECT_FALSE(s.empty_response);
    // Code 0 is a send that does not fail: not a failure to ask for.
    for (const char* wrong : {"sendfail", "sendfail 0 TEXT", "sendfail X"})
        EXPECT_FALSE(parse_scenario(words(wrong), &s, &error)) << wrong;
}

TEST(ConsoleWords, NumbersGetTheirOutcomeAndSpeed) {
    NumberBehaviour b;
    ASSERT_TRUE(parse_outcome(words("answer 1200"), &b));
    EXPECT_EQ(b.outcome, DialOutcome::kAnswer);
    EXPECT_EQ(b.connect_speed, 1200);
    ASSERT_TRUE(parse_outcome(words("nodialtone"), &b));
    EXPECT_EQ(b.outcome, DialOutcome::kNoDialtone);
    // Only known outcome words are accepted; a synonym for busy is not.
    EXPECT_FALSE(parse_outcome(words("engaged"), &b));
}

}  // namespace
}  // namespace pos::modemsim
