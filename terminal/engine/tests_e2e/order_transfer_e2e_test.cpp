// Orders moved on the demo site with the real TKV_TS and TKV_FS: order 12 marked on the transfer
// screen for transfer to order 13, then completed when 13 is opened: 13 takes 12's lines and 12
// closes. The soft-key menu's choices are typed keys read by a stand-in of the menu routine.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/items/item_road.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/orders/order_transfer.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"

namespace pos::engine {
namespace {

using testing::site_file;

struct QueueRecord {
    int number = 0;
    std::string text;
};

// A header's own record number: byte 15, then bytes 0-3.
int header_record_number(const char* h) {
    return (h[15] - '0') * 10000 + std::stoi(std::string(h, 4));
}

class OrderTransferE2E : public testing::DemoSiteEngineTest {
  protected:
    void SetUp() override {
        // The servers' day is the engine's: the transfer list is a report file named by the date.
        ASSERT_NO_FATAL_FAILURE(start_site({"POS_FAKE_TIME=2024-03-01 10:00:00"}));
        engine.state.presets.half = 1;
        // The menu's choice is the next digit key.
        engine.seams.run_soft_key_menu = [](Engine& e, std::int16_t, std::int16_t& out) {
            out = 0;
            for (int tries = 0; tries < 50; ++tries) {
                const std::uint8_t key = read_key(e);
                if (key == kNoKey) continue;
                out = key >= '0' && key <= '9' ? static_cast<std::int16_t>(key - '0') : 0;
                return;
            }
        };
        bridge.stop_after_empty_reads(0);
    }

    void open_order(const std::string& number) {
        bridge.type("1001");
        bridge.type(number + "\r");
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        ASSERT_EQ(stop, 0);
    }

    void ring_and_send(std::initializer_list<std::uint8_t> keys) {
        for (std::uint8_t k : keys) ASSERT_TRUE(ring_up_key(engine, k).committed);
        std::uint16_t result = 9;
        send_order_to_server(engine, 'S', result);
        ASSERT_EQ(result, 0) << testsupport::read_file(site.path() / "ts.out");
    }

    std::vector<QueueRecord> records(const std::string& order, char kind) const {
        const std::string queue = site_file(pos_dir, "ORDER.QUE");
        std::vector<QueueRecord> out;
        for (std::size_t at = 128; at + 128 <= queue.size(); at += 128)
            if (queue[at + 8] == kind && queue.compare(at + 20, 6, order) == 0)
                out.push_back({static_cast<int>(at / 128) + 1, queue.substr(at, 128)});
        return out;
    }

    // The order-open screen with keys typed a step at a time, each once the engine waits with
    // nothing queued (as a person touches the next key after the screen answered the last one).
    void open_with_steps(const std::vector<std::string>& steps) {
        std::size_t next = 0;
        int idle = 0;
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() != 0 || next >= steps.size()) return;
            if (++idle < 5) return;
            idle = 0;
            b.type(steps[next++]);
        };
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        bridge.on_request = nullptr;
        ASSERT_EQ(stop, 0);
        ASSERT_EQ(next, steps.size());
    }

    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_MESSAGE_BOX)) out.push_back(c.text.substr(0, 20));
        return out;
    }

    std::string header_of(const std::string& order) const {
        auto h = records(order, '0');
        return h.empty() ? std::string() : h.back().text;
    }

    // The day's records of ORDER.QUE from record 2 up to the first empty one.
    std::string day_records() const {
        const std::string queue = site_file(pos_dir, "ORDER.QUE");
        std::size_t end = 128;
        while (end + 128 <= queue.size() && queue[end] != 0x1A) end += 128;
        return queue.substr(128, end - 128);
    }

    // A clean stop of the servers (SIGTERM to TKV_TS) and a start on the same site; the link is
    // made again once the file server answers.
    void stop_and_start_servers() {
        ts.signal(SIGTERM);
        ASSERT_EQ(ts.wait_exit(40000), 0);
        link.Disconnect();
        port = testsupport::free_loopback_port();
        ASSERT_TRUE(testing::start_terminal_server(ts, pos_dir, port, site.path() / "ts-again.out",
                                                   {"POS_FAKE_TIME=2024-03-01 10:00:00"}));
        ASSERT_TRUE(testsupport::poll_for([&] { return link.Connect("127.0.0.1", port, 500); }, 30000));
        ASSERT_TRUE(testing::file_server_answers(link)) << testsupport::read_file(site.path() / "ts-again.out");
    }

    // Report 06 of `server` as the terminal reads it from its file.
    std::vector<std::string> server_statement(std::int16_t server) {
        engine.state.reports.sub_code = server;
        show_server_report(engine, 6);
        engine.state.reports.sub_code = 0;
        std::vector<std::string> out;
        for (int n = 1; n <= engine.state.reports.line_count; ++n) {
            char l[128];
            engine.state.tables.read(Role::kDocumentLines, n, l);
            const char* end = static_cast<const char*>(std::memchr(l, '\r', sizeof l));
            out.emplace_back(l, end ? static_cast<std::size_t>(end - l) : sizeof l);
        }
        return out;
    }

    // The amount in columns 18-26 of the statement's line that begins with `caption`, blanks
    // trimmed ("" for an amount of 0, "<none>" without such a line).
    static std::string amount_of(const std::vector<std::string>& lines, const std::string& caption) {
        for (const std::string& l : lines) {
            if (l.compare(0, caption.size(), caption) != 0) continue;
            if (l.size() < 18) return "";
            std::string t = l.substr(18, 9);
            const auto first = t.find_first_not_of(' ');
            if (first == std::string::npos) return "";
            return t.substr(first, t.find_last_not_of(' ') - first + 1);
        }
        return "<none>";
    }
};

TEST_F(OrderTransferE2E, MarkedOnTheTransferScreenThenCompletedWhenTheDestinationIsOpened) {
    ASSERT_NO_FATAL_FAILURE(open_order("12"));
    ASSERT_NO_FATAL_FAILURE(ring_and_send({245, 244}));
    ASSERT_NO_FATAL_FAILURE(open_order("13"));
    ASSERT_NO_FATAL_FAILURE(ring_and_send({243}));
    const std::string thirteen_before = header_of("000013");
    ASSERT_FALSE(thirteen_before.empty());

    // Function, 9, 4: the transfer screen's transfer; from 12 to 13.
    bridge.clear_calls();
    bridge.type("4");
    bridge.type("12\r");
    bridge.type("13\r");
    std::int16_t result = 9;
    transfer_order(engine, kTransferScreen, result);
    EXPECT_EQ(result, kTransferLeft);
    const std::string marked = header_of("000012");
    ASSERT_FALSE(marked.empty());
    EXPECT_EQ(marked[98], 'T') << marked;
    EXPECT_EQ(marked.substr(84, 6), "000013");

    // Opening 13 completes it: accepted with choice 1.
    bridge.clear_calls();
    bridge.type("1001");
    bridge.type("13\r");
    bridge.type("1");
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    ASSERT_EQ(stop, 0);
    const std::string twelve = header_of("000012");
    const std::string thirteen = header_of("000013");
    // 12 is closed into 13; 13 holds the three lines, 12's two moved.
    EXPECT_EQ(twelve[98], 'A') << twelve;
    EXPECT_EQ(twelve[39], '1') << twelve;
    EXPECT_EQ(thirteen[98], ' ') << thirteen;
    EXPECT_EQ(thirteen.substr(84, 6), "      ");
    EXPECT_EQ(thirteen.substr(102, 3), "003") << thirteen;
    EXPECT_EQ(header_record_number(thirteen.data()), header_record_number(thirteen_before.data()));
    int moved = 0;
    for (const QueueRecord& r : records("000013", '1'))
        if (r.text[121] == 'A') ++moved;
    EXPECT_EQ(moved, 2);
    const auto line4 = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_4);
    bool complete = false;
    for (const auto& c : line4)
        complete = complete || c.text.find("TRNSFR Set complete:  000012 -> 000013") == 0;
    EXPECT_TRUE(complete);
    // 13 is open with the three lines in its check, as the server sends them.
    EXPECT_EQ(std::string(engine.state.order.header + 20, 6), "000013");
    EXPECT_EQ(engine.state.check.line_count, 3);
    EXPECT_EQ(engine.state.check.pending_server_lines, 0);
    std::uint16_t sent = 9;
    send_order_to_server(engine, 'S', sent);
    ASSERT_EQ(sent, 0);
}

// Server 1001 rings order 16 (CLASSIC 8.95, CHEESE 9.50) and sends it, marks it on the transfer
// screen for the new order 17; server 1002 opens 17, accepts and is paid 20.00 in cash. Then a
// clean stop and a start: the queue is as it was written, nothing is set aside as damaged, the
// event log says nothing of the queue, and each server's statement reads the same as before.
//
// What the cashier counts (the demo charges 8.25 % tax on the order's total, rounded half up):
//   order 17    items 8.95 + 9.50 = 18.45; tax 1.522125 -> 1.52; due 19.97; 20.00 in, 0.03 back
//   1001        rang the 18.45 and handed it on: still owed 18.45, moved on -18.45, net open 0
//   1002        the tax 1.52, the money kept 19.97: 1.52 - 19.97 = -18.45, took 18.45, net open 0
TEST_F(OrderTransferE2E, ATransferredAndPaidOrderIsTheSameAfterTheServersStartAgain) {
    // The main loop's keys: a preset key per item (0xf5 CLASSIC 8.95, 0xf4 CHEESE 9.50), SEND.
    ASSERT_NO_FATAL_FAILURE(testing::run_main_loop_with_keys(engine, bridge, {"1001", "16\r", "\xf5", "\xf4", "\x08"}));
    bridge.on_request = nullptr;
    bridge.stop_after_empty_reads(0);
    const std::vector<QueueRecord> rung = records("000016", '1');
    ASSERT_EQ(rung.size(), 2u);
    ASSERT_EQ(rung[0].text.substr(69, 8) + rung[1].text.substr(69, 8), "    8.95    9.50");
    bridge.type("4");
    bridge.type("16\r17\r");
    std::int16_t marked = 9;
    transfer_order(engine, kTransferScreen, marked);
    ASSERT_EQ(header_of("000016")[98], 'T');

    bridge.type("1002");
    bridge.type("17\r");
    bridge.type("1");
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    ASSERT_EQ(stop, 0);
    ASSERT_EQ(std::string(engine.state.order.header + 20, 6), "000017");
    ASSERT_EQ(engine.state.check.line_count, 2);
    bridge.type("2000\x07");
    bridge.stop_after_empty_reads(200);
    std::uint16_t tendered = 0;
    tender_payment(engine, tendered);
    bridge.stop_after_empty_reads(0);
    ASSERT_EQ(engine.state.order.header[39], '1');
    std::uint16_t sent = 9;
    send_order_to_server(engine, 'S', sent);
    ASSERT_EQ(sent, 0);
    ASSERT_EQ(header_of("000016")[98], 'A');
    ASSERT_EQ(header_of("000017")[39], '1');

    struct Expected {
        std::int16_t server;
        const char *open, *transfers;
    } const servers[] = {{1001, "18.45", "-18.45"}, {1002, "-18.45", "18.45"}};
    std::vector<std::vector<std::string>> before;
    for (const Expected& e : servers) before.push_back(server_statement(e.server));
    const std::string queue_before = day_records();
    const std::string events_before = site_file(pos_dir, "EVENT0.LOG");

    ASSERT_NO_FATAL_FAILURE(stop_and_start_servers());

    EXPECT_EQ(day_records(), queue_before);
    EXPECT_EQ(site_file(pos_dir, "ORDERDMG.QUE"), "");
    // The event log is a ring of fixed records: the start adds no entry of the order queue's.
    auto queue_events = [](const std::string& log) {
        int n = 0;
        for (auto at = log.find("ORDERQUE"); at != std::string::npos; at = log.find("ORDERQUE", at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(queue_events(site_file(pos_dir, "EVENT0.LOG")), queue_events(events_before));
    for (std::size_t i = 0; i < std::size(servers); ++i) {
        const Expected& e = servers[i];
        const std::vector<std::string> after = server_statement(e.server);
        const std::vector<std::string>* const statements[] = {&before[i], &after};
        for (const std::vector<std::string>* statement : statements) {
            SCOPED_TRACE(std::to_string(e.server) + (statement == &after ? " after the start" : " before"));
            EXPECT_EQ(amount_of(*statement, "         OPEN "), e.open);
            EXPECT_EQ(amount_of(*statement, "    X-Transfers "), e.transfers);
            EXPECT_EQ(amount_of(*statement, "         Net Open"), "");
        }
        EXPECT_EQ(after, before[i]) << "server " << e.server;
    }
}

// The order queue's control records of report requests ("Rpt Req " at 36, kind '3').
int report_requests(const std::string& queue) {
    int n = 0;
    for (std::size_t at = 128; at + 128 <= queue.size(); at += 128)
        n += queue[at + 8] == '3' && queue.compare(at + 36, 8, "Rpt Req ") == 0 ? 1 : 0;
    return n;
}

// New order numbers ask the server for no transfer list. Typing the marked order 12 opens its
// destination 13, where the transfer completes; 13 then holds the lines of both and opens as
// itself, one header for the number. A transfer refused at its completion is not offered again.
TEST_F(OrderTransferE2E, TypingTheMarkedNumberCompletesTheTransferInItsDestination) {
    ASSERT_NO_FATAL_FAILURE(open_order("12"));
    ASSERT_NO_FATAL_FAILURE(ring_and_send({245, 244}));
    ASSERT_NO_FATAL_FAILURE(open_order("13"));
    ASSERT_NO_FATAL_FAILURE(ring_and_send({243}));
    ASSERT_NO_FATAL_FAILURE(open_order("14"));
    ASSERT_NO_FATAL_FAILURE(ring_and_send({245}));
    ASSERT_NO_FATAL_FAILURE(open_order("15"));
    ASSERT_NO_FATAL_FAILURE(ring_and_send({244}));
    EXPECT_EQ(report_requests(site_file(pos_dir, "ORDER.QUE")), 0);
    const std::vector<QueueRecord> thirteen = records("000013", '0');
    ASSERT_EQ(thirteen.size(), 1u);

    // 12 -> 13 and 14 -> 15 marked on the transfer screen.
    for (const char* pair : {"12\r13\r", "14\r15\r"}) {
        bridge.type("4");
        bridge.type(pair);
        std::int16_t result = 9;
        transfer_order(engine, kTransferScreen, result);
    }
    ASSERT_EQ(header_of("000012")[98], 'T');
    ASSERT_EQ(header_of("000014")[98], 'T');
    const int listed = report_requests(site_file(pos_dir, "ORDER.QUE"));

    // 12 typed: 13 opens, accepted, completed and sent back unchanged.
    int menus = 0;
    auto menu = engine.seams.run_soft_key_menu;
    engine.seams.run_soft_key_menu = [&](Engine& e, std::int16_t kind, std::int16_t& out) {
        ++menus;
        menu(e, kind, out);
    };
    ASSERT_NO_FATAL_FAILURE(open_with_steps({"1001", "12\r", "1"}));
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(std::string(engine.state.order.header + 20, 6), "000013");
    std::uint16_t sent = 9;
    send_order_to_server(engine, 'S', sent);
    ASSERT_EQ(sent, 0);
    EXPECT_EQ(header_of("000012")[98], 'A');
    // Typed again: the combined order, its three lines from the server at once.
    menus = 0;
    ASSERT_NO_FATAL_FAILURE(open_order("13"));
    EXPECT_EQ(menus, 0);
    EXPECT_EQ(std::string(engine.state.order.header + 20, 6), "000013");
    EXPECT_EQ(header_record_number(engine.state.order.header), thirteen[0].number);
    EXPECT_EQ(engine.state.check.line_count, 3);
    EXPECT_EQ(records("000013", '0').size(), 1u);
    send_order_to_server(engine, 'S', sent);
    ASSERT_EQ(sent, 0);

    // 15 opened and the transfer refused: 14's mark goes, and 14 opens as itself from then on.
    ASSERT_NO_FATAL_FAILURE(open_with_steps({"1001", "15\r", "2"}));
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(std::string(engine.state.order.header + 20, 6), "000015");
    EXPECT_EQ(engine.state.check.line_count, 1);
    std::string fourteen = header_of("000014");
    EXPECT_EQ(fourteen[98], ' ') << fourteen;
    EXPECT_EQ(fourteen.substr(84, 6), "      ");
    send_order_to_server(engine, 'S', sent);
    ASSERT_EQ(sent, 0);
    ASSERT_NO_FATAL_FAILURE(open_order("14"));
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(engine.state.check.line_count, 1);
    EXPECT_EQ(records("000014", '0').size(), 1u);
    send_order_to_server(engine, 'S', sent);
    ASSERT_EQ(sent, 0);
    // The transfer list was asked for by the transfer screen only.
    EXPECT_EQ(report_requests(site_file(pos_dir, "ORDER.QUE")), listed);
}

// At the order number: Function, 9 (the transfer screen), then the screen's refusals and its
// list, each row a script of keys and what the screen answers.
TEST_F(OrderTransferE2E, TheTransferScreenFromTheOrderNumberRefusesWhatItMustAndListsByTheCount) {
    ASSERT_NO_FATAL_FAILURE(open_order("12"));
    ASSERT_NO_FATAL_FAILURE(ring_and_send({245, 244}));
    ASSERT_NO_FATAL_FAILURE(open_order("13"));
    ASSERT_NO_FATAL_FAILURE(ring_and_send({243}));
    // Order 14 with seven lines: its count fills two of the report's three count columns' digits.
    ASSERT_NO_FATAL_FAILURE(open_order("14"));
    engine.state.facility.combine_option = 0;
    ASSERT_NO_FATAL_FAILURE(ring_and_send({245, 244, 243, 245, 244, 243, 245}));
    ASSERT_EQ(records("000014", '1').size(), 7u);

    struct Row {
        const char* what;
        std::vector<std::string> keys;  // after the sign-on, ending with an order opened
        const char* box;                // the screen's message box ("" none)
    } rows[] = {
        {"a destination of the 0009 range",
         {"\x02", "9", "4", "12\r", "000099\r", "8", "14\r"},
         "NO  transfer order  "},
        {"marked to 13", {"\x02", "9", "4", "12\r", "13\r", "8", "14\r"}, ""},
        {"a number changed to its own",
         {"\x02", "9", "5", "12\r", "12\r", "8", "14\r"},
         "Ord000012 IsNot Open"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        bridge.clear_calls();
        std::vector<std::string> steps = {"1001"};
        steps.insert(steps.end(), r.keys.begin(), r.keys.end());
        ASSERT_NO_FATAL_FAILURE(open_with_steps(steps));
        const auto shown = boxes();
        if (std::string(r.box).empty()) {
            EXPECT_TRUE(shown.empty()) << shown.front();
        } else {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back(), r.box);
        }
        // The order opened at the end goes back unchanged.
        std::uint16_t result = 9;
        send_order_to_server(engine, 'S', result);
        ASSERT_EQ(result, 0);
    }
    const std::string twelve = header_of("000012");
    EXPECT_EQ(twelve[98], 'T');
    EXPECT_EQ(twelve.substr(84, 6), "000013");
    // The list the screen showed: 14 with its seven lines, 12 with its destination.
    std::string listed;
    for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) listed += c.text + "|";
    EXPECT_NE(listed.find(" 000014 SMITH      1001         1000   7"), std::string::npos) << listed;
    EXPECT_NE(listed.find(" 000012 SMITH      1001  000013"), std::string::npos) << listed;
}

}  // namespace
}  // namespace pos::engine
