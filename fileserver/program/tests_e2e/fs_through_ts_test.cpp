// The demo site as the README runs it: TKV_TS starts TKV_FS; a terminal speaking raw frames
// reads items and sends an order, which is posted and polled as "G".
#include <iostream>

#include "fileserver/program/tests_e2e/fs_e2e_harness.h"
#include "platform/single_instance.h"

namespace pos::fs::e2e {

namespace {

TEST_F(DemoSiteTest, TerminalServerStartsTheFileServerAndAnOrderIsPosted) {
    Spawned ts;
    start_ts(ts);
    Link terminal;
    ASSERT_TRUE(poll_for([&] { return terminal.connect(port); }));

    // Items are read once the file server has registered.
    frames::CTermMsg m;
    const auto started = platform::monotonic_ms();
    ASSERT_TRUE(poll_for([&] {
        terminal.send(5, read_request("1811001"));
        return reply(terminal, 2, 263, &m, 500);
    }, 30000)) << testsupport::read_file(site.path() / "ts.out");
    std::cout << "file server answering " << platform::monotonic_ms() - started << " ms after the start\n";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.m_mesg + 5 + 22), 14), "CLASSIC BURGER");

    // A number, the order opened, its header and two lines through the spool, then its status.
    terminal.send(5, type1(8, {}));
    ASSERT_TRUE(reply(terminal, 3, 6, &m));
    const std::string order(reinterpret_cast<char*>(m.m_mesg + 5), 6);
    terminal.send(5, type1(3, [&] {
        std::vector<std::uint8_t> p(order.begin(), order.end());
        for (char c : std::string("0042")) p.push_back(static_cast<std::uint8_t>(c));
        return p;
    }()));
    ASSERT_TRUE(reply(terminal, 3, 132, &m));
    std::vector<std::uint8_t> header(m.m_mesg + 9, m.m_mesg + 137);
    std::memcpy(header.data() + 26, "102", 3);
    std::memcpy(header.data() + 45, "   20.50    1.64", 16);
    std::memcpy(header.data() + 99, "002000002", 9);
    header[110] = '1';
    terminal.send(5, type1(4, header));
    terminal.send(5, transaction(2, 1, order_line(order, "101", "CLASSIC ", "    8.95")));
    terminal.send(5, transaction(1, 2, order_line(order, "201", "MARGHER ", "   11.00")));

    EXPECT_EQ(posted_status(terminal, header), 'G');
    std::string queue = testsupport::read_file(pos_dir / "order.que");
    bool posted = false;
    for (std::size_t at = 128; at + 128 <= queue.size() && queue[at] != '\x1a'; at += 128) {
        posted |= queue[at + 8] == '0' && queue.compare(at + 20, 6, order) == 0 && queue.compare(at + 99, 3, "002") == 0;
    }
    EXPECT_TRUE(posted);

    // Closing the terminal server stops the file server too.
    terminal.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
    EXPECT_TRUE(poll_for([] { return !platform::SingleInstance::is_held("OnlyOneTKV_FS"); }, 60000));
    EXPECT_EQ(testsupport::read_file(pos_dir / "order.que").substr(5, 5), "CLOSE");
}

}  // namespace
}  // namespace pos::fs::e2e
