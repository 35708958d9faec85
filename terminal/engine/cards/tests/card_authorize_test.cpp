// Card tenders authorized through the terminal's credit record: the main loop's card key with a
// swiped card, a decline and the card asked again, the wait that gets no answer, CLEAR, local
// approval, the keyed number's checks, the keyboard reader's swipe at the number prompt, and the
// tender screen's card key.
#include "terminal/engine/cards/card_authorize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

#include "platform/byte_order.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/main_loop.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/reports/report_seams.h"
#include "terminal/engine/tender/tender_routines.h"
#include "terminal/engine/testsupport/credit_host.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

using testing::CreditHost;

constexpr char kSwipe[] = ";4111111111111111=2512101?";
constexpr std::uint16_t kNoReader = 0xFFFF;

class CardAuthorizeTest : public ItemRoadTest {
  protected:
    CardAuthorizeTest() : host(4) {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        engine.state.facility.totals.TaxRates[0] = 0;
        engine.state.facility.check_service_level = 0;
        bridge.set_host(&host);
        // The credit program approves every request unless a test scripts its answers.
        host.answers.assign(4, CreditHost::Answer{});
        add_item({"11001", "BURGER", 2895}, 1);
        TestItem card{"96101", "Visa", 0};
        card.item_class = 2;
        card.kind = 6;
        add_item(card);
        // The swipe dialog's text for each of its answers that a test queued.
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code == shell::REQ_SWIPE_CARD_DIALOG && !swipes.empty()) {
                b.put_bridge_text(swipes.front().data(), swipes.front().size());
                swipes.pop_front();
            }
        };
    }

    void swipe(const std::string& text) {
        bridge.answer(shell::REQ_SWIPE_CARD_DIALOG, 1);
        swipes.push_back(text);
    }
    // No reader: the card help dialog answers `help`, then the keys are typed at the prompts.
    void no_reader(std::uint16_t help = 0) {
        bridge.answer(shell::REQ_SWIPE_CARD_DIALOG, kNoReader);
        bridge.answer(shell::REQ_CARD_HELP_DIALOG, help);
    }

    // The main loop's card key through its seam, with the media code and the amount typed.
    void card_key(const std::string& amount_keys, const std::string& more = "") {
        bridge.type("96101&" + amount_keys + more);
        card_tender_entry(engine);
    }

    // The card entry with the keys; outcome -1 when it still waited for keys when they ran out.
    std::int16_t enter(const std::string& keys) {
        bridge.stop_after_empty_reads(300);
        bridge.type(keys);
        std::uint8_t key = 0;
        std::int16_t length = 0;
        std::int16_t outcome = -1;
        try {
            enter_card_data(engine, key, length, outcome);
        } catch (const shell::engine_abort&) {
            return -1;
        }
        return outcome;
    }

    std::string post(std::size_t n, std::size_t at, std::size_t width) const {
        return std::string(reinterpret_cast<const char*>(host.posts.at(n).data() + at), width);
    }
    std::string boxes() const { return texts_of(shell::REQ_MESSAGE_BOX); }
    std::string prompts() const { return texts_of(shell::REQ_TOP_FIELD_TEXT_3); }

    CreditHost host;
    std::deque<std::string> swipes;
};

// While a card is authorized, the operator line (50 places) names the order and its table: the
// message's 31 characters and blanks after them, nothing from beyond the message.
TEST_F(CardAuthorizeTest, TheOperatorLineNamesTheOrderWhileTheCardIsAuthorized) {
    std::memcpy(engine.state.order.header + 20, "000012", 6);
    std::memcpy(engine.state.order.header + 29, "000007", 6);
    swipe(kSwipe);
    card_key("2895\r");
    ASSERT_EQ(host.posts.size(), 1u);
    const std::string line2 = " Current   ORDER 000012  000007" + std::string(19, ' ');
    EXPECT_NE(texts_of(shell::REQ_TOP_FIELD_TEXT_2).find("[" + line2 + "]"), std::string::npos)
        << texts_of(shell::REQ_TOP_FIELD_TEXT_2);
}

// The swiped card for 28.95: the request as the credit program reads it, the approved line, the
// record left without card data, and no card number in the clear on the screen.
TEST_F(CardAuthorizeTest, ASwipedCardIsPostedApprovedAndTheRecordIsLeftBlank) {
    swipe(kSwipe);
    card_key("2895\r");
    ASSERT_EQ(line_count(), 1);
    ASSERT_EQ(host.posts.size(), 1u);
    const auto& r = host.posts[0];
    EXPECT_EQ(post(0, 0, 5), "21004");
    EXPECT_EQ(platform::get_u16(r.data() + 22), 1);
    EXPECT_EQ(r[24], 3);
    EXPECT_EQ(platform::get_u16(r.data() + 25), 1);
    EXPECT_EQ(post(0, 27, 2), "10");
    EXPECT_EQ(post(0, 30, 20), std::string(20, ' '));
    EXPECT_EQ(r[50], 0);
    EXPECT_EQ(post(0, 51, 4), "1225");
    EXPECT_EQ(r[55], 0);
    EXPECT_EQ(post(0, 56, 25), std::string("4111111111111111=2512101") + '\0');
    EXPECT_EQ(post(0, 97, 8), "   28.95");
    // The approved line.
    const std::string line = check_line(1);
    EXPECT_EQ(line.substr(30, 5), "96101");
    EXPECT_EQ(line[27], 'Z');
    EXPECT_EQ(line.substr(45, 16), "4111111111111111");
    EXPECT_EQ(line.substr(69, 8), "   28.95");
    EXPECT_EQ(line[79], '6');
    EXPECT_EQ(line.substr(82, 6), "123456");
    EXPECT_EQ(line[81], '1');
    EXPECT_EQ(line[107], '2');
    EXPECT_EQ(line[106], '0');
    EXPECT_EQ(line.substr(102, 4), "1225");
    EXPECT_EQ(line.substr(122, 2), "VI");
    // The data base holds the record at status 0, blank from 25; the engine keeps no card data.
    const auto now = host.current();
    EXPECT_EQ(platform::get_u16(now.data() + 22), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(now.data() + 25), 231), std::string(231, ' '));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(engine.state.server.record + 25), 231),
              std::string(231, ' '));
    EXPECT_EQ(engine.state.cards.entry.number_length, 0);
    EXPECT_EQ(std::string(engine.state.cards.entry.number, 20).find("4111"), std::string::npos);
    EXPECT_EQ(std::string(engine.state.cards.entry.track, 40).find("4111"), std::string::npos);
    // "APcccccc    Approved" with the answer.
    EXPECT_NE(texts_of(shell::REQ_TOP_FIELD_TEXT_1).find("AP123456    Approved"), std::string::npos);
}

TEST_F(CardAuthorizeTest, ADeclineShowsItsReasonAndAsksForTheCardAgain) {
    host.answers.push_front({.code = "ER", .message = "DENIED [755]", .approval = "000000", .text = {}});
    swipe(kSwipe);
    swipe(kSwipe);
    card_key("2895\r");
    EXPECT_NE(boxes().find("DENIED Authorization"), std::string::npos);
    EXPECT_EQ(bridge.calls_of(shell::REQ_SWIPE_CARD_DIALOG).size(), 2u);
    ASSERT_EQ(host.posts.size(), 2u);
    EXPECT_EQ(check_line(1)[27], 'Z');
    EXPECT_EQ(check_line(1).substr(82, 6), "123456");
}

// No answer: 99 reads on the pinned clock, menu 47, the line pending; CLEAR ends the wait at its
// first poll; the card key again posts a new request.
TEST_F(CardAuthorizeTest, NoAnswerLeavesTheLinePendingAndCLEARReturnsAtOnce) {
    host.answers.assign(1, {.silent = true, .text = {}});
    swipe(kSwipe);
    card_key("2895\r");
    EXPECT_EQ(host.reads_of, 1 + 99);
    EXPECT_EQ(check_line(1)[27], 'z');
    EXPECT_EQ(check_line(1)[81], ' ');
    char menu_text[20];
    get_message_text(engine, 71, 20, menu_text);
    EXPECT_NE(texts_of(shell::REQ_TOP_FIELD_TEXT_1).find(std::string(menu_text, 20)), std::string::npos);

    host.answers.assign(1, {.silent = true, .text = {}});
    host.reads_of = 0;
    swipe(kSwipe);
    card_key("2895\r", "\x14");
    EXPECT_EQ(host.reads_of, 1 + 1);
    EXPECT_EQ(host.posts.size(), 2u);
    EXPECT_EQ(check_line(2)[27], 'z');
    EXPECT_EQ(platform::get_u16(host.current().data() + 22), 1);
}

// The amount typed at "AMOUNT": cents without a point, as typed with one; nothing above zero
// writes no line.
TEST_F(CardAuthorizeTest, TheCardKeysAmountIsInCentsUnlessAPointIsTyped) {
    struct Case {
        const char* typed;
        const char* amount;  // "" no line
    } cases[] = {{"2895\r", "   28.95"}, {"28.5\r", "   28.50"}, {"0\r", ""}, {"-5\r", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        engine.state.check.line_count = 0;
        const bool line = *c.amount != '\0';
        if (line) swipe(kSwipe);
        card_key(c.typed);
        ASSERT_EQ(line_count(), line ? 1 : 0);
        if (line) {
            EXPECT_EQ(columns(1, 70, 77), c.amount);
        }
    }
}

// The main loop's card key itself: an order open, the key, the code, the amount and a swipe.
TEST_F(CardAuthorizeTest, TheMainLoopsCardKeyRunsTheCardTender) {
    engine.state.facility.loaded.own_preset_set = 1;
    bridge.stop_after_empty_reads(300);
    int opened = 0;
    loop_seams(engine).open_order_screen = [&opened](Engine& e, std::int16_t mode, std::uint16_t& stop) {
        e.seams.log.record("open_order_screen", {mode});
        if (++opened > 1) stop = 1;
    };
    engine.state.presets.half = 1;
    swipe(kSwipe);
    bridge.type(preset(1) + "&96101&2895\r");
    try {
        run_main_loop(engine);
    } catch (const shell::engine_abort&) {
    }
    EXPECT_EQ(engine.seams.log.count("card_tender_entry"), 1);
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(columns(2, 31, 35), "96101");
    EXPECT_EQ(check_line(2)[27], 'Z');
    EXPECT_EQ(host.posts.size(), 1u);
}

// The card number as keyed: its checks, the card type the terminal server accepts, the expiry.
TEST_F(CardAuthorizeTest, AKeyedNumberIsCheckedBeforeItIsTaken) {
    struct Case {
        const char* what;
        std::string keys;
        std::int16_t outcome;
        const char* box;  // the refusal shown ("" none)
    } cases[] = {
        {"check digit right", "4111111111111111\r1225", 0, ""},
        {"check digit wrong", "4111111111111112\r1225\x14", 4, "Card# VALIDATION Err"},
        {"12 digits", "411111111111\r\x14", 4, "RE-ENTER  Card"},
        {"13 digits", "4222222222222\r1225", 0, ""},
        {"17 digits", "41111111111111113\r\x14", 4, "Card# VALIDATION Err"},
        {"0000 first", "0000111111111111\r\x14", 4, "RE-ENTER  Card"},
        {"a point", "4111.11111111111\r\x14", 4, "RE-ENTER  Card"},
        {"a type not accepted", "6011000000000004\r\x14", 4, "DS Card NOT Accepted"},
        // Refused, the expiry is asked for again (the refusal drops the keys typed ahead).
        {"an expiry before the clock's year", "4111111111111111\r1223", -1, "Entry not acceptable"},
        {"a month 13", "4111111111111111\r1325", -1, "Entry not acceptable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bridge.clear_calls();
        no_reader();
        EXPECT_EQ(enter(c.keys), c.outcome);
        if (*c.box) {
            EXPECT_NE(boxes().find(c.box), std::string::npos) << boxes();
        } else {
            EXPECT_EQ(boxes(), "");
        }
        // The number never shows in the clear: '*' on the prompt line, the last four on the panel.
        EXPECT_EQ(prompts().find("41111"), std::string::npos);
        EXPECT_EQ(bridge.keys_left(), 0u);
        cards::wipe_card_entry(engine);
    }
    EXPECT_EQ(host.verified.size(), 6u);
}

TEST_F(CardAuthorizeTest, TheStatusPanelShowsOnlyTheLastFourDigits) {
    no_reader();
    ASSERT_EQ(enter("4111111111111111\r1225"), 0);
    const auto panels = bridge.calls_of(shell::REQ_CARD_STATUS_TEXT);
    ASSERT_FALSE(panels.empty());
    EXPECT_EQ(panels.back().raw.substr(2, 16), "xxxxxxxxxxxx1111");
}

TEST_F(CardAuthorizeTest, ASwipeShorterThanTwentyOneCharactersIsAskedAgain) {
    swipe(";411111111111111=251");  // 20 characters
    bridge.answer(shell::REQ_SWIPE_CARD_DIALOG, 0);
    EXPECT_EQ(enter(""), 4);
    EXPECT_NE(boxes().find("RE-ENTER  Card"), std::string::npos);
    EXPECT_EQ(bridge.calls_of(shell::REQ_SWIPE_CARD_DIALOG).size(), 2u);
}

// Without a reader of its own the terminal takes a keyboard reader's swipe at "Enter ID#": the
// track is parsed as the swipe dialog's text, whole however wide the prompt's field.
TEST_F(CardAuthorizeTest, AKeyboardReadersSwipeAtTheNumberPromptIsTakenWhole) {
    no_reader();
    EXPECT_EQ(enter(std::string(kSwipe) + "\r"), 0);
    const CardEntryState& c = engine.state.cards.entry;
    EXPECT_TRUE(c.swiped);
    EXPECT_EQ(std::string(c.number, 16), "4111111111111111");
    EXPECT_EQ(std::string(c.expiry, 4), "1225");
    EXPECT_EQ(std::string(c.track, static_cast<std::size_t>(c.track_length)), "4111111111111111=2512101");
    EXPECT_EQ(host.verified.size(), 0u);
    // Through the card key: the request is a swiped card's.
    cards::wipe_card_entry(engine);
    no_reader();
    card_key("2895\r", std::string(kSwipe) + "\r");
    ASSERT_EQ(host.posts.size(), 1u);
    EXPECT_EQ(platform::get_u16(host.posts[0].data() + 25), 1);
    EXPECT_EQ(post(0, 56, 23), "4111111111111111=251210");
    EXPECT_EQ(check_line(1)[107], '2');
}

// A line whose item index field reads 9999 is approved here: with the approval code keyed, or
// "RRRRRR" without one; the credit record is neither read nor written. Through the tender
// screen's card key.
TEST_F(CardAuthorizeTest, ALocalLineIsApprovedWithoutTheCreditRecord) {
    struct Case {
        const char* what;
        std::uint16_t help;
        std::string keys;
        const char* approval;
        char mark;
    } cases[] = {
        {"approval keyed", 2,
         "654321"
         "4111111111111111\r"
         "1225"
         "12345\r",
         "654321", '1'},
        {"none keyed", 0,
         "4111111111111111\r"
         "1225",
         "RRRRRR", '0'},
    };
    bridge.stop_after_empty_reads(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.state.check.line_count = 0;
        put_line(1, "11001", "   50.00", '1');
        put_line(2, "96101", "   28.95", ' ', '6');
        std::string line = check_line(2);
        line.replace(36, 8, "Visa    ");
        line[27] = 'z';
        line.replace(45, 16, "5500000000000004");
        line.replace(98, 4, "9999");
        engine.state.tables.write(Role::kCheckLines, 2, line.data());
        refresh_check_totals(engine, 0);
        no_reader(c.help);
        const std::size_t reads = host.reads_of;
        bridge.type(std::string("\x14") + "\x05" + c.keys);
        std::uint16_t status = 0;
        try {
            tender::tender_payment(engine, status);
        } catch (const shell::engine_abort&) {
        }
        const std::string done = check_line(2);
        EXPECT_EQ(done[27], 'Z');
        EXPECT_EQ(done.substr(82, 6), c.approval);
        EXPECT_EQ(done[106], c.mark);
        EXPECT_EQ(done.substr(45, 16), "4111111111111111");
        EXPECT_EQ(host.reads_of, static_cast<int>(reads));
        EXPECT_TRUE(host.writes_of.empty());
    }
}

// The tender screen's card key authorizes the check's pending card line on line: the request
// carries the order number and the line's owner.
TEST_F(CardAuthorizeTest, TheTenderScreensCardKeyAuthorizesThePendingLine) {
    bridge.stop_after_empty_reads(20);
    put_line(1, "11001", "   50.00", '1');
    put_line(2, "96101", "   28.95", ' ', '6');
    std::string line = check_line(2);
    line.replace(20, 6, "000777");
    line.replace(36, 8, "Visa    ");
    line[27] = 'z';
    line.replace(45, 16, "5500000000000004");
    line.replace(90, 4, "0123");
    engine.state.tables.write(Role::kCheckLines, 2, line.data());
    refresh_check_totals(engine, 0);
    swipe(kSwipe);
    bridge.type(std::string("\x14") + "\x05");
    std::uint16_t status = 0;
    try {
        tender::tender_payment(engine, status);
    } catch (const shell::engine_abort&) {
    }
    ASSERT_EQ(host.posts.size(), 1u);
    EXPECT_EQ(post(0, 115, 6), "000777");
    EXPECT_EQ(post(0, 122, 4), "0123");
    EXPECT_EQ(post(0, 97, 8), "   28.95");
    EXPECT_EQ(check_line(2)[27], 'Z');
    EXPECT_EQ(check_line(2).substr(45, 16), "4111111111111111");
    EXPECT_EQ(engine.seams.log.count("authorize_over_tender"), 0);
}

// The debit key (4) sends the card of each pending line as it stands, without asking for one,
// and then verifies the over-tender; without pending lines it says so.
TEST_F(CardAuthorizeTest, TheDebitKeySendsTheLinesOwnCard) {
    bridge.stop_after_empty_reads(20);
    put_line(1, "11001", "   50.00", '1');
    put_line(2, "96101", "   20.00", ' ', '6');
    std::string line = check_line(2);
    line.replace(36, 8, "Visa    ");
    line[27] = 'z';
    line.replace(45, 16, "5500000000000004");
    line.replace(102, 4, "0127");
    engine.state.tables.write(Role::kCheckLines, 2, line.data());
    refresh_check_totals(engine, 0);
    bridge.type(std::string("\x14") + "\x04");
    std::uint16_t status = 0;
    try {
        tender::tender_payment(engine, status);
    } catch (const shell::engine_abort&) {
    }
    EXPECT_EQ(bridge.calls_of(shell::REQ_SWIPE_CARD_DIALOG).size(), 0u);
    ASSERT_EQ(host.posts.size(), 1u);
    EXPECT_EQ(platform::get_u16(host.posts[0].data() + 25), 0);
    EXPECT_EQ(post(0, 30, 20), "5500000000000004    ");
    EXPECT_EQ(post(0, 51, 4), "0127");
    EXPECT_EQ(check_line(2)[27], 'Z');
    EXPECT_EQ(check_line(2)[107], '1');
    EXPECT_EQ(engine.seams.log.count("authorize_over_tender"), 1);

    // No pending line left.
    bridge.clear_calls();
    engine.state.keys.last_key = 4;
    std::int16_t result = 9;
    authorize_card_key(engine, 2, result);
    EXPECT_EQ(result, 1);
    EXPECT_NE(boxes().find("No OPEN Credit TRANS"), std::string::npos);
}

// The host functions' wait: their request is written already, so the wait only reads the record
// (mode 1) and takes the answer of its kind + 10.
TEST_F(CardAuthorizeTest, TheHostAnswersWaitReadsWithoutWritingAndTakesItsKindPlusTen) {
    struct Case {
        std::uint8_t kind;
        std::int16_t status;
        int reads;
    } cases[] = {{70, 0, 1}, {13, 1, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        std::string data(234, ' ');
        data[0] = 2;
        data[1] = 0;
        data[2] = static_cast<char>(c.kind);
        host.put(host.key(), data, 44);
        host.reads_of = 0;
        std::int16_t status = 9;
        await_authorization(engine, 60, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(host.reads_of, c.reads);
        EXPECT_TRUE(host.writes_of.empty());
    }
}

// CLEAR during the host functions' wait ends the waits the answer's print would go on with: the
// seam tells it apart from a wait that ran out.
TEST_F(CardAuthorizeTest, ClearEndsTheHostAnswersWaitsForGood) {
    std::string data(234, ' ');
    data[0] = 1;
    data[1] = 0;
    data[2] = 60;
    host.put(host.key(), data, 44);
    host.reads_of = 0;
    bridge.type("\x14");
    std::int16_t status = 9;
    await_authorization(engine, 60, status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(host.reads_of, 1);
}

// The order's stored card, once the operator confirms it, is the card (marked as not swiped
// and not answered on line); refused, the swipe dialog asks for a card.
TEST_F(CardAuthorizeTest, TheOrdersStoredCardIsUsedOnceConfirmed) {
    struct Case {
        std::uint16_t answer;
        std::int16_t outcome;
        int swipe_dialogs;
    } cases[] = {{1, 0, 0}, {2, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        bridge.clear_calls();
        CardEntryState& s = engine.state.cards.entry;
        s.has_stored = true;
        std::memcpy(s.stored_number, "4111111111111111", 16);
        std::memcpy(s.stored_expiry, "1225", 4);
        bridge.answer(shell::REQ_ASK_OK_CANCEL, c.answer);
        EXPECT_EQ(enter(""), c.outcome);
        EXPECT_NE(texts_of(shell::REQ_ASK_OK_CANCEL).find("Verify Stored CC Use"), std::string::npos);
        EXPECT_EQ(bridge.calls_of(shell::REQ_SWIPE_CARD_DIALOG).size(),
                  static_cast<std::size_t>(c.swipe_dialogs));
        if (c.outcome == 0) {
            EXPECT_EQ(std::string(s.number, 16), "4111111111111111");
            EXPECT_EQ(std::string(s.expiry, 4), "1225");
            EXPECT_EQ(s.approval_mark, '1');
            EXPECT_FALSE(s.swiped);
        }
    }
}

}  // namespace
}  // namespace pos::engine
