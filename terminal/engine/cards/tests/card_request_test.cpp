// The terminal's credit record: the post, the wait for the credit program's answer, the clearing
// write, the decline text and the expiry window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/byte_order.h"
#include "terminal/engine/cards/card_request.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/testsupport/credit_host.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

using testing::CreditHost;

// Runs the terminal's credit record against a scripted host that answers after a set number of
// reads. A request is built in the engine's record image, `await_authorization` posts it and
// polls, and an accepted answer is left in that image while the host's copy is blanked. The tests
// therefore check two places: `image` for what the caller sees, and `host.current()` for what
// stays stored. The decline test works on the image alone, and the expiry test builds its own
// engine for each clock year.
class CardRequestTest : public EngineTest {
  protected:
    CardRequestTest() : host(5) {
        bridge.set_host(&host);
        std::memcpy(engine.state.terminal.number_text, "005", 3);
        engine.state.terminal.number = 5;
    }

    // The request as the card paths build it: the record read, then a swiped card's fields.
    void prepare_request() {
        // A failed assertion here leaves only this helper, so the calling test would still run on.
        // This read also counts in `host.reads_of`, hence the "1 +" in the expected counts.
        ASSERT_TRUE(read_credit_record(engine));
        std::uint8_t* r = engine.state.server.record;
        // Blanks bytes 25 to 114 first, so the fields set below stand among spaces and nothing of
        // an earlier record remains.
        std::memset(r + 25, ' ', 90);
        platform::put_u16(r + 25, 1);
        std::memcpy(r + 27, "10", 2);
        std::memcpy(r + 56, "4111111111111111=2512101", 24);
        std::memcpy(r + 97, "   28.95", 8);
    }

    std::string image(std::size_t at, std::size_t n) const {
        return std::string(reinterpret_cast<const char*>(engine.state.server.record + at), n);
    }

    CreditHost host;
};

TEST_F(CardRequestTest, AnAnswerOfThePostedKindPlusTenIsTakenAndTheRecordIsWrittenBackCleared) {
    host.answers.push_back(CreditHost::Answer{.after_reads = 3, .text = {}});
    prepare_request();
    std::uint8_t key = 0;
    std::int16_t result = 9;
    await_authorization(engine, 0, 3, key, result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(host.posts.size(), 1u);
    EXPECT_EQ(platform::get_u16(host.posts[0].data() + 22), 1);
    // Byte 24 is the request's kind: 3 goes out, and the accepted answer carries 3 + 10 = 13.
    EXPECT_EQ(host.posts[0][24], 3);
    EXPECT_EQ(host.reads_of, 1 + 3);  // the read before the post, then three rounds
    // The caller reads the answer from the image...
    EXPECT_EQ(image(25, 2), "AP");
    EXPECT_EQ(image(57, 6), "123456");
    EXPECT_EQ(engine.state.server.record[24], 13);
    // ...while the data base holds no card data any more.
    ASSERT_EQ(host.writes_of.size(), 2u);
    const auto cleared = host.current();
    EXPECT_EQ(platform::get_u16(cleared.data() + 22), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cleared.data() + 25), 231), std::string(231, ' '));
    EXPECT_EQ(platform::get_u16(cleared.data() + 256), 45);
}

TEST_F(CardRequestTest, AnAnswerOfAnotherKindIsNotTakenAndTheWaitEndsAfterNinetyNineReads) {
    // The answer comes back as kind 3 + 9 = 12, one short of the 13 the wait accepts, so polling
    // runs to its limit.
    host.answers.push_back(CreditHost::Answer{.text = {}, .kind_adds = 9});
    prepare_request();
    std::uint8_t key = 0;
    std::int16_t result = 0;
    await_authorization(engine, 0, 3, key, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(host.reads_of, 1 + 99);
    // Menu 47: message 71 on line 1.
    EXPECT_EQ(host.writes_of.size(), 1u);  // the request stays posted
    // The post wrote 1 here and the host's answer made it 2; a clearing write would have left 0.
    EXPECT_EQ(platform::get_u16(host.current().data() + 22), 2);
}

TEST_F(CardRequestTest, ClearEndsTheWaitAtOnceAndTheRequestStaysPosted) {
    host.answers.push_back(CreditHost::Answer{.silent = true, .text = {}});
    prepare_request();
    // The key is queued before the wait starts, so a single polling read follows the one in
    // `prepare_request`. Hex 14 is the 20 returned in `key`.
    bridge.type("\x14");
    std::uint8_t key = 0;
    std::int16_t result = 0;
    await_authorization(engine, 0, 3, key, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(key, 20);
    EXPECT_EQ(host.reads_of, 2);
    EXPECT_EQ(platform::get_u16(host.current().data() + 22), 1);
}

TEST_F(CardRequestTest, ModeOneWaitsWithoutWritingAndNeverTakesAClearedAnswer) {
    host.answers.push_back({});
    prepare_request();
    std::uint8_t key = 0;
    std::int16_t result = 9;
    await_authorization(engine, 0, 3, key, result);
    ASSERT_EQ(result, 0);
    const std::size_t writes = host.writes_of.size();
    // The image still holds the accepted answer of kind 13, so the cleared record must be read
    // over it before waiting again.
    ASSERT_TRUE(read_credit_record(engine));
    await_authorization(engine, 1, 3, key, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(host.writes_of.size(), writes);
}

TEST_F(CardRequestTest, ADeclineShowsTheNamedReasonOrItsOwnText) {
    // A bracketed three-digit code is found anywhere in the text: 755 and 760 have a named
    // message, while 761 and the two-digit 75 show the host's text unchanged.
    struct Case {
        const char* message;
        const char* shown;
    } cases[] = {
        {"CARD REFUSED [755] CALL", "DENIED Authorization"},
        {"[760]", "Invalid Account No."},
        {"REFUSED [761]", "REFUSED [761]"},
        {"NO [75] HERE", "NO [75] HERE"},
    };
    load_messages_495_898(engine);
    for (const Case& c : cases) {
        bridge.clear_calls();
        std::uint8_t* r = engine.state.server.record;
        std::memset(r + 25, ' ', 60);
        std::memcpy(r + 25, "ER", 2);
        std::memcpy(r + 27, c.message, std::strlen(c.message));
        show_card_decline(engine);
        const auto boxes = bridge.calls_of(shell::REQ_MESSAGE_BOX);
        ASSERT_EQ(boxes.size(), 1u) << c.message;
        EXPECT_EQ(boxes[0].text.substr(0, std::strlen(c.shown)), c.shown) << c.message;
    }
}

// For 1998 the last year taken is 2020, for 2025 it is 2047, and 2048 is refused. The month must
// be 01 to 12 but is not compared with the clock: "0198" passes in June 1998. A blank among the
// digits is refused.
TEST(CardExpiryTest, TheWindowRunsFromTheClocksYearTwentyTwoYearsOn) {
    struct Case {
        int year;
        const char* mmyy;
        bool taken;
    } cases[] = {
        {1998, "1399", false}, {1998, "0021", false}, {1998, "1220", true}, {1998, "0199", true},
        {1998, "0198", true},  {2025, "1225", true},  {2025, "0147", true}, {2025, "1224", false},
        {2025, "0148", false}, {2025, "0025", false}, {2025, "12 5", false},
    };
    for (const Case& c : cases) {
        testing::ScriptedBridge bridge;
        testing::FakeEngineClock clock(c.year, 6, 1, 12, 0, 0);
        InstalledEngine engine(bridge, clock);
        EXPECT_EQ(card_expiry_valid(engine, c.mmyy), c.taken) << c.year << " " << c.mmyy;
    }
}

}  // namespace
}  // namespace pos::engine
