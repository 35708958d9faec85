// Command line, data base start-up and shut-down, report titles, status lines and the run
// loop's states.
#include <gtest/gtest.h>

#include <cstring>

#include "fileserver/program/tests/fs_harness.h"
#include "fileserver/service/document/fs_command_line.h"
#include "fileserver/service/document/fs_server_loop.h"
#include "fileserver/service/document/fs_status_lines.h"
#include "fileserver/service/document/report_titles.h"
#include "platform/named_event.h"

namespace pos::fs::testing {

namespace {

// One command line and what the start-up must make of it. The port, address and log fields are
// compared only in rows where ok is true, so the zeros in the failing rows stand for nothing.
struct CommandLineCase {
    std::vector<const char*> args;
    bool ok;
    std::uint16_t port;
    std::uint16_t addr;
    bool log;
    std::string line;  // a log line that must be written
};

TEST(FsCommandLine, PortAndAddressChecks) {
    // The rows fix the limits and the defaults. Addresses 0 and 200 are refused and 199 is taken;
    // trailing letters, as in 3x or 7a0, make a number invalid. A row without -ADDR expects
    // address 3, and one with no port or an empty one expects 700. The 9000 after -log must not
    // end up as the port, and /Port must work like -PORT.
    const CommandLineCase cases[] = {
        {{"TKV_FS", "-ADDR", "3", "-PORT", "700"}, true, 700, 3, false, "Computer Name: "},
        {{"TKV_FS", "-ADDR", "0"}, false, 0, 0, false, "Invalid Terminal Address: 0 in -ADDR Argument"},
        {{"TKV_FS", "-ADDR", "200"}, false, 0, 0, false, "Invalid Terminal Address: 200 in -ADDR Argument"},
        {{"TKV_FS", "-ADDR", "3x"}, false, 0, 0, false, "Invalid Terminal Address: 3x in -ADDR Argument"},
        {{"TKV_FS", "-ADDR", "199"}, true, 700, 199, false, "pApp->m_cmdInfo.m_strTermAddr: 199"},
        {{"TKV_FS", "-PORT", "7a0"}, false, 0, 0, false, "Invalid IP Port: 7a0 in -PORT Argument"},
        {{"TKV_FS", "-PORT", "", "-ADDR", "5"}, true, 700, 5, false, ""},
        {{"TKV_FS", "-log", "9000", "-PORT", "7001"}, true, 7001, 3, true, ""},
        {{"TKV_FS", "/Port", "7002", "-IP", "127.0.0.1"}, true, 7002, 3, false, "Computer Name: 127.0.0.1"},
    };
    for (const CommandLineCase& c : cases) {
        CMyCommandLineInfo info;
        // The count includes the program name in the first place, as argc does.
        info.Parse(static_cast<int>(c.args.size()), c.args.data());
        DocumentConfig config;
        std::vector<std::string> lines;
        // Each line is copied into a string, because a string_view owns no text and may not
        // outlive the callback.
        bool ok = document_config_from(info, &config, [&](std::string_view l) { lines.emplace_back(l); });
        std::string joined;
        for (auto& l : lines) joined += l + "\n";
        EXPECT_EQ(ok, c.ok) << joined;
        // A refused command line promises nothing about the config, so its fields are looked at
        // only after success.
        if (ok) {
            EXPECT_EQ(config.port, c.port) << joined;
            EXPECT_EQ(config.addr, c.addr) << joined;
            EXPECT_EQ(config.log, c.log) << joined;
        }
        // An empty text is found in any string, so rows with an empty line check no log text.
        EXPECT_NE(joined.find(c.line), std::string::npos) << joined;
    }
}

TEST(FsStartup, WithoutTheIndexNothingIsOpened) {
    // The false leaves the start-up to the test, which has to take the index away before
    // Initialize runs.
    Harness h(Harness::default_records(), false);
    std::filesystem::remove(h.site.path() / "C/Pos/POS-R.XXX");
    EXPECT_FALSE(h.doc->Initialize());
    EXPECT_EQ(h.doc->failure_reason, "NO DATA BASE FOUND (POS-R)");
    EXPECT_EQ(h.ctx.db_mode, 0);
}

TEST(FsStartup, WithoutTheLocationRecordTheStartUpFails) {
    // Here the data base files are in place but hold just these two records, so the failure comes
    // from the missing record and not from a missing file. db_mode must be 0 after this failure
    // too.
    Harness h({biz::testing::Rec("001600"), biz::testing::Rec("17004")}, false);
    EXPECT_FALSE(h.doc->Initialize());
    EXPECT_EQ(h.doc->failure_reason, "Header record not found in data base");
    EXPECT_EQ(h.ctx.db_mode, 0);
}

TEST(FsStartup, ShutDownMarksTheOrderQueueClosedWithTheLastNumber) {
    Harness h;
    ASSERT_TRUE(h.doc->m_bInitialized);
    EXPECT_EQ(h.ctx.db_mode, 1);
    h.request(5, type1(8, {}));
    EXPECT_TRUE(h.doc->UnInitialize());
    // Record 1 is the queue's header, the first 128 bytes of the file. The shut-down writes the
    // word CLOSE at byte 5 and the last number at byte 100.
    std::string rec1 = h.site.read("C/Pos/order.que").substr(0, 128);
    EXPECT_EQ(rec1.substr(5, 5), "CLOSE");
    EXPECT_EQ(rec1.substr(100, 4), "1001");
    EXPECT_FALSE(h.doc->m_bInitialized);
}

// Three orders opened by terminals take records 2, 3 and 4; the one at record 3 is damaged
// before the next start-up. The start-up keeps the order after it, moves the damaged record
// aside and says so on the status view and in the event log; the next order follows record 4.
TEST(FsStartup, DamagedOrderRecordIsMovedAsideAndHidesNoLaterOrder) {
    Harness h;
    for (const char* order : {"001001", "001002", "001003"}) h.request(5, type1(3, bytes(std::string(order) + "0042")));
    h.replies(5);
    // Record 1 is the header, so three orders fill records 2 to 4 and the next free one is 5.
    ASSERT_EQ(h.ctx.queue.next_free, 5);
    ASSERT_TRUE(h.doc->UnInitialize());
    std::string queue = h.site.read("C/Pos/order.que");
    // Record n starts at (n - 1) * 128, so record 3 starts at 256. Its first 40 bytes become 0x1A,
    // the filler of an empty record, while the other 88 keep their data. A scan that took this for
    // the end of the queue would lose the order in record 4.
    const std::string found = queue.substr(2 * 128, 128).replace(0, 40, std::string(40, '\x1a'));
    queue.replace(2 * 128, 128, found);
    const std::string fourth = queue.substr(3 * 128, 128);
    h.site.write("C/Pos/order.que", queue);

    ASSERT_TRUE(h.doc->Initialize());
    EXPECT_EQ(h.site.read("C/Pos/order.que").substr(3 * 128, 128), fourth);
    EXPECT_EQ(h.site.read("C/Pos/ORDERDMG.QUE"), found);
    bool shown = false;
    // Other displays may be sent during the start-up, so one match anywhere among them is enough.
    for (const auto& d : h.displays()) {
        shown |= d.kind == frames::kDisplayErrorText && d.text == "ORDER.QUE: 1 damaged records moved to ORDERDMG.QUE";
    }
    EXPECT_TRUE(shown);
    EXPECT_NE(h.site.read("C/Pos/EVENT0.LOG").find("1 damaged records moved to ORDERDMG"), std::string::npos);

    // Asking for order 001003 again must give back record 0004, where it already stood. The new
    // order 001004 from terminal 6 then gets 0005, which shows that the next free record was
    // worked out past the damaged one.
    h.request(5, type1(3, bytes("0010030042")));
    auto r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].m_length, 137);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r[0].m_mesg + 9), 4), "0004") << "the order after it is open";
    h.request(6, type1(3, bytes("0010040043")));
    r = h.replies(6);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r[0].m_mesg + 9), 4), "0005") << "a new order follows";
}

TEST(FsReportTitles, TitlerLinesReplaceTitleLines) {
    testsupport::TempSiteRoot site;
    auto p = site.write("C/Pos/titler.doc",
                        "053Closing Title\r\n001Skipped\r\n411Skipped too\r\n071" + std::string(50, 'L') + "\r\n");
    ReportTitles t;
    EXPECT_EQ(t.line(1, 1), "         01 ORDERS     Now open         ");
    ASSERT_TRUE(t.load(p));
    // Titles are 40 characters wide: the 13 of "Closing Title" get 27 blanks, and the 50 letters
    // of the next title are cut to 40.
    EXPECT_EQ(t.line(5, 3), "Closing Title" + std::string(27, ' '));
    EXPECT_EQ(t.line(7, 1), std::string(40, 'L'));
    // A title that the file does not mention keeps its built-in text after the load.
    EXPECT_EQ(t.line(1, 1), "         01 ORDERS     Now open         ");
    EXPECT_EQ(t.line(41, 1), "");
}

TEST(FsStatusLines, TextsAreCutTo80AndFieldsSentOnlyWhenChanged) {
    std::vector<frames::CTermMsg> sent;
    // The callback keeps each frame instead of sending it and returns true as a link that took it
    // would.
    StatusLines lines([&](const frames::CTermMsg& m) {
        sent.push_back(m);
        return true;
    }, 3);
    lines.display_terminal_line(5, 0, 0, std::string(100, 'x'));
    ASSERT_EQ(sent.size(), 1u);
    // Text length 81 (80 and the zero), mslng 91, frame length 99, address 3.
    EXPECT_EQ(sent[0].m_addr, 3);
    EXPECT_EQ(sent[0].m_length, 99);
    EXPECT_EQ(frames::get_u16(sent[0].m_mesg + 6), 91);
    EXPECT_EQ(frames::get_u16(sent[0].m_mesg + 8), 81);

    sent.clear();
    // The digits are month, day, year, hour and minute: 011504 is shown as 01/15/04 and 0430 as
    // 04:30:00.
    char closing[] = "0115040430  ";
    lines.send_status_lines(1234, closing, false);
    std::vector<std::string> texts;
    for (auto& m : sent) {
        frames::DisplayRecord r;
        ASSERT_TRUE(frames::display_record_from_frame(m, r));
        texts.push_back(std::to_string(r.kind) + ":" + std::to_string(r.line) + ":" + r.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"5:3:[777] 1234", "6:3:[776]N", "6:1:04:30:00", "6:2:01/15/04"}));
    sent.clear();
    // This differs from the first call in the hour alone, 0530 for 0430. With the number, the date
    // and the flag unchanged, no frame is expected.
    char later[] = "0115040530  ";
    lines.send_status_lines(1234, later, false);
    EXPECT_TRUE(sent.empty());
}

TEST(FsServerLoop, ConnectsStartsRegistersAndRunsAfterTheReply) {
    Harness h(Harness::default_records(), false);
    h.link->ShutdownSocket();
    h.link->TakeLost();
    h.link->accept_connect = false;
    FsServerLoop loop(*h.doc);
    // Each call does one step of the run and returns a value that depends on the state: 1000
    // around connecting, 100 around registering and 20 once running.
    EXPECT_EQ(loop.on_state_timer(), 1000);
    EXPECT_EQ(loop.state(), LINK_CONNECT);
    h.link->accept_connect = true;
    EXPECT_EQ(loop.on_state_timer(), 1000);  // connected, data base started
    EXPECT_EQ(loop.state(), LINK_REGISTER);
    EXPECT_TRUE(h.doc->m_bInitialized);
    EXPECT_EQ(loop.on_state_timer(), 100);  // registration sent
    EXPECT_EQ(loop.state(), LINK_WAIT_REPLY);
    EXPECT_EQ(loop.on_state_timer(), 100);  // no reply yet
    // Function 200 is the registration reply. The call that reads it still returns 100; the 20 of
    // the running state comes with the call after it.
    h.link->incoming.push_back(frame(3, type2(0, 200, 0, 0, std::vector<std::uint8_t>(58, '1'))));
    EXPECT_EQ(loop.on_state_timer(), 100);  // the reply is read and served
    EXPECT_EQ(loop.on_state_timer(), 20);
    EXPECT_EQ(loop.state(), LINK_RUN);
    bool status_field = false;
    for (const auto& d : h.displays()) status_field |= d.kind == frames::kDisplayStatusField;
    EXPECT_TRUE(status_field);
    EXPECT_EQ(h.later.calls().size() >= 2, true);

    // A lost link is made again and registered again; the data base stays open.
    const int connects = h.link->connects;
    // One call both notices the lost link and connects again, so the state goes straight to
    // LINK_REGISTER with a single further connect.
    h.link->ShutdownSocket();
    EXPECT_EQ(loop.on_state_timer(), 1000);
    EXPECT_EQ(loop.state(), LINK_REGISTER);
    EXPECT_EQ(h.link->connects, connects + 1);
    EXPECT_TRUE(h.doc->m_bInitialized);
    EXPECT_EQ(loop.on_state_timer(), 100);
    EXPECT_EQ(loop.state(), LINK_WAIT_REPLY);
}

TEST(FsServerLoop, TerminateEventStopsTheRun) {
    Harness h;
    FsServerLoop loop(*h.doc);
    // The first call comes before the event is set and must leave the loop running; otherwise the
    // second check would prove nothing.
    loop.on_terminate_timer();
    EXPECT_FALSE(loop.stopping());
    platform::NamedEvent event;
    ASSERT_TRUE(event.open("TKVTerminateAll"));
    event.set();
    loop.on_terminate_timer();
    EXPECT_TRUE(loop.stopping());
}

}  // namespace
}  // namespace pos::fs::testing
