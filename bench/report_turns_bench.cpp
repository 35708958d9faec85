// report_turns_bench [sends]: what one terminal's reports cost another terminal's orders. The
// demo's terminal 4 sends 5-line orders (the send key to the confirmed posting, through the real
// TKV_TS and TKV_FS on loopback, as order_send_bench measures it): alone, and while terminal 5
// keeps 60 requests for the fuel report 70 in flight (each report answered is asked for again at
// once). Figures: the median, the 90th percentile and the worst of `sends`, and how many reports
// terminal 5 got meanwhile.
// Usage: report_turns_bench [sends, default 40]   (run from the build folder's bench/)
// Exits 1 when a send fails or terminal 5 got no report.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/bench_order.h"
#include "bench/support/demo_servers.h"
#include "bench/support/engine_terminal.h"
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
#include "common/frames/little_endian.h"
#include "common/frames/testsupport/frame_peer.h"

namespace fsys = std::filesystem;
using namespace pos;
using namespace pos::engine;

namespace {

constexpr int kMeasured = 4;
constexpr int kReporter = 5;
constexpr int kInFlight = 60;
constexpr std::uint16_t kFuelReport = 70;
constexpr int kLines = 5;

// Terminal 5: keeps kInFlight report requests outstanding, asking again for each one answered.
class Reporter {
  public:
    bool start(std::uint16_t port) {
        if (!peer_.connect(port)) return false;
        for (int i = 0; i < kInFlight; ++i)
            if (!ask()) return false;
        thread_ = std::thread([this] { run(); });
        return true;
    }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    long done() const { return done_; }

  private:
    bool ask() {
        std::vector<std::uint8_t> b = {':', ':', ':', ':', 12, 0, 12, 0, 0, 0, 0, 0};
        frames::put_u16(b.data() + 8, kFuelReport);
        return peer_.send(kReporter, b);
    }
    void run() {
        frames::CTermMsg m;
        while (!stop_) {
            if (!peer_.receive(m, 100)) continue;
            if (m.m_length == 134 && m.m_mesg[0] == 3) {
                ++done_;
                ask();
            }
        }
    }
    frames::FramePeer peer_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<long> done_{0};
};

struct Figures {
    std::vector<long long> ms;
    int failed = 0;
};

Figures measure(bench::EngineTerminal& t, int sends) {
    Figures f;
    for (int i = 0; i < sends; ++i) {
        const long long took = t.timed_send(kLines);
        if (took < 0)
            ++f.failed;
        else
            f.ms.push_back(took);
    }
    std::sort(f.ms.begin(), f.ms.end());
    return f;
}

void report(const char* what, const Figures& f) {
    if (f.ms.empty()) {
        std::printf("%-44s every send failed\n", what);
        return;
    }
    const std::size_t n = f.ms.size();
    std::printf("%-44s median %5lld ms, 90%% %5lld ms, worst %5lld ms (%zu sends, %d failed)\n", what,
                f.ms[n / 2], f.ms[std::min(n - 1, n * 9 / 10)], f.ms.back(), n, f.failed);
}

}  // namespace

int main(int argc, char** argv) {
    const int sends = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    fsys::path build = fsys::canonical("/proc/self/exe").parent_path().parent_path();
    setenv("POS_TEST_BINARY_DIR", build.c_str(), 1);
    testsupport::TempSiteRoot site;
    if (!testsupport::make_demo_site(site.path(), build)) {
        std::fprintf(stderr, "report_turns_bench: the site could not be made\n");
        return 1;
    }
    const std::uint16_t port = testsupport::free_loopback_port();
    testsupport::SpawnedProgram ts;
    if (!bench::start_demo_servers(ts, site.path(), port)) return 1;
    bench::EngineTerminal measured(kMeasured);
    if (!bench::demo_servers_answer(measured.link, port)) {
        std::fprintf(stderr, "report_turns_bench: the servers did not answer\n");
        return 1;
    }
    measured.connect(port, true);
    std::printf("terminal 4's %d-line orders, send key to confirmed posting, %d sends each\n", kLines, sends);
    const Figures alone = measure(measured, sends);
    report("alone", alone);

    Reporter reporter;
    if (!reporter.start(port)) {
        std::fprintf(stderr, "report_turns_bench: terminal 5 could not connect\n");
        return 1;
    }
    const auto from = platform::monotonic_ms();
    const Figures beside = measure(measured, sends);
    const double seconds = static_cast<double>(platform::monotonic_ms() - from) / 1000.0;
    const long reports = reporter.done();
    // A short run (the smoke run's one send) may end before the first report: terminal 5 must
    // have been served, so that a site that serves no reports fails the run.
    testsupport::poll_for([&] { return reporter.done() > 0; }, 60000);
    reporter.stop();
    char what[64];
    std::snprintf(what, sizeof what, "with %d fuel reports in flight from terminal 5", kInFlight);
    report(what, beside);
    std::printf("terminal 5 got %ld reports meanwhile (%.0f a second)\n", reports,
                seconds > 0 ? static_cast<double>(reports) / seconds : 0.0);
    ts.signal(SIGTERM);
    ts.wait_exit(40000);
    return alone.failed || beside.failed || reporter.done() == 0 ? 1 : 0;
}
