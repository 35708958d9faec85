// A sale on the demo site with the real TKV_TS and TKV_FS: an operator signs on and opens an
// order at the order-open screen, two preset keys ring items, and the send posts the order into
// ORDER.QUE, OrderQ.Seq and ORDER.INX; the order opened again takes one more item with send 02.
// The routines are called from the test in the order the main loop calls them.
#include <gtest/gtest.h>

#include <csignal>
#include <signal.h>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/items/item_road.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/main_loop.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"
#include "terminal/engine/tests_e2e/demo_site_servers.h"
#include "terminal/engine/tests_e2e/host_link_bridge.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"
#include "terminal/engine/loop/seam_install.h"

namespace pos::engine {
namespace {

namespace fsys = std::filesystem;
using testing::site_file;

// A file of the site by its name in any case, as the programs' path resolver finds it.

std::string record_of(const std::string& file, int n) { return file.substr(static_cast<std::size_t>(n - 1) * 128, 128); }

// The file server that the terminal server started: its child named TKV_FS.
pid_t file_server_of(pid_t ts) {
    std::ifstream children("/proc/" + std::to_string(ts) + "/task/" + std::to_string(ts) + "/children");
    pid_t child = 0;
    while (children >> child) {
        std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
        std::string name;
        if (comm >> name && name == "TKV_FS") return child;
    }
    return 0;
}

// The bridge of the sale: before an order's last line goes out the test may act (stop the file
// server).
class SaleBridge : public testing::HostLinkBridge {
  public:
    using HostLinkBridge::HostLinkBridge;
    std::function<void()> before_last_line;
    std::uint16_t bios_host_send_raw(const void* data, std::uint16_t length, std::uint8_t* h, void* r) override {
        if (before_last_line && static_cast<const std::uint8_t*>(data)[0] == 1) {
            auto act = std::move(before_last_line);
            before_last_line = nullptr;
            act();
        }
        return HostLinkBridge::bios_host_send_raw(data, length, h, r);
    }
};

class OrderSaleE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::make_demo_site(site.path())) << testsupport::read_file(site.path() / "make.out");
        port = testsupport::free_loopback_port();
        ASSERT_TRUE(testing::start_terminal_server(ts, pos_dir, port, site.path() / "ts.out"));
        link.set_address(4);
        ASSERT_TRUE(testsupport::poll_for([&] { return link.Connect("127.0.0.1", port, 500); }, 120000));
        ASSERT_TRUE(file_server_ready()) << testsupport::read_file(site.path() / "ts.out");
        bridge.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 4);
        // Load only: the order-open screen ends the loop at once; the test opens orders itself.
        loop_seams(engine).open_order_screen = [](Engine&, std::int16_t, std::uint16_t& stop) { stop = 1; };
        run_engine(engine);
        engine.state.presets.half = 1;
    }

    void TearDown() override {
        ts.signal(SIGTERM);
        EXPECT_EQ(ts.wait_exit(40000), 0);
    }

    bool file_server_ready() { return testing::file_server_answers(link); }

    void open_order(const char* keys) {
        bridge.type("1001");
        bridge.type(keys);
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        ASSERT_EQ(stop, 0);
    }

    int header_record_number() const {
        return (engine.state.order.header[15] - '0') * 10000 + std::stoi(std::string(engine.state.order.header, 4));
    }

    testsupport::TempSiteRoot site;
    fsys::path pos_dir = site.path() / "C" / "Pos";
    std::uint16_t port = 0;
    testsupport::SpawnedProgram ts;
    shell::CTSock link;
    SaleBridge bridge{link};
    testing::FakeEngineClock clock{2024, 3, 1, 10, 0, 0};
    InstalledEngine engine{bridge, clock};
};

TEST_F(OrderSaleE2E, SignOnOpenTwoItemsSendPostsOnceAndASecondSendChainsAfter) {
    // Sign on as 1001 and open order 12.
    bridge.type("1001");
    bridge.type("12\r");
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    ASSERT_EQ(stop, 0);
    EXPECT_EQ(std::string(engine.state.order.header + 20, 6), "000012");
    EXPECT_EQ(std::string(engine.state.order.header + 90, 4), "1001");
    ASSERT_TRUE(ring_up_key(engine, 245).committed);
    ASSERT_TRUE(ring_up_key(engine, 244).committed);
    ASSERT_EQ(engine.state.check.line_count, 2);
    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    ASSERT_EQ(result, 0) << testsupport::read_file(site.path() / "ts.out");
    ASSERT_TRUE(engine.state.orders.last_attempt.carried_lines) << std::string(engine.state.order.header, 128);

    const int header_at = (engine.state.order.header[15] - '0') * 10000 +
                          std::stoi(std::string(engine.state.order.header, 4));
    std::string queue = site_file(pos_dir, "ORDER.QUE");
    ASSERT_GE(static_cast<int>(queue.size()), header_at * 128);
    std::string header = record_of(queue, header_at);
    EXPECT_EQ(header[8], '0');
    EXPECT_EQ(header.substr(20, 6), "000012");
    EXPECT_EQ(header.substr(18, 2), "01");
    EXPECT_EQ(header.substr(99, 3), "002");
    const int first = std::stoi(header.substr(111, 5));
    const int last = std::stoi(header.substr(116, 5));
    std::string line1 = record_of(queue, first);
    std::string line2 = record_of(queue, last);
    EXPECT_EQ(line1.substr(30, 5), "11001");  // classic burger
    EXPECT_EQ(line2.substr(30, 5), "11002");  // cheeseburger
    EXPECT_EQ(std::stoi(line2.substr(111, 5)), first);  // chained to the line before
    EXPECT_EQ(std::stoi(line1.substr(116, 5)), header_at);
    EXPECT_EQ(std::stoi(line2.substr(116, 5)), header_at);
    // Each line carries its header's order number (20-25) and owner (90-93).
    EXPECT_EQ(header.substr(90, 4), "1001");
    for (const std::string& l : {line1, line2}) {
        EXPECT_EQ(l.substr(20, 6), header.substr(20, 6));
        EXPECT_EQ(l.substr(90, 4), header.substr(90, 4));
    }
    // Exactly one set: two lines of the order in the queue.
    int lines = 0;
    for (std::size_t at = 0; at + 128 <= queue.size(); at += 128)
        if (queue[at + 8] == '1' && queue.compare(at + 20, 6, "000012") == 0) ++lines;
    EXPECT_EQ(lines, 2);
    const std::string journal = site_file(pos_dir, "OrderQ.Seq");
    EXPECT_NE(journal.find(line1.substr(0, 126)), std::string::npos);
    EXPECT_NE(journal.find(line2.substr(0, 126)), std::string::npos);
    EXPECT_NE(site_file(pos_dir, "ORDER.INX").find("000012"), std::string::npos);

    // The operator's employee record lists the order (table 12, at the opening time the file
    // server stamped) as open.
    char key[22];
    employee_key("1001", key);
    std::int16_t out = 1;
    read_server_record(engine, key, 1, out);
    ASSERT_EQ(out, 0);
    EXPECT_EQ(platform::get_i16(engine.state.server.record + 152), 12);
    EXPECT_EQ(platform::get_i16(engine.state.server.record + 202), std::stoi(header.substr(4, 4)));
    EXPECT_EQ(platform::get_i16(engine.state.server.record + 88), 1);

    // Opened again: one more item goes with send 02 after the old last line.
    bridge.type("1001");
    bridge.type("12\r");
    open_order_screen(engine, 0, stop);
    ASSERT_EQ(stop, 0);
    ASSERT_TRUE(ring_up_key(engine, 245).committed);
    send_order_to_server(engine, 'S', result);
    ASSERT_EQ(result, 0);
    queue = site_file(pos_dir, "ORDER.QUE");
    header = record_of(queue, header_at);
    EXPECT_EQ(header.substr(18, 2), "02");
    const std::string line3 = record_of(queue, std::stoi(header.substr(116, 5)));
    EXPECT_EQ(line3.substr(18, 2), "02");
    EXPECT_EQ(std::stoi(line3.substr(111, 5)), last);
    EXPECT_EQ(line3.substr(20, 6), "000012");
    EXPECT_EQ(line3.substr(90, 4), "1001");

}

// What the count and frame table of the send tests shows with a scripted peer, with the real
// servers: each row's order holds exactly the lines sent, chained to its header.
TEST_F(OrderSaleE2E, EachRowOfTheFrameTablePostsExactlyItsLines) {
    struct LineSpec {
        char sent;
        char mark;
        char kind;
        char void_mark;
        char status;
    };
    struct Row {
        const char* name;
        std::vector<LineSpec> lines;
        bool resend_voids;
        int posted;
    };
    const LineSpec fresh{'0', '1', '1', ' ', ' '};
    const std::vector<Row> rows = {
        {"new items", {fresh, fresh, fresh}, false, 3},
        {"one new line", {{'1', ' ', '1', ' ', 's'}, fresh}, false, 1},
        {"a never-sent void", {fresh, {'0', '1', '1', 'V', ' '}}, false, 1},
        {"a never-sent void with resend-voids", {fresh, {'0', '1', '1', 'V', ' '}}, true, 2},
        {"a message line", {fresh, {'0', '3', '4', ' ', ' '}}, false, 2},
        {"a held line", {{'0', '1', '1', ' ', 'h'}, fresh}, false, 2},
        {"nothing changed", {{'1', ' ', '1', ' ', 's'}}, false, 0},
    };
    // The rows' identical lines are what is sent; the demo terminal's combine option would merge
    // them first.
    engine.state.facility.combine_option = 0;
    int order = 20;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        char typed[16];
        std::snprintf(typed, sizeof typed, "%d\r", ++order);
        open_order(typed);
        engine.state.orders.settings.resend_voids = row.resend_voids ? 1 : 0;
        engine.state.check.line_count = 0;
        for (const LineSpec& l : row.lines) {
            std::string t(128, ' ');
            t.replace(4, 4, "1000");
            t[8] = l.kind;
            t[27] = l.status;
            t[29] = l.void_mark;
            t.replace(30, 5, "11001");
            t.replace(36, 8, "CLASSIC ");
            t.replace(60, 8, "    1.00");
            t.replace(69, 8, "    8.95");
            t[80] = l.sent;
            t.replace(126, 2, "\r\n");
            std::int16_t n = ++engine.state.check.line_count;
            engine.state.tables.write(Role::kCheckLines, n, t.data());
            engine.state.tables.write(Role::kLineMarks, n, &l.mark);
        }
        std::uint16_t result = 9;
        send_order_to_server(engine, 'S', result);
        ASSERT_EQ(result, 0);
        const std::string queue = site_file(pos_dir, "ORDER.QUE");
        const std::string header = record_of(queue, header_record_number());
        char number[16];
        std::snprintf(number, sizeof number, "%06d", order % 1000000);
        ASSERT_EQ(header.substr(20, 6), number);
        if (row.posted == 0) {
            EXPECT_EQ(header[39], '1');  // closed as it went back
            continue;
        }
        char count[8];
        std::snprintf(count, sizeof count, "%03d", row.posted);
        EXPECT_EQ(header.substr(99, 3), count);
        // Walk the chain back from the last line to the first.
        int at = std::stoi(header.substr(116, 5));
        int walked = 0;
        while (at > 0 && walked <= row.posted) {
            const std::string line = record_of(queue, at);
            EXPECT_EQ(line.substr(20, 6), number);
            EXPECT_EQ(std::stoi(line.substr(116, 5)), header_record_number());
            ++walked;
            if (at == std::stoi(header.substr(111, 5))) break;
            at = std::stoi(line.substr(111, 5));
        }
        EXPECT_EQ(walked, row.posted);
        int lines = 0;
        for (std::size_t p = 0; p + 128 <= queue.size(); p += 128)
            if ((queue[p + 8] == '1' || queue[p + 8] == '4') && queue.compare(p + 20, 6, number) == 0) ++lines;
        EXPECT_EQ(lines, row.posted);
    }
}

// The file server stops after the header went and before the last line; the terminal server
// starts it again; the send repeated after that leaves one header and one set of lines.
TEST_F(OrderSaleE2E, AFileServerStoppedInTheMiddleOfASendLeavesOneSetAfterTheRepeat) {
    open_order("13\r");
    ASSERT_TRUE(ring_up_key(engine, 245).committed);
    ASSERT_TRUE(ring_up_key(engine, 244).committed);
    pid_t stopped = 0;
    bridge.before_last_line = [&] {
        stopped = file_server_of(ts.pid());
        ASSERT_GT(stopped, 0);
        ::kill(stopped, SIGTERM);
        // Gone once the terminal server has seen it end; the bound only stops a hang.
        ASSERT_TRUE(testsupport::poll_for([&] { return ::kill(stopped, 0) != 0 || file_server_of(ts.pid()) != stopped; }, 120000));
    };
    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    ASSERT_GT(stopped, 0);
    // Started again by the terminal server; then the operator sends again if it failed. A failed
    // send on a busy machine may itself take minutes of the link's reply waits.
    ASSERT_TRUE(testsupport::poll_for([&] { pid_t p = file_server_of(ts.pid()); return p > 0 && p != stopped; }, 120000));
    ASSERT_TRUE(file_server_ready()) << testsupport::read_file(site.path() / "ts.out");
    if (result != 0) {
        ASSERT_TRUE(testsupport::poll_for([&] {
            send_order_to_server(engine, 'S', result);
            return result == 0;
        }, 300000)) << testsupport::read_file(site.path() / "ts.out");
    }
    const std::string queue = site_file(pos_dir, "ORDER.QUE");
    int headers = 0;
    int lines = 0;
    for (std::size_t at = 0; at + 128 <= queue.size(); at += 128) {
        if (queue.compare(at + 20, 6, "000013") != 0) continue;
        headers += queue[at + 8] == '0' ? 1 : 0;
        lines += queue[at + 8] == '1' ? 1 : 0;
    }
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(lines, 2);
    const std::string header = record_of(queue, header_record_number());
    EXPECT_EQ(header.substr(18, 2), "01");
    EXPECT_EQ(header.substr(99, 3), "002");
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// The sale as the program runs it: the main loop from the order-open screen, each key typed only
// once the engine waits for keys with nothing queued (as a person touches the next key after the
// screen has answered the last one): the sign-on, the order number and Enter, three keys of the
// preset page that the order entry screen shows, and the send key. The order posts with its
// three lines, named and priced from the demo menu, and the terminal is back at the sign-on.
TEST_F(OrderSaleE2E, TheMainLoopRingsThreePresetKeysAndSendsTheOrder) {
    loop_seams(engine).open_order_screen = LoopSeams{}.open_order_screen;
    engine.state.presets.half = 0;
    ASSERT_NO_FATAL_FAILURE(
        testing::run_main_loop_with_keys(engine, bridge, {"1001", "12\r", "\xf5", "\xf4", "\xf3", "\x08"}));

    std::vector<std::string> shown;
    for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1)) shown.push_back(c.text);
    auto showed = [&](const std::string& text) {
        return std::any_of(shown.begin(), shown.end(), [&](const std::string& t) { return t.find(text) != std::string::npos; });
    };
    // The total due with the tax of 8.25 %: CLASSIC 8.95 + 0.738375 -> 0.74 = 9.69; all three
    // 28.95 + 2.388375 -> 2.39 = 31.34.
    EXPECT_TRUE(showed("TOTAL     9.69"));
    EXPECT_TRUE(showed("TOTAL    31.34"));
    EXPECT_FALSE(showed("not in table"));
    // Each line went to the order line list as it was rung, and once more as the send's sorting of
    // the check (the demo terminal combines repeated items) listed it again.
    std::string listed;
    for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) listed += c.text.substr(2, 8) + "|";
    EXPECT_EQ(listed, "CLASSIC |CHEESE  |BACON   |CLASSIC |CHEESE  |BACON   |");
    const auto prompts = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_3);
    ASSERT_FALSE(prompts.empty());
    EXPECT_NE(prompts.back().text.find("SIGN ON"), std::string::npos);

    const std::string queue = site_file(pos_dir, "ORDER.QUE");
    std::string header;
    std::vector<std::string> lines;
    for (std::size_t at = 128; at + 128 <= queue.size(); at += 128) {
        if (queue.compare(at + 20, 6, "000012") != 0) continue;
        if (queue[at + 8] == '0') header = queue.substr(at, 128);
        if (queue[at + 8] == '1') lines.push_back(queue.substr(at, 128));
    }
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(header.substr(99, 3), "003");
    // The order's header names terminal 4 (16-17) and its server; its lines name the same owner.
    EXPECT_EQ(header.substr(16, 2), "04");
    EXPECT_EQ(header.substr(90, 4), "1001");
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& l : lines) EXPECT_EQ(l.substr(90, 4), "1001");
    const char* expected[][3] = {{"11001", "CLASSIC ", "    8.95"}, {"11002", "CHEESE  ", "    9.50"},
                                 {"11003", "BACON   ", "   10.50"}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].substr(30, 5), expected[i][0]);
        EXPECT_EQ(lines[i].substr(36, 8), expected[i][1]);
        EXPECT_EQ(lines[i].substr(82, 8), expected[i][2]);
    }
}

// CLEAR after a digit typed in item entry takes the digit back, also after an earlier order went
// back to the server with an empty check (order 59 opened and cancelled with Function, 8): order
// 60 keeps CLASSIC, the server stays on, BACON then rings at one, and the send posts both lines
// under order 60.
TEST_F(OrderSaleE2E, ClearAfterATypedDigitTakesItBackAndTheOrderGoesOnWhole) {
    loop_seams(engine).open_order_screen = LoopSeams{}.open_order_screen;
    engine.state.presets.half = 0;
    ASSERT_NO_FATAL_FAILURE(testing::run_main_loop_with_keys(
        engine, bridge,
        {"1001", "59\r", "\x02", "8", "1001", "60\r", "\xf5", "3", "\x14", "\xf3", "\x08"}));
    const std::string queue = site_file(pos_dir, "ORDER.QUE");
    std::vector<std::string> lines;
    for (std::size_t at = 128; at + 128 <= queue.size(); at += 128) {
        if (queue.compare(at + 20, 6, "000060") != 0) continue;
        if (queue[at + 8] == '1') lines.push_back(queue.substr(at, 128));
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(30, 5), "11001");
    EXPECT_EQ(lines[1].substr(30, 5), "11003");
    std::string quantity = lines[1].substr(61, 8);
    quantity.erase(0, quantity.find_first_not_of(' '));
    quantity.erase(quantity.find_last_not_of(' ') + 1);
    EXPECT_EQ(quantity, "1.00");
    EXPECT_EQ(lines[1].substr(69, 8), "   10.50");
}

// Order 88 sent by 1003 from terminal 4, then opened by 1002 who adds an item: it stays 1003's.
// Its header names terminal 4, so the order open does not take it for an order without a
// terminal and give it to whoever opens it; every line of it names 1003 as its owner.
TEST_F(OrderSaleE2E, AnOrderOpenedByAnotherServerStaysItsOwnersHeaderAndLines) {
    loop_seams(engine).open_order_screen = LoopSeams{}.open_order_screen;
    engine.state.presets.half = 0;
    ASSERT_NO_FATAL_FAILURE(testing::run_main_loop_with_keys(
        engine, bridge, {"1003", "88\r", "\xf5", "\x08", "1002", "88\r", "\xf4", "\x08"}));
    const std::string queue = site_file(pos_dir, "ORDER.QUE");
    std::vector<std::string> headers, lines;
    for (std::size_t at = 128; at + 128 <= queue.size(); at += 128) {
        if (queue.compare(at + 20, 6, "000088") != 0) continue;
        if (queue[at + 8] == '0') headers.push_back(queue.substr(at, 128));
        if (queue[at + 8] == '1') lines.push_back(queue.substr(at, 128));
    }
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].substr(16, 2), "04");
    EXPECT_EQ(headers[0].substr(90, 4), "1003");
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& l : lines) {
        EXPECT_EQ(l.substr(20, 6), "000088");
        EXPECT_EQ(l.substr(90, 4), "1003");
    }
    EXPECT_EQ(lines[1].substr(94, 4), "1002");  // the line 1002 rang
}

}  // namespace
}  // namespace pos::engine
