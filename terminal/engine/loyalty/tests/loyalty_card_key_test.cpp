// The *Loy key through the scripted bridge: the card (keyed or swiped) becomes the customer
// number of the account request, the host's account is shown on the loyalty panel and recorded
// on the check, its offers set the discount groups' counts, and the special function books the
// offers' amount; a host that does not answer or a panel that does not show leaves the check as
// it was.
#include "terminal/engine/loyalty/loyalty_card_key.h"

#include <cstring>
#include <deque>
#include <string>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/items/special_functions.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

constexpr std::uint16_t kNoReader = 0xFFFF;

class LoyaltyKeyTest : public ItemRoadTest {
  protected:
    LoyaltyKeyTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        engine.state.facility.loaded.option_words[(parameter_record::kOptionLoyaltyProgram - 150) / 2] = 1;
        // Discount definitions 1, 2 and 3.
        for (int k = 1; k <= 3; ++k) {
            char record[128];
            std::memset(record, ' ', sizeof record);
            std::memcpy(record + 2, ("00" + std::to_string(k)).data(), 3);
            engine.state.tables.write(Role::kDiscountDefinitions, k, record);
        }
        engine.state.documents.discount_count = 3;
        bridge.stop_after_empty_reads(20);
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code == shell::REQ_SOCKET3_EXCHANGE) {
                sent.push_back(call.text);
                if (!replies.empty()) {
                    b.put_bridge_text(replies.front().data(), replies.front().size());
                    replies.pop_front();
                } else {
                    b.put_bridge_text("", 0);
                }
            }
            if (call.code == shell::REQ_SWIPE_CARD_DIALOG && !swipes.empty()) {
                b.put_bridge_text(swipes.front().data(), swipes.front().size());
                swipes.pop_front();
            }
            // The panel leaves its record: the funds the operator added at 41-48.
            if (call.code == shell::REQ_LOYALTY_SHOW_ACCOUNT) {
                std::string record(135, '\0');
                record.replace(41, 8, added_funds);
                b.put_bridge_text(record.data(), record.size());
            }
        };
    }

    // The host's reply: the account (customer at 21, name at 31, '$' and funds at 60) and, from
    // 200 on, the offers (pairs from 0, the amount at 190).
    static std::string account(const std::string& name, const std::string& funds,
                               const std::string& offers = "", const std::string& amount8 = "        ") {
        std::string r(400, ' ');
        r.replace(21, 8, " 1234567");
        r.replace(31, name.size(), name);
        if (!funds.empty()) {
            r[60] = '$';
            r.replace(61, funds.size(), funds);
        }
        r.replace(200, offers.size(), offers);
        r.replace(390, 8, amount8);
        return r;
    }
    void host_answers(const std::string& reply) {
        replies.push_back(reply);
        bridge.answer(shell::REQ_SOCKET3_EXCHANGE, static_cast<std::uint16_t>(reply.size()));
    }
    void host_silent() {
        replies.push_back("");
        bridge.answer(shell::REQ_SOCKET3_EXCHANGE, 0);
    }
    void keyed(const std::string& number) {
        bridge.answer(shell::REQ_SWIPE_CARD_DIALOG, kNoReader);
        bridge.type(number);
    }
    void swiped(const std::string& track) {
        bridge.answer(shell::REQ_SWIPE_CARD_DIALOG, 1);
        swipes.push_back(track);
    }
    // The panel shows the account (result) and the operator answers with the key.
    void panel(std::uint16_t result, char key) {
        bridge.answer(shell::REQ_LOYALTY_SHOW_ACCOUNT, result);
        if (result >= 1) bridge.type(std::string(1, key));
    }
    double key(std::int16_t mode = 5) {
        double amount = -1;
        try {
            item_seams(engine).loyalty_card_key(engine, mode, amount);
        } catch (const shell::engine_abort&) {
            ADD_FAILURE() << "the key waited for keys that never came";
        }
        return amount;
    }
    bool line1_showed(const std::string& text) const {
        for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1))
            if (c.text.find(text) != std::string::npos) return true;
        return false;
    }

    std::deque<std::string> replies;
    std::deque<std::string> swipes;
    std::deque<std::string> sent;
    std::string added_funds = "    0.00";
};

TEST_F(LoyaltyKeyTest, AKeyedNumberGoesOutWithABlankForItsLeadingZeroAndTheAccountIsRecorded) {
    keyed("01234567");
    host_answers(account("SMITH          JOHN", "   20.00"));
    panel(1, '\x01');
    EXPECT_EQ(key(), 0.0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 128u);
    EXPECT_EQ(sent[0].substr(0, 31), "25000777 16:43:50     1234567 |");
    EXPECT_EQ(sent[0].substr(126), "\r\n");
    // The keyed number is not kept once it went out.
    EXPECT_EQ(std::string(engine.state.loyalty.keyed, 8), std::string(8, '\0'));
    // The panel got the account, line 1 its customer and name, and the check the loyalty line,
    // which charges nothing.
    ASSERT_EQ(bridge.count(shell::REQ_LOYALTY_SHOW_ACCOUNT), 1);
    EXPECT_EQ(bridge.calls_of(shell::REQ_LOYALTY_SHOW_ACCOUNT)[0].text.substr(21, 8), " 1234567");
    EXPECT_TRUE(line1_showed(" 1234567 SMITH   "));
    EXPECT_EQ(bridge.count(shell::REQ_LOYALTY_PANEL_HIDE), 1);
    ASSERT_EQ(line_count(), 1);
    const std::string l = check_line(1);
    EXPECT_EQ(l.substr(30, 5), "88881");
    EXPECT_EQ(l.substr(36, 8), "LoyaltyC");
    EXPECT_EQ(l.substr(46, 14), "SMITH         ");
    EXPECT_EQ(l.substr(60, 8), " 1234567");
    EXPECT_EQ(l.substr(69, 8), "    0.00");
    EXPECT_EQ(l[79], 'w');
    EXPECT_DOUBLE_EQ(totals().SubTotal, 0.0);
    EXPECT_EQ(engine.state.loyalty.has_funds, 1);
    EXPECT_DOUBLE_EQ(engine.state.loyalty.funds, 20.00);
}

TEST_F(LoyaltyKeyTest, FourUnansweredTriesOrAPanelThatDoesNotShowLeaveTheCheckAsItWas) {
    keyed("01234567");
    for (int i = 0; i < 4; ++i) host_silent();
    EXPECT_EQ(key(), 0.0);
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Customer QueryFailed"});
    EXPECT_EQ(bridge.count(shell::REQ_LOYALTY_SHOW_ACCOUNT), 0);
    EXPECT_EQ(line_count(), 0);

    // The fourth try answered: the account is taken.
    sent.clear();
    bridge.clear_calls();
    keyed("01234567");
    for (int i = 0; i < 3; ++i) host_silent();
    host_answers(account("SMITH", "   20.00"));
    panel(1, '\x01');
    key();
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(line_count(), 1);

    // The panel did not show the account.
    bridge.clear_calls();
    keyed("01234567");
    host_answers(account("SMITH", "   20.00"));
    panel(0, '\x01');
    key();
    EXPECT_EQ(boxes(), std::vector<std::string>{"Customer QueryFailed"});
    EXPECT_EQ(line_count(), 1);
}

TEST_F(LoyaltyKeyTest, TheOffersSetTheGroupsCountsUntilTheirEnd) {
    struct Case {
        const char* offers;
        double counts[3];
    } cases[] = {
        {"0105e", {5, 0, 0}},         {"01050203e", {5, 3, 0}},
        {"0003e0105e", {0, 0, 0}},                               // a first group of 0 ends the list at once
        {"0100e", {0, 0, 0}},                                    // a count of 0 sets nothing
        {"010500070302e", {5, 0, 2}}, {"0105e0203", {5, 0, 0}},  // nothing after the 'e'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offers);
        for (double& n : engine.state.discount_groups.override_count) n = 0;
        keyed("01234567");
        host_answers(account("SMITH", "   20.00", c.offers));
        panel(1, '\x01');
        key();
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(engine.state.discount_groups.override_count[k], c.counts[k]) << k;
    }
    EXPECT_EQ(engine.state.discount_groups.override_on, 1);
}

TEST_F(LoyaltyKeyTest, ThePanelsAnswersIgnoreTheOffersOrRecordTheNewCustomerAgain) {
    keyed("01234567");
    host_answers(account("SMITH", "   20.00", "0105e", "   12.50"));
    panel(1, '\x03');
    EXPECT_EQ(key(), 0.0);
    EXPECT_DOUBLE_EQ(engine.state.discount_groups.override_count[0], 0);
    EXPECT_EQ(line_count(), 1);
    EXPECT_EQ(bridge.count(shell::REQ_LOYALTY_PANEL_HIDE), 1);

    keyed("01234567");
    host_answers(account("SMITH", "   20.00", "0105e", "   12.50"));
    added_funds = "   15.00";
    panel(1, '\x02');
    EXPECT_EQ(key(), 12.50);
    EXPECT_EQ(line_count(), 3);
    EXPECT_DOUBLE_EQ(engine.state.loyalty.second_funds, 15.00);

    // A customer the host does not know gets no line.
    keyed("01234567");
    host_answers(account("No customer", ""));
    panel(1, '\x01');
    key();
    EXPECT_EQ(line_count(), 3);
    EXPECT_EQ(engine.state.loyalty.has_funds, 0);
}

TEST_F(LoyaltyKeyTest, TheOffersAmountIsTakenWhenItsSixthCharacterIsThePoint) {
    struct Case {
        const char* amount;
        double taken;
    } cases[] = {
        {"   12.50", 12.50}, {"  125.00", 125.00}, {"12.50   ", 0}, {"00001250", 0}, {"        ", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        keyed("01234567");
        host_answers(account("SMITH", "   20.00", "0105e", c.amount));
        panel(1, '\x01');
        EXPECT_DOUBLE_EQ(key(), c.taken);
    }
}

// The *Loy function books minus the offers' amount under the loyalty code; without an amount it
// is done with nothing to book.
TEST_F(LoyaltyKeyTest, TheLoyaltyFunctionBooksMinusTheOffersAmountAsTheLoyaltyCode) {
    auto dispatch = [this](double& out) {
        std::memcpy(engine.state.item.digits + 6, "*Loy    ", 8);
        std::int16_t result = -1;
        dispatch_special_function(engine, 5, 0, out, result);
        return result;
    };
    keyed("01234567");
    host_answers(account("SMITH", "   20.00", "0105e", "   12.50"));
    panel(1, '\x01');
    double out = 0;
    EXPECT_EQ(dispatch(out), 1);
    EXPECT_DOUBLE_EQ(out, -12.50);
    EXPECT_EQ(std::string(engine.state.item.digits, 5), "80201");

    keyed("01234567");
    host_answers(account("SMITH", "   20.00", "0105e"));
    panel(1, '\x01');
    EXPECT_EQ(dispatch(out), 7);
}

TEST_F(LoyaltyKeyTest, ASwipesNumberByItsMarksAndTheCardMode) {
    struct Case {
        const char* track;
        std::int16_t mode;
        const char* number;
    } cases[] = {
        {";123456789012=4912?", 5, "    4912"},  // between '=' and '?'
        {";123456789012=4912?", 1, "56789012"},  // before the '='
        {";12345?", 1, "   12345"},              // before the '?'
        {"%B^12345678^SMITH?", 1, "12345678"},   // two marks: the field before the last one
        {"%B^345678^SMITH?", 1, "  345678"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        sent.clear();
        swiped(c.track);
        host_answers(account("SMITH", "   20.00"));
        panel(1, '\x01');
        key(c.mode);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].substr(21, 8), c.number);
        EXPECT_EQ(std::string(engine.state.loyalty.track, 40), std::string(40, '\0'));
    }
    // A swipe without its sentinels is asked for again; cancelling the dialog sends nothing.
    sent.clear();
    bridge.clear_calls();
    swiped("1234567?");
    bridge.answer(shell::REQ_SWIPE_CARD_DIALOG, 0);
    EXPECT_EQ(key(), 0.0);
    EXPECT_EQ(bridge.count(shell::REQ_SWIPE_CARD_DIALOG), 2);
    EXPECT_TRUE(line1_showed("RE-ENTER  Card"));
    EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace pos::engine
