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
#include "terminal/shell/pelmora_shell.h"
#include "terminal/shell/testsupport/shell_fakes.h"

namespace pos::shell {
namespace {

namespace fs = std::filesystem;
using testsupport::built_path;

// What the scripted engine saw, read by the test once the engine thread has ended.
struct OrderRun {
    std::string terminal_record_key;
    std::string terminal_options_key;
    int reads_tried = 0;
    std::string order;
    std::uint16_t open_status = 0;
    std::uint16_t open_length = 0;
    std::string open_header_order;
    std::uint16_t header_result = 0;
    std::vector<std::uint16_t> line_results;
    char status = 0;
    bool finished = false;
};

std::uint16_t word(const std::uint8_t* p) { return platform::get_u16(p); }

// A keyed read as the engine makes it. The file server comes up a few seconds after the terminal server, so the
// read is tried again with the engine's own pause request in between.
bool read_record(EngineBridge& b, const std::string& key, std::string* got, int* tries) {
    std::uint8_t request[24];
    std::memset(request, ' ', sizeof request);
    platform::put_u16(request, 1);
    std::memcpy(request + 2, key.data(), key.size());
    for (int attempt = 0; attempt < 250; ++attempt) {
        ++*tries;
        std::uint8_t result[5];
        std::vector<std::uint8_t> reply(kHostReplyLimit, ':');
        std::memset(result, ':', sizeof result);
        // Good as the engine's record read takes it: a record number, a length of 256 to 300 and
        // the key asked for (the status word is not looked at).
        if (b.bios_host_request(2, request, sizeof request, result, reply.data()) == kHostDone &&
            word(reply.data() + 256) != 0 && word(result + 3) >= 256 && word(result + 3) <= 300 &&
            std::memcmp(reply.data(), request + 2, 22) == 0) {
            got->assign(reinterpret_cast<char*>(reply.data()), 22);
            return true;
        }
        b.bios_request(REQ_SLEEP_200, 0, 0);
    }
    return false;
}

std::vector<std::uint8_t> order_line(const std::string& order, const std::string& item, const std::string& name,
                                     const char* amount) {
    std::vector<std::uint8_t> l(128, ' ');
    std::memcpy(l.data() + 4, "1200", 4);
    l[8] = '1';
    std::memcpy(l.data() + 20, order.data(), 6);
    std::memcpy(l.data() + 30, item.data(), item.size());
    std::memcpy(l.data() + 36, name.data(), name.size());
    std::memcpy(l.data() + 60, "    1.00", 8);
    std::memcpy(l.data() + 69, amount, 8);
    l[79] = 'i';
    l[126] = '\r';
    l[127] = '\n';
    return l;
}

std::vector<std::uint8_t> transaction(std::uint8_t irc, std::uint16_t ntrn, const std::vector<std::uint8_t>& line) {
    // irc, ntrn, leng 134, the 128-character line and one more byte.
    std::vector<std::uint8_t> b(134, ' ');
    b[0] = irc;
    platform::put_u16(b.data() + 1, ntrn);
    platform::put_u16(b.data() + 3, 134);
    std::memcpy(b.data() + 5, line.data(), 128);
    return b;
}

void send_order(EngineBridge& b, OrderRun& run) {
    if (!read_record(b, "17004", &run.terminal_record_key, &run.reads_tried)) return;
    if (!read_record(b, "001602        04", &run.terminal_options_key, &run.reads_tried)) return;

    std::uint8_t result[5];
    std::vector<std::uint8_t> reply(kHostReplyLimit, ':');
    if (b.bios_host_request(8, nullptr, 0, result, reply.data()) != kHostDone) return;
    run.order.assign(reinterpret_cast<char*>(reply.data()), 6);

    std::string open = run.order + "0042";
    if (b.bios_host_request(3, open.data(), static_cast<std::uint16_t>(open.size()), result, reply.data()) != kHostDone) {
        return;
    }
    run.open_status = word(result + 1);
    run.open_length = word(result + 3);
    std::vector<std::uint8_t> header(reply.begin() + 4, reply.begin() + 132);
    run.open_header_order.assign(reinterpret_cast<char*>(header.data()) + 20, 6);
    std::memcpy(header.data() + 26, "102", 3);
    std::memcpy(header.data() + 45, "   20.50    1.64", 16);
    std::memcpy(header.data() + 99, "002000002", 9);
    header[110] = '1';
    run.header_result = b.bios_host_request(4, header.data(), static_cast<std::uint16_t>(header.size()), result,
                                            reply.data());
    for (const auto& line : {transaction(2, 1, order_line(run.order, "101", "CLASSIC ", "    8.95")),
                             transaction(1, 2, order_line(run.order, "201", "MARGHER ", "   11.00"))}) {
        run.line_results.push_back(
            b.bios_host_send_raw(line.data(), static_cast<std::uint16_t>(line.size()), result, reply.data()));
    }
    for (int poll = 0; poll < 100; ++poll) {
        if (b.bios_host_request(14, header.data(), 26, result, reply.data()) == kHostDone && word(result + 3) == 1) {
            run.status = static_cast<char>(reply[0]);
            if (run.status == 'G' || run.status == '?') break;
        }
        b.bios_request(REQ_SLEEP_200, 0, 0);
    }
    run.finished = true;
}

class TerminalThroughServersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(built_path("termserver/program/TKV_TS"))) GTEST_SKIP() << "TKV_TS is not built";
        const std::string script = std::string(POS_SOURCE_DIR) + "/tools/demosite/make-demo-site.sh";
        const std::string cmd = "BUILD_DIR='" + built_path("").string() + "' bash '" + script + "' '" +
                                site.path().string() + "' > '" + (site.path() / "make.out").string() + "' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << testsupport::read_file(site.path() / "make.out");
        port = testsupport::free_loopback_port();
        ASSERT_NE(port, 0);
        ::setenv("POS_PORT", std::to_string(port).c_str(), 1);
    }
    void TearDown() override { ::unsetenv("POS_PORT"); }

    testsupport::TempSiteRoot site;
    std::uint16_t port = 0;
};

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
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

}  // namespace
}  // namespace pos::shell
