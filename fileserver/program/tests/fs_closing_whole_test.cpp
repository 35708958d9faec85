// The end-of-day closing whole or not at all, as the program wires it: each run of the server is a
// process of its own on one site (fork_run), so that a closing can end by SIGKILL after any step
// of its plan, and the next run is a start on the files the end left.
//
// - Ended after each step (the plan written, every record, roll, copy, rename and removal, the
//   dues' note, the program's start), then started: the site's files are those of the closing
//   that ran whole, byte for byte, and the next day's closing is whole too.
// - The disk full at each write that needs room: nothing moves, the closing is shown as not
//   started, nothing is lost; with room again, a start and a closing make the same files.
// - Every write failing from one inside the plan: the closing stops with its plan kept and the
//   day's files closed; a start with a working disk finishes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>

#include "fileserver/business/closing/closing_progress.h"
#include "fileserver/business/fuel/fuel_que_layout.h"
#include "fileserver/program/tests/fs_program_harness.h"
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
using Files = std::map<std::string, std::string>;

constexpr std::size_t kRecord = 128;
constexpr char kFirstBusinessDay[] = "20010316000000";
constexpr char kSecondBusinessDay[] = "20010317000000";
// Exit codes of the runs.
constexpr int kDone = 0;
constexpr int kNotStarted = 3;
constexpr int kStartFailed = 4;
constexpr int kNotShown = 5;

std::vector<Rec> site_records() {
    Rec location = biz::testing::location_record(1000, 0);
    location.u16(146, 7).u16(198, 10000).u16(204, 9).u16(206, 0).u16(210, 300);
    return {Rec("001600").u16(234, 0).u16(212, 42).text(22, "FIRSTTEXT1").text(32, "SECONDTXT2"),
            location,
            Rec("17004"),
            Rec("17005"),
            Rec("191001").text(46, "SMITH JOHN").u16(74, 1).text(84, "1001"),
            Rec("18101").text(22, "HAMBURGER")};
}

fsys::path pos_dir() {
    return platform::site_root() / "C" / "Pos";
}

std::string read(const fsys::path& p) {
    return testsupport::read_file(p);
}

void write(const fsys::path& p, const std::string& bytes) {
    fsys::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// The files of the site's drive C, by name below it. Left out: the event log, and the data base
// itself, which a start after an end with it open repairs (its backup POS-B is compared).
Files site_files(const fsys::path& root) {
    Files out;
    const fsys::path c = root / "C";
    for (const auto& e : fsys::recursive_directory_iterator(c)) {
        if (!e.is_regular_file()) continue;
        const std::string name = fsys::relative(e.path(), c).string();
        const std::string file = e.path().filename().string();
        if (file == "EVENT0.LOG" || file == "POS-R" || file == "POS-R.XXX" ||
            file.find(".before-repair") != std::string::npos) {
            continue;
        }
        out[name] = read(e.path());
    }
    return out;
}

// The names only one side has, and those whose bytes differ (with the first byte that differs).
std::string differences(const Files& want, const Files& got) {
    std::string out;
    for (const auto& [name, bytes] : want) {
        auto it = got.find(name);
        if (it == got.end()) {
            out += "  missing " + name + "\n";
        } else if (it->second != bytes) {
            std::size_t at = 0;
            while (at < bytes.size() && at < it->second.size() && bytes[at] == it->second[at]) ++at;
            out += "  differs " + name + " at byte " + std::to_string(at) + " (" +
                   std::to_string(bytes.size()) + " / " + std::to_string(it->second.size()) + " bytes)\n";
        }
    }
    for (const auto& [name, bytes] : got)
        if (!want.count(name)) out += "  extra " + name + "\n";
    return out;
}

void copy_site(const fsys::path& from, const fsys::path& to) {
    fsys::copy(from / "C", to / "C", fsys::copy_options::recursive | fsys::copy_options::overwrite_existing);
}

// An order as the terminal server hands it over: its spool, then function 16's intake.
bool post(ProgramOnSite& p, int terminal, const QRec& header, const std::vector<QRec>& lines) {
    std::string bytes = header.str();
    for (const QRec& l : lines) bytes += l.str();
    char name[32];
    std::snprintf(name, sizeof name, "trans%02d", terminal);
    write(platform::site_root() / "C" / "TDRIVE" / name, bytes);
    queues::TransactionSpool spool;
    if (queues::open_transaction_spool(p.ctx, terminal, p.ctx.order.header, &spool) != 1) return false;
    p.ctx.requesting_address = terminal;
    return queues::rcvtrmf(p.ctx, std::move(spool), terminal) == static_cast<int>(lines.size());
}

QRec closed(QRec header) {
    header.set(39, '1');
    return header;
}

// The terminal server's request of a closing, with the business day it names.
void request_closing(ProgramOnSite& p, const std::string& business_day) {
    std::vector<std::uint8_t> payload = cat(word(99), word(1));
    payload.insert(payload.end(), business_day.begin(), business_day.end());
    p.request(1, type1(12, payload));
}

// The closing that request asks for, as the server loop runs it on its next tick.
bool request_and_close(ProgramOnSite& p, const std::string& business_day) {
    request_closing(p, business_day);
    return p.doc->IsClosingDue() && p.doc->later.closing();
}

bool shown(const ProgramOnSite& p, const std::string& text) {
    for (const frames::CTermMsg& m : p.link->sent) {
        frames::DisplayRecord r;
        if (is_status_display(m) && frames::display_record_from_frame(m, r) &&
            r.text.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// The day as the closing finds it: every generation of the archives there, the day's orders (an
// open one with a card line, two closed ones with theirs), fuel counters and department totals.
int post_day() {
    ProgramOnSite p;
    if (!p.started) return kStartFailed;
    using queues::testing::card_line;
    using queues::testing::item_line;
    using queues::testing::order_header;
    bool ok = post(p, 4, order_header("001001", 2), {item_line("001001", "11001"), card_line("001001")});
    ok = ok && post(p, 4, closed(order_header("001002", 2)),
                    {item_line("001002", "11003"), card_line("001002", "   12.00")});
    ok = ok && post(p, 5, closed(order_header("001003", 1)).at(16, "05"),
                    {card_line("001003", "    7.50", "    1.00")});
    // The day's fuel: a counter of dispenser 1, product 1 in every period.
    const fsys::path fuel = pos_dir() / "FUEL.QUE";
    std::string counters = read(fuel);
    if (counters.size() != std::size_t{biz::fuel::kRecords} * biz::fuel::kRecordBytes) return 6;
    const std::size_t at = (biz::fuel::counter_record(1, 1) - 1) * biz::fuel::kRecordBytes;
    for (int period = biz::fuel::kShift; period <= biz::fuel::kToDate; ++period)
        counters.replace(at + biz::fuel::amount_at(period), biz::fuel::kCounterBytes,
                         "\x01\x02\x03\x04\x05\x06");
    write(fuel, counters);
    return ok ? kDone : 7;
}

// The site of a row: the template's files under a root of its own, POS_ROOT while it lives.
struct RowSite {
    explicit RowSite(const fsys::path& template_root) { copy_site(template_root, site.path()); }
    fsys::path root() const { return site.path(); }
    // The closing program's runs, once it has written them (it runs on its own).
    bool program_ran(int times) const {
        std::string want;
        for (int i = 0; i < times; ++i) want += "ran\n";
        return testsupport::poll_for([&] { return read(root() / "C" / "Pos" / "yy.ran") == want; }, 20000);
    }
    testsupport::TempSiteRoot site;
};

// The template: a site whose archives all exist and whose day's orders are posted, made once per
// test; each row runs on a copy of it.
class ClosingWhole : public ::testing::Test {
  protected:
    void SetUp() override {
        template_root_ = site_.path();
        site_.mkdir("C/Pos");
        site_.mkdir("C/TDRIVE");
        biz::testing::make_data_base(site_records());
        site_.write("C/Pos/YY.Bat", "echo ran >> yy.ran\n");
        for (int n = 1; n <= 7; ++n) {
            const std::string g = std::to_string(n);
            site_.write("C/Pos/Order" + g + ".que", "orders of day -" + g);
            site_.write("C/Pos/OrderQ" + g + ".Seq", "order journal of day -" + g);
            site_.write("C/Pos/POS-R" + g + ".Seq", "data base journal of day -" + g);
            site_.write("C/Pos/Dept" + g + ".Que", "departments of day -" + g);
        }
        for (int n = 1; n <= 9; ++n)
            site_.write("C/Pos/Charge" + std::to_string(n) + ".que", "charges of day -" + std::to_string(n));
        for (int n = 1; n <= 3; ++n)
            site_.write("C/Pos/Commun" + std::to_string(n) + ".Log",
                        "statistics of day -" + std::to_string(n));
        site_.write("C/Pos/COMMUN.LOG", "01-01-01  00:00      0\r\n");
        site_.write("C/Pos/Fuel1.que", "fuel of day -1");
        site_.write("C/Pos/POS-B", "yesterday's data base");
        site_.write("C/Pos/POS-B.XXX", "yesterday's index");
        ASSERT_EQ(fork_run(post_day), kDone);
    }

    // The closing that ran whole: its files after a start, and after the next day's closing.
    void control() {
        RowSite row(template_root_);
        ASSERT_EQ(fork_run([] { return close_first_day(SIZE_MAX); }), kDone);
        ASSERT_TRUE(row.program_ran(1));
        plan_ = read(row.root() / "plan.txt");
        ASSERT_FALSE(plan_.empty());
        ASSERT_EQ(fork_run(start), kDone);
        after_start_ = site_files(row.root());
        ASSERT_EQ(fork_run([this] { return close_next_day(); }), kDone);
        ASSERT_TRUE(row.program_ran(2));
        after_next_day_ = site_files(row.root());
    }

    // The first closing, ended by SIGKILL once `stop` steps of its plan are done (SIZE_MAX: it
    // runs whole). The plan as written is kept beside the site for the test to name its steps.
    static int close_first_day(std::size_t stop) {
        ProgramOnSite p;
        if (!p.started) return kStartFailed;
        p.business->closing.after_step = [stop](std::size_t done) {
            if (done == 0)
                write(platform::site_root() / "plan.txt", read(pos_dir() / biz::kClosingProgressName));
            if (done == stop) ::raise(SIGKILL);
        };
        return request_and_close(p, kFirstBusinessDay) ? kDone : kNotStarted;
    }

    static int start() {
        ProgramOnSite p;
        return p.started ? kDone : kStartFailed;
    }

    // The next day: one more order, and its closing at 03:00 on 16 March.
    int close_next_day() {
        clock_.set(platform::make_local_time(2001, 3, 16, 3, 0, 1));
        ProgramOnSite p;
        if (!p.started) return kStartFailed;
        if (!post(p, 4, closed(queues::testing::order_header("001004", 1)),
                  {queues::testing::card_line("001004", "   30.00")}))
            return 7;
        return request_and_close(p, kSecondBusinessDay) ? kDone : kNotStarted;
    }

    // The plan's steps as written ("R order.que Order10.que", ...).
    std::vector<std::string> plan_steps() const {
        std::vector<std::string> out;
        std::size_t at = plan_.find("\r\n") + 2;
        for (std::size_t eol; (eol = plan_.find("\r\n", at)) != std::string::npos; at = eol + 2) {
            const std::string line = plan_.substr(at, eol - at);
            if (line == "END") break;
            out.push_back(line.size() > 60 ? line.substr(0, 60) + "..." : line);
        }
        return out;
    }

    testsupport::PinnedClock clock_{2001, 3, 15, 3, 0, 1};
    testsupport::TempSiteRoot site_;
    fsys::path template_root_;
    std::string plan_;
    Files after_start_, after_next_day_;
};

// What the control's files say, from the Parts' words and a cashier's count rather than from the
// code: the day in Order1.que, every card line in Charge1.que once, the department, fuel and
// statistics files one generation on, the business day in the new queue's header.
void expect_one_whole_closing(const Files& f) {
    // Found without regard to case, as the programs find their files.
    auto file = [&](const std::string& name) {
        auto lower = [](std::string s) {
            for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        for (const auto& [n, bytes] : f)
            if (lower(n) == lower("Pos/" + name)) return bytes;
        return std::string("<none>");
    };
    auto count = [](const std::string& bytes, const std::string& what) {
        int n = 0;
        for (std::size_t at = 0; (at = bytes.find(what, at)) != std::string::npos; ++at) ++n;
        return n;
    };
    const std::string day = file("Order1.que");
    ASSERT_GE(day.size(), 10000 * kRecord);
    for (const char* order : {"001001", "001002", "001003"}) {
        int headers = 0;
        for (std::size_t at = kRecord; at + kRecord <= day.size() && day[at] != '\x1a'; at += kRecord)
            headers += day[at + 8] == '0' && day.compare(at + 20, 6, order) == 0;
        EXPECT_EQ(headers, 1) << order;
    }
    EXPECT_EQ(day.substr(5, 5), "CLOSE");
    EXPECT_EQ(day.substr(114, 12), "031501030001") << "the closing stamp";
    // Two report requests of the closing (control records, code 1 "Rpt Req ", terminal 01): 05
    // and 09 as 15 and 19.
    for (const char* number : {"00015", "00019"}) {
        int requests = 0;
        for (std::size_t at = kRecord; at + kRecord <= day.size() && day[at] != '\x1a'; at += kRecord) {
            requests += day[at + 8] == '3' && day.compare(at + 16, 2, "01") == 0 &&
                        day.compare(at + 23, 3, "001") == 0 && day.compare(at + 36, 8, "Rpt Req ") == 0 &&
                        day.compare(at + 45, 5, number) == 0;
        }
        EXPECT_EQ(requests, 1) << number;
    }
    // Card lines of 20.00, 12.00 and 7.50 tendered: each in the day's charge file, none in the new one.
    const std::string charges = file("Charge1.que");
    for (const char* amount : {"   20.00", "   12.00", "    7.50"}) {
        EXPECT_EQ(count(charges, amount), 1) << amount;
        EXPECT_EQ(count(file("CHARGE.QUE"), amount), 0) << amount;
    }
    EXPECT_EQ(file("Charge2.que"), "charges of day -1");
    EXPECT_EQ(file("Charge9.que"), "charges of day -8");
    // Departments: the day's DEPT0 is Dept1, the others one day older, the oldest gone.
    // The day's DEPT0.QUE: department 1100 (class 1, no number) with the items sold, 5.00 + 5.00
    // = 10.00, and the tenders' department (class 9) with the card lines, 20.00 + 12.00 + 7.50 =
    // 39.50, each as packed cents x 10.
    const std::string departments = file("Dept1.Que");
    ASSERT_EQ(departments.size(), 58u);
    std::map<std::string, std::string> amounts;
    for (std::size_t at = 0; at < departments.size(); at += 29)
        amounts[departments.substr(at, 2)] = departments.substr(at + 2, 5);
    EXPECT_EQ(amounts[std::string("\x4c\x04", 2)], std::string("\x00\x00\x01\x00\x00", 5));
    EXPECT_EQ(std::count_if(amounts.begin(), amounts.end(),
                            [](const auto& a) { return a.second == std::string("\x00\x00\x03\x95\x00", 5); }),
              1);
    EXPECT_EQ(file("Dept2.Que"), "departments of day -1");
    EXPECT_EQ(file("Dept7.Que"), "departments of day -6");
    EXPECT_EQ(file("Order2.que"), "orders of day -1");
    EXPECT_EQ(file("Order7.que"), "orders of day -6");
    EXPECT_EQ(file("OrderQ2.Seq"), "order journal of day -1");
    // The run's data base journal (emptied by each start) is the day's archive.
    EXPECT_EQ(file("POS-R1.Seq"), "");
    EXPECT_EQ(file("POS-R2.Seq"), "data base journal of day -1");
    EXPECT_EQ(file("POS-R7.Seq"), "data base journal of day -6");
    // Fuel1.que has the day's counters; FUEL.QUE keeps only the total to date.
    const std::size_t at = (biz::fuel::counter_record(1, 1) - 1) * biz::fuel::kRecordBytes;
    for (int period = biz::fuel::kShift; period <= biz::fuel::kToDate; ++period) {
        EXPECT_EQ(file("Fuel1.que").substr(at + biz::fuel::amount_at(period), 6), "\x01\x02\x03\x04\x05\x06")
            << period;
        EXPECT_EQ(
            file("FUEL.QUE").substr(at + biz::fuel::amount_at(period), 6),
            period == biz::fuel::kToDate ? std::string("\x01\x02\x03\x04\x05\x06") : std::string(6, '\0'))
            << period;
    }
    // The day's statistics with the closing's block; the older ones one generation on.
    EXPECT_EQ(file("Commun1.Log").substr(0, 24), "01-01-01  00:00      0\r\n");
    EXPECT_NE(file("Commun1.Log").find("03-15-01  03:00      0\r\n"), std::string::npos);
    EXPECT_EQ(file("Commun2.Log"), "statistics of day -1");
    EXPECT_EQ(file("Commun3.Log"), "statistics of day -2");
    // The new day: the open order carried, its business day chosen by the request.
    const std::string queue = file("order.que");
    EXPECT_EQ(queue.substr(40, 6), "031601");
    EXPECT_EQ(queue.substr(30, 6), "000001");
    EXPECT_EQ(queue.compare(kRecord + 20, 6, "001001"), 0);
    EXPECT_EQ(file("Closing.Run"), "<none>");
    EXPECT_EQ(file("Order00.Que"), "<none>");
}

// The rows of one part of the plan: ended after each step from `first` up to (not including)
// `last`, then started, then the next day closed.
class ClosingEndedAfterEachStep : public ClosingWhole,
                                  public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(ClosingEndedAfterEachStep, AStartFinishesItByteForByteAndTheNextDayClosesWhole) {
    control();
    expect_one_whole_closing(after_start_);
    const std::vector<std::string> steps = plan_steps();
    ASSERT_GT(steps.size(), 60u);
    const std::size_t first = static_cast<std::size_t>(GetParam().first);
    const std::size_t last = std::min(static_cast<std::size_t>(GetParam().second), steps.size() + 1);
    for (std::size_t stop = first; stop < last; ++stop) {
        SCOPED_TRACE("ended after " + (stop == 0 ? std::string("the plan was written")
                                                 : "step " + std::to_string(stop) + ": " + steps[stop - 1]));
        RowSite row(template_root_);
        const int ended = fork_run([stop] { return close_first_day(stop); });
        ASSERT_EQ(ended, kEndedBySignal + SIGKILL);
        EXPECT_TRUE(fsys::exists(row.root() / "C" / "Pos" / biz::kClosingProgressName));
        ASSERT_EQ(fork_run(start), kDone);
        ASSERT_TRUE(row.program_ran(1));
        EXPECT_EQ(differences(after_start_, site_files(row.root())), "");
        ASSERT_EQ(fork_run([this] { return close_next_day(); }), kDone);
        ASSERT_TRUE(row.program_ran(2));
        EXPECT_EQ(differences(after_next_day_, site_files(row.root())), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, ClosingEndedAfterEachStep,
                         ::testing::Values(std::pair{0, 12}, std::pair{12, 24}, std::pair{24, 36},
                                           std::pair{36, 48}, std::pair{48, 60}, std::pair{60, 200}),
                         [](const auto& info) { return "From" + std::to_string(info.param.first); });

// ---- the disk full at each write that needs room ----

// A start of the day's site, and a closing whose writes may make files longer `room` times more
// (-1: room enough; the run then notes how many it made up to its plan, in "growths.txt"). The
// closing on a full disk is the one due at its time (a request would leave its own record in the
// day's queue, and the closing after it would not be the control's).
int close_on_a_full_disk(long room) {
    testsupport::FaultFileSystem disk;
    ProgramOnSite p(disk);
    if (!p.started) return kStartFailed;
    if (room < 0) request_closing(p, kFirstBusinessDay);
    const long before = disk.growths();
    if (room < 0) {
        p.business->closing.after_step = [&disk, before](std::size_t done) {
            if (done == 0)
                write(platform::site_root() / "growths.txt", std::to_string(disk.growths() - before));
        };
    }
    disk.fill_disk_after_growths(room);
    const bool closed = p.doc->later.closing();
    disk.heal();
    if (room < 0) return closed ? kDone : kNotStarted;
    if (closed) return kDone;
    // Not started, and said so; the day goes on with its files open.
    if (!shown(p, "CLOSING NOT STARTED") || !p.logged("Closing not started")) return kNotShown;
    return p.doc->m_bInitialized ? kNotStarted : kStartFailed;
}

// The files the day's site has after a start, but for the report files a closing writes first.
Files without_reports(Files f) {
    for (auto it = f.begin(); it != f.end();) {
        const std::string file = fsys::path(it->first).filename().string();
        it = file.rfind("RP0", 0) == 0 ? f.erase(it) : std::next(it);
    }
    return f;
}

TEST_F(ClosingWhole, TheDiskFullAtEachWriteMovesNothingAndWithRoomAgainTheClosingIsWhole) {
    control();
    long growths = 0;
    {
        RowSite row(template_root_);
        ASSERT_EQ(fork_run([] { return close_on_a_full_disk(-1); }), kDone);
        growths = std::stol(read(row.root() / "growths.txt"));
        EXPECT_EQ(differences(after_start_,
                              [&] {
                                  fork_run(start);
                                  return site_files(row.root());
                              }()),
                  "")
            << "a closing through the test's file system is the closing that ran whole";
    }
    // The new queue, the charge queue, the copies of FUEL.QUE, the data base pair, the journal
    // and the statistics, and the plan: each written whole before anything moves.
    ASSERT_GE(growths, 8);
    Files started;
    {
        RowSite row(template_root_);
        ASSERT_EQ(fork_run(start), kDone);
        started = without_reports(site_files(row.root()));
    }
    for (long room = 0; room < growths; ++room) {
        SCOPED_TRACE("room for " + std::to_string(room) + " of the closing's " + std::to_string(growths) +
                     " writes that need room");
        RowSite row(template_root_);
        ASSERT_EQ(fork_run([room] { return close_on_a_full_disk(room); }), kNotStarted);
        EXPECT_EQ(differences(started, without_reports(site_files(row.root()))), "");

        // Room again, and a restart: the closing runs whole.
        ASSERT_EQ(fork_run(start), kDone);
        ASSERT_EQ(fork_run([] { return close_first_day(SIZE_MAX); }), kDone);
        ASSERT_TRUE(row.program_ran(1));
        ASSERT_EQ(fork_run(start), kDone);
        EXPECT_EQ(differences(after_start_, site_files(row.root())), "");
    }
}

// ---- every write failing from a step of the plan on ----

// The closing whose every write fails once `stop` steps of its plan are done: it stops with its
// plan kept and the day's files closed, as no start may open them before the plan is finished.
int close_with_writes_failing_after(std::size_t stop) {
    testsupport::FaultFileSystem disk;
    ProgramOnSite p(disk);
    if (!p.started) return kStartFailed;
    p.business->closing.after_step = [&disk, stop](std::size_t done) {
        if (done == stop) disk.fail_after_writes(0);
    };
    const bool closed = request_and_close(p, kFirstBusinessDay);
    disk.heal();
    if (closed) return kDone;
    if (!shown(p, "CLOSING STOPPED") || !p.logged("closing stopped")) return kNotShown;
    if (!fsys::exists(pos_dir() / biz::kClosingProgressName)) return 8;
    // Initialized again it would recreate CHARGE.QUE and open ORDER.QUE over a day half moved.
    return p.doc->m_bInitialized ? 9 : kNotStarted;
}

TEST_F(ClosingWhole, AStepThatCannotWriteStopsTheClosingAndAStartFinishesIt) {
    control();
    const std::vector<std::string> steps = plan_steps();
    // After the plan (the first record into the day's queue fails), after the records (the
    // department roll's mark fails), before the fuel day roll (its writes fail), before and after
    // the new queue is put in place (marks fail), and before the closing program.
    std::vector<std::size_t> stops = {0};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string& step = steps[i];
        if (step.rfind("D Dept7.Que", 0) == 0 || step.rfind("F ", 0) == 0 ||
            step.rfind("R Order00.Que", 0) == 0) {
            stops.push_back(i);
        }
        // The last file step's mark.
        if (step.rfind("P ", 0) == 0) stops.push_back(i - 1);
        if (step.rfind("R Order00.Que", 0) == 0) stops.push_back(i + 1);
    }
    ASSERT_EQ(stops.size(), 6u);
    for (std::size_t stop : stops) {
        SCOPED_TRACE("writes failing after step " + std::to_string(stop) +
                     (stop < steps.size() ? ", before " + steps[stop] : ""));
        RowSite row(template_root_);
        ASSERT_EQ(fork_run([stop] { return close_with_writes_failing_after(stop); }), kNotStarted);
        ASSERT_EQ(fork_run(start), kDone);
        ASSERT_TRUE(row.program_ran(1));
        EXPECT_EQ(differences(after_start_, site_files(row.root())), "");
    }
}

}  // namespace
}  // namespace pos::fs::testing
