// deposit_bench [--small] [rounds]: how long each deposit writer takes to write Credit.Dat from a
// full charge queue: 9 998 records (the most CHARGE.QUE holds), half of them exchange journal
// records. The queue repeats a block of four records: a request and its answer, the card sale they
// authorized, and a sale that no journal record names (authorized by voice), whose search reads
// the whole queue backwards and forwards: the worst a charge costs. Each writer runs in this
// process on the same file, `rounds` times (default 5); the figures are the median and the worst.
// Goal: under 0.5 s a writer (the figures are reported, not judged).
// --small: a queue of 101 records and one round, which shows the program still works, not how
// fast. Runs in a temporary folder (or $POS_BENCH_DIR). Exits 1 when a writer fails or writes
// another number of transactions than the queue holds.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "batchtools/deposit/batch_run.h"
#include "batchtools/paymentech/paymentech_batch.h"
#include "batchtools/visanet/visanet_batch.h"
#include "platform/clock.h"
#include "platform/file.h"

namespace {

using namespace pos;
namespace fsys = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr int kFullQueue = 9998;
constexpr int kSmallQueue = 101;
constexpr double kGoalMs = 500;

void put(std::string& r, std::size_t at, const std::string& text) {
    r.replace(at, text.size(), text);
}

std::string blank_record() {
    std::string r(126, ' ');
    return r + "\r\n";
}

std::string card_number(int n) {
    char s[20];
    std::snprintf(s, sizeof s, "4%015d", n);
    return s;
}

std::string approval(int n) {
    char s[8];
    std::snprintf(s, sizeof s, "%06d", n % 1000000);
    return s;
}

// A journal record of the credit program: the request holds the card where each writer looks
// for it (VisaNet from byte 85, Paymentech from byte 61), the answer the approval code where each
// reads it (40-45, 23-28) and the Paymentech card type at 81-82.
std::string journal(char direction, const std::string& card, const std::string& code) {
    std::string r = blank_record();
    put(r, 4, "1015");
    put(r, 8, "5");
    put(r, 9, "031424");
    put(r, 16, "02");
    r[18] = direction;
    put(r, 19, "01");
    if (direction == '1') {
        put(r, 61, card);
        put(r, 85, card);
    } else {
        put(r, 23, code);
        put(r, 40, code);
        put(r, 81, "VI");
    }
    return r;
}

std::string sale(const std::string& card, const std::string& code) {
    std::string r = blank_record();
    put(r, 4, "1016");
    put(r, 8, "1");
    put(r, 9, "031424");
    put(r, 20, "000123");
    put(r, 30, "92100");
    put(r, 45, card);
    put(r, 61, "    2.00");
    put(r, 69, "   18.40");
    put(r, 79, "6");
    put(r, 82, code);
    put(r, 88, "00");
    put(r, 90, "0101");
    put(r, 102, "1227");
    put(r, 107, "1");
    return r;
}

// The queue of `records` records (the header first) and how many sales it holds.
std::string make_queue(int records, int* sales) {
    std::string r1 = blank_record();
    put(r1, 5, "00000");
    put(r1, 10, "CHARGE  QUE");
    std::string q = r1;
    *sales = 0;
    for (int n = 2, block = 1; n <= records; ++block) {
        const std::string card = card_number(block), code = approval(block);
        const std::string four[] = {journal('1', card, ""), journal('2', card, code), sale(card, code),
                                    sale(card_number(block + 5000000), approval(block + 500000))};
        for (const std::string& r : four) {
            if (n > records) break;
            q += r;
            if (r[8] == '1') ++*sales;
            ++n;
        }
    }
    return q;
}

batch::CBatchConfig settings() {
    batch::CBatchConfig c;
    c.batch_number = "001";
    cr::CVisaNetSettings& v = c.visanet;
    v.acquirer_bin = "123456";
    v.agent_nbr = "000111";
    v.chain_nbr = "000222";
    v.merchant_nbr = "987654321098";
    v.store_nbr = "0001";
    v.terminal_nbr = "0042";
    v.device_code = "Q";
    v.industry_code = "F";
    v.currency_code = "840";
    v.time_zone_differential = "705";
    v.country_code = "124";
    v.merchant_zip = "441130001";
    v.category_code = "5812";
    v.merchant_name = "DEMO DINER               ";
    v.merchant_city = "CLEVELAND    ";
    v.merchant_state = "OH";
    v.merchant_location_nbr = "00007";
    v.terminal_id_nbr = "00000042";
    v.requested_aci = "Y";
    cr::CPaymentechSettings& p = c.paymentech;
    p.client_nbr = "0702";
    p.merchant_nbr = "700000123456";
    p.terminal_nbr = "001";
    p.industry_code = "002";
    return c;
}

struct Writer {
    const char* name;
    const char* service;
    std::function<int(batch::BatchRun&, const batch::WriterEnv&)> write;
    bool counts_sales;  // returns the transactions (else the trailer's sequence number)
};

// The lines of a deposit file (each ends in CR LF).
long lines_of(const fsys::path& p) {
    std::ifstream in(p, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    long n = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
    return n;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    bool small = false;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--small") == 0) {
            small = true;
            rounds = 1;
        } else if (std::atoi(argv[i]) > 0) {
            rounds = std::atoi(argv[i]);
        } else {
            std::fprintf(stderr, "usage: deposit_bench [--small] [rounds]\n");
            return 1;
        }
    }
    const char* base = std::getenv("POS_BENCH_DIR");
    std::string templ =
        (base ? std::string(base) : fsys::temp_directory_path().string()) + "/deposit_bench.XXXXXX";
    if (!::mkdtemp(templ.data())) {
        std::perror("deposit_bench: mkdtemp");
        return 1;
    }
    const fsys::path dir = templ;
    const int records = small ? kSmallQueue : kFullQueue;
    int sales = 0;
    const std::string queue = make_queue(records, &sales);
    platform::FileSystem& fs = platform::default_fs();
    const fsys::path input = dir / "charge.que";
    if (!platform::write_file_atomic(fs, input, queue.data(), queue.size(), 0600)) {
        std::fprintf(stderr, "deposit_bench: cannot write %s\n", input.c_str());
        return 1;
    }

    platform::FixedClock clock(platform::make_local_time(2024, 3, 14, 23, 0, 0));
    const Writer writers[] = {
        {"VisaNet", "VISA Net", batch::CreateVisaNetBatch, true},
        {"Paymentech", "Paymentech", batch::CreatePaymentechBatch, false},
    };
    int failed = 0;
    std::printf("charge queue of %d records, %d sales, %d journal records; %d round(s) a writer\n", records,
                sales, records - 1 - sales, rounds);
    for (const Writer& w : writers) {
        std::vector<double> times;
        std::uintmax_t bytes = 0;
        for (int round = 0; round < rounds; ++round) {
            batch::BatchRun run;
            run.input_name = input.string();
            run.config = settings();
            run.config.service = w.service;
            const batch::WriterEnv env{fs, dir / "Credit.Dat", clock};
            const auto began = Steady::now();
            const int count = w.write(run, env);
            times.push_back(std::chrono::duration<double, std::milli>(Steady::now() - began).count());
            // Both files have two records besides the details: VisaNet's header and parameter,
            // Paymentech's two batch headers; and a trailer.
            const long lines = lines_of(dir / "Credit.Dat");
            if (count < 0 || (w.counts_sales && count != sales) || lines != sales + 3) {
                std::fprintf(stderr, "deposit_bench: %s returned %d with %ld lines for %d sales\n", w.name,
                             count, lines, sales);
                ++failed;
                break;
            }
            std::error_code ec;
            bytes = fsys::file_size(dir / "Credit.Dat", ec);
        }
        if (times.empty()) continue;
        const double worst = *std::max_element(times.begin(), times.end());
        std::printf(
            "%-10s writer: %8.1f ms median, %8.1f ms worst, Credit.Dat %ju bytes (goal %.0f ms: %s)\n",
            w.name, median(times), worst, bytes, kGoalMs, worst < kGoalMs ? "met" : "missed");
    }
    std::error_code ec;
    fsys::remove_all(dir, ec);
    return failed ? 1 : 0;
}
