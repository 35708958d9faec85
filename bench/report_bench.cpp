// Report benchmark on a temporary site whose ORDER.QUE holds 1 000, 10 000 or 64 999 records
// (orders of eight lines, every other one still open), with 35 sales categories and a department
// file of 303 departments:
//   in process: the file server's start-up steps, then report 01 (one line per open order), 05
//     (the facility statement), 09 (departments), 23 (every card tender, two lines each), 29 (the
//     check summary's pass over the queue) and 50 (the order search with the review's open
//     templates: every order header) served to a transport that only counts the frames: the
//     reports' own cost;
//   through the programs: the real TKV_TS starts the real TKV_FS and a loopback terminal asks
//     for the same reports; the time from the request to the end frame.
// On the full queue a second terminal reads records in a closed loop while report 01 runs: the
// worst wait of a read, against the longest report (report 01 is built on the server's thread;
// the reports that pass over the whole queue are built beside the other requests).
// Under load, on the demo site with a queue of 50 000 records: terminal 5 asks for reports 50
// and 23 in turn (the runs, and on for as long as terminal 4 sends) while terminal 4 sends orders
// of 5 and 20 lines (two a run of each) and terminals 6 to 32 send 5-line orders without pause;
// each figure beside its reference from the same run (the reports with no terminal sending,
// terminal 4's sends alone; the sends also beside the reports without the others, and beside the
// others without the reports). The orders
// fill the queue towards its limit of 64 999 records as the figures are taken (the references
// are taken first, on the fewest records).
//
// Usage: report_bench [runs per figure, default 7] [--load] [--small]
//   --load: the figures under load only;
//   --small: a queue of 1 000 records only, the reads during report 01 on it, and the figures
//   under load on 1 000 records with one run and one send of each, which shows the program still
//   works, not how fast.
// Exits 1 when a report, a read or a send is not answered.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/demo_servers.h"
#include "bench/support/engine_terminal.h"
#include "bench/support/site_servers.h"
#include "fileserver/business/file_server_business.h"
#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/order_index.h"
#include "fileserver/service/queues/posting_record.h"
#include "fileserver/service/queues/queue_rebuild.h"
#include "platform/clock.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "common/frames/little_endian.h"
#include "common/frames/term_msg.h"
#include "common/frames/testsupport/frame_peer.h"

namespace {

namespace fsys = std::filesystem;
using pos::platform::monotonic_ms;
using Terminal = pos::frames::FramePeer;
using Clock = std::chrono::steady_clock;
using pos::bench::SiteDataBase;
using pos::bench::SiteRecord;

std::string digits(long v, int width) {
    char s[24];
    std::snprintf(s, sizeof s, "%0*ld", width, v);
    return s;
}

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

int failures = 0;  // reports and reads not answered, over the whole run

// Open orders, facility statement, departments, all charge transactions (a tender an order),
// check summary (a pass over the queue), order search (every header of the day).
constexpr int kReports[] = {1, 5, 9, 23, 29, 50};

// ---- the site ----

// Group records: ten sales groups (keys 10-19), ten adjustments (20-29), ten receipts (920-929).
void add_groups(SiteDataBase& db) {
    const int first[3] = {10, 20, 920};
    const int group[3] = {1, 2, 4};
    for (int g = 0; g < 3; ++g) {
        SiteRecord r("001601" + std::to_string(group[g]));
        for (int i = 0; i < 10; ++i) {
            r.text(22 + 12 * static_cast<std::size_t>(i), "GROUP " + std::to_string(first[g] + i) + "    ");
            r.i32(142 + 4 * static_cast<std::size_t>(i), first[g] + i);
        }
        db.add(r.b);
    }
}

void make_data_base(const fsys::path& pos, long allocation) {
    SiteDataBase db(pos, 4000);
    SiteRecord header("001600");
    header.u16(234, 0);
    db.add(header.b);
    SiteRecord location("001601");
    for (std::size_t at : {144, 146, 190, 194, 196, 204, 206, 208, 216, 222, 242, 244, 246})
        location.u16(at, 0);
    location.u16(198, static_cast<std::uint16_t>(allocation)).u16(202, 1000).u16(210, 400);
    db.add(location.b);
    add_groups(db);
    for (int t = 4; t <= 10; ++t) db.add(SiteRecord("17" + digits(t, 3)).b);
    // Terminal 4's search record for report 50: the review's templates, every order of the day.
    db.add(SiteRecord("21004")
               .text(25, "20000009999990000999900000099999900009999")
               .text(66, "0000999900990000099999")
               .b);
    for (int i = 0; i < 200; ++i) db.add(SiteRecord("12" + digits(i, 5)).b);
}

std::string queue_record(std::initializer_list<std::pair<int, std::string>> fields) {
    std::string r(126, ' ');
    r += "\r\n";
    for (auto& [at, text] : fields) r.replace(static_cast<std::size_t>(at), text.size(), text);
    return r;
}

void set_link(std::string& r, long n) {
    r.replace(0, 4, digits(n % 10000, 4));
    r[15] = static_cast<char>('0' + n / 10000);
}

// ORDER.QUE of `records` records: orders of a header and eight lines (seven items of the sales
// and adjustment groups, one card tender), every other order closed.
void make_order_queue(const fsys::path& pos, long records) {
    std::string q;
    q.reserve(static_cast<std::size_t>(records) * 128);
    q += queue_record({{0, "0001 OPEN ORDER   QUE"},
                       {30, "103015"},
                       {40, "031424"},
                       {50, "DROVIK  EXE"},
                       {80, "0101702330"},
                       {100, "1000"}});
    long n = 2;
    for (int k = 0; n + 9 <= records + 1; ++k) {
        const std::string order = digits(100000 + k, 6);
        const bool closed = k % 2 == 0;
        const std::string server = digits(101 + k % 40, 4);
        std::string h = queue_record({{4, "1015"},
                                      {8, "0"},
                                      {9, "031424"},
                                      {16, "04"},
                                      {20, order},
                                      {26, "102"},
                                      {29, "SERVER " + server.substr(1)},
                                      {39, closed ? "1" : "0"},
                                      {45, closed ? "   47.50    3.80" : "                "},
                                      {84, "000150"},
                                      {90, server},
                                      {99, "008000008"},
                                      {110, "1"}});
        set_link(h, n);
        h.replace(111, 10, digits(n + 1, 5) + digits(n + 8, 5));
        q += h;
        for (int i = 0; i < 8; ++i) {
            const long m = n + 1 + i;
            const bool card = i == 7;
            const std::string item =
                card ? "92" + digits(k % 10, 1) + "00" : digits(10 + (k + i) % 20, 2) + "001";
            std::string l = queue_record({{4, "1016"},
                                          {8, "1"},
                                          {9, "031424"},
                                          {16, "04"},
                                          {20, order},
                                          {28, "1"},
                                          {30, item},
                                          {36, "ITEM    "},
                                          {61, card ? "    3.00" : "        "},
                                          {69, card ? "   12.50" : "    5.00"},
                                          {79, card ? "6" : " "},
                                          {80, "01"},
                                          {90, server + server},
                                          {98, (card ? "9" : "1") + digits(1 + (k + i) % 100, 3)},
                                          {110, "1"}});
            set_link(l, m);
            l.replace(111, 10, digits(i == 0 ? 0 : m - 1, 5) + digits(n, 5));
            q += l;
        }
        n += 9;
    }
    std::string empty(126, '\x1a');
    empty += "\r\n";
    while (static_cast<long>(q.size() / 128) < records) q += empty;
    std::ofstream(pos / "order.que", std::ios::binary | std::ios::trunc) << q;
}

// DEPT0.QUE as a day of posting leaves it: departments 1001-1100, 2001-2100, 9001-9100 and the
// order totals record 19999, 29 bytes each.
void make_department_file(const fsys::path& pos) {
    auto bcd = [](long value, std::string& out) {
        const std::string d = digits(value, 10);
        for (int i = 0; i < 10; i += 2) out += static_cast<char>((d[i] - '0') << 4 | (d[i + 1] - '0'));
    };
    std::string file;
    auto add = [&](int number, long sales, long units, long frequency) {
        file += static_cast<char>(number & 0xFF);
        file += static_cast<char>(number >> 8);
        bcd(sales, file);
        bcd(units, file);
        bcd(frequency, file);
        file += std::string(12, '\0');
    };
    for (int c : {1, 2, 9})
        for (int d = 1; d <= 100; ++d) add(c * 1000 + d, 1234500L * d % 9999999L, 42000, 17000);
    add(19999, 150000, 30000, 38000);
    std::ofstream(pos / "DEPT0.QUE", std::ios::binary | std::ios::trunc) << file;
}

// ---- the programs ----

std::vector<std::uint8_t> report_request(int number) {
    return {':', ':', ':', ':', 12, 0, 12, 0, static_cast<std::uint8_t>(number), 0, 0, 0};
}

// One report from request to end frame: milliseconds, the frames received and (when asked) the
// milliseconds to the first of them.
double run_report(Terminal& t, int number, int* frames, std::uint16_t address = 4, double* first = nullptr) {
    pos::frames::CTermMsg m;
    *frames = 0;
    const Clock::time_point start = Clock::now();
    if (!t.send(address, report_request(number))) return -1;
    for (;;) {
        if (!t.receive(m, 30000)) return -1;
        if (m.m_length != 134) continue;
        if (++*frames == 1 && first) *first = ms_between(start, Clock::now());
        if (m.m_mesg[0] == 3) break;
    }
    return ms_between(start, Clock::now());
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void report_figures(std::uint16_t port, long records, int runs) {
    Terminal t;
    if (!t.connect(port)) {
        ++failures;
        return;
    }
    for (int number : kReports) {
        std::vector<double> ms;
        int frames = 0;
        for (int r = 0; r < runs; ++r) {
            double v = run_report(t, number, &frames);
            if (v < 0) {
                std::printf("report %02d, %5ld records: no end frame\n", number, records);
                ++failures;
                return;
            }
            ms.push_back(v);
        }
        std::printf(
            "through TKV_TS, report %02d, %5ld records: %5d frames, median %7.2f ms, worst %7.2f ms\n",
            number, records, frames, median(ms), *std::max_element(ms.begin(), ms.end()));
    }
}

// ---- in process ----

class CountingTransport : public pos::queues::TerminalTransport {
  public:
    bool send_to_terminal(int, const std::uint8_t*, std::size_t) override {
        ++frames;
        return true;
    }
    long receive_from_terminal(int, std::uint8_t*, std::size_t, int) override { return -1; }
    int frames = 0;
};

// The data base start-up's steps that the reports read from, then each report timed.
void in_process_figures(long records, int runs) {
    using namespace pos;
    queues::ServerContext ctx;
    ctx.trace = [](std::string_view) {};
    kdb::KeyedFiles kf;
    kf.set_resolver([&ctx](const char* name) { return ctx.resolve(name); });
    int status = 1;
    kf.copfd(0, "POS-R      ", ctx.pos_r_fcb, &status);
    kf.copfx(1, 0, "POS-R   XXX", &status);
    ctx.keyed = &kf;
    ctx.db_mode = 1;
    CountingTransport transport;
    ctx.transport = &transport;
    biz::FileServerBusiness business(ctx);
    queues::load_queue_settings(ctx);
    business.later.flsram();
    queues::post_order_record(ctx, 0, nullptr);
    ctx.posting_state = queues::kPostingReplay;
    queues::rebuild_from_order_que(ctx);
    ctx.posting_state = queues::kPostingLive;
    queues::open_order_files(ctx);
    business.later.update_dept_que(0, nullptr);
    ctx.requesting_address = 4;
    for (int number : kReports) {
        std::vector<double> ms;
        for (int r = 0; r < runs; ++r) {
            transport.frames = 0;
            std::memcpy(ctx.message, report_request(number).data(), 12);
            const Clock::time_point start = Clock::now();
            business.later.report_dispatch();
            ms.push_back(ms_between(start, Clock::now()));
        }
        std::printf("in process, report %02d, %5ld records: %5d frames, median %7.2f ms, worst %7.2f ms\n",
                    number, records, transport.frames, median(ms), *std::max_element(ms.begin(), ms.end()));
    }
    business.later.update_dept_que(3, nullptr);
    queues::close_order_index(ctx);
    ctx.queue.close_order_que();
    kf.cclfx(1, &status);
    kf.cclfd(ctx.pos_r_fcb, &status);
}

// Terminal 5 reads in a closed loop while terminal 4 runs report 01 again and again: `runs`
// times, and on until the reader has had an answer (a small queue's report is over before the
// reader's first read is).
void reads_during_reports(std::uint16_t port, long records, int runs) {
    std::atomic<bool> stop{false};
    std::atomic<int> failed{0};
    std::atomic<long> reads{0};
    std::vector<double> waits;
    std::thread reader([&] {
        Terminal t;
        if (!t.connect(port)) {
            ++failed;
            return;
        }
        pos::frames::CTermMsg m;
        int item = 0;
        while (!stop) {
            const Clock::time_point start = Clock::now();
            if (!t.send(5, pos::bench::item_read_request(item++ % 200)) || !t.receive(m, 30000) ||
                m.m_length != 263) {
                ++failed;
                return;
            }
            waits.push_back(ms_between(start, Clock::now()));
            ++reads;
        }
    });
    Terminal t;
    std::vector<double> reports;
    if (t.connect(port)) {
        const auto until = monotonic_ms() + 60000;
        for (int r = 0; r < runs || (reads == 0 && failed == 0 && monotonic_ms() < until); ++r) {
            int frames = 0;
            double v = run_report(t, 1, &frames);
            if (v >= 0)
                reports.push_back(v);
            else
                ++failed;
        }
    }
    stop = true;
    reader.join();
    failures += failed;
    if (reports.empty() || waits.empty()) {
        std::printf("reads during report 01: no figures (failures %d)\n", failed.load());
        ++failures;
        return;
    }
    std::printf(
        "reads during report 01 (%ld records): %zu reads, median %.2f ms, worst %.2f ms; "
        "longest report %.2f ms%s\n",
        records, waits.size(), median(waits), *std::max_element(waits.begin(), waits.end()),
        *std::max_element(reports.begin(), reports.end()), failed ? "  (failures!)" : "");
}

// ---- under load, on the demo site ----

// The demo site with a day's queue of about `records` records (as make_order_queue makes it),
// the order queue's allocation at the queue's limit and terminal 5's search record for report
// 50 (the review's open templates).
bool make_loaded_demo_site(const fsys::path& root, const fsys::path& build, long records) {
    if (!pos::testsupport::make_demo_site(root, build)) return false;
    const fsys::path pos_dir = root / "C" / "Pos";
    {
        SiteDataBase db(pos_dir, SiteDataBase::Existing{});
        std::uint8_t location[256];
        if (!db.made() || !db.read("001601", location)) return false;
        pos::frames::put_u16(location + 198, static_cast<std::uint16_t>(pos::queues::oq::kMaxRecord));
        db.put(location);
        db.put(SiteRecord("21005")
                   .text(25, "20000009999990000999900000099999900009999")
                   .text(66, "0000999900990000099999")
                   .b);
    }
    for (const auto& entry : fsys::directory_iterator(pos_dir)) {
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (name == "order.que" || name == "order.inx") fsys::remove(entry.path());
    }
    make_order_queue(pos_dir, records);
    return true;
}

struct Spread {
    double p50 = 0, p99 = 0, worst = 0;
    std::size_t count = 0;
};

Spread spread_of(const std::vector<double>& v) {
    return {pos::bench::percentile(v, 0.5), pos::bench::percentile(v, 0.99), pos::bench::percentile(v, 1),
            v.size()};
}

double ratio(double a, double b) {
    return b > 0 ? a / b : 0;
}

// The queue of the figures under load at their start: the sending terminals' orders fill the
// rest of the queue up to its limit while the reports run.
constexpr long kLoadQueueRecords = 50000;

constexpr int kLoadReports[] = {50, 23};
constexpr int kSendLines[] = {5, 20};
constexpr std::uint16_t kReporter = 5;
constexpr int kMeasuredSender = 4;
constexpr int kFirstOther = 6;  // after the demo's terminals 4 and 5
constexpr int kLastOther = 32;  // the highest terminal address TKV_TS serves

struct LoadFigures {
    std::vector<double> reports[2];  // by kLoadReports
    int frames[2] = {};
    double worst_first[2] = {};    // the worst report's wait for its first frame
    std::vector<double> sends[2];  // by kSendLines
    int failed = 0;
};

// The queue's room for the orders of the figures under load, in records: each order takes its
// header and a record a line (and a few more for what the posting notes); the others stop when it
// is used up, and the figures are then taken from the runs made so far.
class Room {
  public:
    explicit Room(long records) : left_(records) {}
    bool take(int lines) { return left_.fetch_sub(lines + 2) >= lines + 2; }
    bool left() const { return left_ > 0; }

  private:
    std::atomic<long> left_;
};

// Terminal 5 asks for reports 50 and 23 in turn, `runs` times each and on while `more` says so
// (while the queue has room).
void reports_in_turn(Terminal& t, int runs, LoadFigures& f, const Room& room,
                     const std::atomic<bool>* more = nullptr) {
    for (int r = 0; (r < runs || (more && *more)) && room.left(); ++r) {
        for (int i = 0; i < 2; ++i) {
            int frames = 0;
            double first = 0;
            const double v = run_report(t, kLoadReports[i], &frames, kReporter, &first);
            if (v < 0) {
                ++f.failed;
                return;
            }
            if (f.reports[i].empty() || v > *std::max_element(f.reports[i].begin(), f.reports[i].end()))
                f.worst_first[i] = first;
            f.reports[i].push_back(v);
            f.frames[i] = frames;
        }
    }
}

// Terminal 4 sends `sends` orders of each size (while the queue has room).
void sends_in_turn(pos::bench::EngineTerminal& t, int sends, LoadFigures& f, Room& room) {
    for (int i = 0; i < 2; ++i) {
        for (int s = 0; s < sends && room.take(kSendLines[i]); ++s) {
            const long long took = t.timed_send(kSendLines[i]);
            if (took < 0)
                ++f.failed;
            else
                f.sends[i].push_back(static_cast<double>(took));
        }
    }
}

void print_load(const LoadFigures& alone, const LoadFigures& beside_reports, const LoadFigures& others_only,
                const LoadFigures& loaded, int senders) {
    for (int i = 0; i < 2; ++i) {
        const Spread a = spread_of(alone.reports[i]), l = spread_of(loaded.reports[i]);
        std::printf(
            "report %02d (%d frames): alone p50 %7.2f worst %7.2f ms; with %d sending p50 %7.2f worst "
            "%7.2f ms (%zu runs, the worst's first frame after %.2f ms); worst %.2fx alone's worst\n",
            kLoadReports[i], loaded.frames[i], a.p50, a.worst, senders, l.p50, l.worst, l.count,
            loaded.worst_first[i], ratio(l.worst, a.worst));
    }
    for (int i = 0; i < 2; ++i) {
        const Spread a = spread_of(alone.sends[i]), o = spread_of(others_only.sends[i]),
                     l = spread_of(loaded.sends[i]);
        std::printf(
            "%2d-line send: alone p50 %6.1f p99 %6.1f ms; %d others sending p50 %6.1f p99 %6.1f ms; they "
            "and the reports p50 %6.1f p99 %6.1f ms (%zu sends): %.2fx / %.2fx alone, %.2fx / %.2fx without "
            "the reports\n",
            kSendLines[i], a.p50, a.p99, senders - 1, o.p50, o.p99, l.p50, l.p99, l.count,
            ratio(l.p50, a.p50), ratio(l.p99, a.p99), ratio(l.p50, o.p50), ratio(l.p99, o.p99));
    }
    for (int i = 0; i < 2; ++i) {
        const Spread a = spread_of(alone.sends[i]), r = spread_of(beside_reports.sends[i]);
        std::printf(
            "%2d-line send beside the reports, no other terminal sending: p50 %6.1f p99 %6.1f ms (%zu sends, "
            "%zu reports meanwhile): %.2fx / %.2fx alone\n",
            kSendLines[i], r.p50, r.p99, r.count, beside_reports.reports[0].size() + beside_reports.reports[1].size(),
            ratio(r.p50, a.p50), ratio(r.p99, a.p99));
    }
}

// Reports 50 and 23 on a queue near its limit while the demo's terminals send orders: terminal 5
// asks for the reports (a raw peer), terminal 4 sends 5- and 20-line orders and is measured,
// terminals 6 to 32 send 5-line orders without pause. References from the same run: the reports
// with no terminal sending, terminal 4's sends alone. The others' orders fill the queue: it
// starts `room` records below its limit.
void figures_under_load(const fsys::path& build, long records, int runs, int sends) {
    pos::testsupport::TempSiteRoot site;
    if (!make_loaded_demo_site(site.path(), build, records)) {
        std::printf("under load: the site could not be made\n");
        ++failures;
        return;
    }
    // The servers of the figures before were started with these set.
    setenv("POS_ROOT", site.path().c_str(), 1);
    unsetenv("POS_PORT");
    const std::uint16_t port = pos::testsupport::free_loopback_port();
    pos::testsupport::SpawnedProgram ts;
    pos::bench::EngineTerminal measured(kMeasuredSender, 60 + kMeasuredSender);
    if (!pos::bench::start_demo_servers(ts, site.path(), port) ||
        !pos::bench::demo_servers_answer(measured.link, port)) {
        std::printf("under load: the servers did not answer; %s:\n", (site.path() / "ts.out").c_str());
        std::fflush(stdout);
        std::system(("tail -20 '" + (site.path() / "ts.out").string() + "'").c_str());
        ++failures;
        return;
    }
    measured.connect(port, true);
    Terminal reporter;
    if (!reporter.connect(port)) {
        ++failures;
        return;
    }
    Room room(static_cast<long>(pos::queues::oq::kMaxRecord) - records - 500);
    LoadFigures alone, beside_reports, others_only, loaded;
    reports_in_turn(reporter, runs, alone, room);
    sends_in_turn(measured, sends, alone, room);
    {
        // Terminal 4's sends beside the reports, no other terminal sending: what the reports
        // alone cost a send.
        std::atomic<bool> sending{true};
        std::thread measuring([&] {
            sends_in_turn(measured, sends, beside_reports, room);
            sending = false;
        });
        reports_in_turn(reporter, 1, beside_reports, room, &sending);
        measuring.join();
    }

    std::vector<std::unique_ptr<pos::bench::EngineTerminal>> others;
    for (int a = kFirstOther; a <= kLastOther; ++a) {
        others.push_back(std::make_unique<pos::bench::EngineTerminal>(a, 60 + a));
        if (!others.back()->connect(port)) {
            std::printf("under load: terminal %d could not connect\n", a);
            ++failures;
            return;
        }
    }
    std::vector<std::thread> threads;
    for (auto& t : others) {
        threads.emplace_back([&room, term = t.get()] {
            while (room.take(5)) {
                if (term->timed_send(5) >= 0)
                    ++term->sent;
                else
                    ++term->failed;
            }
        });
    }
    sends_in_turn(measured, sends, others_only, room);
    auto sent_so_far = [&others] {
        long n = 0;
        for (const auto& t : others) n += t->sent;
        return n;
    };
    const long sent_before = sent_so_far();
    const auto from = monotonic_ms();
    // The reports go on for as long as terminal 4 sends, so that each of its sends has them beside it.
    std::atomic<bool> sending{true};
    std::thread measuring([&] {
        sends_in_turn(measured, sends, loaded, room);
        sending = false;
    });
    reports_in_turn(reporter, runs, loaded, room, &sending);
    measuring.join();
    const double seconds = static_cast<double>(monotonic_ms() - from) / 1000.0;
    const long sent_beside = sent_so_far() - sent_before;
    const bool room_left = room.left();
    while (room.take(5)) {
    }
    for (auto& th : threads) th.join();
    long sent = 0, failed = 0;
    for (const auto& t : others) {
        sent += t->sent;
        failed += t->failed;
    }
    const int senders = static_cast<int>(others.size()) + 1;
    std::printf(
        "under load: demo site, ORDER.QUE of %ld records at the start, reports from terminal 5, %d "
        "terminals sending (4 measured, %d to %d 5-line orders)\n",
        records, senders, kFirstOther, kLastOther);
    print_load(alone, beside_reports, others_only, loaded, senders);
    std::printf("the others: %ld orders sent (%.0f a second beside the reports), %ld failed%s\n", sent,
                seconds > 0 ? static_cast<double>(sent_beside) / seconds : 0.0, failed,
                room_left ? "" : "; the queue's room ran out before every run was made");
    failures += alone.failed + beside_reports.failed + others_only.failed + loaded.failed + static_cast<int>(failed);
    ts.signal(SIGTERM);
    ts.wait_exit(40000);
}

}  // namespace

int main(int argc, char** argv) {
    const bool small = argc > 1 && std::string(argv[argc - 1]) == "--small";
    if (small) --argc;
    const bool load_only = argc > 1 && std::string(argv[argc - 1]) == "--load";
    if (load_only) --argc;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::vector<long> sizes =
        small ? std::vector<long>{1000L} : std::vector<long>{1000L, 10000L, 64999L};
    for (long records : load_only ? std::vector<long>{} : sizes) {
        char tmpl[] = "/tmp/report_bench.XXXXXX";
        if (!mkdtemp(tmpl)) return 1;
        const fsys::path root = tmpl;
        const fsys::path pos_dir = root / "C" / "Pos";
        fsys::create_directories(pos_dir);
        fsys::create_directories(root / "C" / "TDRIVE");
        make_data_base(pos_dir, std::max(records, 10000L));
        make_order_queue(pos_dir, records);
        make_department_file(pos_dir);
        fsys::create_symlink(POS_TKV_FS, pos_dir / "TKV_FS");
        setenv("POS_ROOT", root.c_str(), 1);
        in_process_figures(records, runs);
        pos::bench::TerminalServerRun server;
        // Ready once a read through the terminal server is answered by the file server.
        if (!server.start(POS_TKV_TS, root) ||
            !server.answers(pos::bench::item_read_request(0), 263, 120000)) {
            std::fprintf(stderr, "report_bench: the file server never answered (%ld records)\n", records);
            server.stop();
            return 1;
        }
        report_figures(server.port(), records, runs);
        if (records == sizes.back()) reads_during_reports(server.port(), records, runs);
        server.stop();
        fsys::remove_all(root);
    }
    const fsys::path build = fsys::canonical("/proc/self/exe").parent_path().parent_path();
    setenv("POS_TEST_BINARY_DIR", build.c_str(), 1);
    figures_under_load(build, small ? 1000L : kLoadQueueRecords, runs, small ? 1 : 2 * runs);
    return failures ? 1 : 0;
}
