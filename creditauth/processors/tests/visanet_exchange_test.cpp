// The VisaNet exchange against a scripted host whose seconds pass without waiting.
#include <gtest/gtest.h>

#include <functional>

#include "creditauth/exchange/auth_queues.h"
#include "common/hostline/tests/scripted_line.h"
#include "creditauth/exchange/tests/test_request.h"
#include "creditauth/processors/tests/common_exchange_fixture.h"
#include "creditauth/processors/visanet_authorization.h"
#include "common/cardsettings/credit_auth_config.h"
#include "platform/testsupport/pinned_clock.h"
#include "platform/testsupport/temp_site.h"
#include "common/frames/card_type_table.h"

// A namespace of its own: the test sources are compiled in batches with the other links' tests.
namespace pos::cr::visanet_exchange_test {
namespace {

using namespace std::string_literals;
using testing::Bytes;
using testing::ScriptedLine;
using testing::TestRequest;

// These are strings rather than single characters so that they can be joined to other text and
// compared directly with the line's recorded writes.
const std::string ENQ = "\x05", ACK = "\x06", NAK = "\x15", EOT = "\x04", DC2 = "\x12";
const std::string FS = "\x1c";
const std::string DLE_EOT = "\x10\x04";

// The keyed Visa request as the host must receive it: the settings below, then the transaction
// number, "54", "@", "T", the card, FS, the expiry, FS, three FS, the amount without its point
// and six FS.
std::string VisaNetRequest(const char* keep, const char* transaction, const char* amount, char lrc) {
    // The check byte is passed in as a worked value instead of being computed, so an error in the
    // link's own calculation cannot hide. It is a char, not a C string, because it may be zero,
    // and a zero byte must still be appended. The values must match the fixture's settings below,
    // or no request will compare equal.
    return "\x02"s + keep + "123456" + "987654321098" + "0001" + "0002" + "D" + "F" + "840" + "840" +
           "553440000" + "00" + "705" + "5812" + "Y" + transaction + "54" + "@" + "T" + "4111111111111111" +
           FS + "1227" + FS + FS + FS + FS + amount + FS + FS + FS + FS + FS + FS + "\x03" + lrc;
}
// The request for 25.00 with number 999: the amount loses its point and the number is padded to
// four digits. "K0." says that no other request is waiting.
const std::string REQ = VisaNetRequest("K0.", "0999", "2500", '\x02');

// Result "00" at 18, approval at 20, the host's date and time (not ours) at 26 and 32, the
// message at 38.
const std::string APPROVAL =
    "\x02"
    "K0.00010002099954"
    "00"
    "654321"
    "030625"
    "235959"
    "  APPROVED 0001 "
    "\x03\x53"s;
// Differs from the good answer only in its last byte, 52 instead of 53 hex, so a rejection can
// only come from the check byte.
const std::string BAD_APPROVAL = APPROVAL.substr(0, APPROVAL.size() - 1) + "\x52";

// Bytes 22-96 of the approved record: status 2, type 13, "AP", the message trimmed, the
// approval, the host's date, its time to the minute, keyed, "VI", "000", the track's rest blanked.
std::string Approved(const char* approval, const char* message) {
    // The message field is 30 characters wide: "APPROVED 0001" is 13, so 17 blanks follow.
    std::string m = message;
    m.resize(30, ' ');
    // The s suffix keeps the zero byte inside the first literal, which would otherwise end the
    // string after one byte. The parts add up to 3 + 2 + 30 + 6 + 6 + 4 + 1 + 2 + 3 + 18 = 75
    // bytes, the whole of 22 to 96.
    return "\x02\x00\x0d"s + "AP" + m + approval + "030625" + "2359" + "\x02" + "VI" + "000" +
           std::string(18, ' ');
}
const std::string APPROVED = Approved("654321", "APPROVED 0001");

TestRequest KeyedVisa(std::string amount = "25.00", int terminal = 4) {
    TestRequest t;
    t.terminal = terminal;
    t.account = "4111111111111111";
    t.expiry = "1227";
    t.amount = std::move(amount);
    return t;
}

// Gives the link a configured VisaNet setup and a scripted line on top of the queues and config of
// the common fixture. The settings are the ones spelled out in VisaNetRequest, so the two must be
// changed together.
class VisaNetExchange : public testing::LinkFixture {
  protected:
    VisaNetExchange() {
        CVisaNetSettings& v = config.visanet;
        v.acquirer_bin = "123456";
        v.merchant_nbr = "987654321098";
        v.store_nbr = "0001";
        v.terminal_nbr = "0002";
        v.device_code = "D";
        v.industry_code = "F";
        v.currency_code = "840";
        v.country_code = "840";
        v.merchant_zip = "553440000";
        v.time_zone_differential = "705";
        v.category_code = "5812";
        v.requested_aci = "Y";
        config.transaction_counter = 998;  // the next request is number 999
    }

    // Reading empties the journal queue: each body is copied, then its record is removed so that
    // the loop reaches the next one. A second call returns only what was journaled since.
    std::vector<std::string> JournalBodies() {
        std::vector<std::string> bodies;
        while (auto r = queues.GetNextOrderQueueRecord()) {
            EXPECT_EQ(r->connection, connection);
            bodies.push_back(Bytes(r->body.data(), r->body.size()));
            queues.RemoveOrderQueueRecord();
        }
        return bodies;
    }

    // Declared before the link because members are built in order and the link's context is made
    // from this line.
    ScriptedLine line;
    CVisaNetAuthorization link{LinkContext{queues, config, line}};
};

// The main thread may take the answer and free the request as soon as it is completed, so the link
// has to store and complete it before the ACK goes out and must not use it afterwards. The hook on
// the line's writes looks at the queues at the very moment of the ACK.
TEST_F(VisaNetExchange, ApprovesAndMovesTheRequestBeforeItAcknowledges) {
    CAuthRequest* request = Queue(KeyedVisa());
    // Each Reply answers one write of the link: the ACK follows the request, the EOT follows the
    // link's own ACK.
    line.Send(ENQ).Reply(ACK).Send(APPROVAL).Reply(EOT);
    std::size_t completed_at_ack = 0;
    std::string answer_at_ack;
    line.on_write = [&](const std::string& w) {
        if (w != ACK) return;
        // Counted before TakeAnswer removes the completed request.
        completed_at_ack = queues.GetCompletedCount();
        // The main thread writes the answer back and frees the request at once.
        answer_at_ack = TakeAnswer();
    };

    // Starts with old text to prove that Authorize clears the message on success.
    std::string message = "stale";
    EXPECT_EQ(link.Authorize(*request, message), 0);
    EXPECT_EQ(message, "");
    EXPECT_EQ(line.writes(), (std::vector<std::string>{REQ, ACK}));
    EXPECT_EQ(completed_at_ack, 1u);
    EXPECT_EQ(answer_at_ack, APPROVED);
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"Waiting ENQ", "Snd Auth Request", "Rcv Auth Response",
                                                       "Waiting EOT", "Hanging Up"}));
    // The closing EOT must have been consumed too, so the link did wait for it before hanging up.
    EXPECT_TRUE(line.script_done());
}

TEST_F(VisaNetExchange, JournalsTheRequestWithTheCardAt85AndTheAnswerWithItsCheckByte) {
    CAuthRequest* request = Queue(KeyedVisa());
    line.Send(ENQ).Reply(ACK).Send(APPROVAL).Reply(EOT);
    std::string message;
    ASSERT_EQ(link.Authorize(*request, message), 0);

    // 0905 and 030725 are our own clock's time and date, unlike the host's 235959 and 030625,
    // which appear only inside the answer's text.
    const std::string head = std::string(4, '\0') + "    0905" + "5" + "030725" + " " + "00";
    // 64 characters before the card number, 99 in all.
    const std::string sent = "K0."s + "123456" + "987654321098" + "0001" + "0002" + "D" + "F" + "840" +
                             "840" + "553440000" + "00" + "705" + "5812" + "Y" + "0999" + "54" + "@" + "T" +
                             "4111111111111111" + "\\" + "1227" + "\\" + "\\\\\\" + "2500" + "\\\\\\\\\\\\";
    // Before the card come 3 + 53 characters of keep code and settings, then 4 + 2 + 1 + 1, making
    // 64. From the card on there are 16 + 1 + 4 + 1 + 3 + 4 + 6 = 35. STX, ETX and the check byte
    // are left out, and each FS is written as a backslash.
    ASSERT_EQ(sent.size(), 99u);
    const std::string received =
        "K0.00010002099954"
        "00654321030625235959"
        "  APPROVED 0001 "
        "<03><53>";
    const auto bodies = JournalBodies();
    ASSERT_EQ(bodies.size(), 2u);
    // The text area is 105 characters wide, so the 99 of the request are followed by 6 blanks.
    EXPECT_EQ(bodies[0], head + "101" + sent + std::string(6, ' ') + "\r\n");
    // The head has 22 bytes and "101" adds 3; with the 64 characters before the card that makes
    // 89, which is 85 after the four leading zero bytes.
    EXPECT_EQ(bodies[0].substr(4 + 85, 16), "4111111111111111");
    // The answer's text has 17 + 20 + 16 + 8 = 61 characters, the last 8 being ETX and the check
    // byte written out in brackets.
    EXPECT_EQ(bodies[1], head + "201" + received + std::string(105 - 61, ' ') + "\r\n");
}

struct FaultCase {
    const char* name;
    // Fills the script before the exchange starts; nothing is added while it runs.
    std::function<void(ScriptedLine&)> host;
    int result;
    const char* message;
    // All writes in order, so a missing or extra resend shows. A closing DLE EOT belongs only to
    // failures where the link itself ends the call, not to a lost carrier, a stop, or an EOT that
    // answers the request.
    std::vector<std::string> writes;
    bool answered;
    std::vector<std::string> last_status;  // the status lines that end the list
};

// Runs one request per case through a misbehaving host. Resends of the request and NAKs for a bad
// answer are counted separately, and each count ends the call at its third failure: three sends of
// the request, or two NAKs and then the close.
TEST_F(VisaNetExchange, HostFaults) {
    const FaultCase cases[] = {
        {"ACK then the answer after a DC2 every 5 s past 15 s",
         [](ScriptedLine& h) {
             // The answer arrives 25 s after the ACK, yet the request may be written only once.
             // The wait therefore has to start anew with a DC2 instead of running out at a fixed
             // 15 s.
             h.Send(ENQ)
                 .Reply(ACK)
                 .Send(DC2, 5)
                 .Send(DC2, 5)
                 .Send(DC2, 5)
                 .Send(DC2, 5)
                 .Send(APPROVAL, 5)
                 .Reply(EOT);
         },
         0,
         "",
         {REQ, ACK},
         true,
         {"Waiting EOT", "Hanging Up"}},
        {"NAK for ENQ starts the request",
         [](ScriptedLine& h) { h.Send(NAK).Reply(APPROVAL).Reply(EOT); },
         0,
         "",
         {REQ, ACK},
         true,
         {"Hanging Up"}},
        {"answer without EOT after it still ends the call answered",
         [](ScriptedLine& h) { h.Send(ENQ).Reply(APPROVAL); },
         0,
         "",
         {REQ, ACK},
         true,
         {"Waiting EOT", "Hanging Up"}},
        {"three NAKs for the request",
         [](ScriptedLine& h) { h.Send(ENQ).Reply(NAK).Reply(NAK).Reply(NAK); },
         -1,
         "Excessive Retries",
         {REQ, REQ, REQ, DLE_EOT},
         false,
         {"Re-snd Auth Request", "Rcv Auth Response", "Re-snd Auth Request", "Rcv Auth Response"}},
        {"NAK and ENQ, then the answer",
         [](ScriptedLine& h) { h.Send(ENQ).Reply(NAK).Reply(ENQ).Reply(ACK).Send(APPROVAL).Reply(EOT); },
         0,
         "",
         {REQ, REQ, REQ, ACK},
         true,
         {"Hanging Up"}},
        {"EOT after the request",
         [](ScriptedLine& h) { h.Send(ENQ).Reply(EOT); },
         -1,
         "Auth Host Disconnect",
         {REQ},
         false,
         {"Rcv Auth Response", "Hanging Up"}},
        {"EOT for ENQ",
         [](ScriptedLine& h) { h.Send(EOT); },
         -1,
         "Host Disconnect",
         {DLE_EOT},
         false,
         {"Waiting ENQ"}},
        {"no ENQ", [](ScriptedLine&) {}, -1, "ENQ Wait Timeout", {DLE_EOT}, false, {"Waiting ENQ"}},
        {"ENQ after 9 s of silence",
         [](ScriptedLine& h) { h.Send(ENQ, 9).Reply(APPROVAL).Reply(EOT); },
         0,
         "",
         {REQ, ACK},
         true,
         {"Hanging Up"}},
        {"other bytes for more than 2 s instead of ENQ",
         [](ScriptedLine& h) { h.Send("x").Send("y", 1).Send("z", 2).Send(ENQ); },
         -1,
         "ENQ Wait Timeout",
         {DLE_EOT},
         false,
         {"Waiting ENQ"}},
        {"other bytes, then ENQ within 2 s",
         [](ScriptedLine& h) { h.Send("x").Send("y", 1).Send(ENQ, 1).Reply(APPROVAL).Reply(EOT); },
         0,
         "",
         {REQ, ACK},
         true,
         {"Hanging Up"}},
        {"silence after the request",
         [](ScriptedLine& h) { h.Send(ENQ); },
         -1,
         "Auth Resp Timeout",
         {REQ, REQ, REQ, DLE_EOT},
         false,
         {"Re-snd Auth Request", "Rcv Auth Response"}},
        {"silence once, then the answer",
         [](ScriptedLine& h) { h.Send(ENQ).Send(APPROVAL, 0, 2).Reply(EOT); },
         0,
         "",
         {REQ, REQ, ACK},
         true,
         {"Hanging Up"}},
        {"bad check byte three times",
         [](ScriptedLine& h) { h.Send(ENQ).Reply(BAD_APPROVAL).Reply(BAD_APPROVAL).Reply(BAD_APPROVAL); },
         -1,
         "Bad LRC",
         {REQ, NAK, NAK, DLE_EOT},
         false,
         {"Re-Rcv Auth Response", "Re-Rcv Auth Response"}},
        {"two bad check bytes, then good",
         [](ScriptedLine& h) {
             // Two failures are still under the limit of three, so the third answer counts. The
             // ACK ahead of it only keeps the link waiting; it neither resends the request nor
             // uses up a try.
             h.Send(ENQ).Reply(BAD_APPROVAL).Reply(BAD_APPROVAL).Reply(ACK + APPROVAL).Reply(EOT);
         },
         0,
         "",
         {REQ, NAK, NAK, ACK},
         true,
         {"Hanging Up"}},
        {"no check byte counts as a bad one",
         [](ScriptedLine& h) {
             // The text ends with ETX and nothing follows. As the carrier is still up, the missing
             // byte is treated like a wrong one and answered with a NAK.
             const std::string no_check = APPROVAL.substr(0, APPROVAL.size() - 1);
             h.Send(ENQ).Reply(no_check).Reply(no_check).Reply(no_check);
         },
         -1,
         "Bad LRC",
         {REQ, NAK, NAK, DLE_EOT},
         false,
         {"Re-Rcv Auth Response", "Re-Rcv Auth Response"}},
        {"answer cut short three times",
         [](ScriptedLine& h) { h.Send(ENQ).Reply("\x02K0.0001").Reply("\x02K0.0001").Reply("\x02K0.0001"); },
         -1,
         "Auth Resp Timeout",
         {REQ, NAK, NAK, DLE_EOT},
         false,
         {"Re-Rcv Auth Response", "Re-Rcv Auth Response"}},
        {"carrier lost waiting for ENQ",
         [](ScriptedLine& h) { h.DropCarrier(3); },
         -1,
         "Line Disconnected",
         {},
         false,
         {"Waiting ENQ"}},
        {"carrier lost waiting for the answer",
         [](ScriptedLine& h) { h.Send(ENQ).Reply(ACK).DropCarrier(3); },
         -1,
         "Line Disconnected",
         {REQ},
         false,
         {"Rcv Auth Response"}},
        {"carrier lost within the answer",
         [](ScriptedLine& h) { h.Send(ENQ).Reply("\x02K0.0001").DropCarrier(1); },
         -1,
         "Line Disconnected",
         {REQ},
         false,
         {"Rcv Auth Response"}},
        {"carrier lost before the check byte",
         [](ScriptedLine& h) { h.Send(ENQ).Reply(APPROVAL.substr(0, APPROVAL.size() - 1)).DropCarrier(1); },
         -1,
         "Line Disconnected",
         {REQ},
         false,
         {"Rcv Auth Response"}},
        {"stop while the answer is awaited",
         [](ScriptedLine& h) { h.Send(ENQ).Reply(ACK).RequestStop(3); },
         -1,
         "Credit Auth Exiting",
         {REQ},
         false,
         {"Rcv Auth Response", "Credit Auth Exiting"}},
        {"stop while waiting for ENQ",
         [](ScriptedLine& h) { h.RequestStop(1); },
         -1,
         "Credit Auth Exiting",
         {},
         false,
         {"Waiting ENQ", "Credit Auth Exiting"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own line and link, so neither script nor writes are left over. The
        // queues and the config are shared, which is why they are put back by hand in this loop.
        ScriptedLine host;
        CVisaNetAuthorization visanet{LinkContext{queues, config, host}};
        // A request that is built takes a number, and REQ contains 0999; without this the second
        // such case would send 0001.
        config.transaction_counter = 998;
        c.host(host);
        CAuthRequest* request = Queue(KeyedVisa());
        std::string message;
        EXPECT_EQ(visanet.Authorize(*request, message), c.result);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(host.writes(), c.writes);
        EXPECT_EQ(TakeAnswer(), c.answered ? APPROVED : "(none)");
        // The link journals the request and the answer together, and only once the check byte is
        // right, so a failed exchange leaves no record at all.
        EXPECT_EQ(JournalBodies().size(), c.answered ? 2u : 0u);
        const auto lines = StatusLines();
        // Fatal, because the subtraction below would otherwise point before the start of the list.
        ASSERT_GE(lines.size(), c.last_status.size());
        EXPECT_EQ(
            std::vector<std::string>(lines.end() - static_cast<long>(c.last_status.size()), lines.end()),
            c.last_status);
        if (!c.answered) {  // clear it for the next case
            // A failed exchange leaves its request in the queue. Left there, it would make the
            // next case see two waiting requests and send "K2." with the line kept, instead of
            // REQ.
            queues.MoveToCompleted(request);
            TakeAnswer();
        }
    }
}

// A failed write ends the exchange at once, with no retry and no closing bytes. The result depends
// on whether the answer was already stored at that point.
TEST_F(VisaNetExchange, FailedWrites) {
    struct Case {
        const char* name;
        // Counted from 0: 1 is the second write, which is the NAK or the ACK after the request.
        std::size_t failing_write;
        std::function<void(ScriptedLine&)> host;
        int result;
        const char* message;
        bool answered;
    };
    // In the last case the reason is set before the DLE EOT is written, so "Host Disconnect" stays
    // and is not replaced by "Send Error".
    const Case cases[] = {
        {"the request", 0, [](ScriptedLine& h) { h.Send(ENQ); }, -1, "Send Error", false},
        {"the NAK", 1, [](ScriptedLine& h) { h.Send(ENQ).Reply(BAD_APPROVAL); }, -1, "Send Error", false},
        // The answer is stored before the ACK: it stands though the ACK cannot be sent.
        {"the ACK", 1, [](ScriptedLine& h) { h.Send(ENQ).Reply(APPROVAL); }, 0, "", true},
        {"the closing DLE EOT", 0, [](ScriptedLine& h) { h.Send(EOT); }, -1, "Host Disconnect", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLine host;
        CVisaNetAuthorization visanet{LinkContext{queues, config, host}};
        c.host(host);
        host.FailWrite(c.failing_write);
        CAuthRequest* request = Queue(KeyedVisa());
        std::string message;
        EXPECT_EQ(visanet.Authorize(*request, message), c.result);
        EXPECT_EQ(message, c.message);
        // The failed write is recorded as well, hence one more than its index. Only the number of
        // writes is compared, so the transaction counter may run on from case to case.
        EXPECT_EQ(host.writes().size(), c.failing_write + 1) << "nothing is written after a failed write";
        EXPECT_EQ(TakeAnswer(), c.answered ? APPROVED : "(none)");
        if (!c.answered) {
            // As above, an unanswered request must leave the queue or the next case would find
            // two.
            queues.MoveToCompleted(request);
            TakeAnswer();
        }
        StatusLines();
        // Drops the two records journaled by the case whose ACK fails, so they do not pile up in
        // the shared queue.
        JournalBodies();
    }
}

// The request is built only after the host's ENQ, so a formatting failure meets an open call and
// has to close it with DLE EOT.
TEST_F(VisaNetExchange, AnAmountWithoutPointClosesTheCallAndTakesNoTransactionNumber) {
    CAuthRequest* request = Queue(KeyedVisa("2500"));
    line.Send(ENQ);
    std::string message;
    EXPECT_EQ(link.Authorize(*request, message), -1);
    // The caller gets this fixed text; the formatter's own reason is not passed on.
    EXPECT_EQ(message, "Format Auth Msg Error");
    EXPECT_EQ(line.writes(), (std::vector<std::string>{DLE_EOT}));
    // The request is not completed by the link, and the counter below still stands where the
    // fixture set it, so the next good request will be number 999.
    EXPECT_EQ(queues.GetCompletedCount(), 0u);
    EXPECT_EQ(config.transaction_counter, 998);
}

TEST_F(VisaNetExchange, TwoWaitingRequestsKeepTheLineAndNumberOnPastTheCounterEnd) {
    // Compared with REQ only '0' becomes '2' in the keep code, which flips bit 02 of the check
    // byte: 02 becomes 00.
    const std::string first_req = VisaNetRequest("K2.", "0999", "2500", '\x00');
    // Worked from REQ's 02: turning 0999 into 0001 changes it by 08, and dropping the '2' of the
    // amount by 32 hex, which gives 38.
    const std::string second_req = VisaNetRequest("K0.", "0001", "500", '\x38');
    const std::string second_approval =
        "\x02"
        "K0.00010002099954"
        "00"
        "222222"
        "030625"
        "235959"
        "  APPROVED 0002 "
        "\x03\x57"s;

    CAuthRequest* first = Queue(KeyedVisa("25.00", 4));
    const auto reply = testing::MakeReply(KeyedVisa("5.00", 5));
    // The second request has to be queued before the first is authorized, because the link counts
    // the waiting ones when it builds the message. The count of 2 gives "K2." and the result 1.
    queues.AddAuthRequest(connection, reply.data());
    // No EOT after the first answer: the link must not wait for one.
    line.Send(ENQ).Reply(ACK).Send(APPROVAL).Send(ENQ, 0, 2).Reply(second_approval).Reply(EOT);

    std::string message;
    EXPECT_EQ(link.Authorize(*first, message), 1) << "another request waits: the call stays up";
    EXPECT_EQ(message, "");
    EXPECT_EQ(line.writes(), (std::vector<std::string>{first_req, ACK}));
    // The scripted clock starts at 1000, so no virtual second has passed: the link returned right
    // after its ACK.
    EXPECT_EQ(line.now(), 1000) << "the link returned without waiting";
    EXPECT_EQ(TakeAnswer(), APPROVED);
    // Neither "Waiting EOT" nor "Hanging Up" may follow while the line is kept.
    EXPECT_EQ(StatusLines().back(), "Rcv Auth Response");

    CAuthRequest* second = queues.GetNextAuthRequest();
    ASSERT_NE(second, nullptr);
    // A new exchange on the same line, which again begins by waiting for the ENQ. Now only this
    // request is waiting, so it goes out with "K0." and the call ends with 0.
    EXPECT_EQ(link.Authorize(*second, message), 0);
    EXPECT_EQ(message, "");
    // The line's writes add up over both calls. The second request carries 0001, as the counter
    // goes from 999 back to 1.
    EXPECT_EQ(line.writes(), (std::vector<std::string>{first_req, ACK, second_req, ACK}));
    EXPECT_EQ(TakeAnswer(), Approved("222222", "APPROVED 0002"));
    EXPECT_EQ(StatusLines().back(), "Hanging Up");
}

}  // namespace
}  // namespace pos::cr::visanet_exchange_test
