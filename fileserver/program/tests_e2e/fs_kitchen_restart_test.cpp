// Kitchen tickets of posted orders across an end of the servers, with the real TKV_TS and TKV_FS
// on the demo site and the real printersim program: the file server killed inside a posting, the
// terminal server killed while the file server is about to remove the order's spool, and the
// printer off while both are stopped and started again. In each case the order's ticket comes out
// once after the recovery; a second order sent then comes out after it, so that a ticket printed
// twice would show.
#include <dirent.h>

#include <csignal>
#include <fstream>

#include "fileserver/program/tests_e2e/fs_e2e_harness.h"
#include "tools/printersim/printer_decoder.h"

namespace pos::fs::e2e {
namespace {

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The process state letter of /proc/PID/stat ('T' stopped), 0 when there is no such process.
char process_state(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all;
    if (!std::getline(stat, all)) return 0;
    const std::size_t close = all.rfind(')');
    return close == std::string::npos || close + 2 >= all.size() ? 0 : all[close + 2];
}

class KitchenAcrossRestarts : public DemoSiteTest {
  protected:
    void TearDown() override {
        if (stopped_fs_ > 0 && process_state(stopped_fs_) != 0) ::kill(stopped_fs_, SIGKILL);
    }

    // TKV_TS with the console's status lines, and `stop_at` for its file server.
    void start_servers(Spawned& ts, const std::string& stop_at = "") {
        std::vector<std::string> env = {"POS_PORT=" + std::to_string(port), "POS_CONSOLE_STATUS=1"};
        if (!stop_at.empty()) env.push_back("POS_TEST_STOP_AT=" + stop_at);
        ASSERT_TRUE(ts.start(pos_dir / "TKV_TS", {}, pos_dir, env, site.path() / "ts.out"));
    }
    void start_printers() {
        ASSERT_TRUE(sim.start(built_path("tools/printersim/printersim"),
                              {"--site", site.path().string(), "--out", (site.path() / "printers").string(),
                               "--type", "COM1:2=22", "--type", "COM2:0=16", "COM1/2", "COM2"},
                              site.path(), {}, site.path() / "sim.out"));
    }
    // A terminal (5) linked to the site and served by its file server.
    void link(Link& terminal) {
        frames::CTermMsg m;
        ASSERT_TRUE(link_terminal(terminal, &m)) << ts_out();
    }
    // A one-line order of terminal 5 for the grill (COM1 channel 1); its number.
    std::string send_order(Link& terminal, const char* item, const char* name) {
        std::string order;
        std::vector<std::uint8_t> header;
        EXPECT_TRUE(open_order(terminal, order, header));
        std::memcpy(header.data() + 99, "001000001", 9);
        auto line = order_line(order, item, name, "    8.95");
        std::memcpy(line.data() + 16, "05", 2);
        terminal.send(5, type1(4, header));
        terminal.send(5, transaction(1, 1, line));
        return order;
    }
    // Stopped at the point its POS_TEST_STOP_AT names.
    pid_t stopped_file_server(Spawned& ts) {
        pid_t fs = -1;
        EXPECT_TRUE(poll_for([&] {
            fs = file_server_of(ts.pid());
            return fs > 0 && process_state(fs) == 'T';
        }, 30000)) << ts_out();
        stopped_fs_ = fs;
        return fs;
    }
    std::string grill_paper() const { return testsupport::read_file(site.path() / "printers" / "COM1-01.txt"); }
    bool cuts(std::size_t n) {
        return poll_for([&] { return count(grill_paper(), tools::kCutLine) >= n; }, 60000);
    }
    // After the recovery: the first order's ticket, then a second order's after it; each once.
    void expect_each_printed_once(Link& terminal, const std::string& first) {
        ASSERT_TRUE(cuts(1)) << ts_out() << testsupport::read_file(site.path() / "sim.out");
        const std::string second = send_order(terminal, "11002", "CHEESE  ");
        ASSERT_TRUE(cuts(2)) << grill_paper() << ts_out();
        const std::string paper = grill_paper();
        EXPECT_EQ(count(paper, tools::kCutLine), 2u) << paper;
        EXPECT_EQ(count(paper, "CLASSIC"), 1u) << paper;
        EXPECT_EQ(count(paper, "CHEESE"), 1u) << paper;
        EXPECT_LT(paper.find(first + " "), paper.find(second + " ")) << paper;
        EXPECT_NE(ts_out().find("TKV_FS: kitchen tickets of order " + first +
                                " owed since before the start: printer 2"),
                  std::string::npos)
            << ts_out();
    }

    Spawned sim;
    pid_t stopped_fs_ = -1;
};

TEST_F(KitchenAcrossRestarts, TheFileServerKilledInsideAPosting) {
    start_printers();
    Spawned ts;
    start_servers(ts, "post_order_record");
    Link terminal;
    link(terminal);
    const std::string first = send_order(terminal, "11001", "CLASSIC ");
    const pid_t fs = stopped_file_server(ts);
    ASSERT_EQ(::kill(fs, SIGKILL), 0);
    // The terminal server starts its file server again; the order's ticket is owed.
    EXPECT_TRUE(poll_for([&] { return ts_out().find("TKV_FS ended unexpectedly by signal 9") != std::string::npos; }))
        << ts_out();
    link(terminal);
    expect_each_printed_once(terminal, first);
    terminal.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

TEST_F(KitchenAcrossRestarts, TheTerminalServerKilledAtTheSpoolRemoval) {
    start_printers();
    std::string first;
    {
        Spawned ts;
        start_servers(ts, "spool_removal");
        Link terminal;
        link(terminal);
        first = send_order(terminal, "11001", "CLASSIC ");
        const pid_t fs = stopped_file_server(ts);
        ts.signal(SIGKILL);
        ASSERT_EQ(ts.wait_exit(60000), 128 + SIGKILL);
        ASSERT_EQ(::kill(fs, SIGKILL), 0);
        ASSERT_TRUE(poll_for([&] { return process_state(fs) == 0 || process_state(fs) == 'Z'; }));
    }
    EXPECT_EQ(count(grill_paper(), tools::kCutLine), 0u) << grill_paper();
    Spawned ts;
    start_servers(ts);
    Link terminal;
    link(terminal);
    expect_each_printed_once(terminal, first);
    terminal.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

TEST_F(KitchenAcrossRestarts, ThePrinterOffWhileTheServersAreStoppedAndStartedAgain) {
    const std::string off = "TKV_FS: PR OFF:   1:01   \n";
    std::string first;
    {
        Spawned ts;
        start_servers(ts);
        Link terminal;
        link(terminal);
        first = send_order(terminal, "11001", "CLASSIC ");
        ASSERT_TRUE(poll_for([&] { return count(ts_out(), off) == 1; }, 30000)) << ts_out();
        terminal.close();
        ts.signal(SIGTERM);
        ASSERT_EQ(ts.wait_exit(40000), 0);
    }
    Spawned ts;
    start_servers(ts);
    Link terminal;
    link(terminal);
    // Owed again, and held again while its printer is still off.
    ASSERT_TRUE(poll_for([&] { return count(ts_out(), off) == 2; }, 30000)) << ts_out();
    start_printers();
    expect_each_printed_once(terminal, first);
    terminal.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

}  // namespace
}  // namespace pos::fs::e2e
