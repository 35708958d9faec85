// The end-of-day closing asked for by a terminal while other terminals send orders, on the demo
// site with the real TKV_TS and TKV_FS: each sending terminal is an engine on its own host link
// (as order_send_bench drives them), opening an order, putting its lines on the check and sending
// it, the send done only when the stored header confirms it. Every order a terminal had confirmed
// is posted exactly once, in the closed day's Order1.que or in the new ORDER.QUE, and no order is
// posted twice, whether its send was confirmed or not.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/keyeddb/keyed_files.h"
#include "common/keyeddb/testsupport/site_record_edit.h"
#include "platform/byte_order.h"
#include "platform/paths.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/tests_e2e/demo_site_servers.h"
#include "terminal/engine/tests_e2e/host_link_bridge.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"

namespace pos::engine {
namespace {

namespace fsys = std::filesystem;
using testing::site_file;

constexpr std::size_t kRecord = 128;
constexpr int kFirstSender = 6;  // the demo site's terminal records 17006 and on
constexpr int kSenders = 6;
constexpr int kLines = 5;
constexpr int kOrdersAfterTheClosing = 3;

// The location's closing values in the site's data base: any terminal may ask for a closing, the
// automatic one off.
void allow_closing_requests() {
    ASSERT_TRUE(kdb::testing::edit_site_record("001601", [](std::uint8_t* r) {
        platform::put_i16(r + 204, 9);
        platform::put_i16(r + 208, 0);
    }));
}

// A terminal as order_send_bench drives it: an engine on a host link of its own.
struct Sender {
    explicit Sender(int address)
        : bridge(link), clock(2024, 3, 1, 10, 0, 0), engine(bridge, clock), number(address) {
        link.set_address(static_cast<std::uint16_t>(address));
        bridge.set_recording(false);
    }
    bool connect(std::uint16_t port) {
        if (!link.Connect("127.0.0.1", port, 3000)) return false;
        Engine& e = engine;
        e.state.terminal.number = static_cast<std::uint8_t>(number);
        char op[12];
        std::snprintf(op, sizeof op, "%04d", 2000 + number % 100);
        std::memcpy(e.state.order.employee_number, op, 4);
        char key[22];
        employee_key(op, key);
        std::memcpy(e.state.orders.employee, key, sizeof key);
        return true;
    }
    // Opens the next order and puts its lines on the check; its number, empty when refused.
    std::string open_with_lines() {
        Engine& e = engine;
        char order[16];
        std::snprintf(order, sizeof order, "%02d%04d", number % 100, ++orders % 10000);
        std::memcpy(e.state.orders.entered, order, 6);
        e.state.orders.entry_mode = 0;
        std::uint16_t fetched = 1;
        send_order_to_server(e, 'R', fetched);
        if (fetched != 0) return {};
        e.state.check.line_count = 0;
        for (int n = 1; n <= kLines; ++n) {
            char line[128];
            std::memset(line, ' ', sizeof line);
            std::memcpy(line + 4, "1000", 4);
            line[8] = '1';
            std::memcpy(line + 30, n % 2 ? "101  " : "102  ", 5);
            std::memcpy(line + 36, "BURGER  ", 8);
            std::memcpy(line + 60, "    1.00", 8);
            std::memcpy(line + 69, "    8.95", 8);
            line[80] = '0';
            std::memcpy(line + 126, "\r\n", 2);
            e.state.tables.write(Role::kCheckLines, n, line);
            e.state.tables.write(Role::kLineMarks, n, "1");
        }
        e.state.check.line_count = kLines;
        return order;
    }
    // One order opened and sent; true when its send was confirmed.
    void send_one() {
        const std::string order = open_with_lines();
        if (order.empty()) {
            ++refused;
            return;
        }
        std::uint16_t result = 1;
        send_order_to_server(engine, 'S', result);
        std::lock_guard lock(mu);
        (result == 0 ? confirmed : unconfirmed).push_back(order);
    }

    shell::CTSock link;
    testing::HostLinkBridge bridge;
    testing::FakeEngineClock clock;
    Engine engine;
    int number;
    int orders = 0;
    std::atomic<int> refused{0};
    std::mutex mu;
    std::vector<std::string> confirmed, unconfirmed;
};

// The order lines a queue file holds as posted (not those a closing carried into it, byte 121
// 'f'), by order number.
std::map<std::string, int> posted_lines(const std::string& queue) {
    std::map<std::string, int> out;
    for (std::size_t at = kRecord; at + kRecord <= queue.size() && queue[at] != '\x1a'; at += kRecord) {
        if (queue[at + 8] == '1' && queue[at + 121] != 'f') ++out[queue.substr(at + 20, 6)];
    }
    return out;
}

TEST(ClosingWhileTerminalsSend, EveryConfirmedOrderIsPostedOnceInTheClosedDayOrTheNewOne) {
    testsupport::TempSiteRoot site;
    ASSERT_TRUE(testsupport::make_demo_site(site.path())) << testsupport::read_file(site.path() / "make.out");
    const fsys::path pos_dir = site.path() / "C" / "Pos";
    allow_closing_requests();
    if (HasFatalFailure()) return;
    site.write("C/Pos/YY.Bat", "exit 0\n");
    const std::uint16_t port = testsupport::free_loopback_port();
    testsupport::SpawnedProgram ts;
    ASSERT_TRUE(
        testing::start_terminal_server(ts, pos_dir, port, site.path() / "ts.out", {"POS_CONSOLE_STATUS=1"}));
    auto ts_out = [&] { return testsupport::read_file(site.path() / "ts.out"); };

    shell::CTSock asking;  // terminal 5, which asks for the closing
    asking.set_address(5);
    ASSERT_TRUE(testsupport::poll_for([&] { return asking.Connect("127.0.0.1", port, 500); }, 30000));
    ASSERT_TRUE(testing::file_server_answers(asking, 60000)) << ts_out();

    std::vector<std::unique_ptr<Sender>> senders;
    for (int i = 0; i < kSenders; ++i) {
        senders.push_back(std::make_unique<Sender>(kFirstSender + i));
        ASSERT_TRUE(senders.back()->connect(port)) << "terminal " << kFirstSender + i;
    }
    std::atomic<bool> closed{false};
    std::vector<std::thread> threads;
    for (auto& s : senders) {
        threads.emplace_back([&closed, sender = s.get()] {
            // Orders until the closing is done, then a few more into the new day.
            while (!closed) sender->send_one();
            for (int i = 0; i < kOrdersAfterTheClosing; ++i) sender->send_one();
        });
    }
    auto confirmed_each = [&](std::size_t n) {
        for (auto& s : senders) {
            std::lock_guard lock(s->mu);
            if (s->confirmed.size() < n) return false;
        }
        return true;
    };
    ASSERT_TRUE(testsupport::poll_for([&] { return confirmed_each(2); }, 120000)) << ts_out();

    // Report 99 from terminal 5: its boxed answer goes to the report file, the end frame to it.
    const std::uint8_t request[4] = {99, 0, 0, 0};
    std::uint8_t head[5] = {};
    std::uint8_t reply[2000];
    // Late answers of the readiness reads are dropped first: a request never goes out over them.
    while (asking.FlushSocket() != 0) {
    }
    const int answered = asking.FSRequest1(12, sizeof request, request, head, reply, sizeof reply);
    const bool done = testsupport::poll_for(
        [&] {
            return !site_file(pos_dir, "Order1.que").empty() && site_file(pos_dir, "Closing.Run").empty();
        },
        120000);
    if (!done) {
        std::string rp99;
        for (const auto& e : fsys::directory_iterator(pos_dir))
            if (e.path().filename().string().rfind("RP99", 0) == 0) rp99 += testsupport::read_file(e.path());
        ADD_FAILURE() << "answer " << answered << ", RP99: " << rp99;
    }
    closed = true;
    for (auto& t : threads) t.join();
    ASSERT_TRUE(done) << ts_out();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);

    const std::map<std::string, int> day = posted_lines(site_file(pos_dir, "Order1.que"));
    const std::map<std::string, int> next = posted_lines(site_file(pos_dir, "order.que"));
    ASSERT_FALSE(day.empty());
    ASSERT_FALSE(next.empty()) << "orders were sent after the closing";
    int confirmed = 0, unconfirmed = 0;
    for (auto& s : senders) {
        for (const std::string& order : s->confirmed) {
            SCOPED_TRACE("terminal " + std::to_string(s->number) + ", order " + order);
            const int in_day = day.count(order) ? day.at(order) : 0;
            const int in_next = next.count(order) ? next.at(order) : 0;
            EXPECT_EQ(in_day + in_next, kLines)
                << in_day << " lines in Order1.que, " << in_next << " in ORDER.QUE";
            ++confirmed;
        }
        for (const std::string& order : s->unconfirmed) {
            const int in_day = day.count(order) ? day.at(order) : 0;
            const int in_next = next.count(order) ? next.at(order) : 0;
            EXPECT_LE(in_day + in_next, kLines)
                << "terminal " << s->number << ", order " << order << " posted twice";
            ++unconfirmed;
        }
    }
    // Every order either side holds was sent by a terminal: none came from nowhere.
    std::set<std::string> sent;
    for (auto& s : senders) {
        sent.insert(s->confirmed.begin(), s->confirmed.end());
        sent.insert(s->unconfirmed.begin(), s->unconfirmed.end());
    }
    for (const auto* side : {&day, &next})
        for (const auto& [order, lines] : *side) EXPECT_TRUE(sent.count(order)) << order;
    std::printf("closing while %d terminals sent: %d orders confirmed, %d not confirmed\n", kSenders,
                confirmed, unconfirmed);
    EXPECT_EQ(unconfirmed, 0) << "a send in flight across the closing stayed unconfirmed";
}

}  // namespace
}  // namespace pos::engine
