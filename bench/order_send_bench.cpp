// order_send_bench [sends]: the time from the send key to the confirmed posting of an order of 5,
// 20 and 100 lines on the demo site, through the real TKV_TS and TKV_FS on loopback: alone, and
// while 28 other terminals send 20-line orders without pause. The measured terminal is the demo's
// terminal 4; the others are every other address TKV_TS serves: the demo's terminal 5 and 6 to 32
// (terminal records 17005 to 17032 of the demo site), since TKV_TS serves no address above 32.
//
// Each terminal is an engine on its own host link (its own terminal address) driven as the tests
// drive it: the order is opened on the server (fetch mode of the send), its lines are put on the
// check as the item road leaves new lines, and send_order_to_server runs: the header, the
// transaction messages, the status polls and the read of the stored header that confirms the
// posting, then the operator record's write. Figures are p50 and p99 of `sends` (with fewer than
// 100 sends p99 is the worst; at most 25 sends of 100 lines), and each loaded figure as a ratio to
// the same figure alone. For the loaded sends the time is also split by the request the terminal
// waited for. With more than 50 sends each size runs on sites of its own, 50 sends a site: a day's
// ORDER.QUE holds 64 999 records, and a run that would fill it (the others stop sending at its
// end) fails.
// Usage: order_send_bench [sends, default 100]   (run from the build folder's bench/)
// Exits 1 when a send fails, when one of the others has not sent an order or when the day's queue
// ran out.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/bench_order.h"
#include "bench/support/demo_servers.h"
#include "platform/clock.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/tests_e2e/host_link_bridge.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"

namespace fsys = std::filesystem;
using namespace pos;
using namespace pos::engine;

namespace {

constexpr int kMeasured = 4;
constexpr int kFirstOther = 5;  // every address after the measured terminal's
constexpr int kLastOther = 32;  // the highest terminal address TKV_TS serves
constexpr int kOthers = kLastOther - kFirstOther + 1;
constexpr long kQueueRecords = 64999;  // the records of a day's ORDER.QUE
constexpr int kSendsPerSite = 50;
constexpr int kLongOrderSends = 25;

// The host link bridge with the time each request waited, by function (transaction lines as
// "line"), while `timing` is set.
class TimedBridge : public testing::HostLinkBridge {
  public:
    using HostLinkBridge::HostLinkBridge;
    std::uint16_t bios_host_request(std::uint16_t function, const void* data, std::uint16_t length,
                                    std::uint8_t* reply_header, void* reply_data) override {
        auto t0 = platform::monotonic_ms();
        auto r = HostLinkBridge::bios_host_request(function, data, length, reply_header, reply_data);
        note("function " + std::to_string(function), t0);
        return r;
    }
    std::uint16_t bios_host_send_raw(const void* data, std::uint16_t length, std::uint8_t* h,
                                     void* d) override {
        auto t0 = platform::monotonic_ms();
        auto r = HostLinkBridge::bios_host_send_raw(data, length, h, d);
        // The last line (its first byte 1) is answered once the file server has posted the order.
        note(static_cast<const std::uint8_t*>(data)[0] == 1 ? "last line" : "line", t0);
        return r;
    }
    std::uint16_t bios_host_request8(const std::uint8_t* caller_header, const void* data,
                                     std::uint16_t length, std::uint8_t* reply_header,
                                     void* reply_data) override {
        auto t0 = platform::monotonic_ms();
        auto r = HostLinkBridge::bios_host_request8(caller_header, data, length, reply_header, reply_data);
        note("type 2 function " + std::to_string(caller_header[4] | caller_header[5] << 8), t0);
        return r;
    }
    bool timing = false;
    struct Share {
        long long ms = 0;
        long count = 0;
    };
    std::map<std::string, Share> shares;

  private:
    void note(const std::string& what, std::int64_t t0) {
        if (!timing) return;
        Share& s = shares[what];
        s.ms += platform::monotonic_ms() - t0;
        ++s.count;
    }
};

struct Terminal {
    explicit Terminal(int address)
        : bridge(link), clock(2024, 3, 1, 10, 0, 0), engine(bridge, clock), number(address) {
        link.set_address(static_cast<std::uint16_t>(address));
        bridge.set_recording(false);
    }
    shell::CTSock link;
    TimedBridge bridge;
    testing::FakeEngineClock clock;
    Engine engine;
    int number;
    int order = 0;
    bool timed = false;         // the time of its sends split by request
    std::atomic<long> sent{0};  // the others' orders sent, and those that failed
    std::atomic<long> failed{0};
};

bool connect(Terminal& t, std::uint16_t port, bool connected = false) {
    if (!connected && !t.link.Connect("127.0.0.1", port, 3000)) return false;
    Engine& e = t.engine;
    e.state.terminal.number = static_cast<std::uint8_t>(t.number);
    char op[12];
    std::snprintf(op, sizeof op, "%04d", 2000 + t.number % 100);
    std::memcpy(e.state.order.employee_number, op, 4);
    char key[22];
    employee_key(op, key);
    std::memcpy(e.state.orders.employee, key, sizeof key);
    return true;
}

// Opens the terminal's next order and puts `lines` new lines on its check.
bool open_with_lines(Terminal& t, int lines) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d%04d", t.number % 100, ++t.order % 10000);
    return bench::open_order_with_lines(t.engine, number, lines);
}

// Milliseconds from the send key to the confirmed posting; -1 when the send failed.
long long timed_send(Terminal& t) {
    auto started = platform::monotonic_ms();
    std::uint16_t result = 1;
    t.bridge.timing = t.timed;
    send_order_to_server(t.engine, 'S', result);
    t.bridge.timing = false;
    return result == 0 ? static_cast<long long>(platform::monotonic_ms() - started) : -1;
}

struct Figures {
    double p50 = 0, p99 = 0;
};

// p50 and p99 of `ms` (nearest rank: with fewer than 100 sends p99 is the worst).
Figures report(const char* what, int lines, std::vector<long long> ms, int failed, const Figures* alone) {
    if (ms.empty()) {
        std::printf("%-28s %3d lines: every send failed\n", what, lines);
        return {};
    }
    std::sort(ms.begin(), ms.end());
    const std::size_t n = ms.size();
    const std::size_t rank99 = (99 * n + 99) / 100;  // nearest rank: ceil(0.99 n)
    Figures f{static_cast<double>(ms[n / 2]), static_cast<double>(ms[rank99 - 1])};
    std::printf("%-28s %3d lines: p50 %4.0f ms, p99 %4.0f ms (%zu sends, %d failed)", what, lines, f.p50,
                f.p99, ms.size(), failed);
    if (alone && alone->p50 > 0 && alone->p99 > 0)
        std::printf("  ratio to alone: p50 %.1fx, p99 %.1fx", f.p50 / alone->p50, f.p99 / alone->p99);
    std::printf("\n");
    return f;
}

// The times of sends of one size, and the sends that failed.
struct Samples {
    std::vector<long long> ms;
    int failed = 0;
};

// `sends` sends of `lines` lines by the terminal, added to `into`.
void measure(Terminal& t, int lines, int sends, Samples& into) {
    for (int i = 0; i < sends; ++i) {
        if (!open_with_lines(t, lines)) {
            ++into.failed;
            continue;
        }
        long long took = timed_send(t);
        if (took < 0)
            ++into.failed;
        else
            into.ms.push_back(took);
    }
}

// The sends of `lines` lines: 100-line orders take five times the records of 20-line ones, and
// at most kLongOrderSends of them leave the others' orders room in the day's queue.
int sends_of(int lines, int sends) {
    return lines >= 100 ? std::min(sends, kLongOrderSends) : sends;
}

// The others sending 20-line orders without pause, each until `stop` or until the records left
// in the day's ORDER.QUE for them (`room` orders, counted in `taken`) are used.
class Others {
  public:
    Others(std::vector<std::unique_ptr<Terminal>>& terminals, std::atomic<long>& taken, long room) {
        for (auto& t : terminals) {
            threads_.emplace_back([this, &taken, room, term = t.get()] {
                while (running_ && ++taken <= room) {
                    if (open_with_lines(*term, 20) && timed_send(*term) >= 0)
                        ++term->sent;
                    else
                        ++term->failed;
                }
            });
        }
    }
    ~Others() { stop(); }
    void stop() {
        running_ = false;
        for (auto& th : threads_)
            if (th.joinable()) th.join();
    }

  private:
    std::atomic<bool> running_{true};
    std::vector<std::thread> threads_;
};

// The sizes `sizes` on one site: for each, the measured terminal alone, then with the others
// sending. The time of the loaded sends by request is added to `shares`. False when the site
// could not be run, another terminal sent no order or the day's queue ran out.
bool run_site(const fsys::path& build, const std::vector<int>& sizes, int sends,
              std::map<int, Samples>& alone, std::map<int, Samples>& loaded,
              std::map<std::string, TimedBridge::Share>& shares) {
    testsupport::TempSiteRoot site;
    if (!testsupport::make_demo_site(site.path(), build)) {
        std::fprintf(stderr, "order_send_bench: the site could not be made\n");
        return false;
    }
    const std::uint16_t port = testsupport::free_loopback_port();
    testsupport::SpawnedProgram ts;
    if (!bench::start_demo_servers(ts, site.path(), port)) return false;
    Terminal measured(kMeasured);
    if (!bench::demo_servers_answer(measured.link, port)) {
        std::fprintf(stderr, "order_send_bench: the servers did not answer\n");
        return false;
    }
    connect(measured, port, true);
    std::vector<std::unique_ptr<Terminal>> others;
    for (int i = 0; i < kOthers; ++i) {
        others.push_back(std::make_unique<Terminal>(kFirstOther + i));
        if (!connect(*others.back(), port)) {
            std::fprintf(stderr, "order_send_bench: terminal %d could not connect\n", kFirstOther + i);
            return false;
        }
    }
    // The records left for the others' orders (a header and 20 lines each) once the measured
    // terminal's are counted, with room to spare.
    long measured_records = 0;
    for (int lines : sizes) measured_records += 2L * sends_of(lines, sends) * (lines + 1);
    const long room = (kQueueRecords - measured_records - 2000) / 21;
    std::atomic<long> taken{0};
    bool ok = true;
    for (int lines : sizes) {
        measure(measured, lines, sends_of(lines, sends), alone[lines]);
        for (auto& t : others) t->sent = t->failed = 0;
        Others sending(others, taken, room);
        const auto started = platform::monotonic_ms();
        measured.timed = true;
        measure(measured, lines, sends_of(lines, sends), loaded[lines]);
        measured.timed = false;
        const double seconds = static_cast<double>(platform::monotonic_ms() - started) / 1000.0;
        // A short run (the smoke run's one send) can end before every other terminal has been
        // answered; each must have tried, so that a terminal the site does not serve fails the run.
        testsupport::poll_for(
            [&] {
                return std::all_of(others.begin(), others.end(),
                                   [](const auto& t) { return t->sent + t->failed > 0; });
            },
            120000);
        sending.stop();
        long other_sends = 0, other_failures = 0;
        std::string silent;
        for (const auto& t : others) {
            other_sends += t->sent;
            other_failures += t->failed;
            if (t->sent == 0) silent += " " + std::to_string(t->number);
        }
        std::printf(
            "%3d lines, %d sends: the %d others (terminals %d to %d) sent %ld orders in %.1f s, %ld failed\n",
            lines, sends_of(lines, sends), kOthers, kFirstOther, kLastOther, other_sends, seconds,
            other_failures);
        if (!silent.empty()) std::printf("    terminals that sent no order:%s\n", silent.c_str());
        const bool queue_end = taken > room;
        if (queue_end)
            std::printf("    the others stopped at the end of the day's queue: fewer sends, please\n");
        ok = ok && other_failures == 0 && silent.empty() && !queue_end;
    }
    for (const auto& [what, share] : measured.bridge.shares) {
        shares[what].ms += share.ms;
        shares[what].count += share.count;
    }
    ts.signal(SIGTERM);
    ts.wait_exit(40000);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int sends = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    fsys::path build = fsys::canonical("/proc/self/exe").parent_path().parent_path();
    setenv("POS_TEST_BINARY_DIR", build.c_str(), 1);
    std::printf("send key to confirmed posting through TKV_TS and TKV_FS on loopback, %d sends each\n",
                sends);
    bool ran = true;
    std::map<int, Samples> alone, loaded;
    std::map<std::string, TimedBridge::Share> shares;
    // A short run takes every size on one site (a start of the servers takes some seconds); a
    // longer one each size on sites of its own, at most kSendsPerSite sends a site, so that the
    // others' orders (about 28 for each measured send) fit the day's queue.
    if (sends <= kSendsPerSite) {
        ran = run_site(build, {5, 20, 100}, sends, alone, loaded, shares);
    } else {
        for (int lines : {5, 20, 100}) {
            for (int left = sends_of(lines, sends); left > 0; left -= kSendsPerSite)
                ran = run_site(build, {lines}, std::min(left, kSendsPerSite), alone, loaded, shares) && ran;
        }
    }
    int failures = 0;
    char with_others[48];
    std::snprintf(with_others, sizeof with_others, "with %d terminals sending", kOthers);
    for (int lines : {5, 20, 100}) {
        const Figures reference = report("alone", lines, alone[lines].ms, alone[lines].failed, nullptr);
        report(with_others, lines, loaded[lines].ms, loaded[lines].failed, &reference);
        failures += alone[lines].failed + loaded[lines].failed;
    }
    // Where a loaded send's time went: the requests it waited for.
    const int loaded_sends = 2 * sends + sends_of(100, sends);
    std::printf("loaded, by request (ms per send of the %d):", loaded_sends);
    for (const auto& [what, share] : shares)
        std::printf(" %s %.1f (%ld)", what.c_str(), static_cast<double>(share.ms) / loaded_sends,
                    share.count);
    std::printf("\n");
    return failures || !ran ? 1 : 0;
}
