// Sent orders coming back, on the demo site with the real TKV_TS and TKV_FS and the real main
// loop, with keys typed as a person touches them: the sent lines shown again by the function
// menu's Display, the last round re-ordered, a manager's transaction review loading an order for
// viewing, and the re-open of a reviewed order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/testsupport/demo_site.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/main_loop.h"
#include "terminal/engine/orders/order_recall.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/orders/transaction_review.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/tender/tender_routines.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"

namespace pos::engine {
namespace {

using testing::site_file;

const std::string kSignOn = "1001";
const std::string kManager = "9999";
const std::string kOrder12 = "12\r";
const std::string kClassic = "\xf5", kCheese = "\xf4", kBacon = "\xf3";
const std::string kSend = "\x08";
const std::string kFunction = "\x02";
const std::string kBackOffice = "\x1c";
const std::string kClear = "\x14";

struct QueueRecord {
    int number;
    std::string text;
};

// One byte of a site file changed in place, as the server that keeps it would write it.
void patch_site_file(const std::filesystem::path& dir, const std::string& name, std::size_t at, char c) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string n = entry.path().filename().string();
        std::transform(n.begin(), n.end(), n.begin(),
                       [](unsigned char x) { return static_cast<char>(std::toupper(x)); });
        if (n != name) continue;
        std::fstream f(entry.path(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(at));
        f.put(c);
    }
}

std::vector<QueueRecord> records_of(const std::string& queue, const std::string& order, char kind) {
    std::vector<QueueRecord> out;
    for (std::size_t at = 128; at + 128 <= queue.size(); at += 128)
        if (queue[at + 8] == kind && queue.compare(at + 20, 6, order) == 0)
            out.push_back({static_cast<int>(at / 128) + 1, queue.substr(at, 128)});
    return out;
}

class OrderRecallE2E : public testing::DemoSiteEngineTest {
  protected:
    void SetUp() override {
        start_site();
        engine.state.presets.half = 0;
        // The back-office menu is not built: its review runs as the menu will run it.
        order_seams(engine).run_back_office_menu = [](Engine& e, std::int16_t& loaded) {
            loaded = review_transactions(e, 0);
        };
    }

    // The main loop with the keys of `steps`, each typed once the engine waits with nothing
    // queued; `before(i)` runs before step i is typed and may change it.
    void run_keys(std::vector<std::string> steps,
                  const std::function<void(std::size_t, std::string&)>& before = {}) {
        std::size_t next = 0;
        int idle_reads = 0;
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (window_side) window_side(b, c);
            if (c.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() != 0 || next >= steps.size()) return;
            if (++idle_reads < 5) return;
            idle_reads = 0;
            if (before) before(next, steps[next]);
            b.type(steps[next++]);
        };
        bridge.stop_after_empty_reads(400);
        EXPECT_THROW(run_main_loop(engine), shell::engine_abort);
        bridge.on_request = nullptr;
        ASSERT_EQ(next, steps.size());
    }

    std::string queue() { return site_file(pos_dir, "ORDER.QUE"); }

    // The dialogs' answers of the scripted window side.
    std::function<void(testing::ScriptedBridge&, const testing::BridgeCall&)> window_side;

    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_MESSAGE_BOX)) out.push_back(c.text.substr(0, 20));
        return out;
    }

    std::vector<std::string> listed_since(std::size_t from) const {
        std::vector<std::string> out;
        const auto calls = bridge.calls_of(shell::REQ_LIST_ADD_LINE);
        for (std::size_t i = from; i < calls.size(); ++i) out.push_back(calls[i].text);
        return out;
    }

    std::size_t listed_count() const { return bridge.calls_of(shell::REQ_LIST_ADD_LINE).size(); }
};

// The order opened again brings its sent lines from the server (listed in the order they were
// rung); Display on the function menu after that brings none twice, and nothing changes on the
// server.
TEST_F(OrderRecallE2E, AnOrderOpenedAgainBringsItsSentLinesAndDisplayChangesNothing) {
    std::string before_open;
    std::size_t list_before = 0;
    run_keys({kSignOn, kOrder12, kClassic, kCheese, kBacon, kSend, kSignOn, kOrder12, kFunction, "3"},
             [&](std::size_t i, std::string&) {
                 if (i == 6) {
                     before_open = queue();
                     list_before = listed_count();
                 }
                 if (i == 8) {
                     EXPECT_EQ(engine.state.check.line_count, 3);
                     EXPECT_EQ(engine.state.check.pending_server_lines, 0);
                 }
             });
    ASSERT_EQ(engine.state.check.line_count, 3);
    EXPECT_EQ(engine.state.check.pending_server_lines, 0);
    std::string items;
    for (int n = 1; n <= 3; ++n) {
        char line[128];
        engine.state.tables.read(Role::kCheckLines, n, line);
        items += std::string(line + 30, 5) + " ";
    }
    EXPECT_EQ(items, "11001 11002 11003 ");
    std::string shown;
    for (const auto& l : listed_since(list_before)) shown += l.substr(2, 8) + "|";
    EXPECT_NE(shown.find("CLASSIC |CHEESE  |BACON   |"), std::string::npos) << shown;
    EXPECT_EQ(queue(), before_open);
}

TEST_F(OrderRecallE2E, ReorderEntersTheLastRoundAgainAndTheSendPostsOnlyThoseLines) {
    run_keys({kSignOn, kOrder12, kClassic, kCheese, kBacon, kSend, kSignOn, kOrder12, kFunction, "6", kSend},
             [&](std::size_t i, std::string&) {
                 if (i != 6) return;
                 // Stored on the server: CHEESE held, BACON a special line.
                 auto lines = records_of(queue(), "000012", '1');
                 ASSERT_EQ(lines.size(), 3u);
                 patch_site_file(pos_dir, "ORDER.QUE",
                                 static_cast<std::size_t>(lines[1].number - 1) * 128 + 29, 'H');
                 patch_site_file(pos_dir, "ORDER.QUE",
                                 static_cast<std::size_t>(lines[2].number - 1) * 128 + 30, '9');
             });
    const auto b = boxes();
    EXPECT_EQ(std::count(b.begin(), b.end(), "Item CAN NOT ReOrder"), 2) << ::testing::PrintToString(b);
    const auto lines = records_of(queue(), "000012", '1');
    ASSERT_EQ(lines.size(), 4u);
    const std::string again = lines[3].text;
    EXPECT_EQ(again.substr(18, 2), "02");
    EXPECT_EQ(again.substr(30, 5), "11001");
    EXPECT_EQ(again.substr(69, 8), "    8.95");
}

TEST_F(OrderRecallE2E, AManagersReviewListsTheDayAndLoadsAnOrderForViewingThatASendLeaves) {
    int header_at = 0;
    std::string before_send;
    std::size_t list_before = 0;
    int lines_viewed = -1;
    // "ENTER (1) TO Display" as its 1 is touched: the keypad up with the prompt's words.
    int keypad_at_display = -1;
    std::string keypad_words;
    run_keys({kSignOn, kOrder12, kClassic, kCheese, kBacon, kSend, kManager, kBackOffice, "0", "(", "0\r",
              "90000", "", "1", kSend},
             [&](std::size_t i, std::string& step) {
                 if (i == 8) list_before = listed_count();
                 if (i == 13) {
                     keypad_at_display = engine.state.panels.keypad_open;
                     const auto modes = bridge.calls_of(shell::REQ_KEYPAD_SET_MODE);
                     if (!modes.empty()) keypad_words = modes.back().raw.substr(0, 30);
                 }
                 if (i == 12) {
                     const auto headers = records_of(queue(), "000012", '0');
                     ASSERT_EQ(headers.size(), 1u);
                     header_at = headers[0].number;
                     char digits[8];
                     std::snprintf(digits, sizeof digits, "%05d", header_at);
                     step = digits;
                 }
                 if (i == 14) {
                     before_send = queue();
                     lines_viewed = engine.state.check.line_count;
                 }
             });
    // The search asked for every transaction of the day: both ranges as they start.
    char key[23] = "21004                 ";
    std::int16_t out = 1;
    read_server_record(engine, key, 1, out);
    ASSERT_EQ(out, 0);
    const std::string record(reinterpret_cast<const char*>(engine.state.server.record), 258);
    EXPECT_EQ(record.substr(26, 40), kRangesFrom26);
    EXPECT_EQ(record.substr(66, 22), kRangesFrom66);
    EXPECT_EQ(record[25], '2');
    // The answer lists the order with its record number.
    char listed_number[16];
    std::snprintf(listed_number, sizeof listed_number, "<%05d> Trans#", header_at);
    const auto listed = listed_since(list_before);
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const std::string& l) {
        return l.find(listed_number) != std::string::npos && l.find("000012") != std::string::npos;
    })) << ::testing::PrintToString(listed);
    // The filters show the ranges searched: every range open, from its lowest number to its
    // highest, as the search's record carries them (time, order, server, cashier, terminal and
    // transaction number), not the letters of a form.
    ASSERT_GE(listed.size(), 6u);
    const char* const open_ranges[6] = {" 0000   9999   ", " 000000 999999 ", " 0000   9999   ",
                                        " 0000   9999   ", " 00     99     ", " 00000  99999  "};
    for (int f = 0; f < 6; ++f) {
        ASSERT_EQ(listed[static_cast<std::size_t>(f)].size(), 35u) << f;
        EXPECT_EQ(listed[static_cast<std::size_t>(f)].substr(20), open_ranges[f]) << f;
    }
    // The order chosen is shown as an order's text shows it: number, date, time, table or
    // customer and its transaction number, not as the record it is read from. Sent and not paid,
    // it has no amounts to show yet.
    const auto headers = records_of(queue(), "000012", '0');
    ASSERT_EQ(headers.size(), 1u);
    const std::string& h = headers[0].text;
    const std::string order_line = " Order 000012 " + h.substr(9, 2) + "/" + h.substr(11, 2) + "/" +
                                   h.substr(13, 2) + " " + h.substr(4, 2) + ":" + h.substr(6, 2) + " " +
                                   h.substr(29, 6) + " Tr# " + std::string(listed_number).substr(1, 5);
    const auto shown = std::find(listed.begin(), listed.end(), order_line);
    ASSERT_NE(shown, listed.end()) << order_line << "\n" << ::testing::PrintToString(listed);
    EXPECT_TRUE(shown + 1 == listed.end() || (shown + 1)->find("Subtotal") == std::string::npos)
        << ::testing::PrintToString(listed);
    EXPECT_EQ(std::find(listed.begin(), listed.end(), h.substr(0, 80)), listed.end());
    // 0 and 90000 are no transaction numbers.
    const auto b = boxes();
    EXPECT_EQ(std::count(b.begin(), b.end(), "Invalid Orde<00000> "), 2) << ::testing::PrintToString(b);
    EXPECT_EQ(keypad_at_display, 1);
    EXPECT_EQ(keypad_words.substr(0, 22), "x ENTER (1) TO Display");
    // Loaded for viewing, its three lines from the server; the send leaves the queue as it was.
    EXPECT_EQ(lines_viewed, 3);
    EXPECT_EQ(queue(), before_send);
}

TEST_F(OrderRecallE2E, AReviewedOrderReopensReversedAndEnteredAgainButOnlyOnce) {
    int header_at = 0;
    // The order chosen is loaded with its lines; CLEAR leaves the split-check choices that follow
    // them, and the re-open goes on.
    auto review_keys = [](std::vector<std::string>& steps) {
        for (const char* k : {"\x1c", "0", "(", "", " ", "\x14"}) steps.push_back(k);
    };
    std::vector<std::string> steps = {kSignOn, kOrder12, kClassic, kCheese, kSend, kManager};
    review_keys(steps);
    // The re-open's tender screen is left open; the order entered again is sent.
    steps.push_back(kClear);
    steps.push_back(kSend);
    steps.push_back(kManager);
    review_keys(steps);
    const std::size_t first_number = 9, second_number = 18;
    run_keys(steps, [&](std::size_t i, std::string& step) {
        if (i != first_number && i != second_number) return;
        const auto headers = records_of(queue(), "000012", '0');
        ASSERT_FALSE(headers.empty());
        header_at = headers[0].number;
        char digits[8];
        std::snprintf(digits, sizeof digits, "%05d", header_at);
        step = digits;
    });
    const std::string q = queue();
    const std::string header = q.substr(static_cast<std::size_t>(header_at - 1) * 128, 128);
    EXPECT_EQ(header[121], 'p');
    const auto lines = records_of(q, "000012", '1');
    std::vector<std::string> seen;
    for (const auto& l : lines) seen.push_back(l.text.substr(30, 5) + l.text.substr(69, 8));
    EXPECT_EQ(seen, (std::vector<std::string>{"11001    8.95", "11002    9.50", "11001   -8.95",
                                              "11002   -9.50", "11001    8.95", "11002    9.50"}));
    // The reversal negates every amount of its lines: quantity, amount and list price.
    ASSERT_EQ(lines.size(), 6u);
    for (std::size_t i = 2; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].text.substr(60, 8), "   -1.00");
        EXPECT_EQ(lines[i].text.substr(82, 8), lines[i].text.substr(69, 8));
    }
    const auto b = boxes();
    EXPECT_EQ(std::count(b.begin(), b.end(), "Order was  Re-Opened"), 1) << ::testing::PrintToString(b);
}

// An order with a refund line (CHEESE rung while reversals are active: -9.50) re-opened: its
// reversal posts the exact opposite of every line, the refund line's reversal positive, and the
// order entered again keeps its refund line.
TEST_F(OrderRecallE2E, AReopenedOrderWithANegativeLinePostsItsExactReversal) {
    int header_at = 0;
    std::vector<std::string> steps = {kSignOn, kOrder12, kClassic, kCheese, kSend, kManager};
    for (const char* k : {"\x1c", "0", "(", "", " ", "\x14"}) steps.push_back(k);
    steps.push_back(kClear);  // the re-open's tender screen is left open
    steps.push_back(kSend);
    const std::size_t cheese = 3, send = 4, number = 9;
    run_keys(steps, [&](std::size_t i, std::string& step) {
        if (i == cheese) engine.state.modes.reversal = '1';
        if (i == send) engine.state.modes.reversal = ' ';
        if (i != number) return;
        const auto headers = records_of(queue(), "000012", '0');
        ASSERT_FALSE(headers.empty());
        header_at = headers[0].number;
        char digits[8];
        std::snprintf(digits, sizeof digits, "%05d", header_at);
        step = digits;
    });
    const std::string q = queue();
    EXPECT_EQ(q.substr(static_cast<std::size_t>(header_at - 1) * 128 + 121, 1), "p");
    const auto lines = records_of(q, "000012", '1');
    ASSERT_EQ(lines.size(), 6u);
    struct Expected {
        const char* item;
        const char* quantity;  // offset 60
        const char* amount;    // offset 69 and the list price at 82
    } expected[] = {
        {"11001", "    1.00", "    8.95"}, {"11002", "   -1.00", "   -9.50"},  // the sale
        {"11001", "   -1.00", "   -8.95"}, {"11002", "    1.00", "    9.50"},  // its reversal
        {"11001", "    1.00", "    8.95"}, {"11002", "   -1.00", "   -9.50"},  // entered again
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string& l = lines[i].text;
        EXPECT_EQ(l.substr(30, 5), expected[i].item);
        EXPECT_EQ(l.substr(60, 8), expected[i].quantity);
        EXPECT_EQ(l.substr(69, 8), expected[i].amount);
        EXPECT_EQ(l.substr(82, 8), expected[i].amount);
    }
    // The sale came to 8.95 - 9.50 = -0.55; its reversal to +0.55.
    const double reversal = std::stod(lines[2].text.substr(69, 8)) + std::stod(lines[3].text.substr(69, 8));
    EXPECT_NEAR(reversal, 0.55, 0.001);
}

// The closed-orders and fuel-sale dialogs are the window side's (scripted here): the back-office
// menu runs the recall as it will. An order without lines shows "Previous - DAY Order" and is not
// loaded; one with lines is, and the order screen's pending-lines key brings its lines.
TEST_F(OrderRecallE2E, ARecalledOrderWithLinesLoadsAndOneWithoutDoesNot) {
    engine.state.facility.loaded.option_words[(164 - 150) / 2] = 1;
    std::vector<std::int16_t> outcomes;
    int recalls = 0;
    order_seams(engine).run_back_office_menu = [&](Engine& e, std::int16_t& loaded) {
        std::int16_t outcome = 0;
        if (recalls++ == 0)
            item_seams(e).recall_previous_day_order(e, outcome);
        else
            item_seams(e).recall_fuel_order(e, outcome);
        outcomes.push_back(outcome);
        loaded = outcome == 17 ? 1 : 0;
    };
    std::string reply;
    int lines_loaded = -1;
    bridge.answer_always(shell::REQ_FUEL_TRANSACTION_SELECT, 1);
    window_side = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code == shell::REQ_FUEL_TRANSACTION_SELECT || c.code == shell::REQ_CLOSED_ORDERS_DIALOG)
            b.put_bridge_text(reply.c_str(), reply.size() + 1);
    };
    std::string counts;
    run_keys(
        {kSignOn, kOrder12, kClassic, kCheese, kSend, kManager, kBackOffice, kManager, kBackOffice, kClear},
        [&](std::size_t i, std::string&) {
            if (i < 6) return;
            const auto sold = records_of(queue(), "000012", '0');
            ASSERT_EQ(sold.size(), 1u);
            const std::size_t at = static_cast<std::size_t>(sold[0].number - 1) * 128 + 99;
            char digits[8];
            std::snprintf(digits, sizeof digits, "%05d", sold[0].number);
            if (i == 6) {
                // Stored without lines (as an order of a day whose lines went with its close).
                counts = sold[0].text.substr(99, 9);
                for (std::size_t k = 0; k < 9; ++k) patch_site_file(pos_dir, "ORDER.QUE", at + k, '0');
                // The closed orders dialog's answer: 14 characters, the record from the fourth.
                reply = std::string("001") + digits + " 03/01";
            }
            if (i == 8) {
                for (std::size_t k = 0; k < 9; ++k) patch_site_file(pos_dir, "ORDER.QUE", at + k, counts[k]);
                reply = std::string(digits) + " PUMP 1";
            }
            if (i == 9) lines_loaded = engine.state.check.line_count;
        });
    EXPECT_EQ(outcomes, (std::vector<std::int16_t>{7, 17}));
    const auto b = boxes();
    EXPECT_EQ(std::count(b.begin(), b.end(), "Previous - DAY Order"), 1) << ::testing::PrintToString(b);
    // The manager's pending-lines key loaded the two lines and began their re-open (its tender
    // screen waits): the reversal holds them.
    EXPECT_EQ(lines_loaded, 2);
}

// Order 12 sent with CLASSIC and CHEESE, then taken up again as the order-open screen takes an
// order whose lines the server holds: its stored header, its lines counted as waiting, none in
// the check. The tender screen's first step brings them from the file server (functions 25 and
// 22), once, and the balance is theirs: 8.95 + 9.50 = 18.45, with 8.25 % tax (1.522, 1.52) 19.97.
TEST_F(OrderRecallE2E, TheTenderScreenBringsTheLinesTheOrderHoldsOnTheServer) {
    run_keys({kSignOn, kOrder12, kClassic, kCheese, kSend});
    const auto sold = records_of(queue(), "000012", '0');
    ASSERT_EQ(sold.size(), 1u);
    std::memcpy(engine.state.order.header, sold[0].text.data(), 128);
    engine.state.check.line_count = 0;
    engine.state.check.pending_server_lines = server_lines_of(engine.state.order.header);
    ASSERT_EQ(engine.state.check.pending_server_lines, 2);
    bridge.clear_calls();
    bridge.type(kClear);
    bridge.stop_after_empty_reads(400);
    std::uint16_t status = 9;
    try {
        tender::tender_payment(engine, status);
    } catch (const shell::engine_abort&) {
    }
    EXPECT_EQ(engine.state.check.line_count, 2);
    EXPECT_EQ(engine.state.check.pending_server_lines, 0);
    std::string items;
    for (int n = 1; n <= engine.state.check.line_count; ++n) {
        char line[128];
        engine.state.tables.read(Role::kCheckLines, n, line);
        items += std::string(line + 30, 5) + " ";
    }
    EXPECT_EQ(items, "11001 11002 ");
    std::string line1;
    for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1)) line1 += "[" + c.text + "]";
    EXPECT_NE(line1.find("19.97"), std::string::npos) << line1;
}

}  // namespace
}  // namespace pos::engine
