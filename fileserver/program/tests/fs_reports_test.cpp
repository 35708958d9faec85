// Report requests (function 12) through the file server as the program wires it: orders and
// intake failures come in as a terminal sends them, the report frames and files are read back
// and compared with bytes written out from the layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fileserver/program/tests/fs_program_harness.h"
#include "platform/testsupport/pinned_clock.h"

namespace pos::fs::testing {

namespace {

using biz::testing::Rec;

std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}

// An order header as a terminal sends it: open (byte 39 '0'), one line, no amounts.
std::string open_header(const std::string& order, const std::string& server_name, const std::string& server,
                        const std::string& counts) {
    std::string h(128, ' ');
    h.replace(4, 4, "1200");
    h[8] = '0';
    h.replace(9, 6, "010504");
    h.replace(16, 2, "05");
    h.replace(20, 6, order);
    h.replace(26, 3, "102");
    h.replace(29, server_name.size(), server_name);
    h[39] = '0';
    h.replace(84, 6, "000150");
    h.replace(90, 4, server);
    h.replace(99, 9, "001" + counts);
    h[110] = '1';
    h.replace(126, 2, "\r\n");
    return h;
}

// An order line: item, department (class digit and number), units digit, amount, void mark.
std::string line(const std::string& order, const std::string& department, char units, const char* amount,
                 bool is_void = false) {
    std::string l(128, ' ');
    l.replace(4, 4, "1200");
    l[8] = '1';
    l.replace(20, 6, order);
    l[28] = units;
    if (is_void) l[29] = 'V';
    l.replace(30, 5, "00101");
    l.replace(36, 8, "BURGER  ");
    l.replace(69, 8, amount);
    if (is_void) l[80] = '1';  // a void counts only for a line sent before
    l.replace(90, 8, "00420042");
    l.replace(98, 4, department);
    l[110] = '1';
    l.replace(126, 2, "\r\n");
    return l;
}

// Terminal 5 sends an order through the terminal server's spool (function 16).
void send_order(ProgramHarness& h, const std::string& header, const std::vector<std::string>& lines) {
    std::string spool = header;
    for (const std::string& l : lines) spool += l;
    h.site.write("C/tdrive/trans05", spool);
    h.request(5, type1(16, word(5)));
    h.replies(5);
}

std::string order_number(int k) {
    char n[16];
    std::snprintf(n, sizeof n, "%06d", 1000 + k);
    return n;
}

// k open orders, and the report 01 line each of them gets.
std::vector<std::string> send_open_orders(ProgramHarness& h, int k) {
    std::vector<std::string> lines;
    for (int i = 1; i <= k; ++i) {
        const std::string order = order_number(i);
        send_order(h, open_header(order, "SMITH JOHN", "0042", i == 1 ? "120005" : "000000"),
                   {line(order, "1005", '1', "    5.00")});
        lines.push_back(" " + order + " SMITH JOHN 0042  000150 1200 " + (i == 1 ? "125" : "  0"));
    }
    return lines;
}

const std::string kTitle1 = "         01 ORDERS     Now open         ";
const std::string kTitle2 = " Acct#  Server Nm  Srv#  Pendng HHMM Ts ";
const std::string kRule01 = " =======================================";

// The one end frame of an empty report: marker 3, number 1, length 134, blank.
std::vector<std::uint8_t> empty_end_frame() {
    std::vector<std::uint8_t> f(134, ' ');
    f[0] = 3;
    f[1] = 1;
    f[2] = 0;
    f[3] = 134;
    f[4] = 0;
    return f;
}

TEST(FsReportOutput, ReportOneOfSevenOrdersGoesAsFourFramesAndAnEndFrameNumberedFour) {
    ProgramHarness h;
    std::vector<std::string> orders = send_open_orders(h, 7);
    h.report(5, 1);
    auto r = h.replies(5);
    ASSERT_EQ(r.size(), 5u);
    const std::vector<std::vector<std::string>> expected = {
        {kTitle1, kTitle2, kRule01},          {orders[0], orders[1], orders[2]},
        {orders[3], orders[4], orders[5]},    {orders[6], blanks(40), blanks(40)},
        {blanks(40), blanks(40), blanks(40)},
    };
    for (std::size_t i = 0; i < r.size(); ++i) {
        ASSERT_EQ(r[i].m_length, 134) << i;
        EXPECT_EQ(r[i].m_mesg[0], i == 4 ? 3 : 0) << i;
        EXPECT_EQ(frame_number(r[i]), i == 4 ? 4 : static_cast<int>(i) + 1) << i;
        EXPECT_EQ(frames::get_u16(r[i].m_mesg + 3), 134) << i;
        EXPECT_EQ(frame_lines(r[i]), expected[i]) << i;
        EXPECT_EQ(std::vector<std::uint8_t>(r[i].m_mesg + 125, r[i].m_mesg + 134),
                  std::vector<std::uint8_t>(9, 0))
            << i;
    }
}

// A report's frames go to the link together once the report is done, not a write each; each
// frame is traced only while the trace log is written.
TEST(FsReportOutput, AReportsFramesGoOutInOneWriteAndAreTracedOnlyWhileLogging) {
    ProgramHarness h;
    send_open_orders(h, 7);
    bool logging = false;
    h.ctx.trace_wanted = [&logging] { return logging; };
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "logging" : "not logging");
        logging = on;
        h.log.clear();
        h.link->writes.clear();
        h.report(5, 1);
        EXPECT_EQ(h.replies(5).size(), 5u);
        std::vector<std::vector<std::uint16_t>> to_terminal;
        for (const auto& w : h.link->writes)
            if (std::find(w.begin(), w.end(), 5) != w.end()) to_terminal.push_back(w);
        EXPECT_EQ(to_terminal, (std::vector<std::vector<std::uint16_t>>{{5, 5, 5, 5, 5}}));
        EXPECT_EQ(h.logged("MSND Term 05 Len 134"), on);
        EXPECT_EQ(h.logged("RCV Term 05"), on);
    }
}

// A write's answer waits for the sync of the batch it came in; a report served after it in the
// same round is not waited for: the answer goes out before the report is made.
TEST(FsReportOutput, AWritesAnswerGoesOutBeforeAReportServedAfterIt) {
    ProgramHarness h;
    send_open_orders(h, 7);
    h.link->writes.clear();
    const Rec r = Rec("12344").text(22, "FRIES LARGE");
    h.link->incoming.push_back(frame(4, type1(9, cat(std::vector<std::uint8_t>(r.b, r.b + 256), word(0)))));
    h.link->incoming.push_back(frame(5, type1(12, cat(word(1), word(0)))));
    h.doc->ReadSocketMessages();
    h.doc->ProcessMessages();
    std::vector<std::vector<std::uint16_t>> to_terminals;
    for (const auto& w : h.link->writes)
        if (std::find_if(w.begin(), w.end(), [](std::uint16_t a) { return a == 4 || a == 5; }) != w.end())
            to_terminals.push_back(w);
    EXPECT_EQ(to_terminals, (std::vector<std::vector<std::uint16_t>>{{4}, {5, 5, 5, 5, 5}}));
}

TEST(FsReportOutput, NineLinesEndWithAFrameNumberedFour) {
    ProgramHarness h;
    send_open_orders(h, 6);
    h.report(5, 1);
    auto r = h.replies(5);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(frame_number(r[2]), 3);
    EXPECT_EQ(r[3].m_mesg[0], 3);
    EXPECT_EQ(frame_number(r[3]), 4);
    EXPECT_EQ(frame_lines(r[3]), std::vector<std::string>(3, blanks(40)));
}

TEST(FsReportOutput, ReportElevenWritesTheDaysFileAndAnswersWithTheLastLine) {
    testsupport::PinnedClock clock(2004, 1, 5, 12, 30, 0);
    ProgramHarness h;
    std::vector<std::string> orders = send_open_orders(h, 2);
    h.site.write("C/Pos/RP010105", "yesterday's report, longer than today's one will be\r\n");
    h.report(5, 11);
    auto r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    std::vector<std::uint8_t> end(134, 0);
    end[0] = 3;
    std::memcpy(end.data() + 5, orders[1].data(), 40);
    EXPECT_EQ(body_of(r[0]), end);
    EXPECT_EQ(h.site.read("C/Pos/RP010105"), kTitle1 + "\r\n" + kTitle2 + "\r\n" + kRule01 + "\r\n" +
                                                 orders[0] + "\r\n" + orders[1] + "\r\n");
}

TEST(FsReportOutput, AReportFileThatCannotBeCreatedIsShownAndStillEnded) {
    testsupport::PinnedClock clock(2004, 1, 5, 12, 30, 0);
    ProgramHarness h;
    // A folder of the report's name: neither removed nor replaced by a file.
    h.site.mkdir("C/Pos/RP010105/held");
    h.report(5, 11);
    auto r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].m_mesg[0], 3);
    bool shown = false;
    for (const auto& d : h.displays())
        shown |= d.text.find("Cannot create report file RP010105") != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(h.logged("Cannot create report file RP010105"));
}

enum class Answer { kNothing, kEndFrame, kShortReply };

struct AnswerCase {
    const char* name;
    std::uint16_t address;
    std::int16_t number;
    std::int16_t server;
    Answer answer;  // one empty end frame, the two zero bytes of a short reply, or nothing at all
};

TEST(FsReportDispatch, NumbersWithoutARoutineGetOneEndFrameAndTheAcceptedOnesNothing) {
    const AnswerCase cases[] = {
        {"report 0", 5, 0, 0, Answer::kEndFrame},
        {"report 45", 5, 45, 0, Answer::kEndFrame},
        {"report 150", 5, 150, 0, Answer::kEndFrame},
        {"report 39", 5, 39, 12, Answer::kEndFrame},
        {"command 91 passes 0 on", 5, 91, 0, Answer::kEndFrame},
        {"report 31", 5, 31, 0, Answer::kNothing},
        {"report 32", 5, 32, 0, Answer::kNothing},
        {"report 51", 5, 51, 0, Answer::kNothing},
        {"report 58", 5, 58, 0, Answer::kNothing},
        {"98/3 from the terminal server", 1, 98, 3, Answer::kNothing},
        {"98/4 from the terminal server", 1, 98, 4, Answer::kEndFrame},
        {"98/3 from a terminal", 5, 98, 3, Answer::kShortReply},
        {"98/0 from the first terminal", 4, 98, 0, Answer::kShortReply},
        {"98/1 from a terminal", 6, 98, 1, Answer::kShortReply},
        {"98/7 from the last terminal", 32, 98, 7, Answer::kShortReply},
        {"98/2 (no service) from a terminal", 5, 98, 2, Answer::kShortReply},
        {"98/7 from address 33", 33, 98, 7, Answer::kEndFrame},
        // Below 0 names no report: answered as every such number, so that the terminal does not wait.
        {"a negative number", 5, -1, 0, Answer::kEndFrame},
        {"the lowest number", 5, -32768, 0, Answer::kEndFrame},
    };
    // Terminals 32 and 33 are known to the server, so the address alone decides.
    auto records = DocumentHarness::default_records();
    records.push_back(biz::testing::Rec("17032"));
    records.push_back(biz::testing::Rec("17033"));
    for (const AnswerCase& c : cases) {
        ProgramHarness h(records);
        h.report(c.address, c.number, c.server);
        auto r = h.replies(c.address);
        if (c.answer == Answer::kNothing) {
            EXPECT_TRUE(r.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(r.size(), 1u) << c.name;
        if (c.answer == Answer::kShortReply) {
            EXPECT_EQ(body_of(r[0]), (std::vector<std::uint8_t>{0, 0})) << c.name;
        } else {
            EXPECT_EQ(body_of(r[0]), empty_end_frame()) << c.name;
        }
    }
}

TEST(FsReportDispatch, AnEmptyReportAfterALongOneIsStillNumberedOne) {
    ProgramHarness h;
    send_open_orders(h, 7);
    h.report(5, 1);
    ASSERT_EQ(h.replies(5).size(), 5u);
    h.report(5, 150);
    auto r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(body_of(r[0]), empty_end_frame());
    // The employee list numbers its frames from the heading frame on; what follows starts anew.
    h.report(5, 4);
    EXPECT_GE(h.replies(5).size(), 2u);
    h.report(5, 45);
    r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(body_of(r[0]), empty_end_frame());
    h.report(5, 0);
    r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(body_of(r[0]), empty_end_frame());
    // Numbers without a routine are answered, not noted for later work.
    for (const std::string& call : h.business->pending.calls())
        EXPECT_NE(call.rfind("report_dispatch", 0), 0u) << call;
}

// Report 68 (always a file): the open orders of one server, without title.
TEST(FsOpenOrders, ReportSixtyEightListsOneServersOrders) {
    testsupport::PinnedClock clock(2004, 1, 5, 12, 30, 0);
    ProgramHarness h;
    send_order(h, open_header("001001", "SMITH JOHN", "0042", "000000"),
               {line("001001", "1005", '1', "    5.00")});
    send_order(h, open_header("001002", "JONES MARY", "0007", "002003"),
               {line("001002", "1005", '1', "    5.00")});
    h.report(5, 68, 7);
    auto r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].m_mesg[0], 3);
    // Account 0-5, name 7-12, date 14-17, time 19-22, state 24, byte 42 at 26, server 28-31,
    // pending 32-35, count 37-39.
    const std::string expected = "001002 JONES  0105 1200" + blanks(5) + "00070001" + blanks(1) + "  5";
    EXPECT_EQ(h.site.read("C/Pos/RP680105"), expected + "\r\n");
    EXPECT_TRUE(h.logged("[CRPT] Report 68 Request Address: 5, Server: 7"));
}

// Report 55 reads a remote printer's port-5 text from the kitchen printers' spool.
TEST(FsReportDispatch, ReportFiftyFiveReadsTheRemotePrintersSpool) {
    ProgramHarness h;
    // What the server loop does once the link is up.
    h.doc->later.load_printer_routing();
    h.doc->later.start_routing_worker();
    ASSERT_TRUE(h.business->kitchen.spool().ready());
    const std::string text = "\\YYYFIRE TABLE 12 NOW";
    ASSERT_TRUE(h.business->kitchen.spool().put_text(9, reinterpret_cast<const std::uint8_t*>(text.data()),
                                                     text.size()));
    h.report(5, 55, 9);
    auto frames = h.replies(5);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().m_mesg[0], 3);  // the end frame
    std::string shown;
    for (const auto& f : frames)
        for (const auto& l : frame_lines(f)) shown += l;
    EXPECT_NE(shown.find("FIRE TABLE 12 NOW"), std::string::npos) << shown;
    EXPECT_FALSE(h.business->kitchen.spool().has_work(9));
}

// The kitchen routines' calls, in place of the printers.
struct JournalRecords : fs::KitchenRoutines {
    void load_printer_routing() override {}
    void start_routing_worker() override {}
    void stop_routing_worker() override {}
    void route_order_to_printers(int, std::int16_t&, const std::uint8_t*) override {}
    void journal_print_record(const std::uint8_t* record) override {
        records.emplace_back(record, record + 128);
    }
    std::vector<std::vector<std::uint8_t>> records;
};

// A terminal's write of an employee record that clocks the employee out leaves the shift's
// time record in ORDER.QUE and hands it to the printed journal, with the week hours as the
// terminal wrote them (its clock-out has counted the shift there).
TEST(FsEmployeeShift, AClockOutWriteLeavesATimeRecord) {
    ProgramHarness h;
    JournalRecords journal;
    h.business->pending.set_kitchen(&journal);
    Rec e("190042");
    e.text(46, "SMITH JOHN  ").u16(82, 1).u16(84, 2).u16(244, 900).u16(246, 1130).u16(242, 230);
    e.u16(238, 1030).u16(248, 0).u16(250, 0);
    const long next = h.ctx.queue.next_free;
    const std::uint16_t number = h.numbers[biz::testing::key22("190042")];
    h.request(5, type1(9, cat(std::vector<std::uint8_t>(e.b, e.b + 256), word(number))));
    ASSERT_EQ(h.ctx.queue.next_free, next + 1);
    std::uint8_t rec[128];
    ASSERT_EQ(h.ctx.queue.read_order_que(next, rec), 1);
    EXPECT_EQ(rec[8], '2');
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec + 4), 4), "1130");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec + 16), 5), "20042");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec + 74), 30), "  900 1130    0    0 1030  230");
    ASSERT_EQ(journal.records.size(), 1u);
    EXPECT_EQ(std::memcmp(journal.records[0].data(), rec, 128), 0);
}

// A terminal may write the same clock-out more than once, and the schedule editor writes
// off-shift records: only the write that ends a shift is journaled. A clock-in journals nothing;
// the next clock-out, on another day at the same minute, is a shift of its own.
TEST(FsEmployeeShift, OnlyTheWriteThatEndsAShiftIsJournaled) {
    ProgramHarness h;
    JournalRecords journal;
    h.business->pending.set_kitchen(&journal);
    const std::uint16_t number = h.numbers[biz::testing::key22("190042")];
    auto write = [&](const Rec& e) {
        h.request(5, type1(9, cat(std::vector<std::uint8_t>(e.b, e.b + 256), word(number))));
    };
    auto kinds = [&](long from) {
        std::string out;
        std::uint8_t rec[128];
        for (long n = from; n < h.ctx.queue.next_free; ++n)
            out += h.ctx.queue.read_order_que(n, rec) == 1 ? static_cast<char>(rec[8]) : '?';
        return out;
    };
    const long first = h.ctx.queue.next_free;
    // In at 09:00 on 12/24, out at 17:00 the same day (8 hours, week 08:00).
    Rec out("190042");
    out.text(46, "SMITH JOHN  ").u16(82, 1).u16(244, 900).u16(248, 1224).u16(246, 1700).u16(250, 1224);
    out.u16(242, 800).u16(238, 800);
    write(out);
    EXPECT_EQ(kinds(first), "2");
    // The same clock-out again, then Tuesday's schedule 09:00-17:00 added to the off-shift record.
    write(out);
    Rec edited = out;
    edited.u16(100, 900).u16(102, 1700);
    write(edited);
    EXPECT_EQ(kinds(first), "2");
    // In again at 17:00 on 12/25 (on shift), out at 17:00 on 12/26: a second shift, week 32:00.
    Rec in = edited;
    in.u16(82, 0).u16(244, 1700).u16(248, 1225).u16(246, 0).u16(250, 0);
    write(in);
    EXPECT_EQ(kinds(first), "2");
    Rec again = in;
    again.u16(82, 1).u16(246, 1700).u16(250, 1226).u16(242, 2400).u16(238, 3200);
    write(again);
    ASSERT_EQ(kinds(first), "22");
    std::uint8_t rec[128];
    ASSERT_EQ(h.ctx.queue.read_order_que(first + 1, rec), 1);
    // In, out, in date, out date, week hours, shift.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec + 74), 30), " 1700 1700 1225 1226 3200 2400");
    EXPECT_EQ(journal.records.size(), 2u);
    // The stored record is the terminal's, as written.
    std::uint8_t stored[256];
    int status = 1;
    h.keyed.crdbk(h.ctx.pos_r_fcb, number, stored, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(std::memcmp(stored, again.b, 256), 0);
}

// Reports that other routines print go through the same output: report 08 of the
// non-resettable totals to the terminal, report 18 and the table report 64 to their files.
TEST(FsReportOutput, NonResettableAndTableReportsGoThroughTheOutput) {
    testsupport::PinnedClock clock(2004, 1, 5, 12, 30, 0);
    ProgramHarness h;
    h.report(5, 8);
    auto r = h.replies(5);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(frame_lines(r[0])[0], " 08  NON-Resettable TOTALS            " + std::string(2, '\0'));
    EXPECT_EQ(frame_lines(r[0])[2], " GT Sales   000000000000.00 Gross       ");
    EXPECT_EQ(r[2].m_mesg[0], 3);
    h.report(5, 18);
    r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    const std::string file = h.site.read("C/Pos/RP080105");
    EXPECT_EQ(file.substr(0, 40), " 08  NON-Resettable TOTALS            \r\n");
    h.report(5, 64);
    r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].m_mesg[0], 3);
    // No table in use: the file is made, and empty.
    EXPECT_TRUE(std::filesystem::exists(h.site.path() / "C/Pos/RP640105"));
    EXPECT_EQ(h.site.read("C/Pos/RP640105"), "");
    EXPECT_TRUE(h.logged("[CRPT] Report 64 Request Address: 5"));
}

// ---- the communication statistics ----

TEST(FsLanStatistics, IntakeErrorsOfATerminalAreLoggedAndSummedInReportTen) {
    testsupport::PinnedClock clock(2004, 1, 5, 12, 30, 0);
    ProgramHarness h;
    for (int i = 0; i < 3; ++i) {
        // A line of another order: the spool is refused whole and the terminal's error counted.
        send_order(h, open_header("001003", "SMITH JOHN", "0042", "000000"),
                   {line("009999", "1005", '1', "    5.00"), line("009999", "1005", '1', "    5.00")});
    }
    h.report(5, 10);
    std::vector<std::string> lines;
    for (const auto& f : h.replies(5)) {
        for (const std::string& l : frame_lines(f)) lines.push_back(l.substr(0, l.find('\0')));
    }
    const std::string heading = "TRL POLLS  NRCV  NSND  T.O. ERROR       ";
    const std::string terminal5 = "  5     0     0     0     0     3";
    const std::vector<std::string> expected = {
        " LAN Communications Statistics - detail ",
        heading,
        std::string(40, '='),
        "01-05-04  12:30      0",
        terminal5,
        " ",
        "SUMMARY PER TERMINAL:",
        heading,
        std::string(40, '='),
        terminal5,
        "*       0     0     0     0     3",
        "Time (seconds):      0",
        "Polls/second:    0 ",
    };
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(expected.size())),
              expected);
    EXPECT_EQ(h.site.read("C/Pos/COMMUN.LOG"), "01-05-04  12:30      0\r\n" + terminal5 + "\r\n");
    // The report leaves the counters at 0: the next block is a stamp line alone.
    h.business->later.write_commun_log(-1);
    EXPECT_EQ(h.site.read("C/Pos/COMMUN.LOG"),
              "01-05-04  12:30      0\r\n" + terminal5 + "\r\n01-05-04  12:30      0\r\n");
}

// ---- department totals ----

std::vector<Rec> records_with_department_item() {
    auto records = Harness::default_records();
    records.push_back(Rec("121005").text(94, "STEAKHOUSE12"));
    return records;
}

// The 29-byte records of DEPT0.QUE by department number.
std::map<int, std::string> dept_records(ProgramHarness& h) {
    std::string file = h.site.read("C/Pos/DEPT0.QUE");
    std::map<int, std::string> out;
    for (std::size_t at = 0; at + 29 <= file.size(); at += 29) {
        int n = static_cast<std::uint8_t>(file[at]) | static_cast<std::uint8_t>(file[at + 1]) << 8;
        out[n] = file.substr(at, 29);
    }
    return out;
}

std::string bcd(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

TEST(FsDepartments, LinesPostToTheirClassAndNumber) {
    ProgramHarness h;
    // Class 1/005, 3/005 (no such class: 1), 2/000 (no number: 100), 9/150 (out of range: 100).
    send_order(h, open_header("001001", "SMITH JOHN", "0042", "000000"),
               {line("001001", "1005", '1', "    1.00"), line("001001", "3005", '1', "    2.00"),
                line("001001", "2000", '1', "    3.00"), line("001001", "9150", '1', "    4.00")});
    auto d = dept_records(h);
    ASSERT_EQ(d.size(), 3u);
    // 1005: two lines of one unit, 3.00: sales 3000, units 2000, frequency 2000 (x 1000).
    EXPECT_EQ(d[1005].substr(2, 15), bcd({0, 0, 0, 0x30, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0x20, 0}));
    EXPECT_EQ(d[2100].substr(2, 5), bcd({0, 0, 0, 0x30, 0}));
    EXPECT_EQ(d[9100].substr(2, 5), bcd({0, 0, 0, 0x40, 0}));
}

TEST(FsDepartments, AVoidAloneIsNegativeAndAPostWithItsVoidIsZero) {
    ProgramHarness h(records_with_department_item());
    send_order(h, open_header("001001", "SMITH JOHN", "0042", "000000"),
               {line("001001", "1005", '2', "    3.50", true)});
    auto d = dept_records(h);
    ASSERT_EQ(d.count(1005), 1u);
    // Ten's complement of 3.500, 2.000 and 1.000; the item's description kept whole.
    EXPECT_EQ(d[1005], bcd({0xED, 0x03, 0x99, 0x99, 0x99, 0x65, 0x00, 0x99, 0x99, 0x99, 0x80, 0x00, 0x99,
                            0x99, 0x99, 0x90, 0x00}) +
                           "STEAKHOUSE12");
    h.report(5, 9);
    auto r = h.replies(5);
    std::vector<std::string> lines;
    for (const auto& f : r) {
        for (const std::string& l : frame_lines(f)) lines.push_back(l);
    }
    const std::string rule = " " + std::string(39, '-');
    const std::vector<std::string> expected = {
        " 09 Department    TOTALS                ",
        blanks(40),
        " Dept Descrption    Sales     Units Freq",
        rule,
        " 1005 STEAKHOU" + blanks(2) + "    -3.50" + " " + "   -2.000" + " " + "  -1",
        rule,
        // The voided item is a sale taken back, not a receipt: nothing was tendered.
        " NET Sales" + blanks(6) + "    -3.50" + " " + "   -2.000" + " " + "  -1",
        blanks(40),
        " TAX" + blanks(36),
        blanks(40),
        " GROSS Sales" + blanks(4) + "    -3.50" + blanks(15),
        blanks(40),
        rule,
        rule,
        " TOTAL Receipts" + blanks(25),
        rule,
        " Change" + blanks(33),
        rule,
        " Uncategorized" + blanks(26),
    };
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(expected.size())),
              expected);

    send_order(h, open_header("001002", "SMITH JOHN", "0042", "000000"),
               {line("001002", "1005", '2', "    3.50")});
    EXPECT_EQ(dept_records(h)[1005].substr(2, 15), std::string(15, '\0'));
}

// ---- flash totals in the running server ----

std::string closed_header(const std::string& order) {
    std::string h = open_header(order, "SMITH JOHN", "0042", "000000");
    h.replace(27, 2, "02");  // guests
    h[39] = '1';
    h.replace(45, 16, "   11.50    0.92");
    return h;
}

TEST(FsFlashTotals, APostedOrderShowsInTheFacilityStatement) {
    ProgramHarness h;
    send_order(h, closed_header("001001"), {line("001001", "1005", '1', "   11.50")});
    h.report(5, 5);
    std::vector<std::string> lines;
    for (const auto& f : h.replies(5)) {
        for (const std::string& l : frame_lines(f)) lines.push_back(l);
    }
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], " 05 Performance STATEMENT by   FACILITY ");
    // Title at 3-12, units at 13-17, amount at 18-26, the share of sales at 34-39.
    EXPECT_EQ(lines[3], blanks(3) + " Other    " + "    1" + "    11.50" + blanks(7) + " 100.0");
    EXPECT_EQ(lines[4], "     NET   Sales  " + std::string("    11.50") + blanks(13));
    // 2 guests: an average of 5.75 at 19-26, the count at 35-39.
    std::string customers = " Customers  Avg $/C          Count      ";
    customers.replace(19, 8, "    5.75");
    customers.replace(35, 5, "    2");
    EXPECT_EQ(lines[6], customers);
}

// A sales group whose title the data base pads with NULs: its statement line keeps its units and
// amount in the report file as on the terminal's screen.
TEST(FsFlashTotals, AGroupTitlePaddedWithNulsKeepsItsAmountsInTheReportFile) {
    testsupport::PinnedClock clock(2004, 1, 5, 12, 30, 0);
    auto records = ProgramHarness::default_records();
    // Sales group 1's first category: items from 101, titled "DRINKS" and four NULs.
    records.push_back(
        biz::testing::Rec("0016011", '\0').text(22, std::string("DRINKS\0\0\0\0", 10)).u32(142, 101));
    ProgramHarness h(records);
    std::string drink = line("001001", "1005", '1', "   11.50");
    drink.replace(30, 5, "10100");
    send_order(h, closed_header("001001"), {drink});
    h.report(5, 15);
    h.replies(5);
    const std::string file = h.site.read("C/Pos/RP050105");
    const std::string drinks = blanks(3) + "DRINKS" + blanks(4) + "    1" + "    11.50";
    EXPECT_NE(file.find("\r\n" + drinks), std::string::npos) << file;
    EXPECT_EQ(file.find('\0'), std::string::npos);
}

}  // namespace
}  // namespace pos::fs::testing
