// A sale on the demo site with the real TKV_TS and TKV_FS: an operator signs on and opens an
// order at the order-open screen, two preset keys ring items, and the send posts the order into
// ORDER.QUE, OrderQ.Seq and ORDER.INX; the order opened again takes one more item with send 02.
// The routines are called from the test in the order the main loop calls them.
#include <gtest/gtest.h>

#include <csignal>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/byte_order.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/engine/engine.h"
#include "terminal/engine/item_road.h"
#include "terminal/engine/order_routines.h"
#include "terminal/engine/program_load.h"
#include "terminal/engine/server_records.h"
#include "terminal/engine/tests_e2e/host_link_bridge.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"

namespace pos::engine {
namespace {

namespace fsys = std::filesystem;

// A file of the site by its name in any case, as the programs' path resolver finds it.
std::string read_site_file(const fsys::path& dir, const std::string& name) {
    auto lower = [](std::string t) {
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    for (const auto& entry : fsys::directory_iterator(dir))
        if (lower(entry.path().filename().string()) == lower(name)) return testsupport::read_file(entry.path());
    return {};
}

std::string record_of(const std::string& file, int n) { return file.substr(static_cast<std::size_t>(n - 1) * 128, 128); }

TEST(OrderSaleE2E, SignOnOpenTwoItemsSendPostsOnceAndASecondSendChainsAfter) {
    testsupport::TempSiteRoot site;
    const std::string script = std::string(POS_SOURCE_DIR) + "/tools/demosite/make-demo-site.sh";
    const std::string cmd = "BUILD_DIR='" + testsupport::built_path("").string() + "' bash '" + script + "' '" +
                            site.path().string() + "' > '" + (site.path() / "make.out").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << testsupport::read_file(site.path() / "make.out");
    const std::uint16_t port = testsupport::free_loopback_port();
    const fsys::path pos_dir = site.path() / "C" / "Pos";
    testsupport::SpawnedProgram ts;
    testsupport::SpawnOptions o;
    o.cwd = pos_dir;
    o.env_extra = {"POS_PORT=" + std::to_string(port)};
    o.output = site.path() / "ts.out";
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    ASSERT_TRUE(ts.start(pos_dir / "TKV_TS", o));
    shell::CTSock link;
    link.set_address(4);
    link.set_reply_wait_ms(500);
    ASSERT_TRUE(testsupport::poll_for([&] { return link.Connect("127.0.0.1", port, 500); }, 30000));
    ASSERT_TRUE(testsupport::poll_for([&] {
        std::uint8_t request[24];
        std::memset(request, ' ', sizeof request);
        platform::put_u16(request, 1);
        std::memcpy(request + 2, "001600", 6);
        std::uint8_t head[5] = {};
        std::uint8_t reply[2000];
        return link.FSRequest1(2, sizeof request, request, head, reply, sizeof reply) > 250;
    }, 30000)) << testsupport::read_file(site.path() / "ts.out");
    link.set_reply_wait_ms(shell::CTSock::kReplyWaitMs);

    testing::HostLinkBridge bridge(link);
    bridge.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 4);
    testing::FakeEngineClock clock(2024, 3, 1, 10, 0, 0);
    Engine engine(bridge, clock);
    engine.seams.load.run_main_loop = [](Engine&) {};
    run_engine(engine);
    engine.state.loop.preset_page_toggle = 1;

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
    std::string queue = read_site_file(pos_dir, "ORDER.QUE");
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
    EXPECT_EQ(line1.substr(30, 5), "101  ");  // classic burger
    EXPECT_EQ(line2.substr(30, 5), "102  ");  // cheeseburger
    EXPECT_EQ(std::stoi(line2.substr(111, 5)), first);  // chained to the line before
    EXPECT_EQ(std::stoi(line1.substr(116, 5)), header_at);
    EXPECT_EQ(std::stoi(line2.substr(116, 5)), header_at);
    // Exactly one set: two lines of the order in the queue.
    int lines = 0;
    for (std::size_t at = 0; at + 128 <= queue.size(); at += 128)
        if (queue[at + 8] == '1' && queue.compare(at + 20, 6, "000012") == 0) ++lines;
    EXPECT_EQ(lines, 2);
    const std::string journal = read_site_file(pos_dir, "OrderQ.Seq");
    EXPECT_NE(journal.find(line1.substr(0, 126)), std::string::npos);
    EXPECT_NE(journal.find(line2.substr(0, 126)), std::string::npos);
    EXPECT_NE(read_site_file(pos_dir, "ORDER.INX").find("000012"), std::string::npos);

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
    queue = read_site_file(pos_dir, "ORDER.QUE");
    header = record_of(queue, header_at);
    EXPECT_EQ(header.substr(18, 2), "02");
    const std::string line3 = record_of(queue, std::stoi(header.substr(116, 5)));
    EXPECT_EQ(line3.substr(18, 2), "02");
    EXPECT_EQ(std::stoi(line3.substr(111, 5)), last);

    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

}  // namespace
}  // namespace pos::engine
