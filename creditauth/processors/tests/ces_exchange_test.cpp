// The CES exchange against a scripted host whose seconds pass without waiting.
#include <gtest/gtest.h>

#include <functional>

#include "creditauth/exchange/auth_queues.h"
#include "common/hostline/tests/scripted_line.h"
#include "creditauth/exchange/tests/test_request.h"
#include "creditauth/processors/ces_authorization.h"
#include "creditauth/processors/tests/common_exchange_fixture.h"
#include "common/cardsettings/credit_auth_config.h"
#include "platform/testsupport/pinned_clock.h"
#include "platform/testsupport/temp_site.h"
#include "common/frames/card_type_table.h"

namespace pos::cr {
namespace {

using namespace std::string_literals;
using testing::Bytes;
using testing::ScriptedLine;
using testing::TestRequest;

const std::string ENQ = "\x05", ACK = "\x06", NAK = "\x15", EOT = "\x04", DC2 = "\x12";
// Must stay above REQ: strings at namespace scope are built in the order they are written, and REQ
// is built through CesRequest, which reads FS.
const std::string FS = "\x1c";

// The keyed Visa request of 25.00 (postal code 12345) as the host must receive it.
std::string CesRequest(const char* kind, const char* cents, char lrc) {
    // The check byte is passed in as a worked value, so a wrong calculation in the link shows up
    // as a difference. It is the XOR of everything after STX up to and including ETX, and so
    // changes with kind and cents.
    return "\x02"s + kind + "123456789012" + "000001" + FS + "l@HO@H@@" + FS + "11" + FS + cents + FS +
           "4111111111111111" + FS + "1227" + FS + "A014Y" + std::string(21, ' ') + std::string(24, '0') +
           FS + "01" + FS + "2" + FS + "71" + FS + "12345    " + std::string(20, ' ') + "\x03" + lrc;
}
const std::string REQ = CesRequest("E.", "2500", '\x45');
// The literal is split because a hex escape takes in every hex digit after it, so "\x02" must not
// run into "00AP". The check byte is 0x11 for "AP", 0x07 for 123456, 0x1c for the separator, 0x04
// for 0307 and 0x03 for ETX, XORed to 0x0d.
const std::string APPROVAL =
    "\x02"
    "00AP123456\x1c"
    "0307\x03\x0d"s;
const std::string BAD_APPROVAL =
    "\x02"
    "00AP123456\x1c"
    "0307\x03\x0c"s;

// Bytes 22-96 of the approved record: status 2, type 13, "AP", "APPROVED", the approval, the
// date from field B and this year, 09:05, keyed, "VI", "000", the track's rest blanked.
std::string Approved(const char* approval) {
    // The s suffix keeps the zero byte: a plain literal would end there. The pieces add up to 75
    // bytes only if approval is six characters long.
    return "\x02\x00\x0d"s + "AP" + "APPROVED" + std::string(22, ' ') + approval + "030725" + "0905" +
           "\x02" + "VI" + "000" + std::string(18, ' ');
}

TestRequest KeyedVisa(std::string amount = "25.00", int terminal = 4) {
    TestRequest t;
    t.terminal = terminal;
    t.account = "4111111111111111";
    t.expiry = "1227";
    t.address = "12345";
    t.amount = std::move(amount);
    return t;
}

class CesExchange : public testing::LinkFixture {
  protected:
    // The config is filled after link has been built, and some tests switch multi_trans on later
    // still, so the link has to read its settings when it authorizes, not copy them when it is
    // constructed.
    CesExchange() {
        config.ces.merchant_nbr = "123456789012";
        config.ces.terminal_nbr = "000001";
    }

    ScriptedLine line;
    CCesAuthorization link{LinkContext{queues, config, line}};
};

TEST_F(CesExchange, ApprovesAndMovesTheRequestBeforeItAcknowledges) {
    CAuthRequest* request = Queue(KeyedVisa());
    // Send puts host bytes on the line unprompted, while Reply responds to a write of the link:
    // here the first Reply answers the request and the second the ACK.
    line.Send(ENQ).Reply(ACK).Send(APPROVAL).Reply(EOT);
    std::size_t completed_at_ack = 0;
    std::string answer_at_ack;
    // Runs inside Authorize at the moment the ACK goes out. The answer has to be in the completed
    // queue by then, and Authorize may not touch the request after this write.
    line.on_write = [&](const std::string& w) {
        if (w != ACK) return;
        completed_at_ack = queues.GetCompletedCount();
        // The main thread writes the answer back and frees the request at once.
        answer_at_ack = TakeAnswer();
    };

    std::string message = "stale";
    EXPECT_EQ(link.Authorize(*request, message), 0);
    EXPECT_EQ(message, "");
    EXPECT_EQ(line.writes(), (std::vector<std::string>{REQ, ACK}));
    EXPECT_EQ(completed_at_ack, 1u);
    EXPECT_EQ(answer_at_ack, Approved("123456"));
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"Waiting ENQ", "Snd Auth Request", "Rcv Auth Response",
                                                       "Rcv Auth Response", "Hanging Up"}));
    EXPECT_TRUE(line.script_done());
}

TEST_F(CesExchange, JournalsTheRequestAndTheAnswer) {
    CAuthRequest* request = Queue(KeyedVisa());
    line.Send(ENQ).Reply(ACK).Send(APPROVAL).Reply(EOT);
    std::string message;
    ASSERT_EQ(link.Authorize(*request, message), 0);

    // The request text (STX and ETX off, FS as "\") is 148 characters: pieces of 105 and 43.
    const std::string sent = "E.123456789012000001\\l@HO@H@@\\11\\2500\\4111111111111111\\1227\\A014Y" +
                             std::string(21, ' ') + std::string(24, '0') + "\\01\\2\\71\\12345    " +
                             std::string(20, ' ');
    ASSERT_EQ(sent.size(), 148u);
    // The count constructor is needed for the four zero bytes, since a literal of them would
    // convert to an empty string.
    const std::string head = std::string(4, '\0') + "    0905" + "5" + "030725" + " " + "00";
    // The three digits tell the records apart: 101 and 111 for the pieces of the request, 201 for
    // the answer. Each text is filled with blanks to 105, and no check byte is journalled.
    const std::string expected[] = {
        head + "101" + sent.substr(0, 105) + "\r\n",
        head + "111" + sent.substr(105) + std::string(62, ' ') + "\r\n",
        head + "201" + "00AP123456\\0307" + std::string(90, ' ') + "\r\n",
    };
    ASSERT_EQ(queues.GetOrderQueueRecordCount(), 3u);
    for (const auto& e : expected) {
        auto r = queues.GetNextOrderQueueRecord();
        EXPECT_EQ(r->connection, connection);
        EXPECT_EQ(Bytes(r->body.data(), r->body.size()), e);
        queues.RemoveOrderQueueRecord();
    }
}

struct FaultCase {
    const char* name;
    std::function<void(ScriptedLine&)> host;
    int result;
    const char* message;
    std::vector<std::string> writes;
    // Goes with result 0 in this table, but not as a rule: FailedWrites has a call that returns -1
    // with its answer stored.
    bool answered;
    const char* last_status;
};

// How a failed call closes depends on where it failed. An EOT goes out after a timeout, after the
// last bad check byte, and in reply to a host EOT that comes in place of ENQ. None goes out after
// a carrier drop, a stop, a fourth NAK, or a host EOT that answers the request.
TEST_F(CesExchange, HostFaults) {
    const FaultCase cases[] = {
        {"EOT for ENQ",
         [](ScriptedLine& h) { h.Send(EOT); },
         -1,
         "Host Disconnect",
         {EOT},
         false,
         "Sending EOT"},
        {"silence", [](ScriptedLine&) {}, -1, "ENQ Wait Timeout", {EOT}, false, "Sending EOT"},
        {"NAK for ENQ starts the request",
         [](ScriptedLine& h) { h.Send(NAK).Reply(ACK).Send(APPROVAL).Reply(EOT); },
         0,
         "",
         {REQ, ACK},
         true,
         "Hanging Up"},
        {"four NAKs",
         [](ScriptedLine& h) { h.Send(ENQ).Reply(NAK).Reply(NAK).Reply(NAK).Reply(NAK); },
         -1,
         "Excessive Retries",
         {REQ, REQ, REQ, REQ},
         false,
         "Rcv Auth Response"},
        {"three NAKs and ENQ, then the answer",
         [](ScriptedLine& h) {
             // An ENQ in place of the ACK counts like a NAK: the request goes out again. The
             // fourth send is the last one, as the case above with four refusals ends in
             // "Excessive Retries".
             h.Send(ENQ).Reply(NAK).Reply(ENQ).Reply(NAK).Reply(ACK).Send(APPROVAL).Reply(EOT);
         },
         0,
         "",
         {REQ, REQ, REQ, REQ, ACK},
         true,
         "Hanging Up"},
        {"three bad check bytes, then good",
         [](ScriptedLine& h) {
             // The first answer follows the ACK by itself, each further one replies to a NAK.
             // Three NAKs are allowed, so a good fourth copy is still taken; a bad fourth copy, as
             // in the next case, gets an EOT.
             h.Send(ENQ)
                 .Reply(ACK)
                 .Send(BAD_APPROVAL)
                 .Reply(BAD_APPROVAL)
                 .Reply(BAD_APPROVAL)
                 .Reply(APPROVAL)
                 .Reply(EOT);
         },
         0,
         "",
         {REQ, NAK, NAK, NAK, ACK},
         true,
         "Hanging Up"},
        {"four bad check bytes",
         [](ScriptedLine& h) {
             h.Send(ENQ)
                 .Reply(ACK)
                 .Send(BAD_APPROVAL)
                 .Reply(BAD_APPROVAL)
                 .Reply(BAD_APPROVAL)
                 .Reply(BAD_APPROVAL);
         },
         -1,
         "Bad LRC",
         {REQ, NAK, NAK, NAK, EOT},
         false,
         "Sending EOT"},
        {"DC2 every 5 s past 15 s",
         [](ScriptedLine& h) {
             // The answer comes 25 s after the ACK, yet no single wait is longer than 5 s, since
             // each DC2 restarts the wait. The link does not reply to a DC2. In the next case a
             // silent gap of 20 s is too long.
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
         "Hanging Up"},
        {"the same 20 s without keep-alives",
         [](ScriptedLine& h) { h.Send(ENQ).Reply(ACK).Send(APPROVAL, 20); },
         -1,
         "Auth Rsp Timeout",
         {REQ, EOT},
         false,
         "Sending EOT"},
        {"no answer after the request",
         [](ScriptedLine& h) { h.Send(ENQ); },
         -1,
         "Auth Rsp Timeout",
         {REQ, EOT},
         false,
         "Sending EOT"},
        {"EOT for the request",
         [](ScriptedLine& h) { h.Send(ENQ).Reply(EOT); },
         -1,
         "Host Disconnect",
         {REQ},
         false,
         "Rcv Auth Response"},
        {"answer cut short",
         [](ScriptedLine& h) {
             // The STX has come but no ETX follows. The message is then "Auth Resp Timeout", spelt
             // differently from the "Auth Rsp Timeout" of an answer that does not start.
             h.Send(ENQ).Reply(ACK).Send(
                 "\x02"
                 "00AP12");
         },
         -1,
         "Auth Resp Timeout",
         {REQ, EOT},
         false,
         "Sending EOT"},
        {"no check byte",
         [](ScriptedLine& h) { h.Send(ENQ).Reply(ACK).Send(APPROVAL.substr(0, APPROVAL.size() - 1)); },
         -1,
         "Auth Resp Timeout",
         {REQ, EOT},
         false,
         "Sending EOT"},
        {"carrier drop waiting for ENQ",
         [](ScriptedLine& h) { h.DropCarrier(3); },
         -1,
         "Line Disconnected Waiting ENQ",
         {},
         false,
         "Waiting ENQ"},
        {"carrier drop waiting for ACK",
         [](ScriptedLine& h) { h.Send(ENQ).DropCarrier(3, 1); },
         -1,
         "Line Disconnect Waiting ACK",
         {REQ},
         false,
         "Rcv Auth Response"},
        {"carrier drop waiting for STX",
         [](ScriptedLine& h) { h.Send(ENQ).Reply(ACK).DropCarrier(3); },
         -1,
         "Line Disconnect Waiting STX",
         {REQ},
         false,
         "Rcv Auth Response"},
        {"carrier drop within the answer",
         [](ScriptedLine& h) {
             // Once the answer has begun, a lost carrier is reported as "Host Disconnect", the
             // text also used for a host EOT.
             h.Send(ENQ)
                 .Reply(ACK)
                 .Send(
                     "\x02"
                     "00AP12")
                 .DropCarrier(1);
         },
         -1,
         "Host Disconnect",
         {REQ},
         false,
         "Rcv Auth Response"},
        {"stop while the answer is awaited",
         [](ScriptedLine& h) { h.Send(ENQ).Reply(ACK).RequestStop(3); },
         -1,
         "Credit Auth Exiting",
         {REQ},
         false,
         "Credit Auth Exiting"},
        {"stop while waiting for ENQ",
         [](ScriptedLine& h) { h.RequestStop(1); },
         -1,
         "Credit Auth Exiting",
         {},
         false,
         "Credit Auth Exiting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLine host;
        // Each case has its own host and link, but the queues are the fixture's, so whatever a
        // case leaves in them would reach the next one.
        CCesAuthorization ces{LinkContext{queues, config, host}};
        c.host(host);
        CAuthRequest* request = Queue(KeyedVisa());
        std::string message;
        EXPECT_EQ(ces.Authorize(*request, message), c.result);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(host.writes(), c.writes);
        EXPECT_EQ(TakeAnswer(), c.answered ? Approved("123456") : "(none)");
        const auto lines = StatusLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.last_status);
        if (!c.answered) {  // clear it for the next case
            // A failed call leaves its request waiting. It is completed by hand, without an
            // answer, so that TakeAnswer can take it out.
            queues.MoveToCompleted(request);
            TakeAnswer();
        }
        while (queues.GetNextOrderQueueRecord()) queues.RemoveOrderQueueRecord();
    }
}

TEST_F(CesExchange, FailedWrites) {
    {
        ScriptedLine host;
        CCesAuthorization ces{LinkContext{queues, config, host}};
        host.Send(ENQ);
        host.FailWrite(0);
        CAuthRequest* request = Queue(KeyedVisa());
        std::string message;
        EXPECT_EQ(ces.Authorize(*request, message), -1);
        EXPECT_EQ(message, "Send Error");
        EXPECT_EQ(TakeAnswer(), "(none)");
        queues.MoveToCompleted(request);
        TakeAnswer();
    }
    {
        // The answer is stored before the ACK: it stands though the ACK cannot be sent.
        ScriptedLine host;
        CCesAuthorization ces{LinkContext{queues, config, host}};
        host.Send(ENQ).Reply(ACK).Send(APPROVAL);
        host.FailWrite(1);
        CAuthRequest* request = Queue(KeyedVisa());
        std::string message;
        EXPECT_EQ(ces.Authorize(*request, message), -1);
        EXPECT_EQ(message, "ACK Send Error");
        EXPECT_EQ(TakeAnswer(), Approved("123456"));
    }
}

// No request goes out, only the EOT, and the request stays uncompleted. The text differs from the
// "Invalid Amount" that FormatCesRequest gives for an empty amount.
TEST_F(CesExchange, AnEmptyAmountClosesTheCall) {
    CAuthRequest* request = Queue(KeyedVisa(""));
    line.Send(ENQ);
    std::string message;
    EXPECT_EQ(link.Authorize(*request, message), -1);
    EXPECT_EQ(message, "Format Auth Msg Error");
    EXPECT_EQ(line.writes(), (std::vector<std::string>{EOT}));
    EXPECT_EQ(queues.GetCompletedCount(), 0u);
}

TEST_F(CesExchange, MultiTransactionCallEndsAfterTheLastWaitingRequest) {
    config.ces.multi_trans = true;
    // The check bytes follow from the 0x45 of REQ: "E" and "T" differ by 0x11, which gives 0x54,
    // and dropping the "2" (0x32) gives 0x66. The second approval keeps 0x0d, because 654321 has
    // the same digits as 123456.
    const std::string first_req = CesRequest("T.", "2500", '\x54');
    const std::string second_req = CesRequest("T.", "500", '\x66');
    const std::string second_approval =
        "\x02"
        "00AP654321\x1c"
        "0307\x03\x0d"s;

    CAuthRequest* first = Queue(KeyedVisa("25.00", 4));
    const auto reply = testing::MakeReply(KeyedVisa("5.00", 5));
    queues.AddAuthRequest(connection, reply.data());
    // One script serves both calls. The ENQ that replies to the first ACK is left for the second
    // Authorize, which would time out without it. The ENQ after the second ACK finds no request
    // waiting and is answered with EOT.
    line.Send(ENQ).Reply(ACK).Send(APPROVAL).Reply(ENQ).Reply(ACK).Send(second_approval).Reply(ENQ);

    std::string message;
    EXPECT_EQ(link.Authorize(*first, message), 1) << "another request waits: the call stays up";
    EXPECT_EQ(line.writes(), (std::vector<std::string>{first_req, ACK}));
    EXPECT_EQ(TakeAnswer(), Approved("123456"));
    // Reading the status lines also clears them, so the check at the end sees those of the second
    // call alone.
    StatusLines();

    CAuthRequest* second = queues.GetNextAuthRequest();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(link.Authorize(*second, message), 0);
    EXPECT_EQ(message, "");
    EXPECT_EQ(line.writes(), (std::vector<std::string>{first_req, ACK, second_req, ACK, EOT}));
    EXPECT_EQ(TakeAnswer(), Approved("654321"));
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"Waiting ENQ", "Snd Auth Request", "Rcv Auth Response",
                                                       "Rcv Auth Response", "Sending EOT"}));
}

// Every case returns 0 with an empty message, because the approval is stored before this last wait
// begins. The wait only settles how the call closes: EOT is written unless the host has sent its
// own or the carrier is gone.
TEST_F(CesExchange, MultiTransactionFinalEnqWait) {
    config.ces.multi_trans = true;
    const std::string req = CesRequest("T.", "2500", '\x54');
    struct Case {
        const char* name;
        std::function<void(ScriptedLine&)> after_answer;
        std::vector<std::string> writes;
        const char* last_status;
    };
    const Case cases[] = {
        {"final ENQ answered with EOT",
         [](ScriptedLine& h) { h.Reply(ENQ); },
         {req, ACK, EOT},
         "Sending EOT"},
        {"final NAK answered with EOT",
         [](ScriptedLine& h) { h.Reply(NAK); },
         {req, ACK, EOT},
         "Sending EOT"},
        {"host hangs up with EOT", [](ScriptedLine& h) { h.Reply(EOT); }, {req, ACK}, "Rcv Auth Response"},
        {"no final ENQ", [](ScriptedLine&) {}, {req, ACK, EOT}, "Sending EOT"},
        {"carrier lost", [](ScriptedLine& h) { h.DropCarrier(2, 2); }, {req, ACK}, "Line Disconnected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLine host;
        CCesAuthorization ces{LinkContext{queues, config, host}};
        host.Send(ENQ).Reply(ACK).Send(APPROVAL);
        c.after_answer(host);
        CAuthRequest* request = Queue(KeyedVisa());
        std::string message;
        EXPECT_EQ(ces.Authorize(*request, message), 0);
        EXPECT_EQ(message, "");
        EXPECT_EQ(host.writes(), c.writes);
        EXPECT_EQ(TakeAnswer(), Approved("123456"));
        const auto lines = StatusLines();
        EXPECT_EQ(lines.back(), c.last_status);
        // The timeout shows a status line of its own before the EOT; the last line alone would not
        // tell it from a final ENQ.
        if (std::string(c.name) == "no final ENQ") {
            EXPECT_EQ(lines[lines.size() - 2], "Timed Out waiting final ENQ");
        }
    }
}

TEST_F(CesExchange, AmericanExpressWaitingDoesNotKeepAVisaCall) {
    config.ces.multi_trans = true;
    CAuthRequest* visa = Queue(KeyedVisa());
    TestRequest amex;
    amex.terminal = 6;
    amex.account = "378282246310005";
    amex.expiry = "1227";
    const auto reply = testing::MakeReply(amex);
    queues.AddAuthRequest(connection, reply.data());
    line.Send(ENQ).Reply(ACK).Send(APPROVAL).Reply(EOT);
    std::string message;
    // The result is 0, where a waiting Visa request gives 1 in the two-request test above. The
    // American Express request stays queued.
    EXPECT_EQ(link.Authorize(*visa, message), 0);
    EXPECT_EQ(queues.GetAuthRequestCount(), 1u);
}

TEST_F(CesExchange, FormatAuthRequestMsgLooksTheCardTypeUp) {
    const auto record = testing::MakeRequestRecord(KeyedVisa());
    std::string framed, message;
    // No card type is passed, unlike FormatCesRequest. REQ carries the Visa card block, so a match
    // means that the type was found from the record.
    ASSERT_EQ(link.FormatAuthRequestMsg(record.data(), framed, message), 1);
    EXPECT_EQ(framed, REQ);
}

}  // namespace
}  // namespace pos::cr
