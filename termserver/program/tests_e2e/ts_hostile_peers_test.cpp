// The real TKV_TS against hostile peers on its port: requests to stop the site or to store and
// delete its files from terminals the site does not allow them to, connections that name no
// address of the site, and a flood of junk connections. The site stays up throughout, every
// refusal is in the terminal server's log (its standard error), and the flood takes a bounded
// share of the machine while a terminal still gets in.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "platform/registry.h"
#include "common/frames/message_bodies.h"
#include "termserver/program/tests_e2e/ts_program_harness.h"
#include "termserver/server/site_access.h"
#include "termserver/server/ts_document.h"

namespace pos::ts::e2e {

namespace {

std::string words(std::initializer_list<std::uint16_t> list) {
    std::string s;
    for (auto w : list) {
        s += static_cast<char>(w & 0xFF);
        s += static_cast<char>(w >> 8);
    }
    return s;
}

CTermMsg frame(std::uint16_t addr, const std::string& body) {
    CTermMsg m;
    m.m_addr = addr;
    m.set_body(body);
    return m;
}

CTermMsg type1(std::uint16_t addr, std::uint16_t lcode, const std::string& payload) {
    return frame(addr, "::::" + words({lcode, static_cast<std::uint16_t>(payload.size() + 8)}) + payload);
}

CTermMsg type2(std::uint16_t addr, std::uint8_t fun, std::uint8_t subfun, std::uint8_t flag, std::uint16_t rec_no,
               const std::string& message, const std::string& data = {}) {
    std::string b = {1, static_cast<char>(addr), static_cast<char>(fun), static_cast<char>(subfun),
                     static_cast<char>(flag), static_cast<char>(rec_no & 0xFF), static_cast<char>(rec_no >> 8),
                     static_cast<char>(message.size())};
    return frame(addr, b + message + data);
}

// The stand-in file server answers a record read with the request's body, byte 0 set to 2.
bool served(Link& t, std::uint16_t addr) {
    const CTermMsg read = type1(addr, frames::LCODE_SEND_SBASE, words({1}) + std::string(22, 'K'));
    if (!t.send(read)) return false;
    CTermMsg a;
    for (int i = 0; i < 4; ++i) {
        if (!t.receive(a, 5000)) return false;
        if (a.m_length == read.m_length && a.m_mesg[0] == 2) return true;
    }
    return false;
}

long rss_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

int open_descriptors(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return -1;
    int n = 0;
    while (const dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
    return n;
}

class HostilePeers : public ProgramTest {
  protected:
    // TKV_TS with the stand-in file server (terminals 4 to 7 in its map) and terminal 6 as the
    // site's control terminal; terminal 5 is linked and served, from a machine of its own (a
    // peer here that speaks as terminal 5 takes the place of terminal 5's connections from here).
    void start_site(Spawned& ts) {
        ASSERT_TRUE(platform::Registry::machine().write_string(kTerminalServerKey, kControlTerminalsValue, "6"));
        start_ts(ts);
        ASSERT_TRUE(t5.connect(port, "127.0.0.2"));
        ASSERT_TRUE(poll_for([&] { return served(t5, 5); })) << site.read("ts.stderr");
    }
    std::string log() const { return site.read("ts.stderr"); }
    bool logged(const std::string& text) const {
        return poll_for([&] { return log().find(text) != std::string::npos; });
    }

    Link t5;
};

// What terminal 9 (no terminal of the site's map) and terminal 5 (a terminal, but no control
// terminal) send to stop the site, store a file or delete one: refused, logged, nothing changed.
TEST_F(HostilePeers, StoppingTheSiteAndChangingItsFilesIsRefusedToOtherTerminals) {
    const std::string menu = "the site's menu";
    site.write("C/TDRIVE/PLUFILE.DAT", menu);
    site.write("C/Pos/EVENT0.LOG", "the site's events");
    site.write("C/Pos/menu.dat", menu);
    Spawned ts;
    start_site(ts);
    struct Case {
        const char* name;
        std::uint16_t addr;
        CTermMsg request;
        const char* refusal;  // logged
    };
    const Case cases[] = {
        {"command 100 from terminal 9", 9, type1(9, frames::LCODE_COMMAND, words({100, 0})),
         "refused: terminal 9 is not in the site's terminal map"},
        {"file write from terminal 9", 9, type2(9, frames::FUN_RECEIVE_FILE, 0, 2, 1, "C:\\TDRIVE\\PLUFILE.DAT", "x"),
         "refused: terminal 9 is not in the site's terminal map"},
        {"file delete from terminal 9", 9, type2(9, frames::FUN_DELETE_FILE, 0, 0, 0, "EVENT0.LOG"),
         "refused: terminal 9 is not in the site's terminal map"},
        {"command 100 from terminal 5", 5, type1(5, frames::LCODE_COMMAND, words({100, 0})),
         "Command 100 (shut-down) refused from terminal 5"},
        {"shut-down function from terminal 5", 5, type2(5, frames::FUN_READ_PROGRAM, 6, 0, 0, "bye"),
         "Function 10/6 (shut-down) refused from terminal 5"},
        {"file write from terminal 5", 5, type2(5, frames::FUN_RECEIVE_FILE, 0, 2, 1, "menu.dat", "replaced"),
         "Function 13 (store a file) refused from terminal 5"},
        {"file delete from terminal 5", 5, type2(5, frames::FUN_DELETE_FILE, 0, 0, 0, "EVENT0.LOG"),
         "Function 14 (delete a file) refused from terminal 5"},
        {"item file written by the control terminal", 6,
         type2(6, frames::FUN_RECEIVE_FILE, 0, 2, 1, "C:\\TDRIVE\\PLUFILE.DAT", "x"),
         "File: C:\\TDRIVE\\PLUFILE.DAT refused ... Function: 13 from terminal 6"},
        {"event log deleted by the control terminal", 6, type2(6, frames::FUN_DELETE_FILE, 0, 0, 0, "EVENT0.LOG"),
         "Error: refused Removing File: EVENT0.LOG ... Function: 14, the site cannot run without it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Link peer;
        ASSERT_TRUE(peer.connect(port));
        ASSERT_TRUE(peer.send(c.request));
        EXPECT_TRUE(logged(c.refusal)) << log();
        // The site is up: the terminal server runs and its terminal is served by the file server.
        EXPECT_EQ(ts.wait_exit(0), -1);
        EXPECT_TRUE(served(t5, 5));
    }
    EXPECT_EQ(site.read("C/TDRIVE/PLUFILE.DAT"), menu);
    EXPECT_EQ(site.read("C/Pos/EVENT0.LOG"), "the site's events");
    EXPECT_EQ(site.read("C/Pos/menu.dat"), menu);
    EXPECT_FALSE(standin_has("TKV_FS.exit"));
    // Past the shut-down delay (51 ticks) the site is still up.
    std::this_thread::sleep_for(std::chrono::milliseconds(6000));
    EXPECT_EQ(ts.wait_exit(0), -1);
    EXPECT_TRUE(served(t5, 5));
}

TEST_F(HostilePeers, AddressesAboveThirtyTwoAreRefusedAndNeverConnected) {
    // The console's status lines (standard output) and the log (standard error) in one file.
    testsupport::SpawnedProgram ts(25000);
    testsupport::SpawnOptions o;
    o.env_extra = {"POS_PORT=" + std::to_string(port), "POS_CONSOLE_STATUS=1"};
    o.output = site.path() / "ts.stderr";
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    ASSERT_TRUE(ts.start(POS_TKV_TS, o));
    ASSERT_TRUE(poll_for([&] { return t5.connect(port); }));
    ASSERT_TRUE(poll_for([&] { return served(t5, 5); })) << log();
    for (std::uint16_t addr : {234, 33, 0}) {
        Link peer;
        ASSERT_TRUE(peer.connect(port));
        ASSERT_TRUE(peer.send(type2(addr, frames::FUN_ECHO, 0, 0, 0, "hello")));
        EXPECT_TRUE(logged("refused: address " + std::to_string(addr) + " is no address of the site")) << log();
        CTermMsg a;
        EXPECT_FALSE(peer.receive(a, 2000)) << addr;  // closed without an answer
    }
    EXPECT_EQ(log().find("terminal 234 connected"), std::string::npos) << log();
    EXPECT_NE(log().find("terminal 5 connected"), std::string::npos) << log();
}

// Connections that each send junk (frames no site program sends, or bytes that are no frame at
// all) and close, as fast as a few threads can make them, and connections that stay silent: the
// terminal server's memory and descriptors stay within bounds, and a terminal that connects
// again is served. The bounds are on resources; the reconnection is polled for with a ceiling.
TEST_F(HostilePeers, AJunkFloodHoldsMemoryAndDescriptorsWhileATerminalReconnects) {
    Spawned ts;
    start_site(ts);
    const pid_t pid = ts.pid();
    const long rss_before = rss_kib(pid);
    ASSERT_GT(rss_before, 0);
    constexpr long kRssGrowthKib = 32 * 1024;
    constexpr int kDescriptorBound = static_cast<int>(kMaxConnections) + 32;

    std::atomic<bool> stop{false};
    std::atomic<long> made{0};
    auto junk = [&](unsigned seed) {
        std::mt19937 rnd(seed);
        while (!stop) {
            platform::TcpSocket s;
            if (!s.connect("127.0.0.1", port, 2000)) continue;
            std::string bytes;
            switch (rnd() % 4) {
                case 0: bytes = words({234, 12}) + std::string(12, 'j'); break;           // address 234
                case 1: bytes = words({5, 4000}) + std::string(512, 'j'); break;          // length above 1032
                case 2: bytes = words({0, 8}) + "::::" + words({12, 8}); break;           // address 0
                default: bytes = std::string(64 + rnd() % 900, static_cast<char>(rnd())); break;
            }
            s.send_all(bytes.data(), bytes.size());
            s.close();
            ++made;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < 4; ++i) threads.emplace_back(junk, 1234 + i);
    // And some that connect and say nothing.
    std::vector<platform::TcpSocket> silent(2 * kMaxConnectionsPerPeer);
    for (auto& s : silent) s.connect("127.0.0.1", port, 2000);

    constexpr long kFlood = 4000;  // junk connections
    long rss_most = 0;
    int fds_most = 0;
    EXPECT_TRUE(poll_for([&] {
        rss_most = std::max(rss_most, rss_kib(pid));
        fds_most = std::max(fds_most, open_descriptors(pid));
        return made >= kFlood / 2;
    }, 120000));
    // A terminal reconnects in the middle of the flood.
    t5.close();
    Link again;
    const std::int64_t reconnect_from = platform::monotonic_ms();
    ASSERT_TRUE(poll_for([&] { return again.connect(port) && served(again, 5); }, 30000)) << log();
    const std::int64_t reconnect_ms = platform::monotonic_ms() - reconnect_from;
    EXPECT_TRUE(poll_for([&] {
        rss_most = std::max(rss_most, rss_kib(pid));
        fds_most = std::max(fds_most, open_descriptors(pid));
        return made >= kFlood;
    }, 120000));
    stop = true;
    for (auto& t : threads) t.join();
    for (auto& s : silent) s.close();

    std::cout << "flood of " << made.load() << " junk connections: TKV_TS RSS " << rss_before << " KiB before, at most "
              << rss_most << " KiB; at most " << fds_most << " descriptors; terminal 5 served again after "
              << reconnect_ms << " ms\n";
    EXPECT_LT(rss_most - rss_before, kRssGrowthKib) << "before " << rss_before << " KiB, most " << rss_most;
    EXPECT_LT(fds_most, kDescriptorBound);
    // What the flood left: the file server's link and the terminal.
    EXPECT_TRUE(poll_for([&] { return open_descriptors(pid) < 32; }, 60000)) << open_descriptors(pid);
    EXPECT_TRUE(served(again, 5));
    EXPECT_EQ(ts.wait_exit(0), -1);
    // The count of the refusals not shown comes once the bound has room for it.
    EXPECT_TRUE(logged("more refusals not shown")) << log();
}

}  // namespace
}  // namespace pos::ts::e2e
