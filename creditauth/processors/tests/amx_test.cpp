// The American Express request message and the reading of its answer.
#include <gtest/gtest.h>

#include "creditauth/processors/amx_authorization.h"
#include "creditauth/processors/amx_message.h"
#include "creditauth/processors/tests/common_exchange_fixture.h"

namespace pos::cr::amx_test {

using testing::AnswerBytes, testing::LinkFixture;
using testing::Bytes, testing::MakeRequestRecord, testing::ScriptedLine, testing::TestRequest;
using testing::ENQ, testing::ACK, testing::NAK, testing::EOT, testing::DC2, testing::SYN;
using testing::STX, testing::ETX, testing::FS, testing::RS;
using namespace std::string_literals;

// A pinned clock keeps the expected answers constant. tm_year counts from 1900 and tm_mon from 0,
// so 125 and 2 mean March 2025, and the answers show "030725" and "0905".
std::tm March7At0905() {
    std::tm t{};
    t.tm_year = 125;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    return t;
}

// Fills the keyed fields and the track whichever way the card came, so the layouts show that
// card_input alone picks which of them go out.
TestRequest AmexCard(int card_input, std::string amount = "25.00") {
    TestRequest t;
    t.card_input = card_input;
    t.account = "378282246310005";
    t.expiry = "1227";
    t.track = "378282246310005=27121011234";
    t.amount = std::move(amount);
    return t;
}

// Compares the whole frame, because the check byte alone would miss a wrong merchant number:
// "0000012345" and "3456789012" XOR to the same value as "1234567890", so all three frames end in
// 0x46.
TEST(AmxRequest, Layouts) {
    struct Case {
        const char* name;
        int card_input;
        const char* merchant;
        const char* amount;
        std::string framed;
    };
    // A keyed card has three FS: before the account, between account and expiry, and before the
    // amount. The swiped case is written out in full because it has only two.
    const std::string keyed = FS + "@378282246310005" + FS + "1227" + FS;
    const Case cases[] = {
        {"keyed", 0, "1234567890", "25.00", STX + "151234567890" + keyed + "25.00" + ETX + "\x46"},
        {"swiped: A and the track, one FS", 1, "1234567890", "25.00",
         STX + "151234567890" + FS + "A378282246310005=27121011234" + FS + "25.00" + ETX + "\x52"},
        {"a short merchant number gets leading zeros", 0, "12345", "25.00",
         STX + "150000012345" + keyed + "25.00" + ETX + "\x46"},
        {"a long one its last ten", 0, "123456789012", "25.00",
         STX + "153456789012" + keyed + "25.00" + ETX + "\x46"},
        {"one held at its width passes, blanks and all", 0, "     12345", "25.00",
         STX + "15     12345" + keyed + "25.00" + ETX + "\x56"},
        {"fifty cents", 0, "1234567890", "0.50", STX + "151234567890" + keyed + "0.50" + ETX + "\x74"},
        {"one decimal", 0, "1234567890", "25.5", STX + "151234567890" + keyed + "25.50" + ETX + "\x43"},
        {"a return keeps its sign: nothing else tells the host", 0, "1234567890", "-8.00",
         STX + "151234567890" + keyed + "-8.00" + ETX + "\x54"},
        {"no point", 0, "1234567890", "2500", ""},
        {"no amount", 0, "1234567890", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAmxSettings amx;
        amx.merchant_nbr = c.merchant;
        const auto record = MakeRequestRecord(AmexCard(c.card_input, c.amount));
        std::string framed, message;
        const int ok = FormatAmxRequest(amx, record.data(), framed, message);
        // An empty expected frame stands for a refused amount; both such cases must give the same
        // message.
        if (c.framed.empty()) {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(message, "Invalid Amount");
        } else {
            EXPECT_EQ(ok, 1);
            EXPECT_EQ(framed, c.framed);
        }
    }
}

// Approval needs exactly 15 characters after trimming and "AP" in either case at the front. The
// approval number then starts at the tenth character, "654321" in "AP0000000654321"; one more
// digit on the end makes the same text a refusal with no number.
TEST(AmxAnswer, ApprovedOnlyAtFifteenCharacters) {
    struct Case {
        const char* name;
        std::string text;  // between STX and ETX
        int card_input;
        std::string expected;
    };
    const Case cases[] = {
        {"15 characters beginning AP", "AP0000000654321", 0,
         AnswerBytes("AP", "AP0000000654321", "654321", "030725", "0905", '\x02', "AX")},
        {"lower-case ap", "ap0000000654321", 0,
         AnswerBytes("AP", "ap0000000654321", "654321", "030725", "0905", '\x02', "AX")},
        {"Ap mixed", "Ap0000000654321", 0,
         AnswerBytes("AP", "Ap0000000654321", "654321", "030725", "0905", '\x02', "AX")},
        {"16 characters", "AP00000006543210", 0,
         AnswerBytes("ER", "AP00000006543210", "", "030725", "0905", '\x02', "AX")},
        {"blanks around are not counted", "  AP0000000654321 ", 0,
         AnswerBytes("AP", "AP0000000654321", "654321", "030725", "0905", '\x02', "AX")},
        {"a refusal, the first 30 characters kept", "DECLINED - CALL CENTER 1-800-555-0100", 0,
         AnswerBytes("ER", "DECLINED - CALL CENTER 1-800-5", "", "030725", "0905", '\x02', "AX")},
        {"swiped", "AP0000000654321", 1,
         AnswerBytes("AP", "AP0000000654321", "654321", "030725", "0905", '\x01', "AX")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = MakeRequestRecord(AmexCard(c.card_input));
        auto answer = request;
        // The response is passed from STX through ETX, without a check byte.
        StoreAmxAnswer(request.data(), answer.data(), STX + c.text + ETX, "AX", March7At0905());
        // The 75 bytes from 22 to 96 are the part the answer is written into.
        EXPECT_EQ(Bytes(answer.data() + 22, 75), c.expected);
        // The track is gone; the amount and what follows stay as the terminal wrote them.
        EXPECT_EQ(Bytes(answer.data() + 97, 161), Bytes(request.data() + 97, 161));
    }
}

class AmxLink : public LinkFixture {};

// A second request is waiting, which is when a link could return 1 to hold the call for it. The
// result 0 therefore shows that this link ends the call even with more work queued.
TEST_F(AmxLink, NeverKeepsTheLine) {
    ScriptedLine host;
    CAmxAuthorization link{LinkContext{queues, config, host}};
    CAuthRequest* first = Queue(AmexCard(0));
    TestRequest second = AmexCard(0);
    second.terminal = 5;
    Queue(second);
    // 0x25 is the XOR of the bytes after STX through ETX: "AP" gives 0x11, the seven zeros 0x30,
    // "654321" 0x07 and ETX 0x03.
    host.Send(ENQ).Reply(STX + "AP0000000654321" + ETX + "\x25").Reply(EOT);
    std::string message;
    EXPECT_EQ(link.Authorize(*first, message), 0);
    EXPECT_EQ(link.keep_line(), 0);
    EXPECT_EQ(StatusLines().back(), "Hanging Up");
    // Only the second request is left: the first has gone from the request queue, and the waiting
    // one was not worked in the same call.
    EXPECT_EQ(queues.GetAuthRequestCount(), 1u);
}

}  // namespace pos::cr::amx_test
