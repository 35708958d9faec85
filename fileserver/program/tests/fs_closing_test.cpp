// The end-of-day closing as the program wires it (the server loop's closing state, report 99 of
// the dispatch), on a temporary site with the real document, queues and business routines: what
// the day's files become, the requests and their answers, and the failures that must leave every
// file where it was.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>

#include "fileserver/business/closing/closing_progress.h"
#include "fileserver/business/fuel/fuel_que_layout.h"
#include "fileserver/business/shared/report_file.h"
#include "fileserver/program/tests/fs_program_harness.h"
#include "fileserver/service/document/fs_server_loop.h"
#include "fileserver/service/queues/posting_intake.h"
#include "fileserver/service/queues/tests/queue_test_support.h"
#include "platform/testsupport/fault_fs.h"
#include "platform/testsupport/pinned_clock.h"
#include "platform/testsupport/poll.h"

namespace pos::fs::testing {

namespace {

namespace fsys = std::filesystem;
using biz::testing::Rec;
using QRec = queues::testing::Rec;

constexpr std::size_t kRecord = 128;

struct Location {
    int generations = 7;
    int queue_size = 10000;
    int permission = 9;
    int shift_split = 0;
    int automatic = 1;
    int closing_time = 300;
};

// The employee 1001 as the terminal signs on with it: its main record and its accountability
// record ("0002"), both with data in the bytes the accountability clear would zero.
const std::string kMainKey = "191001";
const std::string kAccountKey = "191001" + std::string(12, ' ') + "0002";

std::vector<Rec> closing_records(const Location& l) {
    Rec location = biz::testing::location_record(1000, static_cast<std::uint16_t>(l.automatic));
    location.u16(146, static_cast<std::uint16_t>(l.generations)).u16(198, static_cast<std::uint16_t>(l.queue_size));
    location.u16(204, static_cast<std::uint16_t>(l.permission)).u16(206, static_cast<std::uint16_t>(l.shift_split));
    location.u16(210, static_cast<std::uint16_t>(l.closing_time));
    return {Rec("001600").u16(234, 0).u16(212, 42).text(22, "FIRSTTEXT1").text(32, "SECONDTXT2"),
            location,
            Rec("17004"),
            Rec("17005"),
            Rec("17012"),
            Rec(kMainKey).text(46, "SMITH JOHN").u16(70, 1234).u16(74, 1).text(84, "1001").u16(92, 7),
            Rec(kAccountKey).u16(54, 5).text(60, "ACCOUNTABILITY DATA").u16(136, 9),
            // On the clock since 18:00 on 14 March.
            Rec("191002").text(46, "JONES MARY").u16(82, 0).u16(84, 1).u16(244, 1800).u16(248, 314),
            Rec("18101").text(22, "HAMBURGER")};
}

// The demo's site as a closing finds it, with the clock pinned to 15 March 2001 02:00 and the
// last closing on 14 March 2001 at the closing time.
struct ClosingSite {
    explicit ClosingSite(const Location& l = {}) : h(closing_records(l), faults) {
        h.business->closing.closing_program = "C:\\Pos\\YY.Bat";
        h.site.write("C/Pos/YY.Bat", "echo ran >> yy.ran\n");
        set_last_closing("0314010300");
    }
    ~ClosingSite() { faults.heal(); }

    fsys::path pos(const std::string& name) const { return h.ctx.resolve(name); }
    std::string file(const std::string& name) const { return testsupport::read_file(pos(name)); }
    bool exists(const std::string& name) const { return fsys::exists(pos(name)); }
    std::string record(const std::string& name, long n) const {
        const std::string f = file(name);
        return static_cast<std::size_t>(n) * kRecord > f.size() ? std::string() : f.substr((n - 1) * kRecord, kRecord);
    }

    // Bytes 80-89 of ORDER.QUE's header, taken by a start of the server as its last closing.
    void set_last_closing(const std::string& mmddyyhhmm) {
        std::uint8_t r1[kRecord];
        ASSERT_EQ(h.ctx.queue.read_order_que(1, r1), 1);
        std::memcpy(r1 + 80, mmddyyhhmm.data(), 10);
        ASSERT_EQ(h.ctx.queue.write_order_que(1, r1), 1);
        h.doc->UnInitialize();
        ASSERT_TRUE(h.doc->Initialize());
    }

    // An order posted as the terminal server hands it over (its spool, then function 16's intake).
    void post(int terminal, const QRec& header, const std::vector<QRec>& lines) {
        std::string bytes = header.str();
        for (const QRec& l : lines) bytes += l.str();
        char name[32];
        std::snprintf(name, sizeof name, "C/TDRIVE/trans%02d", terminal);
        h.site.write(name, bytes);
        queues::TransactionSpool spool;
        ASSERT_EQ(queues::open_transaction_spool(h.ctx, terminal, h.ctx.order.header, &spool), 1);
        h.ctx.requesting_address = terminal;
        ASSERT_EQ(queues::rcvtrmf(h.ctx, std::move(spool), terminal), static_cast<int>(lines.size()));
    }
    // Order 001001 open with two lines, order 001002 closed with one.
    void post_day() {
        post(4, queues::testing::order_header("001001", 2),
             {queues::testing::item_line("001001", "11001"), queues::testing::item_line("001001", "11002")});
        QRec closed = queues::testing::order_header("001002", 1);
        closed.set(39, '1');
        post(4, closed, {queues::testing::item_line("001002", "11003")});
    }

    // The data base record of a key as stored.
    std::string db_record(const std::string& key) {
        std::uint8_t probe[32];
        std::memset(probe, ' ', sizeof probe);
        std::memcpy(probe, key.data(), key.size());
        std::uint16_t n = 0;
        std::uint8_t tag = 0, found = 0;
        if (!h.keyed.cfind(1, 1, probe, &n, &tag, &found)) return {};
        std::uint8_t r[256];
        int status = 1;
        h.keyed.crdbk(h.ctx.pos_r_fcb, n, r, &status);
        return status == 0 ? std::string(reinterpret_cast<char*>(r), 256) : std::string();
    }

    // Headers of ORDER.QUE (as written) that hold an order number.
    int headers_in(const std::string& name, const std::string& order) const {
        const std::string f = file(name);
        int n = 0;
        for (std::size_t at = kRecord; at + kRecord <= f.size(); at += kRecord) {
            if (f[at] == '\x1a') break;
            if (f[at + 8] == '0' && f.compare(at + 20, 6, order) == 0) ++n;
        }
        return n;
    }

    bool shown(const std::string& text) const {
        for (const auto& d : h.displays())
            if (d.text.find(text) != std::string::npos) return true;
        return false;
    }

    void at(int hour, int minute, int second, int day = 15) {
        clock.set(platform::make_local_time(2001, 3, day, hour, minute, second));
    }

    testsupport::PinnedClock clock{2001, 3, 15, 2, 0, 0};
    testsupport::FaultFileSystem faults;
    ProgramHarness h;
};

// The server loop brought to its run state (the registration answered), as the program runs it.
struct RunningLoop {
    explicit RunningLoop(ClosingSite& s) : site(s), loop(*s.h.doc) {
        loop.set_clock([this] { return now; });
        tick();  // connected, data base already open
        tick();  // registration sent
        s.h.link->incoming.push_back(frame(3, type2(0, 200, 0, 0, std::vector<std::uint8_t>(58, '1'))));
        tick();
        tick();
        EXPECT_EQ(loop.state(), LINK_RUN);
    }
    void tick() {
        now += 1000;
        loop.on_state_timer();
    }
    ClosingSite& site;
    std::int64_t now = 0;
    FsServerLoop loop;
};

bool process_gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    return !stat.good();
}

TEST(FsClosing, TheDueClosingRollsTheDayIntoItsArchivesAndStartsTheNextOne) {
    ClosingSite s;
    s.post_day();
    for (int n = 1; n <= 6; ++n) s.h.site.write("C/Pos/Dept" + std::to_string(n) + ".Que", "dept day " + std::to_string(n));
    // The day's fuel: a counter of dispenser 1, product 1 in each period of the start-up's FUEL.QUE.
    std::string fuel = s.file("FUEL.QUE");
    ASSERT_EQ(fuel.size(), std::size_t{biz::fuel::kRecords} * biz::fuel::kRecordBytes);
    const std::size_t counter = (biz::fuel::counter_record(1, 1) - 1) * biz::fuel::kRecordBytes;
    for (int period = biz::fuel::kShift; period <= biz::fuel::kToDate; ++period)
        fuel.replace(counter + biz::fuel::amount_at(period), biz::fuel::kCounterBytes, "\x01\x02\x03\x04\x05\x06");
    s.h.site.write("C/Pos/FUEL.QUE", fuel);
    const std::string main_before = s.db_record(kMainKey), account_before = s.db_record(kAccountKey);
    ASSERT_EQ(main_before.size(), 256u);

    RunningLoop run(s);
    s.at(3, 0, 0);
    run.tick();
    EXPECT_FALSE(s.exists("RP050315")) << "not due at 03:00:00";
    s.at(3, 0, 1);
    run.tick();

    EXPECT_EQ(run.loop.state(), LINK_RUN);
    EXPECT_TRUE(s.exists("RP050315"));
    EXPECT_TRUE(s.exists("RP090315"));
    // The department files one day older; DEPT0.QUE became Dept1.Que and starts anew.
    for (int n = 2; n <= 7; ++n) EXPECT_EQ(s.file("Dept" + std::to_string(n) + ".Que"), "dept day " + std::to_string(n - 1));
    EXPECT_TRUE(s.exists("Dept1.Que"));
    // The new day's queue: whole, open, with the open order carried and the closed one not.
    const std::string queue = s.file("order.que");
    EXPECT_EQ(queue.size(), 1280000u);
    EXPECT_EQ(queue.substr(5, 5), "OPEN ");
    EXPECT_EQ(queue.substr(80, 10), "0315010300");
    EXPECT_EQ(s.headers_in("order.que", "001001"), 1);
    EXPECT_EQ(s.headers_in("order.que", "001002"), 0);
    // The day's queue is Order1.que, stamped with the closing; seven generations and no more.
    EXPECT_EQ(s.headers_in("Order1.que", "001001"), 1);
    EXPECT_EQ(s.headers_in("Order1.que", "001002"), 1);
    EXPECT_EQ(s.record("Order1.que", 1).substr(114, 12), "031501030001");
    for (int n = 1; n <= 7; ++n) EXPECT_TRUE(s.exists("Order" + std::to_string(n) + ".que")) << n;
    EXPECT_FALSE(s.exists("Order8.que"));
    for (int n = 10; n <= 17; ++n) EXPECT_FALSE(s.exists("Order" + std::to_string(n) + ".que")) << n;
    EXPECT_FALSE(s.exists("Order00.Que"));
    EXPECT_FALSE(s.exists(biz::kClosingProgressName));
    // The day's CHARGE.QUE is charge1.que (the one-record file the cycle starts is made again
    // by the start-up's rebuild of the new day's queue).
    for (int n = 1; n <= 9; ++n) EXPECT_TRUE(s.exists("Charge" + std::to_string(n) + ".que")) << n;
    EXPECT_EQ(s.file("Charge1.que").size(), 1000 * kRecord);
    EXPECT_EQ(s.file("Charge2.que").size(), 5000 * kRecord);
    // Fuel1.que keeps the day's counters; the day roll zeroed shift and day, not the total to date.
    EXPECT_EQ(s.file("FUEL1.QUE"), fuel);
    const std::string rolled = s.file("FUEL.QUE");
    for (int period = biz::fuel::kShift; period <= biz::fuel::kToDate; ++period)
        EXPECT_EQ(rolled.substr(counter + biz::fuel::amount_at(period), biz::fuel::kCounterBytes),
                  period == biz::fuel::kToDate ? std::string("\x01\x02\x03\x04\x05\x06") : std::string(biz::fuel::kCounterBytes, '\0'))
            << period;
    EXPECT_TRUE(s.exists("Commun1.Log"));
    // The employees sign on tomorrow as today.
    EXPECT_EQ(s.db_record(kMainKey), main_before);
    EXPECT_EQ(s.db_record(kAccountKey), account_before);
    EXPECT_TRUE(s.h.doc->m_bInitialized);
    EXPECT_TRUE(s.h.logged("[CDrovik32Doc::Closing] CLOSING - Reinitializing System"));
    s.h.doc->UnInitialize();
    EXPECT_EQ(s.file("POS-B"), s.file("POS-R"));
    EXPECT_EQ(s.file("POS-B.XXX"), s.file("POS-R.XXX"));
    ASSERT_TRUE(s.h.doc->Initialize());

    // The closing program ran in C:\Pos and was reaped.
    const pid_t program = s.h.business->closing.closing_program_id();
    ASSERT_GT(program, 0);
    EXPECT_TRUE(testsupport::poll_for([&] { return s.file("yy.ran") == "ran\n"; }, 20000));
    EXPECT_TRUE(testsupport::poll_for([&] { return process_gone(program); }, 20000)) << "a zombie stayed";

    // Due again only after the next day's closing time.
    s.at(3, 0, 2);
    EXPECT_FALSE(s.h.doc->IsClosingDue());
    s.at(3, 0, 0, 16);
    EXPECT_FALSE(s.h.doc->IsClosingDue());
    s.at(3, 0, 1, 16);
    EXPECT_TRUE(s.h.doc->IsClosingDue());
}

// A send that reaches the server after a closing carried its order on: the order's header is at
// another record of the new ORDER.QUE, while the terminal still names the record of the day
// before. Its read of that record (how a terminal confirms its send) is answered with the header
// it was posted at; another terminal's read of the record gets the record itself.
TEST(FsClosing, ASendPostedAfterTheClosingIsConfirmedAtTheRecordTheTerminalNames) {
    ClosingSite s;
    s.post_day();
    s.post(5, queues::testing::order_header("001007", 1), {queues::testing::item_line("001007", "11005")});
    auto header_at = [&s](const std::string& file, const std::string& order) {
        const std::string q = s.file(file);
        for (std::size_t at = kRecord; at + kRecord <= q.size() && q[at] != '\x1a'; at += kRecord)
            if (q[at + 8] == '0' && q.compare(at + 20, 6, order) == 0) return static_cast<long>(at / kRecord + 1);
        return 0L;
    };
    const long before = header_at("order.que", "001007");
    ASSERT_GT(before, 0);
    s.at(3, 0, 1);
    s.h.doc->m_bCloseRequested = true;
    ASSERT_TRUE(s.h.doc->later.closing());
    const long carried = header_at("order.que", "001007");
    ASSERT_GT(carried, 0);
    ASSERT_NE(carried, before);

    // The terminal's second send: its header as it had it (the day before's record), one more line.
    std::string header = s.record("Order1.que", before);
    header.replace(99, 9, "001001001");
    s.h.site.write("C/TDRIVE/trans05", header + queues::testing::item_line("001007", "11006").str());
    s.h.request(5, type1(16, word(5)));
    s.h.replies(5);
    int posted = 0;  // the send's line in the new queue, not carried
    const std::string queue = s.file("order.que");
    for (std::size_t at = kRecord; at + kRecord <= queue.size() && queue[at] != '\x1a'; at += kRecord)
        posted += queue[at + 8] == '1' && queue.compare(at + 20, 6, "001007") == 0 && queue[at + 121] != 'f';
    ASSERT_EQ(posted, 1);
    auto u32 = [](std::uint32_t v) {
        std::vector<std::uint8_t> b(4);
        platform::put_u32(b.data(), v);
        return b;
    };
    auto read_record = [&](std::uint16_t terminal, long n) {
        s.h.request(terminal, type2(static_cast<std::uint8_t>(terminal), 20, 0, 0, u32(static_cast<std::uint32_t>(n))));
        auto r = s.h.replies(terminal);
        return r.size() == 1 && r[0].m_length >= 136 ? std::string(reinterpret_cast<const char*>(r[0].m_mesg + 8), 128)
                                                        : std::string();
    };
    const std::string answer = read_record(5, before);
    ASSERT_EQ(answer.size(), kRecord);
    EXPECT_EQ(answer[8], '0');
    EXPECT_EQ(answer.substr(20, 6), "001007");
    EXPECT_EQ(answer, s.record("order.que", carried)) << "the header the send was posted at";
    EXPECT_EQ(answer.substr(99, 9), s.record("order.que", carried).substr(99, 9));
    EXPECT_EQ(read_record(4, before), s.record("order.que", before)) << "another terminal's read is the record's";
    // Once the terminal sends its next order, its reads are the records' again.
    s.post(5, queues::testing::order_header("001008", 1), {queues::testing::item_line("001008", "11001")});
    s.h.site.write("C/TDRIVE/trans05", queues::testing::order_header("001009", 1).str() +
                                           queues::testing::item_line("001009", "11001").str());
    s.h.request(5, type1(16, word(5)));
    s.h.replies(5);
    EXPECT_EQ(read_record(5, before), s.record("order.que", before));
}

TEST(FsClosing, GenerationsAndFirstClosings) {
    struct Case {
        const char* name;
        int generations;
        int kept;                       // archives Order1 .. Order<kept>
        std::vector<int> dept_present;  // DeptN.Que before
        std::vector<int> dept_after;    // DeptN.Que after (Dept1 is the day's DEPT0.QUE)
    } cases[] = {
        {"twelve keeps nine", 12, 9, {}, {1}},
        {"three keeps seven", 3, 7, {}, {1}},
        {"only Dept1-3", 7, 7, {1, 2, 3}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Location l;
        l.generations = c.generations;
        ClosingSite s(l);
        for (int n : c.dept_present) s.h.site.write("C/Pos/Dept" + std::to_string(n) + ".Que", "d" + std::to_string(n));
        s.at(3, 0, 1);
        ASSERT_TRUE(s.h.doc->IsClosingDue());
        ASSERT_TRUE(s.h.doc->later.closing());
        for (int n = 1; n <= c.kept; ++n) EXPECT_TRUE(s.exists("Order" + std::to_string(n) + ".que")) << n;
        EXPECT_FALSE(s.exists("Order" + std::to_string(c.kept + 1) + ".que"));
        // A first closing: the older archives are empty ones, header and filler.
        const std::string oldest = s.file("Order" + std::to_string(c.kept) + ".que");
        ASSERT_EQ(oldest.size(), 1280000u);
        EXPECT_EQ(oldest.substr(0, 10), "0001 CLOSE");
        EXPECT_EQ(oldest.substr(46, 4), "0042");
        EXPECT_EQ(oldest.substr(90, 10), "FIRSTTEXT1");
        EXPECT_EQ(oldest.substr(kRecord, 126), std::string(126, '\x1a'));
        EXPECT_EQ(s.file("Charge9.que").size(), 5000u * kRecord);
        for (int n = 1; n <= 7; ++n) {
            const bool want = std::find(c.dept_after.begin(), c.dept_after.end(), n) != c.dept_after.end();
            EXPECT_EQ(s.exists("Dept" + std::to_string(n) + ".Que"), want) << n;
        }
        for (int n : c.dept_present) EXPECT_EQ(s.file("Dept" + std::to_string(n + 1) + ".Que"), "d" + std::to_string(n));
        EXPECT_FALSE(s.h.logged("Removed C:\\Pos\\Dept7.Que"));
    }
}

// A request for report 99 from `address`, with the server number and the text after it.
void request_closing(ClosingSite& s, std::uint16_t address, std::int16_t server, const std::string& text = "") {
    std::vector<std::uint8_t> payload = cat(word(99), word(static_cast<std::uint16_t>(server)));
    payload.insert(payload.end(), text.begin(), text.end());
    s.h.request(address, type1(12, payload));
}

// The previous day's queue with its closing stamp (bytes 114-125).
void stamp_previous_queue(ClosingSite& s, const std::string& stamp) {
    std::string r1(kRecord, ' ');
    r1.replace(0, 10, "0001 CLOSE");
    r1.replace(114, stamp.size(), stamp);
    r1.replace(126, 2, "\r\n");
    s.h.site.write("C/Pos/ORDER1.QUE", r1);
}

TEST(FsClosingRequest, PermissionAndTheLastClosingDecide) {
    const std::string stars(40, '*');
    struct Case {
        const char* name;
        int permission;
        std::uint16_t address;
        const char* stamp;   // ORDER1.QUE's closing stamp; nullptr: no ORDER1.QUE
        bool accepted;
        const char* message;
    } cases[] = {
        {"anyone: a terminal", 9, 12, nullptr, true, "Closing Started by Terminal 12"},
        {"anyone: the terminal server", 9, 1, nullptr, true, " Closing Started by Terminal Server "},
        {"server only: a terminal", 1, 12, nullptr, false, "Invalid Closing Request"},
        {"server only: the terminal server", 1, 1, nullptr, true, " Closing Started by Terminal Server "},
        {"none: a terminal", 0, 12, nullptr, false, "Invalid Closing Request"},
        {"none: the terminal server", 0, 1, nullptr, false, "Invalid Closing Request"},
        {"closed 10 min 30 s ago", 9, 12, "031501015930", false, "Closed 10 minutes ago, try later"},
        // In the first minute too: a second request right after a closing runs no second one.
        {"closed 45 s ago", 9, 12, "031501020915", false, "Closed 0 minutes ago, try later"},
        {"closed 29 min 59 s ago", 9, 12, "031501014001", false, "Closed 29 minutes ago, try later"},
        {"closed 30 min ago", 9, 12, "031501014000", true, "Closing Started by Terminal 12"},
        {"a stamp later than now", 9, 12, "031501021500", true, "Closing Started by Terminal 12"},
        {"a blank stamp", 9, 12, "", true, "Closing Started by Terminal 12"},
        {"hour 25 counts as 1", 9, 12, "031501250000", true, "Closing Started by Terminal 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Location l;
        l.permission = c.permission;
        l.automatic = 0;
        ClosingSite s(l);
        s.at(2, 10, 0);
        if (c.stamp) stamp_previous_queue(s, c.stamp);
        s.h.replies(c.address);
        request_closing(s, c.address, 0);
        EXPECT_EQ(s.h.doc->m_bCloseRequested, c.accepted);
        EXPECT_EQ(s.h.doc->IsClosingDue(), c.accepted) << "the next tick starts the closing";
        if (c.address > 1) {
            // The boxed answer in RP99MMDD, and the end frame to the terminal.
            EXPECT_EQ(s.file("RP990315"), stars + "\r\n" + "* " + std::string(c.message) +
                                              std::string(37 - std::strlen(c.message), ' ') + "*\r\n" + stars + "\r\n");
            auto r = s.h.replies(c.address);
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(r[0].m_mesg[0], 3);
        } else {
            EXPECT_FALSE(s.exists("RP990315"));
            if (c.accepted) {
                EXPECT_TRUE(s.shown(c.message));
            }
        }
        if (!c.accepted && std::string(c.message) == "Invalid Closing Request") {
            EXPECT_TRUE(s.shown(c.message));
        }
    }
}

TEST(FsClosingRequest, OnlyTheTerminalServerSetsTheBusinessDay) {
    struct Case {
        const char* name;
        std::uint16_t address;
        std::int16_t server;
        std::string text;
        const char* date;  // bytes 40-45 of the new ORDER.QUE
        const char* time;  // bytes 30-35
    } cases[] = {
        {"the terminal server's day", 1, 1, "20010315000000", "031501", "000001"},
        {"a terminal's text", 12, 1, "20010320000000", "031501", "030001"},
        {"not a date", 1, 1, "20011340000000", "031501", "030001"},
        {"not digits", 1, 1, "2001031500000x", "031501", "030001"},
        {"another server number", 1, 2, "20010320000000", "031501", "030001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Location l;
        l.automatic = 0;
        ClosingSite s(l);
        s.at(3, 0, 1);
        request_closing(s, c.address, c.server, c.text);
        ASSERT_TRUE(s.h.doc->IsClosingDue());
        ASSERT_TRUE(s.h.doc->later.closing());
        const std::string r1 = s.record("order.que", 1);
        EXPECT_EQ(r1.substr(40, 6), c.date);
        EXPECT_EQ(r1.substr(30, 6), c.time);
        EXPECT_TRUE(s.h.business->closing.new_business_day().empty());
    }
}

// The new day's queue and the closing's plan are written before anything of the day moves: when
// either cannot be written, nothing moves, and the closing is not tried again on its own.
TEST(FsClosingFaults, ANewQueueOrAPlanThatCannotBeWrittenLeavesEveryFileAndStopsTheAutomaticClosing) {
    struct Case {
        const char* name;
        const char* faulty;  // the name the fault hits
        bool fail_open;
        long long bytes;     // the write budget of that file, -1 none
        const char* logged;
        const char* shown;
    } cases[] = {
        {"the new queue's create fails", "Order00.Que", true, -1,
         "[CDrovik32Doc::Closing] Error: Creating New Order Queue, Closing not started",
         "CLOSING NOT STARTED: cannot create Order00.Que"},
        {"the disk fills in the new queue's filler", "Order00.Que", false, 5 * 128,
         "[CDrovik32Doc::Closing] Error: Creating New Order Queue, Closing not started",
         "CLOSING NOT STARTED: cannot create Order00.Que"},
        {"the plan's create fails", "Closing.Run", true, -1,
         "[CDrovik32Doc::Closing] Error: Writing Closing.Run, Closing not started",
         "CLOSING NOT STARTED: cannot write Closing.Run"},
        {"the disk fills in the plan", "Closing.Run", false, 100,
         "[CDrovik32Doc::Closing] Error: Writing Closing.Run, Closing not started",
         "CLOSING NOT STARTED: cannot write Closing.Run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClosingSite s;
        s.post_day();
        for (int n = 1; n <= 3; ++n) s.h.site.write("C/Pos/Dept" + std::to_string(n) + ".Que", "d" + std::to_string(n));
        s.h.site.write("C/Pos/Order1.que", "yesterday");
        s.h.site.write("C/Pos/Fuel1.que", "yesterday's fuel");
        const std::string queue_before = s.file("order.que");
        const std::string fuel_before = s.file("FUEL.QUE");
        std::vector<std::string> console;
        s.h.doc->console = [&console](std::string_view line) { console.emplace_back(line); };
        RunningLoop run(s);
        s.faults.only_names(c.faulty);
        s.faults.fail_open(c.fail_open);
        s.faults.fail_after_bytes(c.bytes);
        s.at(3, 0, 1);
        run.tick();
        s.faults.heal();
        EXPECT_EQ(run.loop.state(), LINK_RUN);
        EXPECT_TRUE(s.h.doc->m_bInitialized) << "the day goes on";
        EXPECT_EQ(s.file("order.que"), queue_before);
        EXPECT_EQ(s.file("Order1.que"), "yesterday");
        for (int n = 1; n <= 3; ++n) EXPECT_EQ(s.file("Dept" + std::to_string(n) + ".Que"), "d" + std::to_string(n));
        EXPECT_FALSE(s.exists("Dept4.Que"));
        EXPECT_EQ(s.file("Fuel1.que"), "yesterday's fuel");
        EXPECT_EQ(s.file("FUEL.QUE"), fuel_before) << "no day roll";
        for (const char* made : {"Order00.Que", "Charge00.Que", "POS-B.new", "POS-B.XXX.new", "Fuel1.que.new",
                                 "OrderQ.Seq.new", "COMMUN.LOG.new", "Closing.Run"}) {
            EXPECT_FALSE(s.exists(made)) << made;
        }
        EXPECT_TRUE(s.h.logged(c.logged));
        EXPECT_TRUE(s.shown(c.shown));
        EXPECT_NE(std::find(console.begin(), console.end(), std::string(c.shown)), console.end());
        // No closing on the following ticks, however late.
        fsys::remove(s.pos("RP050315"));
        s.at(5, 0, 0);
        run.tick();
        run.tick();
        EXPECT_FALSE(s.exists("RP050315"));
        EXPECT_EQ(s.file("order.que"), queue_before);
        // A request still runs one.
        request_closing(s, 1, 0);
        run.tick();
        EXPECT_TRUE(s.exists("RP050315"));
        EXPECT_EQ(s.headers_in("Order1.que", "001002"), 1);
    }
}

// The backup is a pair: a data file copied whole and its index not would pair a new data base
// with yesterday's index. A copy that stops halfway (a full disk) stops the closing before
// anything of the day moves; the server goes on with the day, and a later closing is whole.
TEST(FsClosingFaults, ABackupCopyThatStopsHalfwayMovesNothing) {
    struct Case {
        const char* name;
        const char* faulty;  // the name the full disk hits
    } cases[] = {
        {"the data file's copy", "POS-B.new"},
        {"the index's copy", "POS-B.XXX.new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClosingSite s;
        s.post_day();
        s.h.site.write("C/Pos/POS-B", "yesterday's backup");
        s.h.site.write("C/Pos/POS-B.XXX", "yesterday's index");
        s.h.site.write("C/Pos/Dept1.Que", "d1");
        const std::string queue_before = s.file("order.que");
        s.faults.only_names(c.faulty);
        s.faults.fail_after_bytes(1000);
        s.at(3, 0, 1);
        ASSERT_TRUE(s.h.doc->IsClosingDue());
        EXPECT_FALSE(s.h.doc->later.closing());
        s.faults.heal();
        EXPECT_EQ(s.file("POS-B"), "yesterday's backup");
        EXPECT_EQ(s.file("POS-B.XXX"), "yesterday's index");
        EXPECT_TRUE(s.h.logged("[copy_pos_r_to_pos_b] Error: Copying POS-R"));
        EXPECT_TRUE(s.shown("CLOSING NOT STARTED"));
        // Nothing of the day moved, and nothing the closing made is left.
        EXPECT_EQ(s.file("Dept1.Que"), "d1");
        EXPECT_FALSE(s.exists("Dept2.Que"));
        EXPECT_EQ(s.headers_in("order.que", "001002"), 1);
        EXPECT_EQ(s.file("order.que").substr(kRecord, 10000 * kRecord - kRecord), queue_before.substr(kRecord));
        EXPECT_FALSE(s.exists("Order1.que"));
        EXPECT_FALSE(s.exists(biz::kClosingProgressName));
        for (const char* made : {"Order00.Que", "Charge00.Que", "POS-B.new", "POS-B.XXX.new", "Fuel1.que.new",
                                 "OrderQ.Seq.new", "COMMUN.LOG.new"}) {
            EXPECT_FALSE(s.exists(made)) << made;
        }
        EXPECT_TRUE(s.h.doc->m_bInitialized);
        EXPECT_NE(s.db_record("001601").size(), 0u) << "the data base reads after the copy";
        // With room again a request closes the day whole, the backup a pair of today's files.
        s.h.doc->m_bCloseRequested = true;
        ASSERT_TRUE(s.h.doc->later.closing());
        EXPECT_EQ(s.headers_in("Order1.que", "001002"), 1);
        EXPECT_EQ(s.file("Dept2.Que"), "d1");
        s.h.doc->UnInitialize();
        EXPECT_EQ(s.file("POS-B"), s.file("POS-R"));
        EXPECT_EQ(s.file("POS-B.XXX"), s.file("POS-R.XXX"));
        ASSERT_TRUE(s.h.doc->Initialize());
    }
}

// A step that cannot be taken (here: every write fails once the plan's records are in the day's
// queue) stops the closing with its plan kept: the day's files stay closed and no request is
// served, since opening them would recreate CHARGE.QUE and take orders into a day half moved; the
// server tries again, and once the disk works the closing is finished and the new day served.
TEST(FsClosingFaults, AClosingStoppedPartWayKeepsTheDayClosedUntilItIsFinished) {
    ClosingSite s;
    s.post_day();
    std::vector<std::string> console;
    s.h.doc->console = [&console](std::string_view line) { console.emplace_back(line); };
    RunningLoop run(s);
    biz::EndOfDayClosing& closing = s.h.business->closing;
    closing.unfinished_retry_ms = 0;
    closing.after_step = [&s](std::size_t done) {
        if (done == 3) s.faults.fail_after_writes(0);
    };
    s.at(3, 0, 1);
    run.tick();
    closing.after_step = nullptr;
    EXPECT_EQ(run.loop.state(), LINK_INITIALIZE);
    EXPECT_FALSE(s.h.doc->m_bInitialized);
    EXPECT_TRUE(s.exists(biz::kClosingProgressName));
    EXPECT_TRUE(s.shown("CLOSING STOPPED"));
    EXPECT_TRUE(s.h.logged("[CDrovik32Doc::Closing] Error: CLOSING STOPPED"));
    EXPECT_NE(std::find_if(console.begin(), console.end(),
                           [](const std::string& l) { return l.find("CLOSING STOPPED") != std::string::npos; }),
              console.end());
    // Meanwhile a terminal's request gets no answer, and the closing is tried again on each tick.
    s.h.replies(4);
    s.h.link->incoming.push_back(frame(4, type1(2, cat(word(1), bytes("18101                 ")))));
    run.tick();
    run.tick();
    EXPECT_TRUE(s.h.replies(4).empty());
    EXPECT_TRUE(s.exists(biz::kClosingProgressName));
    // The disk works again: the next try finishes the closing and the day is served.
    s.faults.heal();
    run.tick();
    EXPECT_FALSE(s.exists(biz::kClosingProgressName));
    EXPECT_TRUE(s.h.doc->m_bInitialized);
    EXPECT_EQ(s.headers_in("Order1.que", "001002"), 1);
    EXPECT_EQ(s.headers_in("order.que", "001001"), 1);
    EXPECT_EQ(s.headers_in("order.que", "001002"), 0);
    // Registered with the terminal server again, it serves the new day.
    run.tick();
    s.h.link->incoming.push_back(frame(3, type2(0, 200, 0, 0, std::vector<std::uint8_t>(58, '1'))));
    run.tick();
    run.tick();
    EXPECT_EQ(run.loop.state(), LINK_RUN);
}

TEST(FsClosingFaults, AClosingProgramThatCannotStartIsShownAndLogged) {
    ClosingSite s;
    fsys::remove(s.pos("YY.Bat"));
    s.at(3, 0, 1);
    ASSERT_TRUE(s.h.doc->later.closing());
    EXPECT_TRUE(s.h.logged("Creating Closing Process"));
    EXPECT_TRUE(s.shown("Creating Closing Process"));
    EXPECT_EQ(s.h.business->closing.closing_program_id(), -1);
}

}  // namespace
}  // namespace pos::fs::testing

namespace pos::fs::testing {
namespace {

// Linux's rename would replace its target: the roll keeps both files when the oldest one could
// not be removed, and so does every move above it.
TEST(FsClosingFaults, ARollWhoseOldestFileStaysReplacesNothing) {
    ClosingSite s;
    for (int n = 1; n <= 7; ++n) s.h.site.write("C/Pos/Dept" + std::to_string(n) + ".Que", "d" + std::to_string(n));
    s.faults.only_names("Dept7.Que");
    s.faults.fail_remove(true);
    s.at(3, 0, 1);
    ASSERT_TRUE(s.h.doc->later.closing());
    s.faults.heal();
    for (int n = 2; n <= 7; ++n) EXPECT_EQ(s.file("Dept" + std::to_string(n) + ".Que"), "d" + std::to_string(n)) << n;
    EXPECT_FALSE(s.h.logged("Renamed C:\\Pos\\Dept"));
    // Dept1.Que could not move either: the day's DEPT0.QUE stays beside it, logged.
    EXPECT_EQ(s.file("Dept1.Que"), "d1");
    EXPECT_TRUE(s.h.logged("[stofd2] Error: 17 Renaming: Dept0.Que To: Dept1.Que"));
}

}  // namespace
}  // namespace pos::fs::testing

#include "fileserver/business/closing/program_download.h"

namespace pos::fs::testing {
namespace {

// The download over the server's own link: a terminal's request frames as the terminal server
// forwards them, each sent when the routine waits for it, the next block after each answer.
TEST(FsProgramDownload, ATerminalsRoundsOverTheLinkEndLoaded) {
    auto records = DocumentHarness::default_records();
    for (Rec& r : records)
        if (std::memcmp(r.b, "17005 ", 6) == 0) r.text(70, "POSPROG ");
    ProgramHarness h(records);
    const std::string image(10 * kRecord + 5, 'p');
    h.site.write("C/Pos/POSPROG.COM", image);
    namespace dl = biz::download;
    std::size_t answered = 0;
    std::string received;
    h.link->on_wait = [&] {
        std::vector<const frames::CTermMsg*> answers;
        for (const frames::CTermMsg& m : h.link->sent)
            if (m.m_addr == 5 && m.m_length == dl::kMessageBytes) answers.push_back(&m);
        if (answers.size() == answered) return;
        const frames::CTermMsg& last = *answers.back();
        answered = answers.size();
        if (last.m_mesg[dl::kKind] == dl::kData) {
            received.append(reinterpret_cast<const char*>(last.m_mesg + dl::kRecords), 8 * kRecord);
        }
        std::vector<std::uint8_t> next(dl::kMessageBytes, 0);
        next[dl::kRequester] = 5;
        next[dl::kBlockCode] = dl::kEightRecords;
        next[dl::kKind] = last.m_mesg[dl::kKind] == dl::kEnd ? dl::kEnd : 2;
        std::memcpy(next.data() + dl::kRecordNumber, last.m_mesg + dl::kRecordNumber, 2);
        h.link->incoming.push_back(frame(5, next));
    };
    std::memset(h.ctx.message, 0, sizeof h.ctx.message);
    h.ctx.message[dl::kRequester] = 5;
    h.ctx.message[dl::kBlockCode] = dl::kEightRecords;
    h.ctx.message[dl::kKind] = dl::kStart;
    h.ctx.message[dl::kRecordNumber] = 1;
    std::memcpy(h.ctx.message + dl::kName, "PROGRAM COM", dl::kNameBytes);
    h.ctx.requesting_address = 5;
    std::int16_t status = 1;
    biz::download_terminal_program(h.ctx, 5, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(answered, 3u);  // two blocks of eight records, then the end
    ASSERT_GE(received.size(), image.size());
    EXPECT_EQ(received.substr(0, image.size()), image);
    bool loading = false, loaded = false;
    for (const auto& d : h.displays()) {
        loading |= d.text == "Loading: POSPROG.COM";
        loaded |= d.text == "Loaded: POSPROG.COM";
    }
    EXPECT_TRUE(loading);
    EXPECT_TRUE(loaded);
}

}  // namespace
}  // namespace pos::fs::testing

namespace pos::fs::testing {
namespace {

TEST(FsClosing, OpenShiftsAreSplitAtTheClosingWhenTheLocationSaysSo) {
    struct Case {
        const char* name;
        int split;
        int clock_in;       // the employee's clock-in afterwards (HHMM)
        int clock_in_date;  // MMDD
    } cases[] = {
        {"split setting 2", 2, 300, 315},
        {"split setting 0", 0, 1800, 314},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Location l;
        l.shift_split = c.split;
        ClosingSite s(l);
        s.at(3, 0, 1);
        ASSERT_TRUE(s.h.doc->later.closing());
        const std::string e = s.db_record("191002");
        ASSERT_EQ(e.size(), 256u);
        EXPECT_EQ(platform::get_i16(reinterpret_cast<const std::uint8_t*>(e.data()) + 244), c.clock_in);
        EXPECT_EQ(platform::get_i16(reinterpret_cast<const std::uint8_t*>(e.data()) + 248), c.clock_in_date);
        EXPECT_EQ(platform::get_i16(reinterpret_cast<const std::uint8_t*>(e.data()) + 82), 0) << "still on the clock";
    }
}

}  // namespace
}  // namespace pos::fs::testing
