// The exchange shared by the American Express and NOVA links, against a scripted host whose seconds
// pass without waiting. Each row runs on both links: the machine is one, the messages differ.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "creditauth/processors/amx_authorization.h"
#include "creditauth/processors/nova_authorization.h"
#include "creditauth/processors/tests/common_exchange_fixture.h"

namespace pos::cr::common_exchange_test {

using testing::AnswerBytes, testing::LinkFixture;
using testing::Bytes, testing::MakeRequestRecord, testing::ScriptedLine, testing::TestRequest;
using testing::ENQ, testing::ACK, testing::NAK, testing::EOT, testing::DC2, testing::SYN;
using testing::STX, testing::ETX, testing::FS, testing::RS;
using namespace std::string_literals;

// One link with a keyed request, the bytes it must send and two answers: one with a good check
// byte, the same with a wrong one.
struct LinkUnderTest {
    const char* name;
    // Makes a new link for each case, bound to that case's own host, so no state of an earlier
    // exchange carries into the next row.
    std::function<std::unique_ptr<CommonExchangeLink>(LinkContext)> make;
    TestRequest request;
    // The whole frame from STX to the check byte. It is compared byte for byte with what the host
    // received, so a change in either link's message layout shows here first.
    std::string req;
    // The check byte is the XOR of what follows STX, ETX included. For the American Express answer
    // "A" and "P" give 0x11, the seven zeros 0x30, "654321" 0x07 and ETX 0x03, together 0x25.
    std::string good;
    // Differs from the good answer in the last byte alone, so a refusal can only come from the
    // check byte and not from the text.
    std::string bad;
    std::string answered;  // bytes 22-96 after the good answer
};

// The amount needs its decimal point: the same request with "2500" cannot be built, as
// ARequestThatCannotBeBuiltIsNeverSent shows.
TestRequest Keyed(const char* account) {
    TestRequest t;
    t.account = account;
    t.expiry = "1227";
    t.address = "12345";
    t.amount = "25.00";
    return t;
}

// The order matters: tests that need one link take American Express as element 0. Its answer
// carries no date or time, so the 030725 and 0905 expected for it are those of the fixture's
// pinned clock.
std::vector<LinkUnderTest> Links() {
    return {
        {"American Express", [](LinkContext c) { return std::make_unique<CAmxAuthorization>(c); },
         Keyed("378282246310005"),
         STX + "151234567890" + FS + "@378282246310005" + FS + "1227" + FS + "25.00" + ETX + "\x46",
         STX + "AP0000000654321" + ETX + "\x25", STX + "AP0000000654321" + ETX + "\x24",
         AnswerBytes("AP", "AP0000000654321", "654321", "030725", "0905", '\x02', "AX")},
        {"NOVA", [](LinkContext c) { return std::make_unique<CNovaAuthorization>(c); },
         Keyed("4111111111111111"),
         STX + "*ANV0000010NBNBVRT 40120599977776" + FS + "4111111111111111=1227" + FS + "2500" + FS + "000" +
             FS + "WXYZ00000000" + FS + RS + "3" + FS + "12345" + RS + ETX + "\x3b",
         STX + "AAxyz123456030725090512" + FS + "f1" + FS + " APPROVED 123456 " + FS + "rest" + RS + "x" +
             ETX + "\x62",
         STX + "AAxyz123456030725090512" + FS + "f1" + FS + " APPROVED 123456 " + FS + "rest" + RS + "x" +
             ETX + "\x63",
         AnswerBytes("AP", "APPROVED 123456", "123456", "030725", "0905", '\x02', "VI")},
    };
}

// 149 letters and ETX: the most an answer may hold after STX. An odd count of "A" (0x41) XORs to
// 0x41, and ETX makes it 0x42.
const std::string kLongest = STX + std::string(149, 'A') + ETX + "\x42";
// An even count of "A" XORs to 0, and ETX makes it 0x03. The check byte is therefore right, and
// the NAK this answer draws is due to its length alone.
const std::string kTooLong = STX + std::string(150, 'A') + ETX + "\x03";

// How closely a row checks the completed request: none may be there, it must hold the link's
// expected bytes, or it need only exist. The last is for the run of "A", which is not a real
// answer of either link.
enum class Answer { kNone, kGood, kAny };

struct MachineRow {
    const char* name;
    // Lays down the host's side of the call. It is given the link under test so that one row can
    // play either link's own good and bad answers.
    std::function<void(ScriptedLine&, const LinkUnderTest&)> host;
    int result;
    const char* message;
    const char* writes;  // R the request, N NAK, A ACK, x a write that failed
    Answer answer;
    const char* last_status;
    // Counts writes from 0: 0 fails the request itself, 1 the ACK that follows a good first
    // answer. Negative means every write succeeds.
    long failing_write = -1;
};

// The retry limits can be read from the write letters. Three NAKs give "RRR": the first two bring
// the request again and the third ends the call. Three bad check bytes give "RNN": two are
// answered with NAK, and the third fails without another.
const MachineRow kRows[] = {
    {"EOT for ENQ", [](ScriptedLine& h, auto&) { h.Send(EOT); }, -1, "Host Disconnect", "", Answer::kNone,
     "Waiting ENQ"},
    {"no ENQ", [](ScriptedLine&, auto&) {}, -1, "ENQ Wait Timeout", "", Answer::kNone, "Waiting ENQ"},
    {"carrier lost waiting for ENQ", [](ScriptedLine& h, auto&) { h.DropCarrier(3); }, -1,
     "Line Disconnected", "", Answer::kNone, "Waiting ENQ"},
    {"NAK three times", [](ScriptedLine& h, auto&) { h.Send(ENQ).Reply(NAK).Reply(NAK).Reply(NAK); }, -1,
     "Auth Resp Timeout", "RRR", Answer::kNone, "Rcv Auth Response"},
    {"silence after the request: sent again",
     [](ScriptedLine& h, const LinkUnderTest& k) { h.Send(ENQ).Send(k.good, 0, 2).Reply(EOT); }, 0, "", "RRA",
     Answer::kGood, "Hanging Up"},
    {"EOT for the request", [](ScriptedLine& h, auto&) { h.Send(ENQ).Reply(EOT); }, -1, "Host Disconnect",
     "R", Answer::kNone, "Rcv Auth Response"},
    {"two bad check bytes, then good",
     [](ScriptedLine& h, const LinkUnderTest& k) {
         // The third reception is the last one allowed, so this is the longest run of bad check
         // bytes that still ends in an answer.
         h.Send(ENQ).Reply(k.bad).Reply(k.bad).Reply(k.good).Reply(EOT);
     },
     0, "", "RNNA", Answer::kGood, "Hanging Up"},
    {"three bad check bytes",
     [](ScriptedLine& h, const LinkUnderTest& k) { h.Send(ENQ).Reply(k.bad).Reply(k.bad).Reply(k.bad); }, -1,
     "Bad LRC", "RNN", Answer::kNone, "Re-Rcv Auth Response"},
    {"DC2 every 5 s for 40 s",
     [](ScriptedLine& h, const LinkUnderTest& k) {
         h.Send(ENQ).Reply(DC2, 5);
         // With the one above this makes eight DC2, 5 seconds apart, which is 40 seconds; the
         // answer follows 5 seconds later. A single "R" among the writes shows that the wait went
         // on without the request being sent again.
         for (int i = 0; i < 7; ++i) h.Send(DC2, 5);
         h.Send(k.good, 5).Reply(EOT);
     },
     0, "", "RA", Answer::kGood, "Hanging Up"},
    {"SYN every 5 s for 40 s",
     [](ScriptedLine& h, const LinkUnderTest& k) {
         h.Send(ENQ).Reply(SYN, 5);
         // Eight SYN in all, timed like the DC2 row, and they too must cause neither a second
         // request nor a NAK.
         for (int i = 0; i < 7; ++i) h.Send(SYN, 5);
         h.Send(k.good, 5).Reply(EOT);
     },
     0, "", "RA", Answer::kGood, "Hanging Up"},
    {"an answer of 150 bytes", [](ScriptedLine& h, auto&) { h.Send(ENQ).Reply(kLongest).Reply(EOT); }, 0, "",
     "RA", Answer::kAny, "Hanging Up"},
    {"an answer of 151 bytes is asked for again",
     [](ScriptedLine& h, const LinkUnderTest& k) { h.Send(ENQ).Reply(kTooLong).Reply(k.good).Reply(EOT); }, 0,
     "", "RNA", Answer::kGood, "Hanging Up"},
    {"stop while the answer is awaited", [](ScriptedLine& h, auto&) { h.Send(ENQ).RequestStop(3, 1); }, -1,
     "Credit Auth Exiting", "R", Answer::kNone, "Credit Auth Exiting"},
    {"carrier lost waiting for STX", [](ScriptedLine& h, auto&) { h.Send(ENQ).DropCarrier(3, 1); }, -1,
     "Line Disconnected", "R", Answer::kNone, "Rcv Auth Response"},
    {"carrier lost within the answer",
     [](ScriptedLine& h, auto&) { h.Send(ENQ).Reply(STX + "AP12").DropCarrier(1); }, -1, "Line Disconnected",
     "R", Answer::kNone, "Rcv Auth Response"},
    {"the request cannot be written", [](ScriptedLine& h, auto&) { h.Send(ENQ); }, -1, "Send Error", "x",
     Answer::kNone, "Snd Auth Request", 0},
    {"the ACK cannot be written: answered all the same",
     [](ScriptedLine& h, const LinkUnderTest& k) { h.Send(ENQ).Reply(k.good); }, 0, "", "Rx", Answer::kGood,
     "Rcv Auth Response", 1},
};

// googletest builds a new fixture for each test, but the rows inside one test share its queues,
// which is why the loops end with Clear().
class CommonExchange : public LinkFixture {};

TEST_F(CommonExchange, MachineRowsOnEveryLink) {
    for (const auto& k : Links()) {
        for (const auto& row : kRows) {
            SCOPED_TRACE(std::string(k.name) + ": " + row.name);
            ScriptedLine host;
            if (row.failing_write >= 0) host.FailWrite(row.failing_write);
            auto link = k.make(LinkContext{queues, config, host});
            // Authorize returns only when the exchange is over, so the whole script has to be in
            // place before it is called.
            row.host(host, k);
            CAuthRequest* request = Queue(k.request);
            // Rows that succeed expect an empty message, so this text proves that Authorize clears
            // what the caller passed in.
            std::string message = "stale";
            EXPECT_EQ(link->Authorize(*request, message), row.result);
            EXPECT_EQ(message, row.message);

            std::vector<std::string> expected;
            for (const char* w = row.writes; *w; ++w) {
                // A failed write is expected as an empty string, so "Rx" becomes the request
                // followed by "".
                expected.push_back(*w == 'R' ? k.req : *w == 'N' ? NAK : *w == 'A' ? ACK : "");
            }
            EXPECT_EQ(host.writes(), expected);
            // Must come before Clear(), which would throw the completed request away.
            const std::string answer = TakeAnswer();
            switch (row.answer) {
                case Answer::kNone:
                    EXPECT_EQ(answer, "(none)");
                    EXPECT_EQ(queues.GetAuthRequestCount(), 1u) << "a failed request stays for the worker";
                    break;
                case Answer::kGood:
                    EXPECT_EQ(answer, k.answered);
                    break;
                case Answer::kAny:
                    EXPECT_NE(answer, "(none)");
                    break;
            }
            const auto lines = StatusLines();
            // Stops the test here because back() on an empty vector is undefined.
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), row.last_status);
            // A failed row leaves its request waiting. Left there, it could be handed out by
            // Queue() in place of the next row's request, and the count of 1 would no longer hold.
            Clear();
        }
    }
}

TEST_F(CommonExchange, StatusLinesOfAnApprovedCall) {
    for (const auto& k : Links()) {
        SCOPED_TRACE(k.name);
        ScriptedLine host;
        auto link = k.make(LinkContext{queues, config, host});
        // One NAK and one bad check byte put both retry paths into a call that still succeeds: the
        // NAK accounts for "Re-snd Auth Request" and the bad answer for "Re-Rcv Auth Response".
        host.Send(ENQ).Reply(NAK).Reply(k.bad).Reply(k.good).Reply(EOT);
        CAuthRequest* request = Queue(k.request);
        std::string message;
        ASSERT_EQ(link->Authorize(*request, message), 0);
        EXPECT_EQ(StatusLines(),
                  (std::vector<std::string>{"Waiting ENQ", "Snd Auth Request", "Rcv Auth Response",
                                            "Re-snd Auth Request", "Rcv Auth Response",
                                            "Re-Rcv Auth Response", "Waiting EOT", "Hanging Up"}));
        Clear();
    }
}

TEST_F(CommonExchange, AmericanExpressMovesTheRequestBeforeItAcknowledges) {
    // Held as a copy, since the vector returned by Links() is gone at the end of this statement.
    const auto k = Links()[0];
    ScriptedLine host;
    auto link = k.make(LinkContext{queues, config, host});
    host.Send(ENQ).Reply(k.good).Reply(EOT);
    std::string answer_at_ack;
    // Runs while the link is still inside Authorize, at the moment of the write. Had the request
    // not yet been moved to the completed queue, TakeAnswer() would return "(none)" and the
    // comparison below would fail.
    host.on_write = [&](const std::string& w) {
        // The main thread writes the answer back and frees the request at once.
        if (w == ACK) answer_at_ack = TakeAnswer();
    };
    CAuthRequest* request = Queue(k.request);
    std::string message;
    EXPECT_EQ(link->Authorize(*request, message), 0);
    EXPECT_EQ(answer_at_ack, k.answered);
    // The hook took the only completed request, so a count above 0 would mean the link had queued
    // it again after the ACK.
    EXPECT_EQ(queues.GetCompletedCount(), 0u);
}

// Each expected text starts with the direction and piece characters, "10" for the request and "20"
// for the answer. STX, ETX and the check byte are not part of the journaled text.
TEST_F(CommonExchange, JournalsWhatWentOverTheLine) {
    const auto k = Links()[0];
    ScriptedLine host;
    auto link = k.make(LinkContext{queues, config, host});
    host.Send(ENQ).Reply(k.bad).Reply(k.good).Reply(EOT);
    CAuthRequest* request = Queue(k.request);
    std::string message;
    ASSERT_EQ(link->Authorize(*request, message), 0);
    // Only the answer taken is journaled, once, with the request; FS as "\".
    EXPECT_EQ(JournalTexts(), (std::vector<std::string>{"10:151234567890\\@378282246310005\\1227\\25.00",
                                                        "20:AP0000000654321"}));
}

TEST_F(CommonExchange, ARequestThatCannotBeBuiltIsNeverSent) {
    for (const auto& k : Links()) {
        SCOPED_TRACE(k.name);
        // An empty amount and one without a decimal point must both stop the request from being
        // formatted.
        for (const char* amount : {"", "2500"}) {
            ScriptedLine host;
            auto link = k.make(LinkContext{queues, config, host});
            // The host is ready to receive, so the empty list of writes below comes from the
            // format error and not from a missing ENQ.
            host.Send(ENQ);
            TestRequest t = k.request;
            t.amount = amount;
            CAuthRequest* request = Queue(t);
            std::string message;
            EXPECT_EQ(link->Authorize(*request, message), -1);
            EXPECT_EQ(message, "Format Auth Msg Error");
            EXPECT_TRUE(host.writes().empty());
            EXPECT_EQ(queues.GetCompletedCount(), 0u);
            Clear();
        }
    }
}

TEST_F(CommonExchange, StopBeforeTheCall) {
    ScriptedLine host;
    CAmxAuthorization link{LinkContext{queues, config, host}};
    host.RequestStop();
    // ENQ is offered although the stop is already set: the link must give up without sending, even
    // with a host that is ready.
    host.Send(ENQ);
    CAuthRequest* request = Queue(Links()[0].request);
    std::string message;
    EXPECT_EQ(link.Authorize(*request, message), -1);
    EXPECT_EQ(message, "Credit Auth Exiting");
    EXPECT_TRUE(host.writes().empty());
}

}  // namespace pos::cr::common_exchange_test
