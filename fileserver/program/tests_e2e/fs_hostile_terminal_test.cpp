// Both real servers on the demo site (TKV_TS starts TKV_FS; terminal 4 is the site's control
// terminal) and terminal 5, which is not, doing what no terminal may: filling the day's queue with
// requests, writing over another terminal's order and the queue's header, starting programs on the
// server, locking the other terminals out with connections, reaching files outside the folders
// its names are mapped to, flooding the console with refusals, asking for reports that do not
// exist or a second closing, and holding another terminal's order up behind its reports. Each is
// refused or bounded, the refusals are logged within their bound, and terminal 4 keeps posting
// orders throughout.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <mutex>
#include <thread>

#include "fileserver/program/tests_e2e/fs_e2e_harness.h"
#include "common/keyeddb/keyed_files.h"
#include "common/keyeddb/testsupport/site_record_edit.h"
#include "common/services/refusal_log.h"
#include "platform/byte_order.h"
#include "platform/paths.h"

namespace pos::fs::e2e {
namespace {

constexpr std::size_t kQueueRecord = 128;

std::vector<std::uint8_t> words(std::initializer_list<int> list) {
    std::vector<std::uint8_t> b;
    for (int w : list) {
        b.push_back(static_cast<std::uint8_t>(w & 0xFF));
        b.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
    }
    return b;
}

std::vector<std::uint8_t> type2(int source, int fun, int subfun, int flag, int rec_no,
                                const std::string& message, const std::vector<std::uint8_t>& data = {}) {
    std::vector<std::uint8_t> b = {0,
                                   static_cast<std::uint8_t>(source),
                                   static_cast<std::uint8_t>(fun),
                                   static_cast<std::uint8_t>(subfun),
                                   static_cast<std::uint8_t>(flag),
                                   static_cast<std::uint8_t>(rec_no & 0xFF),
                                   static_cast<std::uint8_t>(rec_no >> 8),
                                   static_cast<std::uint8_t>(message.size())};
    b.insert(b.end(), message.begin(), message.end());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

std::size_t count_of(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// Reads a terminal's answers on a thread of its own while the test sends: the end frames (marker
// 3 in a 134-byte frame, the end of a report) and every frame are counted.
class Drain {
  public:
    explicit Drain(Link& link) : link_(link), thread_([this] { run(); }) {}
    ~Drain() { stop(); }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    long frames() const { return frames_; }
    long end_frames() const { return end_frames_; }

  private:
    void run() {
        frames::CTermMsg m;
        while (!stop_) {
            if (!link_.receive(m, 100)) continue;
            ++frames_;
            if (m.m_length == 134 && m.m_mesg[0] == 3) ++end_frames_;
        }
    }
    Link& link_;
    std::atomic<bool> stop_{false};
    std::atomic<long> frames_{0};
    std::atomic<long> end_frames_{0};
    std::thread thread_;
};

class HostileTerminal : public DemoSiteTest {
  protected:
    void start(Spawned& ts, const std::vector<std::string>& extra_env = {}) {
        std::vector<std::string> env = {"POS_PORT=" + std::to_string(port), "POS_CONSOLE_STATUS=1"};
        env.insert(env.end(), extra_env.begin(), extra_env.end());
        ASSERT_TRUE(ts.start(pos_dir / "TKV_TS", {}, pos_dir, env, site.path() / "ts.out"));
    }

    // A terminal linked and served: its read of the menu's first item answered.
    void link(Link& terminal, std::uint16_t addr) {
        frames::CTermMsg m;
        ASSERT_TRUE(link_terminal(terminal, &m, addr)) << ts_out();
    }

    // An order of terminal `addr` opened, sent with one line and confirmed ('G'); its number.
    std::string post_order(Link& terminal, std::uint16_t addr, bool closed) {
        frames::CTermMsg m;
        terminal.send(addr, type1(8, {}));
        EXPECT_TRUE(reply(terminal, 3, 6, &m, 30000)) << ts_out();
        const std::string order(reinterpret_cast<char*>(m.m_mesg + 5), 6);
        std::vector<std::uint8_t> open(order.begin(), order.end());
        for (char c : std::string("0042")) open.push_back(static_cast<std::uint8_t>(c));
        terminal.send(addr, type1(3, open));
        EXPECT_TRUE(reply(terminal, 3, 132, &m, 30000)) << ts_out();
        std::vector<std::uint8_t> header(m.m_mesg + 9, m.m_mesg + 137);
        std::memcpy(header.data() + 99, "001000001", 9);
        if (closed) header[39] = '1';
        auto line = order_line(order, "11001", "CLASSIC ", "    8.95");
        char who[6];
        std::snprintf(who, sizeof who, "%02d", addr);
        std::memcpy(line.data() + 16, who, 2);
        terminal.send(addr, type1(4, header));
        terminal.send(addr, transaction(1, 1, line));
        const std::vector<std::uint8_t> id(header.begin(), header.begin() + 26);
        EXPECT_TRUE(poll_for(
            [&] {
                terminal.send(addr, type1(14, id));
                return reply(terminal, 3, 1, &m, 2000) && m.m_mesg[5] == 'G';
            },
            30000))
            << ts_out();
        EXPECT_TRUE(poll_for([&] { return header_record(order) > 0; }))
            << "order " << order << " not in ORDER.QUE";
        return order;
    }

    std::string queue() const { return testsupport::read_file(platform::resolve_path("C:\\Pos\\order.que")); }
    // The record number of the order's header in ORDER.QUE, 0 when none.
    long header_record(const std::string& order) const {
        const std::string f = queue();
        for (std::size_t at = kQueueRecord; at + kQueueRecord <= f.size() && f[at] != '\x1a';
             at += kQueueRecord)
            if (f[at + 8] == '0' && f.compare(at + 20, 6, order) == 0)
                return static_cast<long>(at / kQueueRecord) + 1;
        return 0;
    }
    std::string record(long n) const {
        return queue().substr(static_cast<std::size_t>(n - 1) * kQueueRecord, kQueueRecord);
    }

    // Lines of the console (TKV_TS's and TKV_FS's output) holding `text`, at most the refusals'
    // bound per window over `elapsed_ms` (and one window more for the one the flood began in).
    void expect_within_the_bound(const std::string& text, std::int64_t elapsed_ms,
                                 const std::string& also = std::string()) {
        const std::string out = ts_out();
        const std::size_t lines = count_of(out, text) + (also.empty() ? 0 : count_of(out, also));
        const std::size_t bound = static_cast<std::size_t>(shared::kRefusalsLogged) *
                                  static_cast<std::size_t>(elapsed_ms / shared::kRefusalWindowMs + 2);
        EXPECT_GE(lines, 1u) << text;
        EXPECT_LE(lines, bound) << text;
    }
};

// Function 12 from terminal 5 without pause: a report that exists, numbers that name none. The day's
// queue keeps one control record for the report and none for the others; orders go on.
TEST_F(HostileTerminal, CommandRequestsCannotFillTheDaysQueue) {
    Spawned ts;
    start(ts);
    Link t4, t5;
    link(t4, 4);
    link(t5, 5);
    post_order(t4, 4, false);
    const std::string before = queue();
    auto control_records = [&] {
        std::size_t n = 0;
        const std::string f = queue();
        for (std::size_t at = kQueueRecord; at + kQueueRecord <= f.size() && f[at] != '\x1a';
             at += kQueueRecord)
            if (f[at + 8] == '3' && f.compare(at + 16, 2, "05") == 0) ++n;
        return n;
    };
    constexpr int kRequests = 3000;
    const std::int64_t from = platform::monotonic_ms();
    {
        Drain answers(t5);
        const int numbers[] = {29, 32767, 0, 45, -1, 150};
        for (int i = 0; i < kRequests; ++i) ASSERT_TRUE(t5.send(5, type1(12, words({numbers[i % 6], i}))));
        // Every request is answered: one end frame each.
        ASSERT_TRUE(poll_for([&] { return answers.end_frames() >= kRequests; }, 120000))
            << answers.end_frames() << " answered\n"
            << ts_out();
        // Terminal 4 posts an order while terminal 5 is at it, and after.
        post_order(t4, 4, true);
    }
    const std::int64_t elapsed = platform::monotonic_ms() - from;
    EXPECT_EQ(control_records(), 1u);
    // The queue took terminal 4's orders and the one record, nothing else.
    const std::string orders = post_order(t4, 4, false);
    EXPECT_GT(header_record(orders), 0);
    EXPECT_LT(queue().find('\x1a', kQueueRecord * 2),
              before.find('\x1a', kQueueRecord * 2) + 16 * kQueueRecord);
    expect_within_the_bound("refused from address 5: no report of that number", elapsed);
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

// Function 25 from terminal 5 over terminal 4's closed order, over the queue's header record and
// as an append: each refused with the flag 2, the records as they were.
TEST_F(HostileTerminal, QueueRecordWritesOverOrdersAndTheHeaderAreRefused) {
    Spawned ts;
    start(ts);
    Link t4, t5;
    link(t4, 4);
    link(t5, 5);
    const std::string closed = post_order(t4, 4, true);
    const long at = header_record(closed);
    ASSERT_GT(at, 1);
    const std::string header_before = record(at), record1_before = record(1);
    std::vector<std::uint8_t> junk(128, ' ');
    junk[8] = '0';
    std::memcpy(junk.data() + 20, closed.data(), 6);
    std::memcpy(junk.data() + 45, "    0.01", 8);
    for (long q : {at, 1L, 0L}) {
        std::vector<std::uint8_t> data = {static_cast<std::uint8_t>(q), static_cast<std::uint8_t>(q >> 8), 0,
                                          0};
        data.insert(data.end(), junk.begin(), junk.end());
        t5.send(5, type2(5, 25, 0, 0, 0, "", data));
        frames::CTermMsg m;
        ASSERT_TRUE(
            poll_for([&] { return t5.answer(m, 1000) && m.m_length == 136 && m.m_mesg[2] == 25; }, 60000))
            << q << ts_out();
        EXPECT_EQ(m.m_mesg[4], 2) << "refused: " << q;
    }
    EXPECT_EQ(record(at), header_before);
    EXPECT_EQ(record(1).substr(0, 100), record1_before.substr(0, 100));
    EXPECT_TRUE(poll_for([&] {
        return ts_out().find("Function 25 (write queue record " + std::to_string(at) +
                             ", sub-function 0) refused from address 5") != std::string::npos;
    })) << ts_out();
    post_order(t4, 4, false);
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

// Function 17 from terminal 5 (not a control terminal) and, for the programs the site starts
// itself, from the control terminal 4 too: refused, nothing started.
TEST_F(HostileTerminal, OnlyControlTerminalsStartProgramsAndNeverTheSitesOwn) {
    site.write("C/Pos/YY.Bat", "echo ran >> yy.ran\n");
    site.write("C/Pos/note.bat", "echo \"$@\" >> note.ran\n");
    Spawned ts;
    start(ts);
    Link t4, t5;
    link(t4, 4);
    link(t5, 5);
    auto command = [&](Link& t, std::uint16_t addr, const std::string& text) {
        t.send(addr, type2(addr, 17, 0, 0, 0, text));
        frames::CTermMsg m;
        EXPECT_TRUE(
            poll_for([&] { return t.answer(m, 1000) && m.m_length == 8 && m.m_mesg[2] == 17; }, 60000))
            << text << ts_out();
        return m.m_mesg[4];
    };
    EXPECT_EQ(command(t5, 5, "YY.Bat"), 2);
    EXPECT_EQ(command(t5, 5, "TKV_FS -ADDR 3 -PORT 1 -IP 127.0.0.1"), 2);
    EXPECT_EQ(command(t5, 5, "note.bat from-5"), 2);
    EXPECT_EQ(command(t4, 4, "TKV_TS -TEST"), 2);
    EXPECT_EQ(command(t4, 4, "yy.bat"), 2);
    // A control terminal starts a program of the site's own folder with its arguments.
    EXPECT_EQ(command(t4, 4, "note.bat from-4"), 0);
    EXPECT_TRUE(poll_for([&] { return site.read("C/Pos/note.ran") == "from-4\n"; }))
        << site.read("C/Pos/note.ran");
    post_order(t4, 4, false);
    EXPECT_FALSE(fsys::exists(pos_dir / "yy.ran"));
    const std::string out = ts_out();
    EXPECT_NE(out.find("Function 17 (start a program) refused from terminal 5"), std::string::npos) << out;
    EXPECT_NE(out.find("Command request refused from terminal 4: TKV_TS is started by the site only"),
              std::string::npos)
        << out;
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

// 47 connections from this machine, each naming terminal 5 with one frame, then terminal 4
// connects: each new connection has taken the place of the one before, and terminal 4 is served.
TEST_F(HostileTerminal, ConnectionsThatNamedATerminalNeverLockTheOthersOut) {
    Spawned ts;
    start(ts);
    Link t5;
    link(t5, 5);
    std::vector<std::unique_ptr<Link>> named;
    const std::int64_t from = platform::monotonic_ms();
    for (int i = 0; i < 47; ++i) {
        named.push_back(std::make_unique<Link>());
        ASSERT_TRUE(named.back()->connect(port));
        ASSERT_TRUE(named.back()->send(5, read_request("1811001")));
        frames::CTermMsg m;
        ASSERT_TRUE(reply(*named.back(), 2, 263, &m, 60000)) << i << ts_out();
    }
    // Every connection but the newest was closed by the server.
    for (std::size_t i = 0; i + 1 < named.size(); ++i) EXPECT_TRUE(named[i]->closed_by_peer(20000)) << i;
    Link t4;
    link(t4, 4);
    post_order(t4, 4, false);
    const std::int64_t elapsed = platform::monotonic_ms() - from;
    EXPECT_EQ(ts_out().find("too many connections"), std::string::npos) << ts_out();
    expect_within_the_bound("refused: terminal 5 connected again from Port: ", elapsed);
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

// With a shares folder under the site root, names beginning "\\..\" (and names that only a link
// takes out of their folder) reach nothing: not through the terminal server's file functions, not
// through the file server's, from terminal 5 or from the control terminal.
TEST_F(HostileTerminal, NoNameLeavesTheFolderItIsMappedTo) {
    site.write("shares/SERVER2/C/Pos/menu.txt", "the other server's menu");
    Spawned ts;
    start(ts);
    Link t4, t5;
    link(t4, 4);
    link(t5, 5);
    const std::string registry = site.read("registry/HKLM.reg");
    ASSERT_FALSE(registry.empty());
    const std::string up = "\\\\..\\registry\\HKLM.reg";
    frames::CTermMsg m;
    // Terminal server, function 12: the failure answer, no bytes of the file.
    t5.send(5, type2(5, 12, 0, 0, 1, up));
    ASSERT_TRUE(poll_for([&] { return t5.answer(m, 1000) && m.m_mesg[2] == 12; }, 60000)) << ts_out();
    EXPECT_EQ(m.m_length, 8);
    EXPECT_EQ(m.m_mesg[4], 2);
    // Function 13 from the control terminal: nothing stored there, nor into the run folder.
    for (const std::string& name : {up, std::string("\\\\..\\run\\planted.lock")}) {
        t4.send(4, type2(4, 13, 0, 2, 1, name, std::vector<std::uint8_t>{'x', 'y'}));
    }
    // Function 14 and the file server's checksum (18) and delete (14) from terminal 5.
    t5.send(5, type2(5, 18, 0, 0, 0x1234, up + std::string(1, '\0')));
    ASSERT_TRUE(poll_for([&] { return t5.answer(m, 1000) && m.m_mesg[2] == 18; }, 60000)) << ts_out();
    EXPECT_EQ(frames::get_u16(m.m_mesg + 5), 0) << "checksum of nothing";
    // The other server's share is still reached through its own name.
    t5.send(5, type2(5, 12, 0, 0, 1, "\\\\SERVER2\\C\\Pos\\menu.txt"));
    ASSERT_TRUE(poll_for([&] { return t5.answer(m, 1000) && m.m_mesg[2] == 12; }, 60000)) << ts_out();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.m_mesg + 8), m.m_length - 8), "the other server's menu");
    post_order(t4, 4, false);
    EXPECT_EQ(site.read("registry/HKLM.reg"), registry);
    EXPECT_FALSE(fsys::exists(site.path() / "run" / "planted.lock"));
    EXPECT_NE(ts_out().find("File: " + up + " refused ... Function: 13 from terminal 4"), std::string::npos)
        << ts_out();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

// The files that keep the day's cards for settlement (the charge queue and its earlier day, the
// cleaned copy, the deposit file and its archive, the credit program's exchange files) are read by
// no terminal, control terminal or not, by whatever name and function a terminal asks; the files a
// terminal reads from the server (its documents, the order queue, its journal and the data base)
// are sent to both.
TEST_F(HostileTerminal, FilesWithCardDataAreSentToNoTerminal) {
    const std::string card = "4111111111111111=2612101123456789";
    for (const char* rel : {"C/Pos/Charge1.que", "C/Pos/CLEAN.QUE", "C/Pos/Credit.Dat", "C/Pos/Deposits/C261217.001",
                            "C/Pos/Deposits/east/C261218.001", "C/Pos/pmtrequest.dat", "C/Pos/CRHELD2.05"})
        site.write(rel, "K1.Z " + card + "\r\n");
    Spawned ts;
    start(ts);
    Link t4, t5;
    link(t4, 4);
    link(t5, 5);
    // The order queue, its journal and the charge queue hold the day's first order.
    post_order(t4, 4, false);
    const std::string charges = testsupport::read_file(platform::resolve_path("C:\\Pos\\CHARGE.QUE"));
    ASSERT_FALSE(charges.empty());
    struct Case {
        std::string name;
        bool sent;
    };
    const Case cases[] = {
        {"CHARGE.QUE", false},
        {"c:\\pos\\charge.que", false},
        {"Charge1.que", false},
        {"CLEAN.QUE", false},
        {"Credit.Dat", false},
        {"Deposits\\C261217.001", false},
        {"C:\\Pos\\Deposits\\east\\C261218.001", false},
        {"pmtrequest.dat", false},
        {"CRHELD2.05", false},
        {"ORDER.QUE", true},
        {"OrderQ.Seq", true},
        {"POS-R", true},
        {"TRAILER.DOC", true},
        {"MESAGE1.DOC", true},
    };
    for (const Case& c : cases) {
        const fsys::path file = platform::resolve_path(c.name[1] == ':' ? c.name : "C:\\Pos\\" + c.name);
        const std::string bytes = testsupport::read_file(file);
        ASSERT_FALSE(bytes.empty()) << c.name;
        for (auto [t, addr] : {std::pair<Link*, std::uint16_t>{&t4, 4}, {&t5, 5}}) {
            SCOPED_TRACE(c.name + " to terminal " + std::to_string(addr));
            frames::CTermMsg m;
            t->send(addr, type2(addr, 12, 0, 0, 1, c.name));
            ASSERT_TRUE(poll_for([&] { return t->answer(m, 1000) && m.m_mesg[2] == 12; }, 60000)) << ts_out();
            const std::string data(reinterpret_cast<char*>(m.m_mesg + 8), m.m_length - 8);
            if (c.sent) {
                ASSERT_GE(data.size(), std::min<std::size_t>(bytes.size(), 64));
                EXPECT_EQ(data.substr(0, 64), bytes.substr(0, 64));
            } else {
                EXPECT_EQ(m.m_length, 8);
                EXPECT_EQ(m.m_mesg[4], 2) << "the answer of a file that is not there";
            }
        }
    }
    // The program-block read (10/10), the time-queue read (23) and the file server's queue-record
    // read (20) of the charge queue: nothing of it comes.
    for (auto [t, addr] : {std::pair<Link*, std::uint16_t>{&t4, 4}, {&t5, 5}}) {
        SCOPED_TRACE("terminal " + std::to_string(addr));
        frames::CTermMsg m;
        t->send(addr, type2(addr, 10, 10, 0, 1, " CHARGE  QUE"));
        ASSERT_TRUE(poll_for([&] { return t->answer(m, 1000) && m.m_mesg[2] == 10; }, 60000)) << ts_out();
        EXPECT_EQ(m.m_mesg[4], 3) << "nothing read";
        EXPECT_EQ(std::string(reinterpret_cast<char*>(m.m_mesg + 8), m.m_length - 8).find(charges.substr(0, 64)),
                  std::string::npos);
        std::string name = "CHARGE.QUE";
        name.resize(20, '\0');
        t->send(addr, type2(addr, 23, 0, 0, 2, name));
        ASSERT_TRUE(poll_for([&] { return t->answer(m, 1000) && m.m_mesg[2] == 23; }, 60000)) << ts_out();
        EXPECT_EQ(m.m_length, 8);
        EXPECT_EQ(m.m_mesg[4], 2);
        t->send(addr, type2(addr, 20, 10, 0, 0, std::string("\x01\x00\x00\x00", 4)));
        ASSERT_TRUE(poll_for([&] { return t->answer(m, 1000) && m.m_mesg[2] == 20; }, 60000)) << ts_out();
        EXPECT_EQ(std::string(reinterpret_cast<char*>(m.m_mesg + 8), 128), std::string(128, '\x1a'));
    }
    EXPECT_NE(ts_out().find("File: Credit.Dat refused ... Function: 12 from terminal 4, it holds card data"),
              std::string::npos)
        << ts_out();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

// Refusals without pause (function 24 naming ORDER.QUE, claims of the file server's address):
// the console takes at most the bound's lines, with the count of the rest.
TEST_F(HostileTerminal, AFloodOfRefusalsStaysWithinTheBound) {
    Spawned ts;
    start(ts);
    Link t4, t5;
    link(t4, 4);
    link(t5, 5);
    const std::size_t console_before = ts_out().size();
    const std::int64_t from = platform::monotonic_ms();
    constexpr int kRequests = 3000;
    {
        Drain answers(t5);
        std::string name = "ORDER.QUE";
        name.resize(20, '\0');
        for (int i = 0; i < kRequests; ++i)
            ASSERT_TRUE(t5.send(5, type2(5, 24, 0, 0, 2, name, std::vector<std::uint8_t>(128, 'R'))));
        ASSERT_TRUE(poll_for([&] { return answers.frames() >= kRequests; }, 120000)) << answers.frames();
    }
    // The claims come as fast as the server takes them: a busy machine accepts them late, and the
    // refusals' bound is counted over the time they took.
    for (int i = 0; i < 200; ++i) {
        platform::TcpSocket s;
        ASSERT_TRUE(s.connect("127.0.0.1", port, 60000));
        const auto wire = frames::encode_frame([] {
            frames::CTermMsg m;
            m.m_addr = 3;
            m.set_body(std::vector<std::uint8_t>{0, 3, 11, 0, 0, 0, 0, 5, 'h', 'e', 'l', 'l', 'o'});
            return m;
        }());
        s.send_all(wire.data(), wire.size());
    }
    post_order(t4, 4, false);
    const std::int64_t elapsed = platform::monotonic_ms() - from;
    // One bound for both kinds: the claims came while the time-queue refusals had used it up.
    expect_within_the_bound("Time queue ORDER.QUE refused ... Function: 24", elapsed,
                            "File server address refused from 127.0.0.1");
    EXPECT_TRUE(
        poll_for([&] { return ts_out().find("more refusals not shown") != std::string::npos; }, 60000));
    // A few kilobytes: the bound's lines (about 100 bytes each) in each window, not one line for
    // each of the 3 200 refusals.
    const std::size_t windows = static_cast<std::size_t>(elapsed / shared::kRefusalWindowMs + 2);
    EXPECT_LT(ts_out().size() - console_before, windows * shared::kRefusalsLogged * 256 + 4096)
        << ts_out().substr(console_before);
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

// Follows the console file as it grows, on a thread of its own: each whole line that holds one of
// `parts`, with the time it was first seen.
class ConsoleLines {
  public:
    ConsoleLines(fsys::path file, std::vector<std::string> parts)
        : file_(std::move(file)), parts_(std::move(parts)), from_(testsupport::read_file(file_).size()),
          thread_([this] { run(); }) {}
    ~ConsoleLines() { stop(); }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    std::vector<std::pair<std::int64_t, std::string>> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    void run() {
        std::string pending;
        while (!stop_) {
            look(pending);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        look(pending);
    }
    void look(std::string& pending) {
        const std::string all = testsupport::read_file(file_);
        if (all.size() <= from_) return;
        pending += all.substr(from_);
        from_ = all.size();
        const std::int64_t now = platform::monotonic_ms();
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            for (const std::string& part : parts_) {
                if (line.find(part) != std::string::npos) {
                    std::lock_guard lock(mutex_);
                    lines_.emplace_back(now, line);
                    break;
                }
            }
        }
    }
    fsys::path file_;
    std::vector<std::string> parts_;
    std::size_t from_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::int64_t, std::string>> lines_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Terminal 5 asks the file server for what it refuses (records of the charge queue) for 25 s,
// thousands of times a second: the file server's console lines of refusals, its counts of those not shown
// included, are at most the bound's in any window of the bound's length (seen late by up to 2 s,
// as the console is looked at), and the count tells the refusals that were not shown.
TEST_F(HostileTerminal, TheFileServersRefusalsWithTheirCountsStayWithinTheBoundInEveryWindow) {
    Spawned ts;
    start(ts);
    Link t4, t5;
    link(t4, 4);
    link(t5, 5);
    ConsoleLines console(site.path() / "ts.out", {"TKV_FS: "});
    // 2 000 refusals a second for 25 s at most: a flood across three windows of the bound that
    // leaves the trace log small.
    constexpr std::int64_t kFloodMs = 25000;
    constexpr long kPerSecond = 2000;
    constexpr long kMostRequests = kPerSecond * kFloodMs / 1000;
    long sent = 0;
    {
        Drain answers(t5);
        const std::int64_t from = platform::monotonic_ms();
        auto paced = [&] { return sent < (platform::monotonic_ms() - from) * kPerSecond / 1000 + 20; };
        while (sent < kMostRequests && platform::monotonic_ms() - from < kFloodMs) {
            poll_for(paced, 1000);
            ASSERT_TRUE(t5.send(5, type2(5, 20, 10, 0, 0, std::string("\x01\x00\x00\x00", 4))));
            ++sent;
        }
        ASSERT_TRUE(poll_for([&] { return answers.frames() >= sent; }, 120000)) << answers.frames() << " of " << sent;
    }
    post_order(t4, 4, false);
    // The file server's refusal lines and counts: the refusals shown, and those counted.
    std::vector<std::pair<std::int64_t, std::string>> lines;
    long shown = 0, counted = 0;
    auto take = [&] {
        lines.clear();
        shown = counted = 0;
        for (const auto& l : console.lines()) {
            if (l.second.rfind("TKV_FS: ", 0) != 0) continue;
            if (l.second.find("more refusals not shown") != std::string::npos) {
                counted += std::atol(l.second.c_str() + 8);
            } else if (l.second.find("Function 20 (charge queue record") != std::string::npos) {
                ++shown;
            } else {
                continue;
            }
            lines.push_back(l);
        }
        return shown + counted >= sent;
    };
    // The count still owed comes once the bound has room again.
    EXPECT_TRUE(poll_for(take, 60000)) << shown << " shown, " << counted << " counted of " << sent;
    console.stop();
    ASSERT_GE(lines.size(), static_cast<std::size_t>(shared::kRefusalsLogged));
    const std::size_t bound = static_cast<std::size_t>(shared::kRefusalsLogged);
    for (std::size_t i = 0; i + bound < lines.size(); ++i)
        EXPECT_GE(lines[i + bound].first - lines[i].first, shared::kRefusalWindowMs - 2000)
            << bound + 1 << " lines from line " << i << ": " << lines[i].second << " ... " << lines[i + bound].second;
    std::cout << sent << " refused requests: " << shown << " lines shown, " << counted << " counted in "
              << lines.size() - static_cast<std::size_t>(shown) << " lines\n";
    EXPECT_EQ(shown + counted, sent);
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

// Report numbers below 0 are answered; a second closing request right after a closing is refused.
TEST_F(HostileTerminal, NegativeReportsAreAnsweredAndNoClosingFollowsAClosingAtOnce) {
    ASSERT_TRUE(kdb::testing::edit_site_record("001601", [](std::uint8_t* r) {
        platform::put_i16(r + 204, 9);  // any terminal may ask for the closing
        platform::put_i16(r + 208, 0);  // no automatic closing
    }));
    site.write("C/Pos/YY.Bat", "exit 0\n");
    Spawned ts;
    start(ts);
    Link t4, t5;
    link(t4, 4);
    link(t5, 5);
    frames::CTermMsg m;
    for (int number : {-1, -32768}) {
        t5.send(5, type1(12, words({number, 0})));
        EXPECT_TRUE(reply(t5, 3, 134, &m, 60000)) << number << ts_out();
    }
    // The first request closes the day; the second, as soon as the first is done, is refused.
    auto closing_answer = [&] {
        t5.send(5, type1(12, words({99, 0})));
        return poll_for([&] { return t5.answer(m, 1000) && m.m_length == 134 && m.m_mesg[0] == 3; }, 60000);
    };
    ASSERT_TRUE(closing_answer()) << ts_out();
    ASSERT_TRUE(poll_for([&] { return fsys::exists(platform::resolve_path("C:\\Pos\\Order1.que")); }, 120000))
        << ts_out();
    post_order(t4, 4, false);  // the new day serves orders
    const std::string archive = testsupport::read_file(platform::resolve_path("C:\\Pos\\Order1.que"));
    ASSERT_TRUE(closing_answer()) << ts_out();
    const fsys::path rp99 = platform::match_wildcard("C:\\Pos\\RP99*").front();
    EXPECT_NE(testsupport::read_file(rp99).find(" minutes ago, try later"), std::string::npos)
        << testsupport::read_file(rp99);
    post_order(t4, 4, false);
    EXPECT_EQ(testsupport::read_file(platform::resolve_path("C:\\Pos\\Order1.que")), archive)
        << "no second closing";
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

// Terminal 5 keeps 60 requests for the fuel report 70 in flight; terminal 4 asks for an order
// number once the file server has begun on them: its answer comes before the reports are done.
TEST_F(HostileTerminal, ATerminalsReportsNeverHoldAnotherTerminalsOrderBehindThem) {
    Spawned ts;
    start(ts);
    Link t4, t5;
    link(t4, 4);
    link(t5, 5);
    constexpr int kReports = 60;
    Drain reports(t5);
    for (int i = 0; i < kReports; ++i) ASSERT_TRUE(t5.send(5, type1(12, words({70, 0}))));
    ASSERT_TRUE(poll_for([&] { return reports.end_frames() >= 1; }, 30000)) << ts_out();
    t4.send(4, type1(8, {}));
    frames::CTermMsg m;
    ASSERT_TRUE(reply(t4, 3, 6, &m, 60000)) << ts_out();
    const long done_then = reports.end_frames();
    // Served in turns it waits for the report being made and perhaps one more; behind them all,
    // the last of them came at most a round of the terminal server before it.
    EXPECT_LT(done_then, kReports / 2) << "terminal 4 waited behind terminal 5's reports";
    std::cout << "terminal 4's order number came when " << done_then << " of terminal 5's " << kReports
              << " reports were done\n";
    ASSERT_TRUE(poll_for([&] { return reports.end_frames() >= kReports; }, 120000)) << reports.end_frames();
    reports.stop();
    post_order(t4, 4, false);
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

}  // namespace
}  // namespace pos::fs::e2e
