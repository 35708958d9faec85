// The NOVA request message, the reading of its answer, and what the host may do after the ACK.
#include <gtest/gtest.h>

#include "creditauth/processors/nova_authorization.h"
#include "creditauth/processors/nova_message.h"
#include "creditauth/processors/tests/common_exchange_fixture.h"

namespace pos::cr::nova_test {

using testing::AnswerBytes, testing::LinkFixture;
using testing::Bytes, testing::MakeRequestRecord, testing::ScriptedLine, testing::TestRequest;
using testing::ENQ, testing::ACK, testing::NAK, testing::EOT, testing::DC2, testing::SYN;
using testing::STX, testing::ETX, testing::FS, testing::RS;
using namespace std::string_literals;

// Track and address are both filled whatever card_input says, so the expected layouts prove which
// one the builder picks: a keyed card is sent as account, "=" and expiry, a swiped one as its
// track, with "0" in place of the address.
TestRequest Card(int card_input, std::string amount = "25.00", const char* account = "4111111111111111") {
    TestRequest t;
    t.card_input = card_input;
    t.account = account;
    t.expiry = "1227";
    t.track = "4111111111111111=2712101123456789";
    t.address = "12345";
    t.amount = std::move(amount);
    return t;
}

// The request text: `lead`, the fixed "ANV0000", transaction code, dial digit, "NB", vendor "NB",
// "V" and the segment, "T ", bank "401205", terminal "99977776", then the fields.
std::string Nova(const std::string& lead, const std::string& code, const std::string& dial,
                 const std::string& seg, const std::string& card, const std::string& amount,
                 const std::string& extra, const std::string& address, char lrc) {
    // The check byte is the XOR of the bytes after STX up to and including ETX. Each case states
    // it as a literal, so the test does not depend on a second calculation. Changing the lead from
    // "*" (0x2a) to "#" (0x23) flips 0x09, which turns 0x3b into 0x32.
    return STX + lead + "ANV0000" + code + dial + "NBNBV" + seg + "T 40120599977776" + FS + card + FS +
           amount + FS + "000" + FS + extra + FS + RS + address + RS + ETX + lrc;
}

const std::string kKeyedCard = "4111111111111111=1227";
const std::string kSwipedCard = "4111111111111111=2712101123456789";
const std::string kAddress = "3" + FS + "12345";

TEST(NovaRequest, Layouts) {
    struct Case {
        const char* name;
        TestRequest request;
        NovaCall call;
        const char* segment;
        std::string framed;
    };
    TestRequest no_address = Card(0);
    no_address.address = "";
    // The sign is not sent with the amount: it selects the return code, and the point is dropped,
    // so "-10000.00" goes out as "1000000".
    TestRequest big_return = Card(0, "-10000.00");
    // Sign and card input together choose the transaction code: 00 swiped sale, 01 keyed sale, 06
    // swiped return, 07 keyed return. Amounts lose only their sign and point, so "0.50" keeps its
    // leading zero and becomes "050". The field after "000" is twelve characters wide in each
    // case; with segment G the order number is padded on the left with blanks to that width.
    const Case cases[] = {
        {"keyed sale with address text",
         Card(0),
         {},
         "R",
         Nova("*", "01", "0", "R", kKeyedCard, "2500", "WXYZ00000000", kAddress, '\x3b')},
        {"keyed sale without address text",
         no_address,
         {},
         "R",
         Nova("*", "01", "0", "R", kKeyedCard, "2500", "WXYZ00000000", "0", '\x15')},
        {"swiped sale",
         Card(1),
         {},
         "R",
         Nova("*", "00", "0", "R", kSwipedCard, "2500", "WXYZ00000000", "0", '\x15')},
        {"keyed return",
         Card(0, "-8.00"),
         {},
         "R",
         Nova("*", "07", "0", "R", kKeyedCard, "800", "WXYZ00000000", kAddress, '\x02')},
        {"swiped return",
         Card(1, "-8.00"),
         {},
         "R",
         Nova("*", "06", "0", "R", kSwipedCard, "800", "WXYZ00000000", "0", '\x2c')},
        {"a return of 10 000.00 fills the nine characters",
         big_return,
         {},
         "R",
         Nova("*", "07", "0", "R", kKeyedCard, "1000000", "WXYZ00000000", kAddress, '\x0b')},
        {"fifty cents",
         Card(0, "0.50"),
         {},
         "R",
         Nova("*", "01", "0", "R", kKeyedCard, "050", "WXYZ00000000", kAddress, '\x09')},
        {"another request waits",
         Card(0),
         {.more_waiting = true, .first_number = true, .card_type = ""},
         "R",
         Nova("#", "01", "0", "R", kKeyedCard, "2500", "WXYZ00000000", kAddress, '\x32')},
        {"the second number answered",
         Card(0),
         {.more_waiting = false, .first_number = false, .card_type = ""},
         "R",
         Nova("*", "01", "1", "R", kKeyedCard, "2500", "WXYZ00000000", kAddress, '\x3a')},
        {"segment G sends the order number",
         Card(0),
         {},
         "G",
         Nova("*", "01", "0", "G", kKeyedCard, "2500", "     0004711", kAddress, '\x31')},
        {"an American Express card",
         Card(0, "25.00", "378282246310005"),
         {.more_waiting = false, .first_number = true, .card_type = "AX"},
         "R",
         Nova("*", "01", "0", "R", "378282246310005=1227", "2500", "WXYZ10000000", kAddress, '\x0c')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNovaSettings nova;
        nova.bank_id = "401205";
        nova.terminal_nbr = "99977776";
        nova.vendor_id = "NB";
        nova.market_segment = c.segment;
        const auto record = MakeRequestRecord(c.request);
        std::string framed, message;
        ASSERT_EQ(FormatNovaRequest(nova, record.data(), c.call, framed, message), 1);
        EXPECT_EQ(framed, c.framed);
    }
}

// The first 34 bytes, from STX to the end of the terminal number, have fixed places, so a setting
// of the wrong length would shift what follows it. Too long a value loses its tail: "40120599" is
// sent as "401205" and "NBX" as "NB".
TEST(NovaRequest, SettingsAreCutToTheirWidths) {
    CNovaSettings nova;
    nova.bank_id = "40120599";
    nova.terminal_nbr = "99977776";
    nova.vendor_id = "NBX";
    nova.market_segment = "R";
    const auto record = MakeRequestRecord(Card(1));
    std::string framed, message;
    ASSERT_EQ(FormatNovaRequest(nova, record.data(), {}, framed, message), 1);
    EXPECT_EQ(framed.substr(0, 34), STX + "*ANV0000000NBNBVRT 40120599977776");

    // Values that are too short are padded on the left: "4012" becomes two blanks and "4012", and
    // "N" becomes a blank and "N". The terminal number therefore stays in its place.
    nova.bank_id = "4012";
    nova.vendor_id = "N";
    ASSERT_EQ(FormatNovaRequest(nova, record.data(), {}, framed, message), 1);
    EXPECT_EQ(framed.substr(0, 34), STX + "*ANV0000000NB NVRT   401299977776");
}

TEST(NovaRequest, AnAmountWithoutPointIsRefused) {
    CNovaSettings nova;
    // None of these has a decimal point. "2500" is refused outright and not taken as either 25.00
    // or 2500.00.
    for (const char* amount : {"", "2500", "-"}) {
        const auto record = MakeRequestRecord(Card(0, amount));
        std::string framed, message;
        EXPECT_EQ(FormatNovaRequest(nova, record.data(), {}, framed, message), 0) << amount;
        EXPECT_EQ(message, "Invalid Amount");
    }
}

TEST(NovaAnswer, Rules) {
    struct Case {
        const char* name;
        std::string text;  // between STX and ETX
        std::string expected;
    };
    // Read by position: code at 0, three characters at 2, approval at 5, date at 11, time at 17.
    // Only the first four digits of the time are stored, so "090512" gives "0905".
    const std::string fields = "AAxyz123456030725090512";  // code, 3 more, approval, date, time
    // Only an upper case "AA" gives "AP"; other codes give "ER", though their approval, date and
    // time are still read. The message needs a third FS ahead of any RS, and is stored without its
    // outer blanks. Up to 16 characters, the whole text is the message; at 17 the date is just
    // complete, so the fields are read and the time stays empty.
    const Case cases[] = {
        {"approved, message between the second and third FS",
         fields + FS + "f1" + FS + " APPROVED 123456 " + FS + "rest" + RS + "x",
         AnswerBytes("AP", "APPROVED 123456", "123456", "030725", "0905", '\x02', "VI")},
        {"aa in lower case", "aaxyz123456030725090512" + FS + "f1" + FS + "CALL" + FS,
         AnswerBytes("ER", "CALL", "123456", "030725", "0905", '\x02', "VI")},
        {"the third FS after RS does not count", fields + FS + "f1" + FS + "MSG" + RS + FS,
         AnswerBytes("AP", "", "123456", "030725", "0905", '\x02', "VI")},
        {"no third FS", fields + FS + "f1" + FS + "MSG",
         AnswerBytes("AP", "", "123456", "030725", "0905", '\x02', "VI")},
        {"a short answer of 10 characters", "DECLINED 5",
         AnswerBytes("ER", "DECLINED 5", "", "", "", '\x02', "VI")},
        {"16 characters is still short", "NO SUCH ACCOUNT!",
         AnswerBytes("ER", "NO SUCH ACCOUNT!", "", "", "", '\x02', "VI")},
        {"17 characters is read by position", "AAxyz123456030725",
         AnswerBytes("AP", "", "123456", "030725", "", '\x02', "VI")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = MakeRequestRecord(Card(0));
        auto answer = request;
        // The text is passed between STX and ETX with no check byte after it.
        StoreNovaAnswer(request.data(), answer.data(), STX + c.text + ETX, "VI");
        EXPECT_EQ(Bytes(answer.data() + 22, 75), c.expected);
    }
}

// A host on a line that was reached on the second authorization number.
class SecondNumberLine : public ScriptedLine {
  public:
    // Makes the link send dial digit "1" where the plain ScriptedLine gives "0".
    bool DialledFirstNumber() override { return false; }
};

// Both answers carry valid check bytes, 0x62 and 0x0d, worked out like those of the request. They
// differ in approval number and time, so the stored record shows which of the two was kept.
// Changing any character of an answer means working out its check byte again.
class NovaLink : public LinkFixture {
  protected:
    const std::string req = Nova("*", "01", "0", "R", kKeyedCard, "2500", "WXYZ00000000", kAddress, '\x3b');
    const std::string first = STX + "AAxyz123456030725090512" + FS + "f1" + FS + " APPROVED 123456 " + FS +
                              "rest" + RS + "x" + ETX + "\x62";
    const std::string second =
        STX + "AAxyz654321030725091033" + FS + "f1" + FS + "APPROVED 654321" + FS + RS + ETX + "\x0d";
    const std::string first_answer =
        AnswerBytes("AP", "APPROVED 123456", "123456", "030725", "0905", '\x02', "VI");
    const std::string second_answer =
        AnswerBytes("AP", "APPROVED 654321", "654321", "030725", "0910", '\x02', "VI");
    // The journal form leaves out STX, ETX and the check byte, and writes each FS as a backslash.
    const std::string journaled_request =
        "10:*ANV0000010NBNBVRT 40120599977776\\4111111111111111=1227\\2500\\000\\WXYZ00000000\\~3\\12345~";
};

TEST_F(NovaLink, ASecondMessageReplacesTheAnswer) {
    ScriptedLine host;
    CNovaAuthorization link{LinkContext{queues, config, host}};
    host.Send(ENQ).Reply(first).Reply(second).Reply(EOT);
    // 99 stands for "no ACK seen yet". The hook records the completed count only while this value
    // is still there, so the second ACK cannot overwrite what was seen at the first.
    std::size_t completed_at_first_ack = 99;
    host.on_write = [&](const std::string& w) {
        if (w == ACK && completed_at_first_ack == 99) completed_at_first_ack = queues.GetCompletedCount();
    };
    CAuthRequest* request = Queue(Card(0));
    std::string message;
    // Authorize returns 0 when the host closes with EOT, 1 when the line is kept for the next
    // request, and -1 when the wait fails or is stopped.
    EXPECT_EQ(link.Authorize(*request, message), 0);
    EXPECT_EQ(message, "");
    EXPECT_EQ(host.writes(), (std::vector<std::string>{req, ACK, ACK}));
    EXPECT_EQ(completed_at_first_ack, 0u)
        << "the request stays with the link while the host may still answer";
    EXPECT_EQ(queues.GetCompletedCount(), 1u);
    EXPECT_EQ(TakeAnswer(), second_answer);
    EXPECT_EQ(queues.GetAuthRequestCount(), 0u);
    // A further message while waiting for EOT sends the link back through receiving, and then it
    // waits for EOT again, hence the repeated pair.
    EXPECT_EQ(StatusLines(),
              (std::vector<std::string>{"Waiting ENQ", "Snd Auth Request", "Rcv Auth Response", "Waiting EOT",
                                        "Rcv Auth Response", "Waiting EOT", "Hanging Up"}));
    // RS goes into the journal as "~"; each answer is journaled with the request.
    EXPECT_EQ(JournalTexts(),
              (std::vector<std::string>{
                  journaled_request, "20:AAxyz123456030725090512\\f1\\ APPROVED 123456 \\rest~x",
                  journaled_request, "20:AAxyz654321030725091033\\f1\\APPROVED 654321\\~"}));
}

TEST_F(NovaLink, SilenceAfterTheAckIsCommError) {
    ScriptedLine host;
    CNovaAuthorization link{LinkContext{queues, config, host}};
    // The junk holds neither STX nor EOT, so it must not end the wait or disturb the stored
    // answer. With no EOT scripted, the link gives up only after at least 15 seconds on the line's
    // own clock.
    host.Send(ENQ).Reply(first).Send("junk", 0, 2);
    CAuthRequest* request = Queue(Card(0));
    std::string message;
    const auto start = host.now();
    EXPECT_EQ(link.Authorize(*request, message), -1);
    EXPECT_EQ(message, "COMM Error");
    EXPECT_EQ(host.writes(), (std::vector<std::string>{req, ACK}));
    EXPECT_GE(host.now() - start, 15);
    // Answered all the same: the worker finds it gone and never sends it again.
    EXPECT_EQ(queues.GetAuthRequestCount(), 0u);
    // The -1 reports how the call ended, not the authorization: the answer already acknowledged is
    // still delivered.
    EXPECT_EQ(TakeAnswer(), first_answer);
    EXPECT_EQ(StatusLines().back(), "Hanging Up");
}

TEST_F(NovaLink, TheSecondMessageWithABadCheckByteIsAskedForAgain) {
    ScriptedLine host;
    CNovaAuthorization link{LinkContext{queues, config, host}};
    std::string bad_second = second;
    // The right check byte is 0x0d, so 0x0c differs in a single bit.
    bad_second.back() = '\x0c';
    host.Send(ENQ).Reply(first).Reply(bad_second).Reply(second).Reply(EOT);
    CAuthRequest* request = Queue(Card(0));
    std::string message;
    EXPECT_EQ(link.Authorize(*request, message), 0);
    // The NAK makes the host repeat its message, and only the good copy gets an ACK. The request
    // itself is not sent a second time.
    EXPECT_EQ(host.writes(), (std::vector<std::string>{req, ACK, NAK, ACK}));
    EXPECT_EQ(TakeAnswer(), second_answer);
}

TEST_F(NovaLink, StopAfterTheAckStillAnswersTheRequest) {
    ScriptedLine host;
    CNovaAuthorization link{LinkContext{queues, config, host}};
    // The stop arrives after the first answer has been acknowledged, while the link is waiting for
    // EOT.
    host.Send(ENQ).Reply(first).RequestStop(3, 2);
    CAuthRequest* request = Queue(Card(0));
    std::string message;
    EXPECT_EQ(link.Authorize(*request, message), -1);
    // A stop has its own text, which tells it apart from the "COMM Error" of a silent host,
    // although both return -1.
    EXPECT_EQ(message, "Credit Auth Exiting");
    EXPECT_EQ(TakeAnswer(), first_answer);
}

TEST_F(NovaLink, KeepsTheLineWhenAnotherRequestWaits) {
    ScriptedLine host;
    CNovaAuthorization link{LinkContext{queues, config, host}};
    CAuthRequest* request = Queue(Card(0));
    TestRequest other = Card(1);
    other.terminal = 5;
    // The second request must be queued before Authorize runs, because the lead character is
    // settled when the first request is formatted: "#" when another waits, "*" when not.
    Queue(other);
    host.Send(ENQ).Reply(STX + "AAxyz123456030725090512" + FS + "f1" + FS + " APPROVED 123456 " + FS +
                         "rest" + RS + "x" + ETX + "\x62");
    std::string message;
    const auto start = host.now();
    EXPECT_EQ(link.Authorize(*request, message), 1);
    EXPECT_EQ(link.keep_line(), 1);
    EXPECT_EQ(host.writes(),
              (std::vector<std::string>{
                  Nova("#", "01", "0", "R", kKeyedCard, "2500", "WXYZ00000000", kAddress, '\x32'), ACK}));
    // No EOT is scripted here. Waiting for one would move the scripted clock forward, so an
    // unchanged time proves that the link returned straight after its ACK.
    EXPECT_EQ(host.now(), start) << "no wait for EOT";
    EXPECT_EQ(TakeAnswer(), first_answer);
    // "Hanging Up" must not appear, since the line stays up for the request still in the queue.
    EXPECT_EQ(StatusLines().back(), "Rcv Auth Response");
}

TEST_F(NovaLink, WaitsThirtyTwoSecondsForTheAnswer) {
    ScriptedLine host;
    CNovaAuthorization link{LinkContext{queues, config, host}};
    host.Send(ENQ).Send(first, 30, 1).Reply(EOT);
    CAuthRequest* request = Queue(Card(0));
    std::string message;
    EXPECT_EQ(link.Authorize(*request, message), 0);
    // A single request and a single ACK show that the late answer was accepted at the first try,
    // with no repeat and no NAK.
    EXPECT_EQ(host.writes(), (std::vector<std::string>{req, ACK}));
}

TEST_F(NovaLink, TellsTheHostWhichNumberAnswered) {
    SecondNumberLine host;
    CNovaAuthorization link{LinkContext{queues, config, host}};
    const auto record = MakeRequestRecord(Card(0));
    std::string framed, message;
    // The message is formatted directly, with nothing queued and no exchange on the line. This
    // checks that the link itself asks the line which number was dialled; the digit going from "0"
    // to "1" also moves the check byte from 0x3b to 0x3a.
    ASSERT_EQ(link.FormatAuthRequestMsg(record.data(), framed, message), 1);
    EXPECT_EQ(framed, Nova("*", "01", "1", "R", kKeyedCard, "2500", "WXYZ00000000", kAddress, '\x3a'));
}

}  // namespace pos::cr::nova_test
