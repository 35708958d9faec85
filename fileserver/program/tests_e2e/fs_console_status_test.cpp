// The demo site as the run command starts it (POS_CONSOLE_STATUS=1): TKV_TS and TKV_FS tell the
// console that the site is up, that a terminal connected and that its order was posted, one line
// each, while an order goes through from a terminal speaking raw frames.
#include "fileserver/program/tests_e2e/fs_e2e_harness.h"

namespace pos::fs::e2e {

namespace {

std::size_t count(const std::string& text, const std::string& line) {
    std::size_t n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

TEST_F(DemoSiteTest, TheServersTellTheConsoleTheSiteIsUpATerminalCameAndItsOrderWasPosted) {
    Spawned ts;
    ASSERT_TRUE(ts.start(pos_dir / "TKV_TS", {}, pos_dir, {"POS_PORT=" + std::to_string(port), "POS_CONSOLE_STATUS=1"},
                         site.path() / "ts.out"));
    const std::string fs_up = "TKV_FS: site up, data base open and registered with TKV_TS\n";
    ASSERT_TRUE(poll_for([&] { return ts_out().find(fs_up) != std::string::npos; }, 60000)) << ts_out();

    Link terminal;
    ASSERT_TRUE(poll_for([&] { return terminal.connect(port); }));
    frames::CTermMsg m;
    std::string order;
    std::vector<std::uint8_t> header;
    ASSERT_TRUE(open_order(terminal, order, header));
    std::memcpy(header.data() + 99, "002000002", 9);
    terminal.send(5, type1(4, header));
    terminal.send(5, transaction(2, 1, order_line(order, "101", "CLASSIC ", "    8.95")));
    terminal.send(5, transaction(1, 2, order_line(order, "201", "MARGHER ", "   11.00")));
    const std::string posted = "TKV_FS: order " + order + " posted from terminal 5, 2 lines\n";
    ASSERT_TRUE(poll_for([&] { return ts_out().find(posted) != std::string::npos; }, 30000)) << ts_out();

    terminal.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
    const std::string out = ts_out();
    EXPECT_EQ(count(out, "TKV_TS: site up on port " + std::to_string(port) + ", TKV_FS linked\n"), 1u) << out;
    EXPECT_EQ(count(out, fs_up), 1u) << out;
    EXPECT_EQ(count(out, "TKV_TS: terminal 5 connected from 127.0.0.1\n"), 1u) << out;
    EXPECT_EQ(count(out, posted), 1u) << out;
    // The status lines go to the console alone, never into a trace log.
    for (const char* log : {"TKV_TS.Log", "TKV_FS.Log"}) {
        const std::string text = testsupport::read_file(pos_dir / log);
        EXPECT_EQ(text.find("site up"), std::string::npos) << log;
        EXPECT_EQ(text.find("posted from terminal"), std::string::npos) << log;
    }
}

}  // namespace
}  // namespace pos::fs::e2e
