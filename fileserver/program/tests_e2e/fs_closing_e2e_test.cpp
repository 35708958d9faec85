// The end-of-day closing with the real TKV_TS and TKV_FS on a copy of the demo site, the clock
// pinned with POS_FAKE_TIME and the location's closing values set in its data base: the
// automatic closing at its time with a terminal's order posted before it, a terminal's request,
// and the file server ended (SIGKILL) at a step of the closing's plan, which its next start
// finishes.
#include <dirent.h>

#include <cctype>
#include <csignal>
#include <fstream>

#include "fileserver/program/tests_e2e/fs_e2e_harness.h"
#include "common/keyeddb/keyed_files.h"
#include "common/keyeddb/testsupport/site_record_edit.h"
#include "platform/byte_order.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "tools/printersim/printer_decoder.h"

namespace pos::fs::e2e {
namespace {

constexpr std::size_t kQueueRecord = 128;

struct ClosingValues {
    int permission = 9;
    int automatic = 0;
    int closing_time = 300;
};

// The process state letter of /proc/PID/stat ('T' stopped, 'Z' a zombie), 0 when it is gone;
// `parent` gets its parent's id.
char closing_process_state(pid_t pid, pid_t* parent = nullptr) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all;
    if (!std::getline(stat, all)) return 0;
    const std::size_t close = all.rfind(')');
    if (close == std::string::npos || close + 2 >= all.size()) return 0;
    char state = 0;
    int ppid = 0;
    std::sscanf(all.c_str() + close + 2, "%c %d", &state, &ppid);
    if (parent) *parent = ppid;
    return state;
}

std::string closing_process_name(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all;
    if (!std::getline(stat, all)) return {};
    const std::size_t open = all.find('('), close = all.rfind(')');
    return open == std::string::npos || close == std::string::npos ? std::string()
                                                                   : all.substr(open + 1, close - open - 1);
}

// The children of a process, by name ("" any).
std::vector<pid_t> children_of(pid_t parent, const std::string& name) {
    std::vector<pid_t> out;
    DIR* d = ::opendir("/proc");
    while (const dirent* e = d ? ::readdir(d) : nullptr) {
        const pid_t pid = std::atoi(e->d_name);
        pid_t ppid = 0;
        if (pid <= 0 || closing_process_state(pid, &ppid) == 0 || ppid != parent) continue;
        if (name.empty() || closing_process_name(pid) == name) out.push_back(pid);
    }
    if (d) ::closedir(d);
    return out;
}

class ClosingOnTheDemoSite : public DemoSiteTest {
  protected:
    // The location record's closing values, written into the site's data base before the start.
    void set_location(const ClosingValues& v) {
        ASSERT_TRUE(kdb::testing::edit_site_record("001601", [&](std::uint8_t* r) {
            platform::put_i16(r + 146, 7);
            platform::put_i16(r + 198, 10000);
            platform::put_i16(r + 204, static_cast<std::int16_t>(v.permission));
            platform::put_i16(r + 206, 0);
            platform::put_i16(r + 208, static_cast<std::int16_t>(v.automatic));
            platform::put_i16(r + 210, static_cast<std::int16_t>(v.closing_time));
        }));
    }

    // The day's ORDER.QUE as the last closing (14 March 2001 at 03:00) left it.
    void write_day_queue() {
        std::string q(10000 * kQueueRecord, '\x1a');
        for (std::size_t at = kQueueRecord; at < q.size(); at += kQueueRecord) q.replace(at + 126, 2, "\r\n");
        std::string r1(kQueueRecord, ' ');
        r1.replace(0, 4, "0001").replace(5, 5, "OPEN ").replace(10, 11, "ORDER   QUE");
        r1.replace(30, 6, "030000")
            .replace(40, 6, "031401")
            .replace(80, 10, "0314010300")
            .replace(100, 4, "1000");
        r1.replace(126, 2, "\r\n");
        q.replace(0, kQueueRecord, r1);
        site.write("C/Pos/order.que", q);
    }

    void start(Spawned& ts, const std::string& fake_time, const std::string& stop_at = "",
               const std::string& kill_at = "") {
        std::vector<std::string> env = {"POS_PORT=" + std::to_string(port), "POS_CONSOLE_STATUS=1",
                                        "POS_FAKE_TIME=" + fake_time};
        if (!stop_at.empty()) env.push_back("POS_TEST_STOP_AT=" + stop_at);
        if (!kill_at.empty()) env.push_back("POS_TEST_KILL_AT=" + kill_at);
        ASSERT_TRUE(ts.start(pos_dir / "TKV_TS", {"-TEST"}, pos_dir, env, site.path() / "ts.out"));
    }

    // A terminal (5) linked and served.
    void link(Link& terminal) {
        frames::CTermMsg m;
        ASSERT_TRUE(link_terminal(terminal, &m)) << ts_out();
    }

    // An order of terminal 5 sent and acknowledged ('G'); `closed` closes it. Its number.
    std::string post_order(Link& terminal, bool closed) {
        std::string order;
        std::vector<std::uint8_t> header;
        EXPECT_TRUE(open_order(terminal, order, header));
        std::memcpy(header.data() + 99, "001000001", 9);
        if (closed) header[39] = '1';
        auto line = order_line(order, "11001", "CLASSIC ", "    8.95");
        std::memcpy(line.data() + 16, "05", 2);
        terminal.send(5, type1(4, header));
        terminal.send(5, transaction(1, 1, line));
        std::vector<std::uint8_t> id(header.begin(), header.begin() + 26);
        char letter = 0;
        frames::CTermMsg m;
        EXPECT_TRUE(poll_for(
            [&] {
                terminal.send(5, type1(14, id));
                if (!reply(terminal, 3, 1, &m, 2000)) return false;
                letter = static_cast<char>(m.m_mesg[5]);
                return letter == 'G';
            },
            30000))
            << ts_out();
        // A late answer to an earlier order's poll may say 'G' too: the queue tells.
        EXPECT_TRUE(poll_for([&] { return headers_in("order.que", order) == 1; })) << ts_out();
        return order;
    }

    void request_closing(Link& terminal) {
        std::vector<std::uint8_t> payload = {99, 0, 0, 0};
        terminal.send(5, type1(12, payload));
    }

    std::string file(const std::string& name) const { return testsupport::read_file(pos_dir / name); }
    bool exists(const std::string& name) const {
        return fsys::exists(platform::resolve_path("C:\\Pos\\" + name));
    }
    std::string resolved(const std::string& name) const {
        return testsupport::read_file(platform::resolve_path("C:\\Pos\\" + name));
    }
    int headers_in(const std::string& name, const std::string& order) const {
        const std::string f = resolved(name);
        int n = 0;
        for (std::size_t at = kQueueRecord; at + kQueueRecord <= f.size() && f[at] != '\x1a';
             at += kQueueRecord) {
            if (f[at + 8] == '0' && f.compare(at + 20, 6, order) == 0) ++n;
        }
        return n;
    }

    // The order's line records as posted in a queue file (not those a closing carried, byte 121
    // 'f').
    int lines_in(const std::string& name, const std::string& order) const {
        const std::string f = resolved(name);
        int n = 0;
        for (std::size_t at = kQueueRecord; at + kQueueRecord <= f.size() && f[at] != '\x1a';
             at += kQueueRecord) {
            if (f[at + 8] == '1' && f[at + 121] != 'f' && f.compare(at + 20, 6, order) == 0) ++n;
        }
        return n;
    }

    // Terminal 5 sends the two lines of its open order as a terminal does (function 4, then a
    // transaction frame a line); the terminal server gathers them into the terminal's spool and
    // hands the set over with the last. `closed` closes the order with it.
    void send_two_lines(Link& terminal, const std::string& order, std::vector<std::uint8_t>& header,
                        bool closed = false) {
        std::memcpy(header.data() + 99, "002000002", 9);
        header[43] = '1';
        if (closed) header[39] = '1';
        auto first = order_line(order, "11001", "CLASSIC ", "    8.95");
        auto second = order_line(order, "11002", "CHEESE  ", "    9.50");
        for (auto* line : {&first, &second}) std::memcpy(line->data() + 16, "05", 2);
        terminal.send(5, type1(4, header));
        terminal.send(5, transaction(2, 1, first));
        terminal.send(5, transaction(1, 2, second));
    }

    // The grill's printer comes on, and the order's ticket, owed while there was none, prints
    // once: before the ticket of another order posted after it, and never again.
    void ticket_prints_once(Link& terminal, const std::string& order) {
        Spawned printers;
        ASSERT_TRUE(
            printers.start(built_path("tools/printersim/printersim"),
                           {"--site", site.path().string(), "--out", (site.path() / "printers").string(),
                            "--type", "COM1:2=22", "--type", "COM2:0=16", "COM1/2", "COM2"},
                           site.path(), {}, site.path() / "sim.out"));
        auto grill = [&] { return testsupport::read_file(site.path() / "printers" / "COM1-01.txt"); };
        auto tickets = [&] {
            std::size_t n = 0;
            const std::string paper = grill();
            for (std::size_t at = paper.find(tools::kCutLine); at != std::string::npos;
                 at = paper.find(tools::kCutLine, at + 1))
                ++n;
            return n;
        };
        ASSERT_TRUE(poll_for([&] { return tickets() >= 1; }, 60000))
            << ts_out() << testsupport::read_file(site.path() / "sim.out");
        const std::string next = post_order(terminal, true);
        ASSERT_TRUE(poll_for([&] { return tickets() >= 2; }, 60000)) << grill() << ts_out();
        const std::string paper = grill();
        EXPECT_EQ(tickets(), 2u) << paper;
        EXPECT_NE(paper.find(order + " "), std::string::npos) << paper;
        EXPECT_LT(paper.find(order + " "), paper.find(next + " ")) << paper;
    }

    pid_t file_server(Spawned& ts) {
        auto fs = children_of(ts.pid(), "TKV_FS");
        for (pid_t p : fs)
            if (closing_process_state(p) != 'Z') return p;
        return -1;
    }
};

TEST_F(ClosingOnTheDemoSite, TheAutomaticClosingAtItsTimeRollsTheDayAndTheStandInRuns) {
    ClosingValues v;
    v.automatic = 0;
    v.permission = 1;
    set_location(v);
    write_day_queue();
    site.write("C/Pos/YY.Bat", "echo closing program ran in $(pwd) >> yy.ran\n");
    // The day's orders, taken while the automatic closing is off (however slow the machine).
    std::string open_one, closed_one;
    {
        Spawned day;
        start(day, "2001-03-15 02:30:00");
        Link terminal;
        link(terminal);
        open_one = post_order(terminal, false);
        closed_one = post_order(terminal, true);
        terminal.close();
        day.signal(SIGTERM);
        ASSERT_EQ(day.wait_exit(40000), 0);
        ASSERT_TRUE(poll_for([] { return !platform::SingleInstance::is_held("OnlyOneTKV_FS"); }));
    }
    v.automatic = 1;
    set_location(v);
    Spawned ts;
    start(ts, "2001-03-15 03:00:00");
    Link terminal;
    link(terminal);
    // Due from 03:00:01 on the pinned clock.
    ASSERT_TRUE(
        poll_for([&] { return exists("RP090315") && exists("Order1.que") && exists("yy.ran"); }, 90000))
        << ts_out();
    ASSERT_TRUE(poll_for([&] { return file("yy.ran").find("ran in") != std::string::npos; }));
    EXPECT_NE(file("yy.ran").find("/C/Pos"), std::string::npos) << file("yy.ran");
    EXPECT_TRUE(exists("RP050315"));
    const std::string queue = resolved("order.que");
    EXPECT_EQ(queue.size(), 1280000u);
    EXPECT_EQ(queue.substr(5, 5), "OPEN ");
    EXPECT_EQ(queue.substr(80, 6), "031501");
    EXPECT_EQ(headers_in("order.que", open_one), 1);
    EXPECT_EQ(headers_in("order.que", closed_one), 0);
    EXPECT_EQ(headers_in("Order1.que", open_one), 1);
    EXPECT_EQ(headers_in("Order1.que", closed_one), 1);
    EXPECT_EQ(resolved("Order1.que").substr(114, 6), "031501");
    for (int n = 1; n <= 7; ++n) EXPECT_TRUE(exists("Order" + std::to_string(n) + ".que")) << n;
    EXPECT_FALSE(exists("Order8.que"));
    EXPECT_EQ(file("POS-B").size(), file("POS-R").size());
    // The stand-in was reaped: no zombie child of the file server.
    const pid_t fs = file_server(ts);
    ASSERT_GT(fs, 0);
    EXPECT_TRUE(poll_for([&] {
        for (pid_t child : children_of(fs, ""))
            if (closing_process_state(child) == 'Z') return false;
        return true;
    }));
    // The new day serves the terminal: the employee's sign-on record reads as before, and an
    // order opens.
    frames::CTermMsg m;
    terminal.send(5, read_request("191001            0002"));
    // Answers to the link's earlier reads of an item may come first.
    ASSERT_TRUE(poll_for(
        [&] { return reply(terminal, 2, 263, &m, 1000) && std::memcmp(m.m_mesg + 5, "191001", 6) == 0; }));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.m_mesg + 5 + 46), 10), "SMITH JOHN");
    EXPECT_EQ(platform::get_i16(m.m_mesg + 5 + 74), 1);
    std::string order;
    std::vector<std::uint8_t> header;
    EXPECT_TRUE(open_order(terminal, order, header));
    terminal.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

// The closing's facility statement on the date of the closing: terminal 4 (the demo's manager
// terminal, which may delete files) and then terminal 5 (which may not) show report 05 afterwards
// as a terminal does it (the report file deleted, report 15 asked for and read, the file deleted
// again). Each reads the new day's statement, and RP050315 is the closing's statement again once
// it is done; RP090315 stays as the closing wrote it.
TEST_F(ClosingOnTheDemoSite, ShowingReportFiveOnTheClosingsDateLeavesTheClosingsReport) {
    set_location({});
    write_day_queue();
    site.write("C/Pos/YY.Bat", "echo closing program ran >> yy.ran\n");
    Spawned ts;
    start(ts, "2001-03-15 02:00:00");
    Link terminal;
    link(terminal);
    post_order(terminal, true);
    request_closing(terminal);
    ASSERT_TRUE(poll_for([&] { return exists("RP050315") && exists("RP090315") && exists("yy.ran"); }, 90000))
        << ts_out();
    const std::string closing_05 = resolved("RP050315");
    const std::string closing_09 = resolved("RP090315");
    // The day's one sale, CLASSIC at 8.95, is in the closing's statement.
    ASSERT_NE(closing_05.find(" 05 Performance STATEMENT by   FACILITY"), std::string::npos) << closing_05;
    ASSERT_NE(closing_05.find("8.95"), std::string::npos) << closing_05;

    Link manager;
    ASSERT_TRUE(poll_for([&] { return manager.connect(port); }));
    frames::CTermMsg m;
    ASSERT_TRUE(poll_for(
        [&] {
            manager.send(4, read_request("1811001"));
            return reply(manager, 2, 263, &m, 1000);
        },
        30000))
        << ts_out();
    // Function 14 as the terminal sends it: the 11-character name with its blanks; its answer.
    auto delete_report = [&](Link& link, std::uint8_t address) {
        const std::string name = "RP050315   ";
        std::vector<std::uint8_t> del = {1, address, 14, 0, 0, 0, 0, static_cast<std::uint8_t>(name.size())};
        del.insert(del.end(), name.begin(), name.end());
        link.send(address, del);
        return poll_for([&] { return link.answer(m, 1000) && !frames::is_type1(m) && m.m_mesg[2] == 14; },
                        20000);
    };
    // Terminal 4, then terminal 5, which may not delete files: each is shown the new day's
    // statement, and the closing's is there again once each is done.
    struct Viewer {
        Link& link;
        std::uint8_t address;
    } viewers[] = {{manager, 4}, {terminal, 5}};
    for (const Viewer& v : viewers) {
        SCOPED_TRACE(static_cast<int>(v.address));
        ASSERT_TRUE(delete_report(v.link, v.address)) << ts_out();
        v.link.send(v.address, type1(12, {15, 0, 0, 0}));
        ASSERT_TRUE(
            poll_for([&] { return v.link.answer(m, 1000) && m.m_length == 134 && m.m_mesg[0] == 3; }, 30000))
            << ts_out();
        // What the terminal reads: the statement of the new day, which has no sale yet.
        const std::string shown = resolved("RP050315");
        EXPECT_NE(shown.find(" 05 Performance STATEMENT by   FACILITY"), std::string::npos) << shown;
        EXPECT_NE(shown, closing_05);
        ASSERT_TRUE(delete_report(v.link, v.address)) << ts_out();

        ASSERT_TRUE(exists("RP050315"));
        EXPECT_EQ(resolved("RP050315"), closing_05);
        EXPECT_EQ(resolved("RP090315"), closing_09);
    }
    terminal.close();
    manager.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

// The file server ending itself (SIGKILL) at a step of the closing's plan: the plan just written,
// the department roll, the fuel copy put in place and the day roll, the day's queue to its
// temporary name, the new queue in place, the day's charges archived, the data base backup, the
// statistics log and the closing program's start. The terminal server starts it again, and the
// start finishes the closing before it opens the day's files.
class ClosingKilledAtAStep : public ClosingOnTheDemoSite,
                             public ::testing::WithParamInterface<const char*> {};

// After each of these renames (0: the day's queue to its temporary name; 8: the oldest day
// removed; 9: the new queue in place; 12: the archives half back to their numbers).
class ClosingKilledAfterARename : public ClosingOnTheDemoSite, public ::testing::WithParamInterface<int> {};

TEST_P(ClosingKilledAtAStep, TheNextStartFinishesTheClosing) {
    set_location({});
    write_day_queue();
    site.write("C/Pos/YY.Bat", "echo ran >> yy.ran\n");
    site.write("C/Pos/Order7.que", "the oldest day");
    site.write("C/Pos/Order6.que", "the day before it");
    for (int n = 1; n <= 7; ++n)
        site.write("C/Pos/Dept" + std::to_string(n) + ".Que", "departments of day -" + std::to_string(n));
    Spawned ts;
    start(ts, "2001-03-15 02:00:00", "", GetParam());
    Link terminal;
    link(terminal);
    const std::string open_one = post_order(terminal, false);
    const std::string closed_one = post_order(terminal, true);
    request_closing(terminal);
    // The request's answer: the boxed message in the report file, the end frame to the terminal.
    frames::CTermMsg answer;
    std::string seen;
    ASSERT_TRUE(poll_for(
        [&] {
            if (!terminal.answer(answer, 1000)) return false;
            seen += std::to_string(answer.m_length) + ":" + std::to_string(answer.m_mesg[0]) + " ";
            return answer.m_length == 134 && answer.m_mesg[0] == 3;
        },
        20000))
        << seen << ts_out();
    EXPECT_NE(file("RP990315").find("* Closing Started by Terminal 5       "), std::string::npos)
        << file("RP990315");
    // Ended at the step, started again by the terminal server; its start finishes the closing.
    ASSERT_TRUE(poll_for(
        [&] { return ts_out().find("TKV_FS ended unexpectedly by signal 9") != std::string::npos; }, 60000))
        << ts_out();
    EXPECT_TRUE(fsys::exists(site.path() / "run" / (std::string("stop-at-") + GetParam())));
    link(terminal);
    EXPECT_FALSE(exists("Closing.Run"));
    EXPECT_EQ(headers_in("Order1.que", open_one), 1);
    EXPECT_EQ(headers_in("Order1.que", closed_one), 1);
    EXPECT_EQ(headers_in("order.que", open_one), 1);
    EXPECT_EQ(headers_in("order.que", closed_one), 0);
    EXPECT_EQ(resolved("Order7.que"), "the day before it");
    for (int n = 10; n <= 17; ++n) EXPECT_FALSE(exists("Order" + std::to_string(n) + ".que")) << n;
    EXPECT_FALSE(exists("Order00.Que"));
    // The day's department totals are Dept1.Que (records of 29 bytes), the others a day older.
    EXPECT_EQ(resolved("Dept1.Que").size() % 29, 0u);
    EXPECT_FALSE(resolved("Dept1.Que").empty());
    for (int n = 2; n <= 7; ++n)
        EXPECT_EQ(resolved("Dept" + std::to_string(n) + ".Que"),
                  "departments of day -" + std::to_string(n - 1));
    EXPECT_TRUE(exists("Fuel1.que"));
    EXPECT_TRUE(exists("Commun1.Log"));
    EXPECT_EQ(file("POS-B").size(), file("POS-R").size());
    for (const char* made :
         {"Charge00.Que", "POS-B.new", "POS-B.XXX.new", "Fuel1.que.new", "OrderQ.Seq.new", "COMMUN.LOG.new"})
        EXPECT_FALSE(exists(made)) << made;
    ASSERT_TRUE(poll_for([&] { return file("yy.ran") == "ran\n"; }))
        << "the closing program ran once: " << file("yy.ran");
    // The next order goes into the new day's queue, after the carried one.
    const std::string next = post_order(terminal, false);
    EXPECT_EQ(headers_in("order.que", next), 1);
    terminal.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, ClosingKilledAtAStep,
                         ::testing::Values("closing_step_0", "closing_R_Dept1.Que", "closing_M_Fuel1.que.new",
                                           "closing_F_FUEL.QUE", "closing_R_order.que",
                                           "closing_R_Order00.Que", "closing_R_Charge.Que",
                                           "closing_M_POS-B.new", "closing_R_COMMUN.LOG", "closing_program"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param + 8; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// The file server ended (SIGKILL) while the closing makes the new day's files, before its plan is
// written: as the new queue is being written, as the fourth archive is (three made), and as the
// plan is. Nothing of the day had
// moved: the start removes what the closing made, and the console and EVENT0.LOG say that it did
// not start. The day goes on whole in ORDER.QUE, and a closing asked for again rolls it once.
struct EndedBeforeThePlan {
    const char* point;       // where the file server stands when it is ended
    const char* being_made;  // the file it was writing then, under its temporary name
};

void PrintTo(const EndedBeforeThePlan& p, std::ostream* os) { *os << p.point; }

class ClosingKilledBeforeItsPlan : public ClosingOnTheDemoSite,
                                   public ::testing::WithParamInterface<EndedBeforeThePlan> {};

TEST_P(ClosingKilledBeforeItsPlan, TheStartSaysItDidNotStartAndLeavesTheDayWhole) {
    set_location({});
    write_day_queue();
    site.write("C/Pos/YY.Bat", "echo ran >> yy.ran\n");
    site.write("C/Pos/Order6.que", "the day before it");
    Spawned ts;
    start(ts, "2001-03-15 02:00:00", GetParam().point);
    Link terminal;
    link(terminal);
    const std::string open_one = post_order(terminal, false);
    const std::string closed_one = post_order(terminal, true);
    request_closing(terminal);
    frames::CTermMsg answer;
    ASSERT_TRUE(poll_for(
        [&] { return terminal.answer(answer, 1000) && answer.m_length == 134 && answer.m_mesg[0] == 3; }, 20000))
        << ts_out();
    EXPECT_NE(file("RP990315").find("* Closing Started by Terminal 5"), std::string::npos) << file("RP990315");
    pid_t fs = -1;
    ASSERT_TRUE(poll_for(
        [&] {
            fs = file_server(ts);
            return fs > 0 &&
                   fsys::exists(site.path() / "run" / (std::string("stop-at-") + GetParam().point)) &&
                   closing_process_state(fs) == 'T';
        },
        90000))
        << ts_out();
    // What a write cut short by the end leaves: part of the file under its temporary name.
    site.write("C/Pos/" + std::string(GetParam().being_made) + ".tmp" + std::to_string(fs), "half");
    ASSERT_EQ(::kill(fs, SIGKILL), 0);
    ASSERT_TRUE(poll_for(
        [&] { return ts_out().find("TKV_FS ended unexpectedly by signal 9") != std::string::npos; }, 60000))
        << ts_out();
    link(terminal);

    EXPECT_NE(ts_out().find("TKV_FS: CLOSING NOT STARTED"), std::string::npos) << ts_out();
    EXPECT_NE(resolved("EVENT0.LOG").find("Closing not started"), std::string::npos);
    std::vector<std::string> left;
    for (const auto& e : fsys::directory_iterator(pos_dir)) {
        const std::string name = e.path().filename().string();
        std::string lower;
        for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool the_closings = lower.rfind("order", 0) == 0 || lower.rfind("charge", 0) == 0 ||
                                  lower.rfind("closing", 0) == 0 || lower.rfind("pos-b", 0) == 0 ||
                                  lower.rfind("fuel1", 0) == 0 || lower.rfind("commun", 0) == 0;
        if (the_closings && (lower.find(".tmp") != std::string::npos || lower.find(".new") != std::string::npos))
            left.push_back(name);
    }
    EXPECT_TRUE(left.empty()) << left.front();
    for (const char* made : {"Order00.Que", "Charge00.Que", "Closing.Run"})
        EXPECT_FALSE(exists(made)) << made;
    for (int n = 1; n <= 5; ++n) EXPECT_FALSE(exists("Order" + std::to_string(n) + ".que")) << n;
    EXPECT_EQ(resolved("Order6.que"), "the day before it");
    // The day is still open in ORDER.QUE with both its orders, and no closing program ran.
    EXPECT_EQ(resolved("order.que").substr(5, 5), "OPEN ");
    EXPECT_EQ(headers_in("order.que", open_one), 1);
    EXPECT_EQ(headers_in("order.que", closed_one), 1);
    EXPECT_FALSE(exists("yy.ran"));

    // Asked for again, the closing rolls the day once.
    request_closing(terminal);
    ASSERT_TRUE(poll_for([&] { return exists("Order1.que") && !exists("Closing.Run") && exists("yy.ran"); }, 90000))
        << ts_out();
    EXPECT_EQ(headers_in("Order1.que", open_one), 1);
    EXPECT_EQ(headers_in("Order1.que", closed_one), 1);
    EXPECT_EQ(lines_in("Order1.que", open_one), 1);
    EXPECT_EQ(lines_in("Order1.que", closed_one), 1);
    EXPECT_EQ(headers_in("order.que", open_one), 1);
    EXPECT_EQ(headers_in("order.que", closed_one), 0);
    EXPECT_EQ(resolved("Order7.que"), "the day before it");
    ASSERT_TRUE(poll_for([&] { return file("yy.ran") == "ran\n"; })) << file("yy.ran");
    terminal.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

INSTANTIATE_TEST_SUITE_P(Points, ClosingKilledBeforeItsPlan,
                         ::testing::Values(EndedBeforeThePlan{"closing_making_Order00.Que", "Order00.Que"},
                                           EndedBeforeThePlan{"closing_making_Order4.que", "Order4.que"},
                                           EndedBeforeThePlan{"closing_plan", "Closing.Run"}),
                         [](const ::testing::TestParamInfo<EndedBeforeThePlan>& info) {
                             std::string name;
                             for (const char* c = info.param.point + 8; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// An order sent while the closing's file server stands at a step of its plan (stopped there, so
// that the terminal server hands the order's whole set over on a link nobody reads), and the file
// server then ended (SIGKILL) there: the terminal server starts it again and the start finishes
// the closing. The terminal polls its order's status as after any send; once it says 'G' the
// order is in a queue, header and both lines, each line once, and its kitchen ticket prints once.
// The row "idle" is the same without a closing: the file server stopped by the test while it
// serves the day.
constexpr char kNoClosing[] = "idle";

class OrderSentAtAClosingStep : public ClosingOnTheDemoSite,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(OrderSentAtAClosingStep, ItsConfirmationMeansAllItsLinesAreQueuedOnce) {
    set_location({});
    write_day_queue();
    site.write("C/Pos/YY.Bat", "exit 0\n");
    Spawned ts;
    const bool closing = std::strcmp(GetParam(), kNoClosing) != 0;
    start(ts, "2001-03-15 02:00:00", closing ? GetParam() : "");
    Link terminal;
    link(terminal);
    std::string order;
    std::vector<std::uint8_t> header;
    ASSERT_TRUE(open_order(terminal, order, header));
    pid_t fs = -1;
    if (closing) {
        request_closing(terminal);
    } else {
        fs = file_server(ts);
        ASSERT_GT(fs, 0);
        ASSERT_EQ(::kill(fs, SIGSTOP), 0);
    }
    // Stopped at the closing's step (the marker is made just before it stops itself), or by the
    // test.
    ASSERT_TRUE(poll_for(
        [&] {
            if (closing) fs = file_server(ts);
            return fs > 0 &&
                   (!closing || fsys::exists(site.path() / "run" / (std::string("stop-at-") + GetParam()))) &&
                   closing_process_state(fs) == 'T';
        },
        90000))
        << ts_out();

    // Its set handed over to the stopped file server.
    send_two_lines(terminal, order, header);
    ASSERT_TRUE(poll_for([] { return fsys::exists(platform::resolve_path("C:\\tdrive\\trans05")); }))
        << ts_out();

    ASSERT_EQ(::kill(fs, SIGKILL), 0);
    ASSERT_TRUE(poll_for(
        [&] { return ts_out().find("TKV_FS ended unexpectedly by signal 9") != std::string::npos; }, 60000))
        << ts_out();
    link(terminal);
    EXPECT_FALSE(exists("Closing.Run"));

    const char letter = posted_status(terminal, header);
    ASSERT_EQ(letter, 'G') << ts_out();
    EXPECT_EQ(lines_in("order.que", order) + lines_in("Order1.que", order), 2)
        << lines_in("order.que", order) << " lines in ORDER.QUE, " << lines_in("Order1.que", order)
        << " in Order1.que";
    EXPECT_EQ(headers_in("order.que", order), 1);

    ticket_prints_once(terminal, order);
    terminal.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, OrderSentAtAClosingStep,
                         ::testing::Values("closing_step_0", "closing_R_Dept1.Que", "closing_M_Fuel1.que.new",
                                           "closing_F_FUEL.QUE", "closing_R_order.que",
                                           "closing_R_Order00.Que", "closing_R_Charge.Que",
                                           "closing_M_POS-B.new", "closing_R_COMMUN.LOG", "closing_program",
                                           kNoClosing),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             const bool step = std::strncmp(info.param, "closing_", 8) == 0;
                             for (const char* c = info.param + (step ? 8 : 0); *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// An order posted and the file server ended (SIGKILL) before it removed the terminal's spool, the
// posting noted there; a closing then moves that day to Order1.que before the terminal polls the
// order's status. The spool's set was taken already: it is not taken again into the new day (the
// order closed with it, so that the new day carries nothing of it), and its ticket prints once.
TEST_F(ClosingOnTheDemoSite, ASetPostedBeforeAnEndAndAClosingIsNotTakenAgain) {
    set_location({});
    write_day_queue();
    site.write("C/Pos/YY.Bat", "exit 0\n");
    Spawned ts;
    start(ts, "2001-03-15 02:00:00", "spool_removal");
    Link terminal;
    link(terminal);
    std::string order;
    std::vector<std::uint8_t> header;
    ASSERT_TRUE(open_order(terminal, order, header));
    send_two_lines(terminal, order, header, true);
    pid_t fs = -1;
    ASSERT_TRUE(poll_for(
        [&] {
            fs = file_server(ts);
            return fs > 0 && fsys::exists(site.path() / "run" / "stop-at-spool_removal") &&
                   closing_process_state(fs) == 'T';
        },
        90000))
        << ts_out();
    ASSERT_TRUE(fsys::exists(platform::resolve_path("C:\\tdrive\\trans05")));
    ASSERT_EQ(::kill(fs, SIGKILL), 0);
    ASSERT_TRUE(poll_for(
        [&] { return ts_out().find("TKV_FS ended unexpectedly by signal 9") != std::string::npos; }, 60000))
        << ts_out();
    link(terminal);
    request_closing(terminal);
    ASSERT_TRUE(poll_for([&] { return exists("Order1.que") && !exists("Closing.Run"); }, 90000)) << ts_out();

    ASSERT_EQ(posted_status(terminal, header), 'G') << ts_out();
    EXPECT_EQ(lines_in("Order1.que", order), 2);
    EXPECT_EQ(lines_in("order.que", order), 0);
    ticket_prints_once(terminal, order);
    terminal.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

// A kitchen ticket owed across a closing that ended part-way: the grill's printer is off when the
// order is posted, the closing's file server ends itself once the new queue is in place (the
// order's records now in Order1.que, another order's place in ORDER.QUE), and its start finishes
// the closing; the ticket follows its order into the day's archive and prints once when the
// printer comes on.
TEST_F(ClosingOnTheDemoSite, AnOwedKitchenTicketFollowsItsOrderAcrossAClosingEndedPartWay) {
    set_location({});
    write_day_queue();
    site.write("C/Pos/YY.Bat", "exit 0\n");
    Spawned ts;
    start(ts, "2001-03-15 02:00:00", "", "closing_R_Order00.Que");
    Link terminal;
    link(terminal);
    const std::string owed = post_order(terminal, true);
    ASSERT_TRUE(poll_for([&] { return ts_out().find("TKV_FS: PR OFF:   1:01") != std::string::npos; }, 30000))
        << ts_out();
    request_closing(terminal);
    ASSERT_TRUE(poll_for(
        [&] { return ts_out().find("TKV_FS ended unexpectedly by signal 9") != std::string::npos; }, 60000))
        << ts_out();
    link(terminal);
    EXPECT_FALSE(exists("Closing.Run"));
    EXPECT_EQ(headers_in("Order1.que", owed), 1);
    ASSERT_NO_FATAL_FAILURE(ticket_prints_once(terminal, owed));
    EXPECT_NE(
        ts_out().find("TKV_FS: kitchen tickets of order " + owed + " owed since before the start: printer 2"),
        std::string::npos)
        << ts_out();
    EXPECT_EQ(ts_out().find("is not its header"), std::string::npos) << ts_out();
    terminal.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

}  // namespace
}  // namespace pos::fs::e2e
