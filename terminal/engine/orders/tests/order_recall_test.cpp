// Sent and closed orders brought back: the re-order of the last round, the re-open of a recalled
// order (reversed, sent, entered again, its stored header marked), the recall of a fuel sale or
// a previous-day order, the pending lines' transfer ends and the review's continuation.
#include "terminal/engine/orders/order_recall.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/items/special_functions.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/orders/transaction_review.h"
#include "terminal/engine/reports/report_seams.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/testsupport/fake_host.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

// An order queue on a scripted file server: Type 2 function 20 reads a record of the queue file
// the sub-function names, 25 writes one; function 22 hands out the order file's records four at
// a time; Type 1 requests are counted.
struct QueueHost {
    testing::ScriptHost host;
    std::map<int, std::map<std::uint32_t, std::string>> queues;  // by days back
    std::vector<std::pair<std::uint32_t, std::string>> written;
    std::vector<std::uint16_t> type1_functions;
    std::string order_lines;
    int refuse_after = -1;  // function 22: records from this one on answer flag 2

    QueueHost() {
        host.type1 = [this](std::uint16_t function, const std::uint8_t*, std::uint16_t, std::uint8_t*,
                            std::uint8_t*) -> std::uint16_t {
            type1_functions.push_back(function);
            return 1;
        };
        host.type2 = [this](const std::uint8_t* header, const std::uint8_t* data, std::uint16_t,
                            std::uint8_t* rh, std::uint8_t* reply) -> std::uint16_t {
            const std::uint16_t rec = platform::get_u16(header + 5);
            std::memset(rh, 0, 8);
            platform::put_u16(rh + 5, rec);
            switch (header[2]) {
                case 20: {
                    const auto& q = queues[header[3]];
                    auto it = q.find(platform::get_u32(data));
                    std::memset(reply, 0x1A, 128);
                    if (it != q.end()) std::memcpy(reply, it->second.data(), 128);
                    return 1;
                }
                case 25:
                    written.emplace_back(platform::get_u32(data),
                                         std::string(reinterpret_cast<const char*>(data + 4), 128));
                    return 1;
                case 22: {
                    const std::size_t from = static_cast<std::size_t>(rec - 1) * 128;
                    const std::size_t end = refuse_after > 0
                                                ? static_cast<std::size_t>(refuse_after - 1) * 128
                                                : order_lines.size();
                    if (from >= end || from >= order_lines.size()) {
                        rh[4] = 2;
                        return 1;
                    }
                    const std::string part = order_lines.substr(from, std::min<std::size_t>(512, end - from));
                    std::memcpy(reply, part.data(), part.size());
                    rh[7] = static_cast<std::uint8_t>(part.size() / 128);
                    return 1;
                }
                default:
                    return 0;
            }
        };
    }
};

// An order header of the queue: its own record number, the order number and the three counts.
std::string queue_header(std::uint32_t record, const std::string& order, const std::string& counts) {
    std::string h(128, ' ');
    char digits[6];
    std::snprintf(digits, sizeof digits, "%05u", record);
    h.replace(0, 4, std::string(digits + 1, 4));
    h[15] = digits[0];
    h[8] = '0';
    h.replace(20, 6, order);
    h.replace(90, 4, "1001");
    h.replace(99, 9, counts);
    return h;
}

class OrderRecallTest : public ItemRoadTest {
  protected:
    OrderRecallTest() {
        bridge.set_host(&server.host);
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        engine.state.orders.manager_mode = 9;
        std::memcpy(engine.state.orders.short_name, "BOSS  ", 6);
        std::memcpy(engine.state.orders.settings.terminal_identity, "04", 2);
        engine.state.orders.order_class = 9;
    }

    // A line sent before: item, amount, list price, send number, with the marks given.
    std::string sent_line(const std::string& code, const std::string& amount, const std::string& list,
                          const std::string& send, char mark29 = ' ', char type = ' ') {
        std::string line(128, ' ');
        line[8] = '1';
        line.replace(18, 2, send);
        line.replace(20, 6, "000777");
        line[26] = '1';
        line[29] = mark29;
        line.replace(30, 5, code);
        line.replace(36, 8, "ITEM" + code.substr(0, 4));
        line.replace(60, 8, "    1.00");
        line.replace(69, 8, amount);
        line[77] = '1';
        line[79] = type;
        line[80] = '1';
        line.replace(82, 8, list);
        line.replace(98, 4, "0001");
        line.replace(122, 4, "0000");
        line[126] = '\r';
        line[127] = '\n';
        return line;
    }

    void put_check(const std::vector<std::string>& lines) {
        engine.state.check.line_count = 0;
        for (const auto& l : lines) {
            ++engine.state.check.line_count;
            engine.state.tables.write(Role::kCheckLines, engine.state.check.line_count, l.data());
            engine.state.tables.write(Role::kLineMarks, engine.state.check.line_count, "1");
        }
    }

    QueueHost server;
};

TEST_F(OrderRecallTest, ReorderEntersTheLastRoundAgainExceptWhatCannotBeReordered) {
    struct Case {
        const char* name;
        std::string line;
        bool reordered;
    };
    const std::vector<Case> cases = {
        {"item", sent_line("11001", "    5.00", "    5.00", "02"), true},
        {"modifier", sent_line("11001", "        ", "        ", "02", ' ', 'm'), true},
        {"held", sent_line("11002", "    6.00", "    6.00", "02", 'H'), false},
        {"void", sent_line("11003", "    6.00", "    6.00", "02", 'V'), false},
        {"special", sent_line("90001", "    6.00", "    6.00", "02"), false},
        {"price changed", sent_line("11004", "    4.00", "    6.00", "02"), false},
        {"line type", sent_line("11005", "    6.00", "    6.00", "02", ' ', 'c'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.clear_calls();
        // An earlier round's line and the case's line, which ends the last round.
        put_check({sent_line("11009", "    9.00", "    9.00", "01"), c.line});
        reorder_last_send(engine);
        ASSERT_EQ(line_count(), c.reordered ? 3 : 2);
        if (c.reordered) {
            const std::string again = check_line(3);
            EXPECT_EQ(again.substr(30, 5), c.line.substr(30, 5));
            EXPECT_EQ(again[80], '0');  // not sent before
            EXPECT_EQ(again[81], '1');  // to send
            EXPECT_EQ(again.substr(69, 8), c.line.substr(69, 8));
            EXPECT_TRUE(boxes().empty());
        } else {
            ASSERT_EQ(boxes().size(), 1u);
            EXPECT_EQ(boxes()[0].substr(0, 20), "Item CAN NOT ReOrder");
        }
    }
    // An empty check has no round to re-order.
    put_check({});
    reorder_last_send(engine);
    EXPECT_EQ(line_count(), 0);
}

TEST_F(OrderRecallTest, ReopenRefusesWhatItMayNotReopen) {
    struct Case {
        const char* name;
        std::int16_t recalled, manager, state;
        char mark;
        const char* box;
    } cases[] = {
        {"nothing recalled", 0, 9, 2, ' ', "Select ORDER to Open"},
        {"not a manager", 1, 0, 2, ' ', "MANAGER  Operation  "},
        {"re-open running", 1, 9, 3, ' ', "Re-OpenOrd IS Active"},
        {"re-opened before", 1, 9, 2, 'p', "Order was  Re-Opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.clear_calls();
        engine.state.orders.recalled = c.recalled;
        engine.state.orders.manager_mode = c.manager;
        engine.state.orders.reopen_state = c.state;
        engine.state.order.header[121] = c.mark;
        reopen_order(engine);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].substr(0, 20), c.box);
        EXPECT_EQ(engine.state.orders.reopen_state, c.state);
        EXPECT_TRUE(server.written.empty());
    }
}

TEST_F(OrderRecallTest, ReopenSendsTheReversalEntersTheLinesAgainAndMarksTheStoredHeader) {
    const std::string stored = queue_header(123, "000777", "000002001");
    std::memcpy(engine.state.order.header, stored.data(), 128);
    put_check({sent_line("11001", "    5.00", "    5.00", "01"),
               sent_line("11002", "    6.00", "    6.00", "01", 'V')});
    engine.state.orders.recalled = 1;
    engine.state.orders.reopen_state = 2;
    // The sends and the tender screen are the order routines' own: here they record what the
    // check holds when they run; a fetch gives the order's header back as the server keeps it.
    std::vector<std::vector<std::string>> sent;
    int fetches = 0;
    order_seams(engine).send_order_to_server = [&](Engine& e, char mode, std::uint16_t& result) {
        result = 0;
        if (mode == 'R') {
            ++fetches;
            std::memcpy(e.state.order.header, stored.data(), 128);
            return;
        }
        std::vector<std::string> lines;
        for (int n = 1; n <= e.state.check.line_count; ++n) {
            char l[128];
            e.state.tables.read(Role::kCheckLines, n, l);
            lines.emplace_back(l, 128);
        }
        lines.emplace_back(e.state.order.header, 128);
        sent.push_back(lines);
    };
    int tenders = 0;
    order_seams(engine).tender_payment = [&](Engine&, std::uint16_t& status) {
        ++tenders;
        EXPECT_EQ(status, 0);
    };
    const std::size_t preset_pages_before = bridge.calls_of(shell::REQ_LOAD_PRESET_BUTTONS).size();
    reopen_order(engine);

    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(tenders, 1);
    // The order entered again stands on the order screen with its preset keys.
    EXPECT_GT(bridge.calls_of(shell::REQ_LOAD_PRESET_BUTTONS).size(), preset_pages_before);
    ASSERT_EQ(sent.size(), 1u);
    // The reversal: both old lines with every amount negated, under a header marked re-opened.
    ASSERT_EQ(sent[0].size(), 3u);
    EXPECT_EQ(sent[0][0].substr(69, 8), "   -5.00");
    EXPECT_EQ(sent[0][0].substr(82, 8), "   -5.00");
    EXPECT_EQ(sent[0][0].substr(60, 8), "   -1.00");
    EXPECT_EQ(sent[0][1].substr(69, 8), "   -6.00");
    EXPECT_EQ(sent[0][1][80], ' ');   // a new line for the server
    EXPECT_EQ(sent[0][0][121], 'r');  // a refund line, which the sort before a send keeps
    EXPECT_EQ(sent[0][2][121], 'p');
    // Entered again: the line that was not void, to be sent as new.
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "11001");
    EXPECT_EQ(columns(1, 70, 77), "    5.00");
    EXPECT_EQ(engine.state.order.header[121], 'p');
    EXPECT_EQ(std::string(engine.state.order.header + 90, 4), "0123");
    EXPECT_EQ(engine.state.orders.reopen_state, 3);
    // The stored header: 'p', all its lines counted as posted.
    ASSERT_EQ(server.written.size(), 1u);
    EXPECT_EQ(server.written[0].first, 123u);
    EXPECT_EQ(server.written[0].second[121], 'p');
    EXPECT_EQ(server.written[0].second.substr(99, 9), "000003000");

    // A second re-open of the same order is refused.
    bridge.clear_calls();
    engine.state.orders.reopen_state = 2;
    reopen_order(engine);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].substr(0, 20), "Order was  Re-Opened");
}

// The reversal takes off exactly what the order posted: every amount of every line changes its
// sign, so a line that was negative (a refund, a coupon) is reversed by a positive one. The
// order posted 5.00 - 6.00 - 3.00 = -4.00; its reversal comes to +4.00.
TEST_F(OrderRecallTest, TheReversalChangesTheSignOfEveryAmountAndARefundLineComesBackAsOne) {
    const std::string stored = queue_header(123, "000777", "000003000");
    std::memcpy(engine.state.order.header, stored.data(), 128);
    std::string refund = sent_line("11002", "   -6.00", "   -6.00", "01");
    refund.replace(60, 8, "   -1.00");
    refund[121] = 'r';
    std::string coupon = sent_line("99901", "   -3.00", "        ", "01");
    // A settled line's record: a message line, which sold nothing.
    std::string settled = sent_line("11003", "   10.00", "   10.00", "01");
    settled[8] = '4';
    put_check({sent_line("11001", "    5.00", "    5.00", "01"), refund, coupon, settled});
    engine.state.orders.recalled = 1;
    engine.state.orders.reopen_state = 2;
    std::vector<std::string> reversal;
    order_seams(engine).send_order_to_server = [&](Engine& e, char mode, std::uint16_t& result) {
        result = 0;
        if (mode == 'R') {
            std::memcpy(e.state.order.header, stored.data(), 128);
            return;
        }
        for (int n = 1; n <= e.state.check.line_count; ++n) {
            char l[128];
            e.state.tables.read(Role::kCheckLines, n, l);
            reversal.emplace_back(l, 128);
        }
    };
    order_seams(engine).tender_payment = [](Engine&, std::uint16_t&) {};
    reopen_order(engine);

    struct Row {
        const char* item;
        const char* quantity;  // offset 60
        const char* amount;    // offset 69
        const char* list;      // offset 82
    } rows[] = {
        {"11001", "   -1.00", "   -5.00", "   -5.00"},
        {"11002", "    1.00", "    6.00", "    6.00"},
        {"99901", "   -1.00", "    3.00", "        "},  // a special line's list price stays
    };
    ASSERT_EQ(reversal.size(), 3u);
    double total = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].item);
        EXPECT_EQ(reversal[i].substr(30, 5), rows[i].item);
        EXPECT_EQ(reversal[i].substr(60, 8), rows[i].quantity);
        EXPECT_EQ(reversal[i].substr(69, 8), rows[i].amount);
        EXPECT_EQ(reversal[i].substr(82, 8), rows[i].list);
        total += std::stod(reversal[i].substr(69, 8));
    }
    EXPECT_DOUBLE_EQ(total, 4.00);
    // Entered again, the refund line keeps its refund mark: the sort before the send keeps it.
    bool refund_again = false;
    for (int n = 1; n <= line_count(); ++n) {
        const std::string l = check_line(n);
        if (l.substr(30, 5) != "11002") continue;
        refund_again = true;
        EXPECT_EQ(l.substr(69, 8), "   -6.00");
        EXPECT_EQ(l[121], 'r');
    }
    EXPECT_TRUE(refund_again);
    for (int n = 1; n <= line_count(); ++n) EXPECT_NE(check_line(n).substr(30, 5), "11003");
}

// A reversal that does not reach the server stops the re-open: nothing is entered again, the
// stored header gets no 'p', the recalled order stands as it was and may be re-opened again.
TEST_F(OrderRecallTest, AReversalThatCannotBeSentStopsTheReopen) {
    const std::string stored = queue_header(123, "000777", "000002000");
    std::memcpy(engine.state.order.header, stored.data(), 128);
    const std::vector<std::string> lines = {sent_line("11001", "    5.00", "    5.00", "01"),
                                            sent_line("11002", "    6.00", "    6.00", "01")};
    put_check(lines);
    engine.state.orders.recalled = 1;
    engine.state.orders.view_only = 1;
    engine.state.orders.reopen_state = 2;
    int fetches = 0, sends = 0;
    bool server_up = false;
    order_seams(engine).send_order_to_server = [&](Engine& e, char mode, std::uint16_t& result) {
        if (mode == 'R') {
            ++fetches;
            result = 0;
            std::memcpy(e.state.order.header, stored.data(), 128);
            return;
        }
        ++sends;
        result = server_up ? 0 : 1;
        if (!server_up) e.state.check.line_count = 0;  // a failed send leaves the check empty
    };
    order_seams(engine).tender_payment = [](Engine&, std::uint16_t&) {};
    reopen_order(engine);

    EXPECT_EQ(sends, 1);
    EXPECT_EQ(fetches, 1);  // not fetched again to be entered again
    EXPECT_EQ(line_count(), 0);
    EXPECT_TRUE(server.written.empty());
    EXPECT_EQ(std::string(engine.state.order.header, 128), stored);
    EXPECT_EQ(engine.state.orders.view_only, 1);
    EXPECT_EQ(engine.state.orders.reopen_state, 2);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().substr(0, 20), "Re-Open NOT Done    ");
    EXPECT_EQ(bridge.count(shell::REQ_RELEASE_CONCURRENCY), 1);

    // Once the server answers, the manager re-opens it: reversed, entered again, marked 'p'.
    server_up = true;
    put_check(lines);
    reopen_order(engine);
    EXPECT_EQ(sends, 2);
    EXPECT_EQ(line_count(), 2);
    ASSERT_EQ(server.written.size(), 1u);
    EXPECT_EQ(server.written[0].second[121], 'p');
}

TEST_F(OrderRecallTest, RecallsLoadAnOrderWithLinesAndNotOneWithout) {
    server.queues[0][40] = queue_header(40, "000040", "000003002");
    server.queues[0][41] = queue_header(41, "000041", "000000000");
    engine.state.facility.loaded.option_words[(164 - 150) / 2] = 1;
    struct Case {
        const char* name;
        bool fuel;
        std::uint16_t answered;  // the dialog's result
        std::string reply;       // its text
        std::int16_t outcome;
        bool shown_previous_day;
        std::int16_t pending;
    } cases[] = {
        {"fuel: nothing chosen", true, 0, "", 19, false, 0},
        {"fuel: record 0", true, 1, "00000 PUMP 3", 19, false, 0},
        {"fuel: no lines", true, 1, "00041 PUMP 3", 19, true, 0},
        {"fuel: lines", true, 1, "00040 PUMP 3", 17, false, 5},
        {"previous day: short answer", false, 0, "12300040", 7, false, 0},
        {"previous day: no lines", false, 0, "12300041 01/02", 7, true, 0},
        {"previous day: lines", false, 0, "12300040 01/02", 17, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.clear_calls();
        engine.state.orders.view_only = 0;
        engine.state.orders.recalled = 0;
        engine.state.check.pending_server_lines = 0;
        const shell::RequestCode dialog =
            c.fuel ? shell::REQ_FUEL_TRANSACTION_SELECT : shell::REQ_CLOSED_ORDERS_DIALOG;
        bridge.answer(dialog, c.answered);
        const std::string reply = c.reply;
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code == dialog) b.put_bridge_text(reply.c_str(), reply.size() + 1);
        };
        std::int16_t outcome = -1;
        if (c.fuel)
            item_seams(engine).recall_fuel_order(engine, outcome);
        else
            item_seams(engine).recall_previous_day_order(engine, outcome);
        EXPECT_EQ(outcome, c.outcome);
        const bool loaded = c.outcome == 17;
        EXPECT_EQ(engine.state.orders.view_only, loaded ? 1 : 0);
        EXPECT_EQ(engine.state.orders.recalled, loaded ? 1 : 0);
        EXPECT_EQ(engine.state.check.pending_server_lines, c.pending);
        const auto b = boxes();
        EXPECT_EQ(!b.empty() && b.back().substr(0, 20) == "Previous - DAY Order", c.shown_previous_day);
        if (c.shown_previous_day) {
            EXPECT_EQ(std::string(engine.state.order.header + 99, 9), std::string(9, ' '));
        }
        if (loaded) {
            EXPECT_EQ(line4().substr(0, 6), "000040");
        }
    }
    bridge.on_request = nullptr;
    // Previous-day recall needs its option.
    bridge.clear_calls();
    engine.state.facility.loaded.option_words[(164 - 150) / 2] = 0;
    std::int16_t outcome = -1;
    item_seams(engine).recall_previous_day_order(engine, outcome);
    EXPECT_EQ(outcome, 7);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].substr(0, 20), "Option NOT set in DB");
    EXPECT_EQ(bridge.count(shell::REQ_CLOSED_ORDERS_DIALOG), 0);
}

TEST_F(OrderRecallTest, ThePendingLinesTransferEndsWhereItsDataEnds) {
    auto record = [](int i) {
        std::string line(128, ' ');
        line.replace(0, 4, "1234");
        line[8] = '1';
        line.replace(20, 6, "000777");
        char n[8];
        std::snprintf(n, sizeof n, "%03d", i % 1000);
        line.replace(35, 3, n);
        line.replace(26 - 3, 3, n);  // the first 26 characters differ from line to line
        return line;
    };
    struct Case {
        const char* name;
        int lines;         // records the server holds
        int broken;        // 1-based record made as the case says (0 none)
        char how;          // 'r' repeats the first 26 characters, 'x' starts with a letter
        int refused_from;  // function 22 answers flag 2 from this record on
        int loaded;
    } cases[] = {
        {"a repeated start", 6, 4, 'r', -1, 3},
        {"no digit first", 6, 5, 'x', -1, 4},
        {"flag 2", 6, 0, ' ', 3, 2},
        // The check's lines end at 790: the saved headers and the menu line follow them.
        {"the check full", 800, 0, ' ', -1, 790},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.order_lines.clear();
        for (int i = 1; i <= c.lines; ++i) {
            std::string line = record(i);
            if (i == c.broken && c.how == 'r') line.replace(0, 26, record(i - 1).substr(0, 26));
            if (i == c.broken && c.how == 'x') line[0] = 'X';
            server.order_lines += line;
        }
        server.refuse_after = c.refused_from;
        engine.state.check.line_count = 0;
        engine.state.check.pending_server_lines = static_cast<std::int16_t>(c.lines);
        std::int16_t out = 1;
        fetch_server_records(engine, 1, out);
        EXPECT_EQ(out, 0);
        EXPECT_EQ(line_count(), c.loaded);
        EXPECT_EQ(engine.state.check.pending_server_lines, 0);
    }
}

TEST_F(OrderRecallTest, TheReviewFollowsOneContinuationToItsHeader) {
    // The last answer: three transactions; the one viewed was record 10.
    std::string answer(128, ' ');
    answer.replace(0, 40, std::string(35, '.') + "00010");
    answer.replace(40, 40, std::string(35, '.') + "00020");
    answer.replace(80, 40, std::string(35, '.') + "00030");
    engine.state.tables.write(Role::kReviewCopies, 1, answer.data());
    auto line_record = [](std::uint32_t own, std::uint32_t header) {
        std::string l = queue_header(own, "000777", "         ");
        l[8] = '1';
        char d[6];
        std::snprintf(d, sizeof d, "%05u", header);
        l.replace(116, 5, d);
        return l;
    };
    struct Case {
        const char* name;
        std::string at20;
        std::int16_t loaded;
        std::uint32_t header_record;
        bool improper;
    } cases[] = {
        {"a header", queue_header(20, "000020", "000002000"), 1, 20, false},
        {"a line naming its header", line_record(20, 25), 1, 25, false},
        {"a line naming a line", line_record(20, 26), 0, 0, true},
        {"a line naming itself", line_record(20, 20), 0, 0, true},
    };
    server.queues[0][25] = queue_header(25, "000025", "000001001");
    server.queues[0][26] = line_record(26, 25);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.clear_calls();
        server.queues[0][20] = c.at20;
        engine.state.recall.viewed_lines = 1;
        engine.state.recall.record = 10;
        engine.state.recall.days_back = 0;
        engine.state.orders.view_only = 0;
        std::int16_t loaded = -1;
        run_transaction_review(engine, loaded);
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(boxes().size(), c.improper ? 1u : 0u);
        if (c.improper) {
            EXPECT_EQ(boxes()[0].substr(0, 20), "Improper EDIT       ");
            continue;
        }
        EXPECT_EQ(engine.state.recall.record, c.header_record);
        EXPECT_EQ(engine.state.orders.view_only, 1);
        EXPECT_EQ(engine.state.check.pending_server_lines,
                  server_lines_of(server.queues[0][c.header_record].data()));
        EXPECT_EQ(std::string(engine.state.order.header + 99, 3), "000");
    }
}

TEST_F(OrderRecallTest, EveryCheckLineIsListedWithThePresetsHidden) {
    put_check({sent_line("11001", "    5.00", "    5.00", "01"),
               sent_line("11002", "    6.00", "    6.00", "01"),
               sent_line("11003", "    7.00", "    7.00", "02", 'V')});
    bridge.clear_calls();
    list_all_check_lines(engine);
    EXPECT_EQ(engine.seams.log.count("hide_preset_panel"), 1);
    const auto listed = bridge.calls_of(shell::REQ_LIST_ADD_LINE);
    ASSERT_EQ(listed.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(listed[i].text.find("1100" + std::to_string(i + 1)), std::string::npos) << listed[i].text;
}

// The fuel and previous-day keys answer the dispatch with the recall's outcome: 17 takes a loaded
// order to the entry screen, not into a line of the order recalled.
TEST_F(OrderRecallTest, TheRecallKeysAnswerWithTheRecallsOutcome) {
    server.queues[0][40] = queue_header(40, "000040", "000003002");
    engine.state.facility.loaded.option_words[(164 - 150) / 2] = 1;
    struct Case {
        const char* key;
        shell::RequestCode dialog;
        std::uint16_t answered;
        std::string reply;
        std::int16_t result;
    } cases[] = {
        {"*Gas", shell::REQ_FUEL_TRANSACTION_SELECT, 1, "00040 PUMP 2", 17},
        {"*Gas", shell::REQ_FUEL_TRANSACTION_SELECT, 0, "", 19},
        {"*LOr", shell::REQ_CLOSED_ORDERS_DIALOG, 0, "00100040 01/02", 17},
        {"*LOr", shell::REQ_CLOSED_ORDERS_DIALOG, 0, "", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.reply);
        engine.state.check.line_count = 0;
        engine.state.orders.view_only = 0;
        engine.state.orders.recalled = 0;
        bridge.answer(c.dialog, c.answered);
        const std::string reply = c.reply;
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code == c.dialog) b.put_bridge_text(reply.c_str(), reply.size() + 1);
        };
        std::string name = c.key;
        name.resize(8, ' ');
        std::memcpy(engine.state.item.digits + 6, name.data(), 8);
        double amount_out = 0;
        std::int16_t result = -1;
        dispatch_special_function(engine, 5, 0, amount_out, result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(engine.state.orders.view_only, c.result == 17 ? 1 : 0);
        EXPECT_EQ(line_count(), 0);
    }
    bridge.on_request = nullptr;
}

}  // namespace
}  // namespace pos::engine
