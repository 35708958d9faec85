// The demo site as the README runs it: TKV_TS starts TKV_FS; a terminal posts an order through
// the terminal server and asks for the facility statement (report 05), whose figures show the
// order: the running file server builds its sales categories and counts what it posts.
#include "fileserver/program/tests_e2e/fs_e2e_harness.h"

namespace pos::fs::e2e {

namespace {

TEST_F(DemoSiteTest, AnOrderPostedThroughTheTerminalServerShowsInReportFive) {
    Spawned ts;
    start_ts(ts);
    Link terminal;
    frames::CTermMsg m;
    ASSERT_TRUE(link_terminal(terminal, &m)) << ts_out();

    // A number, the order opened, then its closed header and two lines through the spool.
    std::string order;
    std::vector<std::uint8_t> header;
    ASSERT_TRUE(open_order(terminal, order, header));
    std::memcpy(header.data() + 26, "102", 3);  // one check, two guests
    header[39] = '1';                            // closed
    std::memcpy(header.data() + 45, "   19.95    1.60", 16);
    std::memcpy(header.data() + 99, "002000002", 9);
    header[110] = '1';
    terminal.send(5, type1(4, header));
    terminal.send(5, transaction(2, 1, order_line(order, "101", "CLASSIC ", "    8.95")));
    terminal.send(5, transaction(1, 2, order_line(order, "201", "CLASSIC ", "   11.00")));
    ASSERT_EQ(posted_status(terminal, header), 'G');

    // Report 05 to the terminal: frames of three lines up to the end frame (marker 3).
    terminal.send(5, type1(12, {5, 0, 0, 0}));
    std::vector<std::string> lines;
    for (;;) {
        ASSERT_TRUE(terminal.answer(m));
        if (m.m_length != 134) continue;
        for (int i = 0; i < 3; ++i) lines.emplace_back(reinterpret_cast<char*>(m.m_mesg + 5 + 40 * i), 40);
        if (m.m_mesg[0] == 3) break;
    }
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], " 05 Performance STATEMENT by   FACILITY ");
    // Both items fall to the sales group's Other (the demo site defines no sales groups): two
    // units, 19.95, all of the sales.
    EXPECT_EQ(lines[3], std::string("    Other    ") + "    2" + "    19.95" + std::string(7, ' ') + " 100.0");
    // The tax of the closed header.
    bool tax = false;
    for (const std::string& l : lines) tax |= l == std::string("    Tax      ") + std::string(5, ' ') + "     1.60" + std::string(13, ' ');
    EXPECT_TRUE(tax);

    terminal.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

// The command a terminal sends before it fetches the data base (function 12, number 98, sub-code
// 0): the running file server copies POS-R and its index to POS-B and POS-B.XXX, and serves
// record reads from POS-R again afterwards.
TEST_F(DemoSiteTest, TheBackupCommandCopiesTheDataBaseAndReadsGoOn) {
    Spawned ts;
    start_ts(ts);
    Link terminal;
    frames::CTermMsg m;
    ASSERT_TRUE(link_terminal(terminal, &m)) << ts_out();
    const fsys::path pos = site.path() / "C" / "Pos";
    ASSERT_FALSE(fsys::exists(pos / "POS-B"));
    terminal.send(5, type1(12, {98, 0, 0, 0}));
    ASSERT_TRUE(poll_for([&] { return fsys::exists(pos / "POS-B.XXX"); }, 30000));
    // Answers to the reads of the start-up poll may still be on their way: the one wanted carries
    // its key.
    terminal.send(5, read_request("1811002"));
    ASSERT_TRUE(poll_for([&] {
        return reply(terminal, 2, 263, &m, 500) && std::string(reinterpret_cast<char*>(m.m_mesg + 5), 7) == "1811002";
    }, 30000));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.m_mesg + 5 + 22), 12), "CHEESEBURGER");

    terminal.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
    // With the file server gone the data base stands closed, as it did for the copy.
    EXPECT_EQ(testsupport::read_file(pos / "POS-B"), testsupport::read_file(pos / "POS-R"));
    EXPECT_EQ(testsupport::read_file(pos / "POS-B.XXX"), testsupport::read_file(pos / "POS-R.XXX"));
}

}  // namespace
}  // namespace pos::fs::e2e
