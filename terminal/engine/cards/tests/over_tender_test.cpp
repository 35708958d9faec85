// The card amount and charged-tip verification: the over-tender the operator must authorize, the
// tip limit, the screen without card lines, the card number shown by its last four digits.
#include "terminal/engine/cards/over_tender.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/card_tender_lines.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/tender/tender_routines.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

constexpr char kEnter[] = "\r";

class OverTenderTest : public ItemRoadTest {
  protected:
    OverTenderTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        engine.state.facility.totals.TaxRates[0] = 0;
        engine.state.facility.check_service_level = 0;
        bridge.stop_after_empty_reads(20);
    }

    // A card line waiting for its verification: approved, its amount at 69, nothing at 61.
    void card_at(int n, const std::string& amount, char kind = '8',
                 const std::string& number = "4111111111111111") {
        std::string line(128, ' ');
        line[8] = '1';
        line[26] = '1';
        line[27] = 'Z';
        line.replace(30, 5, "96101");
        line[35] = kind;
        line.replace(36, 8, "Visa    ");
        line.replace(45, number.size(), number);
        line.replace(69, 8, amount);
        line[79] = '6';
        line[81] = '1';
        line.replace(82, 6, "123456");
        line.replace(126, 2, "\r\n");
        engine.state.tables.write(Role::kCheckLines, n, line.data());
        engine.state.tables.write(Role::kLineMarks, n, "1");
        if (n > engine.state.check.line_count) engine.state.check.line_count = static_cast<std::int16_t>(n);
    }

    void tip_limit(std::int16_t whole_units) {
        engine.state.facility.loaded
            .header_words[(parameter_record::kHeaderCardAndTipLimit - parameter_record::kHeaderWords) / 2] =
            whole_units;
    }

    std::int16_t verify(const std::string& keys) {
        bridge.clear_calls();
        bridge.type(keys);
        std::int16_t result = -1;
        try {
            authorize_over_tender(engine, result);
        } catch (const shell::engine_abort&) {
            return -2;
        }
        return result;
    }

    // "Excess tendering" sounds the alarm and drops the keys typed ahead: the operator's answer
    // comes after the box.
    void type_after_excess(const std::string& keys) {
        bridge.on_request = [keys](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code == shell::REQ_MESSAGE_BOX && call.text.rfind("Excess tendering", 0) == 0)
                b.type(keys);
        };
    }

    bool line1_showed(const std::string& text) const {
        for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1))
            if (c.text.find(text) != std::string::npos) return true;
        return false;
    }
};

// Two cards of 30.00 on a check of 50.00: the second goes 10.00 over, which a kind-'8' line may
// have authorized. Cancel refuses the excess: the amount is asked again and held to the balance.
TEST_F(OverTenderTest, TwoCardsOverTheBalanceAskForTheOverTender) {
    struct Case {
        const char* name;
        std::uint16_t answer;
        std::string keys;
        int excess_boxes;
        const char* second_amount;
    } cases[] = {
        {"authorized", 1, "", 0, "   30.00"},
        {"cancelled", 2, std::string("3000") + kEnter, 2, "   20.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        put_line(1, "11001", "   50.00", '1');
        card_at(2, "   30.00");
        card_at(3, "   30.00");
        refresh_check_totals(engine, 0);
        bridge.answer(shell::REQ_ASK_OK_CANCEL, c.answer);
        type_after_excess(c.keys);
        EXPECT_EQ(verify(""), 0);
        const auto asks = bridge.calls_of(shell::REQ_ASK_OK_CANCEL);
        ASSERT_EQ(asks.size(), 1u);
        EXPECT_EQ(asks[0].text, "Do YOU Authorize OVER-TENDER ");
        EXPECT_TRUE(line1_showed("-------    10.00 ------- Over"));
        int excess = 0;
        for (const std::string& b : boxes())
            if (b.substr(0, 16) == "Excess tendering") ++excess;
        EXPECT_EQ(excess, c.excess_boxes);
        // Both verified: no tip, the amounts, the operator's number.
        EXPECT_EQ(columns(2, 62, 69), "    0.00");
        EXPECT_EQ(columns(2, 70, 77), "   30.00");
        EXPECT_EQ(columns(3, 62, 69), "    0.00");
        EXPECT_EQ(columns(3, 70, 77), c.second_amount);
        EXPECT_EQ(columns(3, 95, 98), "0123");
    }
}

TEST_F(OverTenderTest, WithoutTheOverTenderKindTheExcessIsRefused) {
    put_line(1, "11001", "   50.00", '1');
    card_at(2, "   30.00", ' ');
    card_at(3, "   30.00", ' ');
    refresh_check_totals(engine, 0);
    // The second line's amount is asked again; CLEAR leaves the screen.
    type_after_excess("\x14");
    EXPECT_EQ(verify(""), 0);
    EXPECT_EQ(bridge.count(shell::REQ_ASK_OK_CANCEL), 0);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes()[0].substr(0, 16), "Excess tendering");
    EXPECT_EQ(columns(2, 62, 69), "    0.00");
    EXPECT_EQ(columns(3, 62, 69), "        ");
}

// The charged tip: above the limit it is refused and asked again; a limit of 0 takes any tip.
TEST_F(OverTenderTest, ATipAboveTheLimitIsAskedAgain) {
    struct Case {
        const char* name;
        std::int16_t limit;
        std::string keys;
        int refusals;
        const char* tip;
        const char* amount;
        const char* card = "   30.00";
    } cases[] = {
        {"within the limit", 5, std::string("500") + kEnter, 0, "    5.00", "   35.00"},
        {"over the limit, then within", 5, std::string("600") + kEnter + "200" + kEnter, 1, "    2.00",
         "   32.00"},
        {"no limit", 0, std::string("9900") + kEnter, 0, "   99.00", "  129.00"},
        {"a cent over the limit", 5, std::string("501") + kEnter + "500" + kEnter, 1, "    5.00", "   35.00"},
        {"28.95 with 5.00", 0, std::string("500") + kEnter, 0, "    5.00", "   33.95", "   28.95"},
        {"0.07 with 0.01", 0, std::string("1") + kEnter, 0, "    0.01", "    0.08", "    0.07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        put_line(1, "11001", "   50.00", '1');
        card_at(2, c.card);
        refresh_check_totals(engine, 0);
        engine.state.tender.settings.tip_option = 1;
        tip_limit(c.limit);
        bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);  // "OK    To VERIFY Tips"
        EXPECT_EQ(verify(c.keys), 0);
        int refused = 0;
        for (const std::string& b : boxes())
            if (b.substr(0, 18) == "Excess TIP Entered") ++refused;
        EXPECT_EQ(refused, c.refusals);
        EXPECT_EQ(columns(2, 62, 69), c.tip);
        EXPECT_EQ(columns(2, 70, 77), c.amount);
    }
}

// The card the card form approved waits on the tender screen for its tip: "Add Cc Tips" (key 4)
// asks the tip on the card's amount, "Adjust/Cc$" (key 5) the amount first. DOUBLE 12.50 and
// CHICKEN 9.25 with 8.25 % tax (1.794375 -> 1.79) owe 23.54, the card approved for 23.54, the tip
// limit 5 (whole units). A verified card carries the tip at 61 and amount + tip at 69; the tip is
// charged to the check beside it, so the card pays the check at nothing due.
TEST_F(OverTenderTest, TheTenderScreensCardKeysTakeTheTipOfAnApprovedCard) {
    constexpr char kClear[] = "\x14";
    struct Case {
        const char* name;
        bool card;
        std::string keys;
        std::string after_excess;  // typed once an "Excess ..." box showed
        const char* tip;           // at 61-68 after the screen
        const char* amount;        // at 69-76
        std::uint16_t status;      // 2: the check settled; 0: left open with CLEAR
        int confirmations;         // "OK    To VERIFY Tips" asked
        const char* box;           // a refusal shown, or nullptr
    } cases[] = {
        {"Add Cc Tips, 2.00", true, std::string("\x04") + "200" + kEnter, "", "    2.00", "   25.54", 2, 1, nullptr},
        {"a tip of the limit, 5.00", true, std::string("\x04") + "500" + kEnter, "", "    5.00", "   28.54", 2, 1,
         nullptr},
        {"a cent over the limit, then 2.00", true, std::string("\x04") + "501" + kEnter, std::string("200") + kEnter,
         "    2.00", "   25.54", 2, 1, "Excess TIP Entered"},
        {"no tip", true, std::string("\x04") + kEnter, "", "    0.00", "   23.54", 2, 0, nullptr},
        {"Adjust/Cc$ to 20.00, 3.54 left", true, std::string("\x05") + "2000" + kEnter + kEnter + kClear, "",
         "    0.00", "   20.00", 0, 0, nullptr},
        {"Adjust/Cc$ over the balance", true, std::string("\x05") + "2500" + kEnter, kEnter, "    0.00",
         "   23.54", 2, 0, "Excess tendering"},
        {"no card on the check", false, std::string("\x04") + kClear, "", nullptr, nullptr, 0, 0,
         "No OPEN Credit TRANS"},
    };
    add_item({"11001", "DOUBLE", 1250}, 1);
    add_item({"11002", "CHICKEN", 925}, 2);
    engine.state.facility.totals.TaxRates[0] = 825;
    engine.state.tender.settings.tip_option = 1;
    tip_limit(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        ring(preset(1));
        ring(preset(2));
        ASSERT_EQ(line_count(), 2);
        if (c.card) card_at(3, "   23.54");
        refresh_check_totals(engine, 0);
        ASSERT_NEAR(engine.state.check_totals.totals.AmountDue, 23.54, 0.001);
        bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
        const std::string later = c.after_excess;
        bridge.on_request = [later](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (!later.empty() && call.code == shell::REQ_MESSAGE_BOX && call.text.rfind("Excess ", 0) == 0)
                b.type(later);
        };
        bridge.clear_calls();
        // A card waiting on the check sounds "Authorization Active" until CLEAR.
        bridge.type(c.card ? kClear + c.keys : c.keys);
        std::uint16_t status = 9;
        try {
            tender::tender_payment(engine, status);
        } catch (const shell::engine_abort&) {
            std::string seen;
            for (const auto& call : bridge.calls()) seen += std::to_string(call.code) + " " + call.text.substr(0, 40) + "\n";
            ADD_FAILURE() << "the tender screen still waited for keys\n" << seen;
        }
        bridge.on_request = nullptr;
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(bridge.keys_left(), 0u);
        int confirmations = 0;
        for (const auto& a : bridge.calls_of(shell::REQ_ASK_OK_CANCEL))
            if (a.text.rfind("OK    To VERIFY Tips", 0) == 0) ++confirmations;
        EXPECT_EQ(confirmations, c.confirmations);
        bool shown = false;
        for (const std::string& b : boxes()) shown = shown || (c.box != nullptr && b.rfind(c.box, 0) == 0);
        EXPECT_EQ(shown, c.box != nullptr) << (c.box != nullptr ? c.box : "");
        if (!c.card) continue;
        EXPECT_EQ(columns(3, 62, 69), c.tip);
        EXPECT_EQ(columns(3, 70, 77), c.amount);
        // Never sent to the host again: the approval stays the form's.
        EXPECT_EQ(columns(3, 83, 88), "123456");
    }
}

// The screen the tender screen's card keys open to adjust the approved cards: "Add Cc Tips" (key
// 4) asks the tips, "Adjust/Cc$" (key 5) the amounts first. At either keypad key 4 ends the
// screen; while adjusting, key 5 goes on to the next card, and on the last card ends the screen
// as the last-line key (result 4). Outside the adjust screen key 5 is no key of the keypad. A
// check of 60.00 paid by two cards of 30.00; a card passed over keeps its line as it was.
TEST_F(OverTenderTest, TheCardKeysMoveThroughTheCardsAndEndTheScreen) {
    constexpr char kEnd = '\x04';
    constexpr char kNext = '\x05';
    struct Case {
        const char* name;
        std::uint8_t opened_by;  // the key that opened the screen
        const char* first_card;  // its amount at 69 before the screen
        std::string keys;
        std::int16_t result;
        const char* first_after;   // 62-69 and 70-77 of each card after the screen
        const char* second_after;
    } cases[] = {
        {"Adjust/Cc$: the next card, 20.00 on it, then key 4 on the first", 5, "   30.00",
         std::string(1, kNext) + "2000" + kEnter + kEnter + kEnd, 0, "           30.00", "    0.00   20.00"},
        {"Adjust/Cc$: key 5 on the last card", 5, "   30.00", std::string(1, kNext) + kNext, 4,
         "           30.00", "           30.00"},
        {"Adjust/Cc$: 25.00 on the first, key 5 on the last", 5, "   30.00",
         std::string("2500") + kEnter + kEnter + kNext, 4, "    0.00   25.00", "           30.00"},
        {"Add Cc Tips: key 4 at the first tip", 4, "   30.00", std::string(1, kEnd), 0, "           30.00",
         "           30.00"},
        {"Add Cc Tips: a tip of 1.50 on the first, key 5 at the second", 4, "   30.00",
         std::string("150") + kEnter + kNext, 4, "    1.50   31.50", "           30.00"},
        {"after an approval: key 5 is no key, 10.00 taken, key 4 ends", 13, "    0.00",
         std::string(1, kNext) + "1000" + kEnter + kEnter + kEnd, 0, "    0.00   10.00", "           30.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        put_line(1, "11001", "   60.00", '1');
        card_at(2, c.first_card, ' ');
        card_at(3, "   30.00", ' ');
        refresh_check_totals(engine, 0);
        engine.state.tender.settings.tip_option = 1;
        tip_limit(0);
        bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);  // "OK    To VERIFY Tips"
        engine.state.keys.last_key = c.opened_by;
        EXPECT_EQ(verify(c.keys), c.result);
        EXPECT_EQ(bridge.keys_left(), 0u);
        EXPECT_EQ(columns(2, 62, 77), c.first_after);
        EXPECT_EQ(columns(3, 62, 77), c.second_after);
    }
}

// Each card the screen comes to is named on line 1 and brought up in the order list's window,
// and each amount or tip is asked with the window's keypad panel, which goes once it is in.
TEST_F(OverTenderTest, EachCardShowsInThePopUpWindowAndItsAmountOnTheKeypadPanel) {
    struct Case {
        const char* name;
        std::uint8_t opened_by;
        std::string keys;
        std::vector<std::string> keypad_prompts;
        int cards_shown;
    } cases[] = {
        {"Adjust/Cc$: amount, tip, then the next card's amount", 5,
         std::string("1000") + kEnter + kEnter + "\x04", {"AMOUNT", "Chg Tips", "AMOUNT"}, 2},
        {"Add Cc Tips: the tips of both cards", 4, std::string(kEnter) + kEnter, {"Chg Tips", "Chg Tips"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        put_line(1, "11001", "   60.00", '1');
        card_at(2, "   30.00", ' ');
        card_at(3, "   30.00", ' ');
        refresh_check_totals(engine, 0);
        engine.state.tender.settings.tip_option = 1;
        tip_limit(0);
        engine.state.keys.last_key = c.opened_by;
        verify(c.keys);
        // The keypad's prompts in turn, each hidden before the next is asked.
        std::vector<std::string> prompts;
        bool shown = false;
        for (const auto& call : bridge.calls()) {
            if (call.code == shell::REQ_KEYPAD_SET_MODE) {
                EXPECT_FALSE(shown) << "a second prompt before the keypad went";
                // The message's caption, without its blanks and its entry mask.
                const std::string text = call.text.substr(0, call.text.find("  "));
                prompts.push_back(text.substr(0, text.find(" xx")));
                shown = true;
            }
            if (call.code == shell::REQ_KEYPAD_HIDE) shown = false;
        }
        EXPECT_EQ(prompts, c.keypad_prompts);
        EXPECT_FALSE(shown) << "the keypad stays after the screen";
        EXPECT_EQ(bridge.count(shell::REQ_LIST_FOCUS), c.cards_shown);
        EXPECT_TRUE(line1_showed("xxxxxxxxxxxx1111  30.00"));
    }
}

// A check of 50.00 (tax 0) and its card of 50.00: the verification as a cashier works it, the
// tip option on, tips up to 20.00, operator 0101. The key that opened the screen: 13 after an
// approval (tip mode), 5 "Adjust/Cc$" (the amount asked first). Amounts and tips in cents typed.
TEST_F(OverTenderTest, ACardOfTheWholeCheckIsVerifiedWithItsTip) {
    struct Case {
        const char* name;
        std::uint8_t opened_by;
        std::int16_t order_mode;
        std::int16_t limit;
        const char* card;  // the card's amount at 69
        std::string keys;
        std::string after_excess;  // typed once "Excess ..." showed
        std::uint16_t confirm;     // the answer to "OK    To VERIFY Tips"
        std::uint16_t confirm_later;
        int confirmations;
        const char* box;  // a refusal shown
        const char* tip;  // 61-68 and 70-77 after the screen
        const char* amount;
        char verified;    // '1' when the screen verified the card
    } cases[] = {
        {"a tip of 7.50 confirmed", 13, 0, 20, "   50.00", std::string("750") + kEnter, "", 1, 1, 1, nullptr,
         "    7.50", "   57.50", '1'},
        {"25.00 over the limit of 20, then 20.00", 13, 0, 20, "   50.00", std::string("2500") + kEnter,
         std::string("2000") + kEnter, 1, 1, 1, "Excess TIP Entered", "   20.00", "   70.00", '1'},
        {"no limit: 150.00", 13, 0, 0, "   50.00", std::string("15000") + kEnter, "", 1, 1, 1, nullptr, "  150.00",
         "  200.00", '1'},
        {"cancelled, then confirmed", 13, 0, 20, "   50.00", std::string("750") + kEnter + "750" + kEnter, "", 2, 1,
         2, nullptr, "    7.50", "   57.50", '1'},
        {"no tip: nothing to confirm", 13, 0, 20, "   50.00", kEnter, "", 1, 1, 0, nullptr, "    0.00", "   50.00",
         '1'},
        {"an order mode: no tip asked", 13, 1, 20, "   50.00", "", "", 1, 1, 0, nullptr, "    0.00", "   50.00", '1'},
        {"Adjust/Cc$: 45.00, no tip", 5, 0, 20, "   50.00", std::string("4500") + kEnter + kEnter, "", 1, 1, 0,
         nullptr, "    0.00", "   45.00", '1'},
        {"Adjust/Cc$: 55.00 is over the balance, 50.00 taken", 5, 0, 20, "   50.00", std::string("5500") + kEnter,
         kEnter, 1, 1, 0, "Excess tendering", "    0.00", "   50.00", '1'},
        {"Adjust/Cc$: key 4 ends with the card as it was", 5, 0, 20, "   50.00", "\x04", "", 1, 1, 0, nullptr,
         "        ", "   50.00", ' '},
        {"60.00 on 50.00 in tip mode: refused, CLEAR leaves", 13, 0, 20, "   60.00", kEnter, "\x14", 1, 1, 0,
         "Excess tendering", "        ", "   60.00", ' '},
    };
    std::memcpy(engine.state.order.employee_number, "0101", 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        put_line(1, "11001", "   50.00", '1');
        card_at(2, c.card, ' ');
        refresh_check_totals(engine, 0);
        engine.state.tender.settings.tip_option = 1;
        engine.state.order.order_type = c.order_mode;
        tip_limit(c.limit);
        int asked = 0;
        const std::string later = c.after_excess;
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (!later.empty() && call.code == shell::REQ_MESSAGE_BOX && call.text.rfind("Excess ", 0) == 0)
                b.type(later);
            if (call.code == shell::REQ_ASK_OK_CANCEL && call.text.rfind("OK    To VERIFY Tips", 0) == 0)
                b.answer(shell::REQ_ASK_OK_CANCEL, ++asked == 1 ? c.confirm : c.confirm_later);
        };
        engine.state.keys.last_key = c.opened_by;
        EXPECT_EQ(verify(c.keys), 0);
        bridge.on_request = nullptr;
        EXPECT_EQ(bridge.keys_left(), 0u);
        EXPECT_EQ(asked, c.confirmations);
        bool refused = false;
        for (const std::string& b : boxes()) refused = refused || (c.box != nullptr && b.rfind(c.box, 0) == 0);
        EXPECT_EQ(refused, c.box != nullptr);
        EXPECT_EQ(columns(2, 62, 69), c.tip);
        EXPECT_EQ(columns(2, 70, 77), c.amount);
        // A verified card carries the operator who verified it.
        EXPECT_EQ(columns(2, 95, 98), c.verified == '1' ? "0101" : "    ");
        // The card is named with what it pays of the balance, never more.
        EXPECT_TRUE(line1_showed("xxxxxxxxxxxx1111  50.00"));
        EXPECT_FALSE(line1_showed("xxxxxxxxxxxx1111  60.00"));
    }
    engine.state.order.order_type = 0;
}

// Two cards of a check of 50.00 whose first card may go over (kind '8'): 25.00 and 25.01 ask
// the over-tender of 0.01; 25.00 and 25.00 ask nothing.
TEST_F(OverTenderTest, ACentOverTheBalanceAsksTheOverTender) {
    struct Case {
        const char* second;
        int questions;
    } cases[] = {{"   25.01", 1}, {"   25.00", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        engine.state.check.line_count = 0;
        put_line(1, "11001", "   50.00", '1');
        card_at(2, "   25.00", '8');
        card_at(3, c.second, '8');
        refresh_check_totals(engine, 0);
        bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
        EXPECT_EQ(verify(""), 0);
        int questions = 0;
        for (const auto& a : bridge.calls_of(shell::REQ_ASK_OK_CANCEL))
            if (a.text == "Do YOU Authorize OVER-TENDER ") ++questions;
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(columns(3, 70, 77), c.second);
    }
}

TEST_F(OverTenderTest, NoCardLinesShowsNoOpenCreditAndChangesNothing) {
    put_line(1, "11001", "   50.00", '1');
    refresh_check_totals(engine, 0);
    const std::string before = check_line(1);
    EXPECT_EQ(verify(""), 1);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].substr(0, 20), "No OPEN Credit TRANS");
    EXPECT_EQ(check_line(1), before);
    EXPECT_EQ(line_count(), 1);
}

// The screen names the card by its last four digits only.
TEST_F(OverTenderTest, TheCardNumberShowsOnlyItsLastFourDigits) {
    put_line(1, "11001", "   50.00", '1');
    card_at(2, "   30.00", '8', "5500000000000004");
    refresh_check_totals(engine, 0);
    EXPECT_EQ(verify(""), 0);
    EXPECT_TRUE(line1_showed("xxxxxxxxxxxx0004"));
    for (const auto& c : bridge.calls()) EXPECT_EQ(c.raw.find("550000000000"), std::string::npos) << c.code;
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// The split order of a card paid twice: check 1 owes 23.22 and has a verified card of 10.83, its
// second card of 23.22 waits for its amount. The screen refuses 23.22 against the 12.39 that
// check 1 still owes and asks for the amount: 1239 and Enter (or key 26) verify the card at 12.39
// and end the screen, even straight after a field of the tender screen, which leaves its keypad's
// Enter to be dropped.
TEST_F(OverTenderTest, AnAmountAboveTheChecksBalanceIsAskedAgainAndEnterTakesTheNewOne) {
    for (const char* accept : {kEnter, "\x1a"}) {
        SCOPED_TRACE(static_cast<int>(accept[0]));
        engine.state.check.line_count = 0;
        put_line(1, "11001", "   23.22", '1');
        put_line(2, "11013", "   10.83", '1', ' ', '2');
        card_at(3, "   10.83", ' ');
        std::string verified = check_line(3);
        verified.replace(61, 8, "    0.00");
        engine.state.tables.write(Role::kCheckLines, 3, verified.data());
        card_at(4, "   23.22", ' ');
        refresh_check_totals(engine, 0);
        engine.state.check.current_check = 1;
        // The tender screen's amount field, ended with Enter, as before the card key.
        bridge.type(std::string("5") + kEnter);
        std::uint8_t key = 0;
        char text[8];
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(engine, key, 8, 0, kFieldDigitsOrSign, text, length, outcome);
        type_after_excess(std::string("1239") + accept);
        EXPECT_EQ(verify(""), 0);
        int excess = 0;
        for (const std::string& b : boxes())
            if (b.substr(0, 16) == "Excess tendering") ++excess;
        EXPECT_EQ(excess, 1);
        EXPECT_EQ(columns(4, 62, 69), "    0.00");
        EXPECT_EQ(columns(4, 70, 77), "   12.39");
        EXPECT_EQ(columns(4, 82, 82), "1");
    }
}

// The order list lights the card line the screen waits on, one row at a time: the list's rows are
// the check's lines by number (row 2 is the first card, row 3 the second). Adjust/Cc$ on a check
// of 60.00 with the tender screen's collected cards lit: the first card, then key 5 to the second.
TEST_F(OverTenderTest, TheListLightsOnlyTheCardLineThatWaits) {
    put_line(1, "11001", "   60.00", '1');
    card_at(2, "   30.00", ' ');
    card_at(3, "   30.00", ' ');
    refresh_check_totals(engine, 0);
    engine.state.tender.settings.tip_option = 1;
    tip_limit(0);
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    // The rows lit on the window side, as its list keeps them; each time a row is lit the set is
    // written down.
    std::set<int> lit;
    std::vector<std::string> seen;
    auto row_of = [](const std::string& text) { return std::stoi(text.substr(0, 3)); };
    bridge.on_request = [&](testing::ScriptedBridge&, const testing::BridgeCall& c) {
        if (c.code == shell::REQ_LIST_CLEAR) lit.clear();
        if (c.code == shell::REQ_LIST_DESELECT_LINES) {
            if (row_of(c.text) == 0)
                lit.clear();
            else
                lit.erase(row_of(c.text));
        }
        if (c.code != shell::REQ_LIST_HIGHLIGHT_LINE) return;
        lit.insert(row_of(c.text));
        std::string rows;
        for (int r : lit) rows += (rows.empty() ? "" : ",") + std::to_string(r);
        if (seen.empty() || seen.back() != rows) seen.push_back(rows);
    };
    collect_card_tender_lines(engine, 0);  // the tender screen's collection lights both cards
    EXPECT_EQ(seen.back(), "2,3");
    seen.clear();
    engine.state.keys.last_key = 5;  // Adjust/Cc$
    EXPECT_EQ(verify(std::string(1, '\x05') + "\x04"), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"2", "3"}));
}

}  // namespace
}  // namespace pos::engine
