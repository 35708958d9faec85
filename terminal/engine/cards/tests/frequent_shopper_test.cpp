// The frequent-shopper account step: who takes part (an "888" account with the option on), what a
// kept reply prints and shows and the status it leaves, the kept request sent again and its
// answer read, the posting request a check writes, and the step where the receipt's savings
// summary calls it.
#include "terminal/engine/cards/frequent_shopper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "terminal/engine/check/member_savings.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/card_terminal_frame.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
// Named, so that the unity build keeps these helpers apart from the other test files'.
namespace frequent_shopper_test {

const std::string kStxs(1, '\x02');
const std::string kEtxs(1, '\x03');
const std::string kOffLinePrinted = " Temporary OFF Line-Will be POSTED Later";
const std::string kNewCard = " Apply for NEW ADVANTAGE CARD - Decline ";

std::string padded(const std::string& text) {
    std::string t = text;
    t.resize(40, ' ');
    return t;
}

// A kept reply with its account prefix at positions 30-33.
std::string with_prefix(const std::string& text, const std::string& prefix) {
    std::string t = padded(text);
    t.replace(29, 4, prefix);
    return t;
}

class FrequentShopperTest : public EngineTest {
  protected:
    FrequentShopperTest() {
        load_messages_1_300(engine);
        load_messages_495_898(engine);
        CardTerminalState& t = engine.state.cards.terminal;
        t.port = 2;
        t.frequent_shopper = 1;
        std::memcpy(engine.state.check_totals.member_account, "888123456789", 12);
        engine.state.check_totals.display.sub_total = 25.50;
        engine.state.modifiers.keys.funds_redeemed = 5.00;
        bridge.stop_after_empty_reads(500);
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_PRINT && (c.value & 0xFF00) == shell::kPrintToAnsweringDevice)
                sent.push_back(c.text.substr(0, c.value & 0xFF));
            if (c.code == shell::REQ_PRINT && (c.value & 0xFF00) != shell::kPrintToAnsweringDevice &&
                c.text != "\r\n")
                printed.push_back(c.text.substr(0, c.value));
            if (c.code == shell::REQ_TOP_FIELD_TEXT_1) shown.push_back(c.text);
            if (c.code == shell::REQ_READ_COM && !replies.empty()) {
                const std::string r = replies.front();
                replies.pop_front();
                b.put_bridge_text(r.data(), r.size());
            }
        };
    }

    void keep(std::int16_t status, const std::string& data) {
        keep_card_terminal_status(engine, status);
        keep_card_terminal_data(engine, padded(data).data());
    }
    std::string kept_data() {
        char d[40];
        read_kept_card_terminal_data(engine, d);
        return std::string(d, 40);
    }
    bool was_shown(const std::string& text) const {
        for (const std::string& s : shown)
            if (s.rfind(text, 0) == 0) return true;
        return false;
    }
    void forget() {
        sent.clear();
        printed.clear();
        shown.clear();
        replies.clear();
        bridge.clear_calls();
    }

    std::vector<std::string> sent;     // to the card terminal
    std::vector<std::string> printed;  // receipt lines
    std::vector<std::string> shown;    // line 1
    std::deque<std::string> replies;   // the card terminal's, one per read
};

struct ReplyCase {
    const char* name;
    std::string kept;
    std::vector<std::string> printed;
    const char* shown;  // "" none looked for
    std::int16_t status;
    bool wiped;  // the kept characters blank afterwards
};

TEST_F(FrequentShopperTest, AKeptReplyPrintsTheBalanceOrTheOffLineAndDeclineNotices) {
    const std::string purchases = "### Freq SHOPPER Purchases     25.50 ###";
    const std::string redeemed = "### Freq SHOPPER Redeemed       5.00 ###";
    const ReplyCase cases[] = {
        {"'O': off line", "0O", {kOffLinePrinted}, " Temporary OFF Line", 7, true},
        {"'D' with 5509: the new card", with_prefix("0D", "5509"), {kNewCard}, "", 5, true},
        {"'D' with another prefix", with_prefix("0D", "5510"), {}, "", 4, true},
        {"'D' without a prefix", "0D", {}, "", 4, true},
        {"'R' 'N': not taking part", "0 R N", {}, "Fq Not Participating", 3, true},
        {"'R': the balance",
         "0 R 00001234",
         {purchases, redeemed, "### Freq SHOPPER Balance       12.34 ###"},
         "",
         2,
         true},
        {"'R' with '-' at 13: negative",
         "0 R 00001234-",
         {purchases, redeemed, "### Freq SHOPPER Balance      -12.34 ###"},
         "",
         2,
         true},
        {"'R': the largest balance",
         "0 R 09999999",
         {purchases, redeemed, "### Freq SHOPPER Balance    99999.99 ###"},
         "",
         2,
         true},
        {"'R': a zero balance is not printed", "0 R 00000000", {purchases, redeemed}, "", 2, true},
        {"none of them: as read", "0 A", {}, "", 6, false},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        forget();
        keep(6, c.kept);
        // The alarm of a decline sounds until CLEAR.
        if (c.status == 4 || c.status == 5) bridge.type("\x14");
        authorize_deposit_account_run(engine);
        EXPECT_EQ(printed, c.printed);
        if (*c.shown) {
            EXPECT_TRUE(was_shown(c.shown));
        }
        EXPECT_EQ(kept_card_terminal_status(engine), c.status);
        EXPECT_EQ(kept_data(), c.wiped ? std::string(40, ' ') : padded(c.kept));
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(bridge.keys_left(), 0u);
    }
}

TEST_F(FrequentShopperTest, OnlyAnAccountBeginning888WithTheOptionOnTakesPart) {
    struct Case {
        const char* name;
        const char* account;
        int option;
    } cases[] = {
        {"the option off", "888123456789", 0},
        {"887", "887123456789", 1},
        {"5509888 does not begin 888", "5509888     ", 1},
        {"no account", "            ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget();
        engine.state.cards.terminal.frequent_shopper = static_cast<std::int16_t>(c.option);
        std::memcpy(engine.state.check_totals.member_account, c.account, 12);
        for (std::int16_t status : {0, 1, 6, 7}) {
            keep(status, "0 R 00001234");
            authorize_deposit_account_run(engine);
            EXPECT_EQ(kept_card_terminal_status(engine), status);
            EXPECT_EQ(kept_data(), padded("0 R 00001234"));
        }
        EXPECT_TRUE(printed.empty());
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(shown.empty());
    }
}

TEST_F(FrequentShopperTest, AKeptRequestIsSentAgainAndItsAnswerRead) {
    const std::string request = "^F888123456789 00001000^";
    // No answer: everything stays for the next try.
    keep(1, request);
    authorize_deposit_account_run(engine);
    EXPECT_TRUE(was_shown(" POSTING  In Process"));
    ASSERT_EQ(sent.size(), 1u);
    // The kept request framed at its own 40 characters, nothing appended to it.
    EXPECT_EQ(sent[0], kStxs + padded(request).substr(1, 38) + kEtxs);
    EXPECT_EQ(kept_card_terminal_status(engine), 1);
    EXPECT_EQ(kept_data(), padded(request));
    EXPECT_TRUE(printed.empty());

    // The append option does not make the request carry itself.
    forget();
    engine.state.cards.terminal.append_option = 1;
    keep(1, "^T888123456789^");
    authorize_deposit_account_run(engine);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 40u);

    // A balance answer (its 6th character 'R', kept from the 4th) prints in the same step.
    forget();
    keep(1, request);
    replies = {kStxs + "Ax" + padded("0 R 00004321") + kEtxs};
    authorize_deposit_account_run(engine);
    EXPECT_EQ(printed, (std::vector<std::string>{"### Freq SHOPPER Purchases     25.50 ###",
                                                 "### Freq SHOPPER Redeemed       5.00 ###",
                                                 "### Freq SHOPPER Balance       43.21 ###"}));
    EXPECT_EQ(kept_card_terminal_status(engine), 2);
    EXPECT_EQ(kept_data(), std::string(40, ' '));

    // An off-line answer.
    forget();
    keep(1, request);
    replies = {kStxs + "O" + kEtxs};
    authorize_deposit_account_run(engine);
    EXPECT_EQ(printed, std::vector<std::string>{kOffLinePrinted});
    EXPECT_EQ(kept_card_terminal_status(engine), 7);
}

TEST_F(FrequentShopperTest, StatusSevenSaysOffLineAndEightIsDone) {
    keep(7, "anything");
    authorize_deposit_account_run(engine);
    EXPECT_EQ(printed, std::vector<std::string>{kOffLinePrinted});
    EXPECT_TRUE(was_shown(" Temporary OFF Line"));
    EXPECT_EQ(kept_card_terminal_status(engine), 7);
    forget();
    keep(8, "anything");
    authorize_deposit_account_run(engine);
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(kept_card_terminal_status(engine), 8);
    EXPECT_EQ(kept_data(), padded("anything"));
}

// A check that has not used the card terminal (status 0) posts its account: the account, what the
// check came to (25.50 + 2.10 tax) and what it redeemed, in cents.
TEST_F(FrequentShopperTest, ACheckPostsItsAccountsPurchaseAndRedemption) {
    engine.state.check_totals.display.tax = 2.10;
    keep(0, "");
    replies = {kStxs + "Ax" + padded("0 R 00010000") + kEtxs};
    authorize_deposit_account_run(engine);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], kStxs +
                           padded("F888123456789"
                                  "00002760"
                                  "00000500")
                               .substr(0, 38) +
                           kEtxs);
    EXPECT_EQ(printed.back(), "### Freq SHOPPER Balance      100.00 ###");
    EXPECT_EQ(printed.front(), "### Freq SHOPPER Purchases     27.60 ###");
}

// Where the program calls it: the receipt's savings summary asks the account step first.
TEST_F(FrequentShopperTest, TheSavingsSummaryRunsTheStep) {
    keep(6, "0 R 00001234-");
    print_savings_lines(engine);
    EXPECT_EQ(engine.seams.log.count("authorize_deposit_account"), 1);
    bool balance = false;
    for (const std::string& l : printed) balance = balance || l == "### Freq SHOPPER Balance      -12.34 ###";
    EXPECT_TRUE(balance);
    EXPECT_EQ(kept_card_terminal_status(engine), 2);
}

}  // namespace frequent_shopper_test
}  // namespace pos::engine
