// The terminal's shell against the real TKV_TS and TKV_FS on the demo site: it connects as
// terminal 4, reads its records and sends an order as the file server's own end-to-end test
// does, all through the engine bridge and the host link.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/shell/document/pelmora_shell.h"
#include "terminal/shell/testsupport/shell_fakes.h"
#include "terminal/shell/tests_e2e/demo_site_fixture.h"
#include "terminal/shell/tests_e2e/engine_requests.h"

namespace pos::shell {
namespace {

namespace fs = std::filesystem;

class TerminalThroughServersTest : public testing::DemoSiteShellTest {};

TEST_F(TerminalThroughServersTest, TerminalFourReadsItsRecordsAndSendsAnOrderThatIsPosted) {
    const fs::path pos_dir = site.path() / "C" / "Pos";
    testsupport::SpawnedProgram ts(20000);
    testsupport::SpawnOptions o;
    o.cwd = pos_dir;
    o.env_extra = {"POS_PORT=" + std::to_string(port)};
    o.output = site.path() / "ts.out";
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    ASSERT_TRUE(ts.start(pos_dir / "TKV_TS", o));

    OrderRun run;
    PollLoop loop;
    testing::RecordingTrace trace;
    PelmoraShell shell(ShellParts(loop, trace, [&](EngineBridge& b, RecordTable&) { send_order(b, run); }));
    // The terminal server listens once it has started: the start-up's connection tries wait for it.
    ASSERT_TRUE(shell.InitInstance("localhost 4")) << testsupport::read_file(site.path() / "ts.out");
    ASSERT_NE(shell.doc().main_link(), nullptr);
    EXPECT_EQ(shell.doc().main_link()->address(), 4);
    const auto give_up = platform::monotonic_ms() + 120000;
    while (!shell.closed() && platform::monotonic_ms() < give_up) loop.run_once(100);
    ASSERT_TRUE(shell.closed()) << "the engine did not finish";

    EXPECT_EQ(run.terminal_record_key, "17004" + std::string(17, ' '));
    EXPECT_EQ(run.terminal_options_key, "001602        04" + std::string(6, ' '));
    ASSERT_TRUE(run.finished) << testsupport::read_file(site.path() / "ts.out");
    EXPECT_EQ(run.order.size(), 6u);
    EXPECT_EQ(run.open_status, 1);
    EXPECT_EQ(run.open_length, 132);
    EXPECT_EQ(run.open_header_order, run.order);
    EXPECT_EQ(run.header_result, kHostDone);
    EXPECT_EQ(run.line_results, (std::vector<std::uint16_t>{kHostDone, kHostDone}));
    EXPECT_EQ(run.status, 'G');

    const std::string queue = testsupport::read_file(pos_dir / "order.que");
    bool posted = false;
    for (std::size_t at = 128; at + 128 <= queue.size() && queue[at] != '\x1a'; at += 128) {
        posted |= queue[at + 8] == '0' && queue.compare(at + 20, 6, run.order) == 0 &&
                  queue.compare(at + 99, 3, "002") == 0;
    }
    EXPECT_TRUE(posted);
    // Every request the engine made was carried out here: none was "not available".
    EXPECT_FALSE(trace.contains("[PmBios::DispatchRequest] request"));

    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(60000), 0);
}

}  // namespace
}  // namespace pos::shell
