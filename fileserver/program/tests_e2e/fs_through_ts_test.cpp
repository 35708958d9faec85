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

// The position flag of the message that ends an order's lines (function 5), or -1 when none came
// within `limit_ms` of the request; the lines before it are counted.
int lines_end(Link& terminal, std::int64_t limit_ms, int* lines) {
    const auto deadline = platform::monotonic_ms() + limit_ms;
    frames::CTermMsg m;
    *lines = 0;
    for (;;) {
        const auto left = deadline - platform::monotonic_ms();
        if (left <= 0 || !terminal.answer(m, static_cast<int>(left))) return -1;
        if (m.m_length != 134) continue;
        if (m.m_mesg[0] == 3 || m.m_mesg[0] == 4) return m.m_mesg[0];
        ++*lines;
    }
}

// An order's lines from the archived days (function 5, second word 11 to 19 for ORDER1.QUE to
// ORDER9.QUE): the days that are kept send the order's lines, the days that are not are answered
// with the end message of an order without lines (flag 4), each within the terminal's wait for a
// reply.
TEST_F(DemoSiteTest, AnArchivedDayThatIsNotKeptIsAnsweredWithinTheTerminalsWait) {
    // The terminal's wait for a reply: a first look and 99 more 50 ms apart.
    constexpr std::int64_t kTerminalWaitMs = 4950;
    Spawned ts;
    start_ts(ts);
    Link terminal;
    frames::CTermMsg m;
    ASSERT_TRUE(link_terminal(terminal, &m)) << ts_out();
    std::string order;
    std::vector<std::uint8_t> header;
    ASSERT_TRUE(open_order(terminal, order, header));
    std::memcpy(header.data() + 99, "002000002", 9);
    header[110] = '1';
    terminal.send(5, type1(4, header));
    terminal.send(5, transaction(2, 1, order_line(order, "101", "CLASSIC ", "    8.95")));
    terminal.send(5, transaction(1, 2, order_line(order, "201", "MARGHER ", "   11.00")));
    ASSERT_EQ(posted_status(terminal, header), 'G');
    // The posted header, as the order queue holds it, with its line pointers.
    const std::string queue = testsupport::read_file(pos_dir / "order.que");
    std::vector<std::uint8_t> posted;
    for (std::size_t at = 128; at + 128 <= queue.size() && queue[at] != '\x1a'; at += 128)
        if (queue[at + 8] == '0' && queue.compare(at + 20, 6, order) == 0)
            posted.assign(queue.begin() + static_cast<long>(at), queue.begin() + static_cast<long>(at) + 128);
    ASSERT_EQ(posted.size(), 128u);
    // Days 1 to 7 are kept (today's queue stands in for each); 8 and 9 are not.
    for (int day = 1; day <= 7; ++day)
        fsys::copy_file(pos_dir / "order.que", pos_dir / ("ORDER" + std::to_string(day) + ".QUE"),
                        fsys::copy_options::overwrite_existing);
    struct Case {
        std::uint16_t word;
        int lines;
        int end_flag;
    };
    const Case cases[] = {{11, 2, 3}, {17, 2, 3}, {18, 0, 4}, {19, 0, 4}, {13, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("word " + std::to_string(c.word));
        std::vector<std::uint8_t> request(4);
        frames::put_u16(request.data(), 0);
        frames::put_u16(request.data() + 2, c.word);
        request.insert(request.end(), posted.begin(), posted.end());
        terminal.send(5, type1(5, request));
        int lines = 0;
        EXPECT_EQ(lines_end(terminal, kTerminalWaitMs, &lines), c.end_flag) << ts_out();
        EXPECT_EQ(lines, c.lines);
    }
    terminal.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

// Opens `order` at terminal `terminal` for operator `op` (function 3): the reply's status word
// and header; false when no reply came.
bool open_at(Link& link, std::uint16_t terminal, const std::string& order, const std::string& op,
             std::uint16_t* status, std::vector<std::uint8_t>* header) {
    std::vector<std::uint8_t> p(order.begin(), order.end());
    p.insert(p.end(), op.begin(), op.end());
    link.send(terminal, type1(3, p));
    frames::CTermMsg m;
    if (!await_reply(link, 3, 132, &m)) return false;
    *status = get_u16(m.m_mesg + 7);
    header->assign(m.m_mesg + 9, m.m_mesg + 137);
    return true;
}

// The order's status as `terminal` polls it: asked again until 'G' or '?' comes, the last letter.
char polled_status(Link& link, std::uint16_t terminal, const std::vector<std::uint8_t>& header) {
    const std::vector<std::uint8_t> id(header.begin(), header.begin() + 26);
    frames::CTermMsg m;
    char letter = 0;
    poll_for([&] {
        link.send(terminal, type1(14, id));
        if (!await_reply(link, 3, 1, &m, 2000)) return false;
        letter = static_cast<char>(m.m_mesg[5]);
        return letter == 'G' || letter == '?';
    }, 30000);
    return letter;
}

// Terminal 4 holds its order open at the tender screen (an open order of operator 1001) while a
// script speaking terminal 5's frames sends orders 001011 to 001014, each opened for an operator
// in turn. Operator 1001's opens are answered as held at another terminal; whatever the open
// answers, terminal 5 is never handed terminal 4's order or any order but the one it asked for,
// and each of its orders is posted under its own number with its own line, its header and line
// in ORDER.QUE; the orders of the other operators are polled as 'G'.
TEST_F(DemoSiteTest, AnOrderHeldAtOneTerminalNeverStopsAnotherTerminalsOrders) {
    Spawned ts;
    start_ts(ts);
    Link t4;
    frames::CTermMsg m;
    ASSERT_TRUE(poll_for([&] { return t4.connect(port); }));
    // Terminal 4 waits until the file server answers its read of the menu's first item.
    ASSERT_TRUE(poll_for([&] {
        t4.send(4, read_request("1811001"));
        return reply(t4, 2, 263, &m, 500);
    }, 30000)) << ts_out();
    Link t5;
    ASSERT_TRUE(poll_for([&] { return t5.connect(port); }));

    t4.send(4, type1(8, {}));
    ASSERT_TRUE(reply(t4, 3, 6, &m));
    const std::string held(reinterpret_cast<char*>(m.m_mesg + 5), 6);
    std::uint16_t status = 0;
    std::vector<std::uint8_t> held_header;
    ASSERT_TRUE(open_at(t4, 4, held, "1001", &status, &held_header));
    ASSERT_LE(status, 1) << "terminal 4's own order";

    struct Case {
        const char* order;
        const char* op;
        std::uint16_t open_status;  // 1 a new order, 2 held at another terminal
    };
    const Case cases[] = {
        {"001011", "1002", 1},
        {"001012", "1001", 2},
        {"001013", "1001", 2},
        {"001014", "1003", 1},
    };
    for (const Case& c : cases) {
        const std::string order = c.order;
        SCOPED_TRACE("order " + order + " of operator " + c.op);
        std::vector<std::uint8_t> header;
        ASSERT_TRUE(open_at(t5, 5, order, c.op, &status, &header));
        EXPECT_EQ(status, c.open_status);
        EXPECT_EQ(std::string(header.begin() + 20, header.begin() + 26), order) << "the header of another order";
        std::memcpy(header.data() + 99, "001000001", 9);
        header[110] = '1';
        t5.send(5, type1(4, header));
        t5.send(5, transaction(1, 1, order_line(order, "101", "CLASSIC ", "    8.95")));
        // An order opened as held elsewhere came back without a record number, so its poll
        // cannot name the posted order ('?'); its lines are never refused ('X') all the same.
        const char letter = polled_status(t5, 5, header);
        if (c.open_status == 2) {
            EXPECT_NE(letter, 'X');
        } else {
            EXPECT_EQ(letter, 'G');
        }
        const std::string queue = testsupport::read_file(pos_dir / "order.que");
        bool header_queued = false;
        bool line_queued = false;
        for (std::size_t at = 128; at + 128 <= queue.size() && queue[at] != '\x1a'; at += 128) {
            if (queue.compare(at + 20, 6, order) != 0) continue;
            header_queued |= queue[at + 8] == '0';
            line_queued |= queue[at + 8] == '1' && queue.compare(at + 30, 3, "101") == 0;
        }
        EXPECT_TRUE(header_queued && line_queued) << "order " << order << " not in ORDER.QUE";
    }
    // Terminal 4's order is still its own: held, not posted by another terminal.
    const std::string queue = testsupport::read_file(pos_dir / "order.que");
    for (std::size_t at = 128; at + 128 <= queue.size() && queue[at] != '\x1a'; at += 128)
        EXPECT_FALSE(queue[at + 8] == '1' && queue.compare(at + 20, 6, held) == 0) << queue.substr(at, 126);
    t4.close();
    t5.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

// The short answer of a served request (two zero bytes); other frames on the way are passed over.
bool short_answer(Link& link) {
    const auto deadline = platform::monotonic_ms() + 60000;
    for (;;) {
        const auto left = deadline - platform::monotonic_ms();
        frames::CTermMsg m;
        if (left <= 0 || !link.answer(m, static_cast<int>(left))) return false;
        if (m.m_length == 2 && m.m_mesg[0] == 0 && m.m_mesg[1] == 0) return true;
    }
}

// CLASSIC's price 1 in the item file the terminals load: its entry found by code and name.
std::int32_t classic_in_item_file(const fsys::path& file) {
    const std::string image = testsupport::read_file(file);
    const std::size_t at = image.find("11001CLASSIC BURGER");
    if (at == std::string::npos || at + 69 > image.size()) return -1;
    return static_cast<std::int32_t>(platform::get_u32(reinterpret_cast<const std::uint8_t*>(image.data() + at + 65)));
}

// A manager's PLU editor at terminal 5 stores CLASSIC at 9.25 (the write drops the item file),
// then tells the file server the PLUs were saved: it answers, and the item file is there again
// with 9.25 in it for the next download.
TEST_F(DemoSiteTest, ThePluEditorsSavedNoticeRebuildsTheItemFileAndIsAnswered) {
    Spawned ts;
    start_ts(ts);
    Link terminal;
    frames::CTermMsg m;
    ASSERT_TRUE(link_terminal(terminal, &m)) << ts_out();
    std::vector<std::uint8_t> record(m.m_mesg + 5, m.m_mesg + 5 + 256);
    ASSERT_EQ(std::string(reinterpret_cast<char*>(record.data()), 7), "1811001");
    platform::put_u32(record.data() + 122, 925);
    record.push_back(0);
    record.push_back(0);  // record number 0: stored by its key
    terminal.send(5, type1(9, record));
    ASSERT_TRUE(short_answer(terminal)) << "the write was not answered";
    const fsys::path item_file = site.path() / "C" / "TDRIVE" / "PLUFILE.DAT";
    EXPECT_FALSE(fsys::exists(item_file));

    terminal.send(5, type1(96, {}));
    ASSERT_TRUE(short_answer(terminal)) << "the saved notice was not answered\n" << ts_out();
    ASSERT_TRUE(fsys::exists(item_file));
    EXPECT_EQ(classic_in_item_file(item_file), 925);
    terminal.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

}  // namespace
}  // namespace pos::fs::e2e
