// A bussed table reported from the sign-on wait's table key against the real TKV_TS and TKV_FS of
// the demo site (given table service here, which the demo's terminals have not): 0 and 900 are
// asked again, 899 is sent as the file server's bus update, and the table status report then
// lists table 899 bussed (state 0) with the bus digit 1.
#include <gtest/gtest.h>

#include <csignal>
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

// The host link keeping the data of each report request (Type 1 function 12).
class BusReportBridge : public testing::HostLinkBridge {
  public:
    using HostLinkBridge::HostLinkBridge;
    std::vector<std::string> reports;
    std::uint16_t bios_host_request(std::uint16_t function, const void* data, std::uint16_t length,
                                    std::uint8_t* h, void* r) override {
        if (function == kReportRequestFunction) reports.emplace_back(static_cast<const char*>(data), length);
        return HostLinkBridge::bios_host_request(function, data, length, h, r);
    }
};

class BussedTableE2E : public ::testing::Test {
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
        // Table service (terminal options word 204).
        engine.state.facility.loaded.option_words[(204 - 150) / 2] = 1;
    }

    void TearDown() override {
        ts.signal(SIGTERM);
        EXPECT_EQ(ts.wait_exit(40000), 0);
    }

    // The table status report's lines (report 64) as the list shows them.
    std::vector<std::string> table_report() {
        bridge.clear_calls();
        show_server_report(engine, 64);
        std::vector<std::string> lines;
        for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) lines.push_back(c.text);
        return lines;
    }

    static bool lists_table(const std::vector<std::string>& lines, const std::string& start) {
        for (const auto& l : lines)
            if (l.compare(0, start.size(), start) == 0) return true;
        return false;
    }

    testsupport::TempSiteRoot site;
    fsys::path pos_dir = site.path() / "C" / "Pos";
    std::uint16_t port = 0;
    testsupport::SpawnedProgram ts;
    shell::CTSock link;
    BusReportBridge bridge{link};
    testing::FakeEngineClock clock = testing::FakeEngineClock::now();
    InstalledEngine engine{bridge, clock};
};

TEST_F(BussedTableE2E, Table899IsBussedFromTheSignOnWaitAndTheStatusReportShowsIt) {
    EXPECT_FALSE(lists_table(table_report(), "899 "));
    bridge.reports.clear();
    // The table key, 0 and 900 refused, 899 (three digits fill the field, no Enter); then a
    // server signs on and opens an order: the bus update's answer left on the link would have
    // answered the read of his record.
    bridge.type("\x1d");
    bridge.type("0\r900899");
    bridge.type("1001");
    bridge.type("12\r");
    // Keys that ran out would leave the screen waiting: the window side closes instead.
    bridge.stop_after_empty_reads(200);
    std::uint16_t stop = 9;
    bool ended = false;
    try {
        open_order_screen(engine, 0, stop);
    } catch (const shell::engine_abort&) {
        ended = true;
    }
    // What the prompt line and line 1 showed, for a failure.
    std::string shown;
    for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_3))
        shown += "[" + c.raw.substr(0, 30) + "]";
    for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1))
        shown += "{" + c.raw.substr(0, 30) + "}";
    ASSERT_FALSE(ended) << shown;
    ASSERT_EQ(stop, 0) << shown;
    // One bus update: report 66 with 1000 + 899.
    ASSERT_EQ(bridge.reports.size(), 1u);
    EXPECT_EQ(platform::get_u16(reinterpret_cast<const std::uint8_t*>(bridge.reports[0].data())), 66);
    EXPECT_EQ(platform::get_u16(reinterpret_cast<const std::uint8_t*>(bridge.reports[0].data()) + 2), 1899);
    // Table 899: state 0 (bussed), bus digit 1.
    const auto lines = table_report();
    EXPECT_TRUE(lists_table(lines, "899 0 1")) << testsupport::read_file(site.path() / "ts.out");
}

}  // namespace
}  // namespace pos::engine
