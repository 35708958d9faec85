// The server's reports and an order's pending lines from the engine against the real TKV_TS and
// TKV_FS of the demo site: report 5 asked for with its page code, its file read block by block
// and deleted, an open check left as it was; and an order of three lines sent, opened again and
// brought back by the pending-lines key through functions 25 and 22.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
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
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/loop/seam_install.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/tests_e2e/demo_site_servers.h"
#include "terminal/engine/tests_e2e/host_link_bridge.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"

namespace pos::engine {
namespace {

namespace fsys = std::filesystem;

// The host link with every request the engine made kept: Type 1 functions with their data and
// Type 2 functions with their record number and name.
class CountingBridge : public testing::HostLinkBridge {
  public:
    using HostLinkBridge::HostLinkBridge;
    struct Sent {
        int type;
        std::uint16_t function;
        std::uint16_t record;
        std::string data;
    };
    std::vector<Sent> sent;

    std::uint16_t bios_host_request(std::uint16_t function, const void* data, std::uint16_t length,
                                    std::uint8_t* h, void* r) override {
        sent.push_back({1, function, 0, std::string(static_cast<const char*>(data), length)});
        return HostLinkBridge::bios_host_request(function, data, length, h, r);
    }
    std::uint16_t bios_host_request8(const std::uint8_t* header, const void* data, std::uint16_t length,
                                     std::uint8_t* h, void* r) override {
        sent.push_back({2, header[2], platform::get_u16(header + 5),
                        std::string(static_cast<const char*>(data), length)});
        return HostLinkBridge::bios_host_request8(header, data, length, h, r);
    }
    std::vector<Sent> of(int type, std::uint16_t function) const {
        std::vector<Sent> out;
        for (const auto& s : sent)
            if (s.type == type && s.function == function) out.push_back(s);
        return out;
    }
};

class ServerReportsE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::make_demo_site(site.path()))
            << testsupport::read_file(site.path() / "make.out");
        port = testsupport::free_loopback_port();
        ASSERT_TRUE(testing::start_terminal_server(ts, pos_dir, port, site.path() / "ts.out"));
        link.set_address(4);
        ASSERT_TRUE(testsupport::poll_for([&] { return link.Connect("127.0.0.1", port, 500); }, 30000));
        ASSERT_TRUE(testing::file_server_answers(link)) << testsupport::read_file(site.path() / "ts.out");
        bridge.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 4);
        loop_seams(engine).open_order_screen = [](Engine&, std::int16_t, std::uint16_t& stop) { stop = 1; };
        run_engine(engine);
        engine.state.presets.half = 1;
    }

    void TearDown() override {
        ts.signal(SIGTERM);
        EXPECT_EQ(ts.wait_exit(40000), 0);
    }

    void open_order(const char* keys) {
        bridge.type("1001");
        bridge.type(keys);
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        ASSERT_EQ(stop, 0);
    }

    std::vector<std::string> report_files() const {
        std::vector<std::string> out;
        for (const auto& entry : fsys::directory_iterator(pos_dir)) {
            std::string name = entry.path().filename().string();
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (name.rfind("RP05", 0) == 0) out.push_back(name);
        }
        return out;
    }

    testsupport::TempSiteRoot site;
    fsys::path pos_dir = site.path() / "C" / "Pos";
    std::uint16_t port = 0;
    testsupport::SpawnedProgram ts;
    shell::CTSock link;
    CountingBridge bridge{link};
    testing::FakeEngineClock clock = testing::FakeEngineClock::now();
    InstalledEngine engine{bridge, clock};
};

TEST_F(ServerReportsE2E, ReportFiveIsProducedReadBlockByBlockAndDeletedAndTheOpenCheckStays) {
    std::string line(128, ' ');
    line.replace(30, 5, "11001");
    line.replace(36, 8, "CLASSIC ");
    line.replace(69, 8, "    8.95");
    engine.state.tables.write(Role::kCheckLines, 1, line.data());
    engine.state.check.line_count = 1;
    bridge.sent.clear();

    show_server_report(engine, 5);

    // Function 12 with the page code 15.
    const auto asked = bridge.of(1, kReportRequestFunction);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].data, std::string("\x0f\0\0\0", 4));
    // Blocks 1, 2, ... of "RP05" + today's MMDD.
    const std::string name =
        "RP05" + std::string(engine.state.clock.month, 2) + std::string(engine.state.clock.day, 2) + "   ";
    const auto blocks = bridge.of(2, kReportBlockFunction);
    ASSERT_FALSE(blocks.empty());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].record, i + 1) << i;
        EXPECT_EQ(blocks[i].data.substr(0, 11), name) << i;
    }
    // Its lines in the report lines and the order list.
    ASSERT_GT(engine.state.reports.line_count, 5);
    std::string listed;
    for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) listed += c.text + "\n";
    EXPECT_NE(listed.find("Performance STATEMENT"), std::string::npos) << listed;
    // Deleted before and after; no file left.
    const auto deletes = bridge.of(2, kDeleteFileFunction);
    ASSERT_EQ(deletes.size(), 2u);
    EXPECT_EQ(deletes[1].data.substr(0, 11), name);
    EXPECT_TRUE(report_files().empty()) << testsupport::read_file(site.path() / "ts.out");
    // The open check is as it was.
    char after[128];
    engine.state.tables.read(Role::kCheckLines, 1, after);
    EXPECT_EQ(std::string(after, 128), line);
    EXPECT_EQ(engine.state.check.line_count, 1);
}

// A sent order opened again brings its three lines back from the file server as it opens
// (functions 25 and 22); the pending-lines key after that asks for none again.
TEST_F(ServerReportsE2E, ASentOrderOpenedAgainBringsItsThreeLinesBack) {
    open_order("12\r");
    ASSERT_TRUE(ring_up_key(engine, 245).committed);
    ASSERT_TRUE(ring_up_key(engine, 244).committed);
    ASSERT_TRUE(ring_up_key(engine, 243).committed);
    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    ASSERT_EQ(result, 0) << testsupport::read_file(site.path() / "ts.out");

    bridge.sent.clear();
    open_order("12\r");
    ASSERT_EQ(bridge.of(1, kPendingLinesFunction).size(), 1u);
    EXPECT_EQ(bridge.of(1, kPendingLinesFunction)[0].data.size(), 132u);
    const auto reads = bridge.of(2, kOrderLinesFunction);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads[0].data.substr(0, 6), "000012");
    ASSERT_EQ(engine.state.check.line_count, 3);
    const char* items[] = {"11001", "11002", "11003"};
    for (int n = 1; n <= 3; ++n) {
        char l[128];
        engine.state.tables.read(Role::kCheckLines, n, l);
        EXPECT_EQ(std::string(l + 30, 5), items[n - 1]) << n;
        EXPECT_EQ(std::string(l + 20, 6), "000012") << n;
    }
    EXPECT_EQ(engine.state.check.pending_server_lines, 0);

    engine.state.orders.settings.split_checks = 1;
    bridge.type("\x14");  // CLEAR leaves the split-check choices
    handle_order_key(engine, 0, 30);
    EXPECT_EQ(bridge.of(1, kPendingLinesFunction).size(), 1u);
    EXPECT_EQ(engine.state.check.line_count, 3);
}

}  // namespace
}  // namespace pos::engine
