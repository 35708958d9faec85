// Posting and start-up rebuild costs of the order queue:
//   - posting latency per order of 5, 20 and 100 lines (spool route, real totals, one sync per
//     order);
//   - the start-up rebuild of queues of 10 000 and 64 999 records;
//   - posting cost across a synthetic day of 2 000 orders of 8 lines, by blocks of 200 orders,
//     which must not grow as the queue fills.
// Runs in a temporary site root (or $POS_BENCH_DIR); prints one line per figure.
// Usage: queue_bench [--small]   (--small: each figure at its smallest size, 10 orders, a queue of
// 1 000 records, a day of 100 orders, which shows the program still works, not how fast)
// Exits 1 when an order does not post all its lines.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fileserver/business/totals/business_totals.h"
#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/order_index.h"
#include "fileserver/service/queues/posting_intake.h"
#include "fileserver/service/queues/posting_record.h"
#include "fileserver/service/queues/queue_rebuild.h"
#include "platform/paths.h"

namespace {

using namespace pos;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Overlays each field on 126 blanks plus CRLF, so a record stays at 128 bytes as long as every
// field ends at or before offset 126. Fields are laid down in list order: where two overlap, the
// later one wins.
std::string record(std::initializer_list<std::pair<int, std::string>> fields) {
    std::string r(126, ' ');
    r += "\r\n";
    for (auto& [at, text] : fields) r.replace(static_cast<std::size_t>(at), text.size(), text);
    return r;
}

// Pads with zeros on the left but never cuts to `width`: digits(7, 3) gives "007", while
// digits(12345, 4) gives "12345". A caller with a fixed-width field must reduce the value first,
// as fill_queue does with % 10000.
std::string digits(long v, int width) {
    char s[16];
    std::snprintf(s, sizeof s, "%0*ld", width, v);
    return s;
}

// `closed` switches three fields together: the flag at 39 and the amounts at 45 and 53, which stay
// blank on an open order. The line count goes in twice, at 99 and 105, three digits each.
std::string header(const std::string& order, int lines, bool closed) {
    return record({{4, "1015"}, {8, "0"}, {9, "031424"}, {16, "04"}, {20, order}, {27, "02"}, {29, "  0015"},
                   {39, closed ? "1" : "0"}, {45, closed ? "   27.50" : "        "}, {53, closed ? "    1.20" : "        "},
                   {90, "0101"}, {99, digits(lines, 3)}, {102, "000"}, {105, digits(lines, 3)}, {110, "1"}});
}

std::string line(const std::string& order, int i) {
    // Every eighth line is a card line with its own code, an extra amount at 61 and a "6" at 79.
    // An order of 5 lines has none, one of 8 has one (i = 7), one of 20 has two (i = 7 and 15).
    bool card = i % 8 == 7;
    return record({{4, "1016"}, {8, "1"}, {9, "031424"}, {16, "04"}, {20, order}, {28, "1"},
                   {30, card ? "92100" : (i % 3 ? "12345" : "120  ")}, {36, "ITEM    "},
                   {61, card ? "    3.00" : "        "}, {69, "    5.00"}, {79, card ? "6" : " "}, {80, "01"},
                   {90, "0101"}, {94, "0101"}, {110, "1"}});
}

// Counted over all the measurements; a bad posting doesn't stop the run but makes main return 1 at
// the end.
int failed_postings = 0;

// A temporary site and the server objects working on it. The context holds plain pointers to `kf`
// and `totals`, which the Site owns. POS_ROOT is set for the whole process, so only one Site may
// be in use at a time.
struct Site {
    std::filesystem::path root;
    std::unique_ptr<kdb::KeyedFiles> kf;
    std::unique_ptr<queues::ServerContext> ctx;
    std::unique_ptr<biz::BusinessTotals> totals;

    explicit Site(std::uint16_t allocation) {
        const char* dir = std::getenv("POS_BENCH_DIR");
        std::string base = dir ? dir : std::filesystem::temp_directory_path().string();
        // mkdtemp writes the generated name over the X's, so it needs this writable string.
        std::string templ = base + "/queue_bench.XXXXXX";
        root = ::mkdtemp(templ.data());
        ::setenv("POS_ROOT", root.c_str(), 1);
        std::filesystem::create_directories(root / "C/Pos");
        std::filesystem::create_directories(root / "C/TDRIVE");
        kdb::KfEnv env;
        kdb::IndexControlBlock::create_with_pages(env, root / "C/Pos/POS-R.XXX", 22, 10, 1);
        kdb::DataFileControl::create(env, root / "C/Pos/POS-R", 400);
        open(allocation);
    }
    ~Site() {
        // Members would otherwise be destroyed only after this body, when the folder is already
        // gone; the totals go first because they were built on the context.
        totals.reset();
        ctx.reset();
        kf.reset();
        std::filesystem::remove_all(root);
    }

    // Builds a new context, keyed files and totals over the files on disk. An allocation of 0 adds
    // no location record: restart relies on this, since the record the constructor added is still
    // in POS-R.
    void open(std::uint16_t allocation = 0) {
        ctx = std::make_unique<queues::ServerContext>();
        ctx->trace = [](std::string_view) {};
        kf = std::make_unique<kdb::KeyedFiles>();
        kf->set_resolver([](const char* name) { return platform::resolve_path(std::string("C:\\Pos\\") + name); });
        int status = 1;
        kf->copfd(0, "POS-R      ", ctx->pos_r_fcb, &status);
        kf->copfx(1, 0, "POS-R   XXX", &status);
        ctx->keyed = kf.get();
        if (allocation) add_location_record(allocation);
        totals = std::make_unique<biz::BusinessTotals>(*ctx);
        ctx->totals = totals.get();
    }
    void add_location_record(std::uint16_t allocation) {
        std::uint8_t rec[256] = {};
        std::memset(rec, ' ', 22);
        std::memcpy(rec, "001601", 6);
        // Low byte first: 10000 (0x2710) is stored as 0x10, 0x27.
        rec[198] = static_cast<std::uint8_t>(allocation & 0xFF);
        rec[199] = static_cast<std::uint8_t>(allocation >> 8);
        std::uint16_t n = 0;
        // The record number comes first because both the key entry and the write below need it.
        // The key is the record's own first 22 bytes, "001601" and blanks.
        kf->cgetr(ctx->pos_r_fcb, &n, nullptr);
        std::uint8_t key[32];
        std::memset(key, ' ', sizeof key);
        std::memcpy(key, rec, 22);
        int status = 1;
        kf->caddk(1, key, n, 0, &status);
        kf->cwrbk(ctx->pos_r_fcb, n, rec, &status);
    }
    // The data base start-up's queue steps; returns the milliseconds of the rebuild.
    double start_up() {
        queues::load_queue_settings(*ctx);
        totals->flash().flsram(*ctx);
        queues::post_order_record(*ctx, 0, nullptr);
        // The clock starts only here, so the settings, flash totals and order record steps above
        // are left out of the figure.
        Clock::time_point t = Clock::now();
        queues::rebuild_from_order_que(*ctx);
        queues::open_order_files(*ctx);
        return ms_since(t);
    }
    // Closes the queue and index and updates the totals through the old objects before open()
    // replaces them. The files stay as they are; start_up has to follow.
    void restart() {
        ctx->queue.close_order_que();
        queues::close_order_index(*ctx);
        totals->update_nonset_totals(2, nullptr);
        open();
    }
    // One order through the terminal server's spool and rcvtrmf; its milliseconds.
    double post(int k, int lines) {
        std::string order = digits(100000 + k, 6);
        std::string bytes = header(order, lines, k % 2 == 0);
        for (int i = 0; i < lines; ++i) bytes += line(order, i);
        // The temporary stream closes at the end of this statement, so the spool file is complete
        // before it is opened, and writing it is not timed.
        std::ofstream(root / "C/TDRIVE/trans04", std::ios::binary | std::ios::trunc) << bytes;
        Clock::time_point t = Clock::now();
        queues::TransactionSpool spool;
        queues::open_transaction_spool(*ctx, 4, ctx->order.header, &spool);
        // Address 4 has to agree in four places: the "04" in the records, the name trans04, the
        // spool call and rcvtrmf.
        ctx->requesting_address = 4;
        int r = queues::rcvtrmf(*ctx, std::move(spool), 4);
        double ms = ms_since(t);
        if (r != lines) {
            std::fprintf(stderr, "posting %d gave %d\n", k, r);
            ++failed_postings;
        }
        return ms;
    }
};

void latency(int lines, int orders) {
    Site site(10000);
    site.start_up();
    std::vector<double> ms;
    for (int k = 0; k < orders; ++k) ms.push_back(site.post(k, lines));
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    // With 300 orders the p95 is the sorted entry 285; with 10 it is entry 9, the worst.
    std::printf("posting, %3d lines: %7.3f ms mean, %7.3f ms median, %7.3f ms p95 per order (%d orders)\n", lines,
                sum / orders, ms[ms.size() / 2], ms[ms.size() * 95 / 100], orders);
}

// ORDER.QUE written whole: orders of 8 lines up to `records` records, every other one closed.
void fill_queue(Site& site, long records) {
    // Record 1 is the queue's own header; orders follow from record 2, nine records each.
    std::string q;
    q.reserve(static_cast<std::size_t>(records) * 128);
    q += record({{0, "0001 OPEN ORDER   QUE"}, {30, "103015"}, {40, "031424"}, {50, "DROVIK  EXE"},
                 {80, "0101702330"}, {100, "1000"}});
    long n = 2;
    // An order takes records n to n + 8, and the last must not pass `records`. For 1000 the last
    // order starts at 992 and ends exactly at 1000.
    for (int k = 0; n + 9 <= records + 1; ++k) {
        std::string order = digits(100000 + k, 6);
        std::string h = header(order, 8, k % 2 == 0);
        // The record number is split: its last four digits go at 0 and the ten-thousands digit at
        // 15, so 12345 becomes "2345" and "1".
        h.replace(0, 4, digits(n % 10000, 4));
        h[15] = static_cast<char>('0' + n / 10000);
        // A header links to its first and last line, a line to the line before it (0 for the
        // first) and to its header. The order at record 2 has "0000300010" in its header,
        // "0000000002" in record 3 and "0000300002" in record 4.
        h.replace(111, 10, digits(n + 1, 5) + digits(n + 8, 5));
        q += h;
        for (int i = 0; i < 8; ++i) {
            long m = n + 1 + i;
            std::string l = line(order, i);
            l.replace(0, 4, digits(m % 10000, 4));
            l[15] = static_cast<char>('0' + m / 10000);
            l.replace(111, 10, digits(i == 0 ? 0 : m - 1, 5) + digits(n, 5));
            q += l;
        }
        n += 9;
    }
    std::string empty(126, '\x1a');
    empty += "\r\n";
    while (static_cast<long>(q.size() / 128) < records) q += empty;
    // start_up has opened these files, so they are closed before the queue is overwritten.
    site.ctx->queue.close_order_que();
    queues::close_order_index(*site.ctx);
    std::ofstream(platform::resolve_path("C:\\Pos\\order.que"), std::ios::binary | std::ios::trunc) << q;
}

// The first start_up only sets the site up and its time is dropped; the second, after the queue is
// replaced and the server objects are renewed, is the one reported.
void rebuild(long records) {
    Site site(static_cast<std::uint16_t>(records));
    site.start_up();
    fill_queue(site, records);
    site.restart();
    double ms = site.start_up();
    std::printf("start-up rebuild, %5ld records: %8.1f ms (next free record %ld)\n", records, ms,
                site.ctx->queue.next_free);
}

void day(int orders) {
    Site site(20000);
    site.start_up();
    // Ten blocks: 2000 orders give blocks of 200. `orders` must be at least 10, since `block` is a
    // divisor below.
    const int block = orders / 10;
    for (int b = 0; b < orders / block; ++b) {
        double sum = 0;
        // `k` runs on across the blocks, so no order number repeats and the queue keeps filling:
        // 2000 orders of 9 records come to 18 000, within the 20 000 allocated.
        for (int k = b * block; k < (b + 1) * block; ++k) sum += site.post(k, 8);
        std::printf("day of %d orders x 8 lines, orders %4d-%4d: %7.3f ms mean per order (queue at record %ld)\n",
                    orders, b * block + 1, (b + 1) * block, sum / block, site.ctx->queue.next_free);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool small = argc == 2 && std::string(argv[1]) == "--small";
    if (argc > 1 && !small) {
        std::fprintf(stderr, "usage: queue_bench [--small]\n");
        return 2;
    }
    latency(5, small ? 10 : 300);
    latency(20, small ? 10 : 300);
    latency(100, small ? 10 : 200);
    for (long records : small ? std::vector<long>{1000} : std::vector<long>{10000, 64999}) rebuild(records);
    day(small ? 100 : 2000);
    return failed_postings ? 1 : 0;
}
