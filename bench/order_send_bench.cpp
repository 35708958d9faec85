// order_send_bench [sends]: the time from the send key to the confirmed posting of an order of 5,
// 20 and 100 lines on the demo site, through the real TKV_TS and TKV_FS on loopback: alone, and
// while 27 other terminals send 20-line orders without pause. The measured terminal is the demo's
// terminal 4; the others are the site's remaining addresses, 6 to 32 (terminal records 17006 to
// 17032 of the demo site), since TKV_TS serves no address above 32.
//
// Each terminal is an engine on its own host link (its own terminal address) driven as the tests
// drive it: the order is opened on the server (fetch mode of the send), its lines are put on the
// check as the item road leaves new lines, and send_order_to_server runs: the header, the
// transaction messages, the status polls and the read of the stored header that confirms the
// posting, then the operator record's write. Figures are the median and the worst of `sends`.
// Usage: order_send_bench [sends, default 20]   (run from the build folder's bench/)
// Exits 1 when a send fails, and when one of the others has not sent an order.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
constexpr int kFirstOther = 6;  // after the demo's terminals 4 and 5
constexpr int kLastOther = 32;  // the highest terminal address TKV_TS serves
constexpr int kOthers = kLastOther - kFirstOther + 1;

struct Terminal {
    explicit Terminal(int address)
        : bridge(link), clock(2024, 3, 1, 10, 0, 0), engine(bridge, clock), number(address) {
        link.set_address(static_cast<std::uint16_t>(address));
        bridge.set_recording(false);
    }
    shell::CTSock link;
    testing::HostLinkBridge bridge;
    testing::FakeEngineClock clock;
    Engine engine;
    int number;
    int order = 0;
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
    send_order_to_server(t.engine, 'S', result);
    return result == 0 ? static_cast<long long>(platform::monotonic_ms() - started) : -1;
}

void report(const char* what, int lines, std::vector<long long> ms, int failed) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) {
        std::printf("%-28s %3d lines: every send failed\n", what, lines);
        return;
    }
    std::printf("%-28s %3d lines: median %4lld ms, worst %4lld ms (%zu sends, %d failed)\n", what, lines,
                ms[ms.size() / 2], ms.back(), ms.size(), failed);
}

// The figures of one terminal's sends; the number of sends that failed.
int measure(Terminal& t, const char* what, int sends) {
    int failures = 0;
    for (int lines : {5, 20, 100}) {
        std::vector<long long> ms;
        int failed = 0;
        for (int i = 0; i < sends; ++i) {
            if (!open_with_lines(t, lines)) {
                ++failed;
                continue;
            }
            long long took = timed_send(t);
            if (took < 0)
                ++failed;
            else
                ms.push_back(took);
        }
        report(what, lines, ms, failed);
        failures += failed;
    }
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    const int sends = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    fsys::path build = fsys::canonical("/proc/self/exe").parent_path().parent_path();
    setenv("POS_TEST_BINARY_DIR", build.c_str(), 1);
    testsupport::TempSiteRoot site;
    if (!testsupport::make_demo_site(site.path(), build)) {
        std::fprintf(stderr, "order_send_bench: the site could not be made\n");
        return 1;
    }
    const std::uint16_t port = testsupport::free_loopback_port();
    testsupport::SpawnedProgram ts;
    if (!bench::start_demo_servers(ts, site.path(), port)) return 1;
    Terminal measured(kMeasured);
    bool ready = bench::demo_servers_answer(measured.link, port);
    if (!ready) {
        std::fprintf(stderr, "order_send_bench: the servers did not answer\n");
        return 1;
    }
    connect(measured, port, true);
    std::printf("send key to confirmed posting through TKV_TS and TKV_FS on loopback, %d sends each\n",
                sends);
    int failures = measure(measured, "alone", sends);

    std::vector<std::unique_ptr<Terminal>> others;
    for (int i = 0; i < kOthers; ++i) {
        others.push_back(std::make_unique<Terminal>(kFirstOther + i));
        if (!connect(*others.back(), port)) {
            std::fprintf(stderr, "order_send_bench: terminal %d could not connect\n", kFirstOther + i);
            return 1;
        }
    }
    std::atomic<bool> running{true};
    std::vector<std::thread> threads;
    for (auto& t : others) {
        threads.emplace_back([&, term = t.get()] {
            while (running) {
                if (open_with_lines(*term, 20) && timed_send(*term) >= 0)
                    ++term->sent;
                else
                    ++term->failed;
            }
        });
    }
    char with_others[48];
    std::snprintf(with_others, sizeof with_others, "with %d terminals sending", kOthers);
    failures += measure(measured, with_others, sends);
    // A short run (the smoke run's one send) can end before every other terminal has been
    // answered; each must have tried, so that a terminal the site does not serve fails the run.
    testsupport::poll_for(
        [&] {
            return std::all_of(others.begin(), others.end(),
                               [](const auto& t) { return t->sent + t->failed > 0; });
        },
        120000);
    running = false;
    for (auto& th : threads) th.join();
    long other_sends = 0, other_failures = 0;
    std::string silent;
    for (const auto& t : others) {
        other_sends += t->sent;
        other_failures += t->failed;
        if (t->sent == 0) silent += " " + std::to_string(t->number);
    }
    std::printf("the %d others (terminals %d to %d): %ld orders sent, %ld failed\n", kOthers, kFirstOther,
                kLastOther, other_sends, other_failures);
    if (!silent.empty()) std::printf("    terminals that sent no order:%s\n", silent.c_str());
    ts.signal(SIGTERM);
    ts.wait_exit(40000);
    return failures || other_failures || !silent.empty() ? 1 : 0;
}
