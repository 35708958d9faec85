// Terminal shell benchmark:
//   round trip: an engine request carried to the window thread and answered (request 31),
//               p50 and p99, with the engine thread at its lowered priority;
//   idle:       the CPU that the engine's key polling takes while no key comes (request 1 with
//               its wait on the empty queue, request 32 after each empty poll, request 521 every
//               101 empty polls), as a share of one core (the process's CPU time over the wall
//               time), with the wait on the queue and with the plain 1 ms pause it replaced,
//               beside what the machine charges for a 1 ms sleep loop alone;
//   keys:       the same polling while keys come at random moments (put into the input queue
//               by a task on the window thread, as a touch puts them): the time from the put to
//               the engine holding the byte, p50, p99 and the worst;
//   item file:  838 blocks of the item file read through the bridge and the host link from the
//               real TKV_TS on the demo site (two header blocks and 836 item blocks).
// Usage: terminal_bridge_bench [seconds per timed phase, default 3] [round|idle|keys|items]
// Exits 1 when a block of the item file is not answered. The machine may be shared: CPU figures are
// the process's own CPU time, and still move with the load of the machine (each wakeup costs more
// on a busy one).
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/spawned_program.h"
#include "terminal/shell/document/pelmora_shell.h"
#include "terminal/shell/services/window_side_funnel.h"
#include "terminal/shell/testsupport/shell_fakes.h"

namespace {

namespace fs = std::filesystem;
using namespace pos::shell;

constexpr int kItemBlocks = 838;

double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The bridge and the dispatcher over a document with no link; the window loop on a thread of
// its own.
class Bench {
  public:
    // wait_on_queue false: the engine's plain 1 ms pause after an empty poll, as before.
    explicit Bench(bool wait_on_queue = true)
        : doc_(DocumentServices{loop_, window_, pause_, trace_, tables_, "TERM04"}),
          dispatcher_(DispatchContext{doc_, window_, key_view_, state_, clock_, service_, trace_, [] {}}),
          bios_(loop_, steady_, dispatcher_) {
        if (wait_on_queue) bios_.set_key_arrival(&doc_.input().arrival());
        window_thread_ = std::thread([this] {
            while (!stop_) loop_.run_once(50);
        });
    }
    ~Bench() {
        bios_.StopEngine();
        stop_ = true;
        loop_.post([] {});
        window_thread_.join();
    }
    // Runs `engine` on the engine thread and waits for it to return.
    void run(PmBios::EngineMain engine) {
        std::promise<void> done;
        bios_.StartEngine(std::move(engine), [&] { done.set_value(); });
        done.get_future().wait();
        bios_.StopEngine();
    }
    // Any thread: a key put into the input queue on the window thread, as a touch puts it.
    void put_key(std::uint8_t b) {
        loop_.post([this, b] { doc_.PutKey(b); });
    }

  private:
    // Keeps nothing: a day of polls must not grow the benchmark.
    class QuietWindowSide : public WindowSideFunnel {
      public:
        SeamReply seam(const SeamCall&) override { return SeamReply{true, 0, std::nullopt, {}, false, {}}; }
    };

    PollLoop loop_;
    QuietWindowSide window_;
    class : public pos::frames::TraceSink {
      public:
        bool tracing() const override { return false; }
        void trace(std::string_view) override {}
    } trace_;
    testing::CountingPause pause_;
    RecordTable tables_;
    KeyViewState key_view_;
    BridgeState state_;
    testing::FakeClockSetter clock_;
    ServiceContext service_;
    SteadyBridgeClock steady_;
    CPelmoraDoc doc_;
    RequestDispatcher dispatcher_;
    PmBios bios_;
    std::atomic<bool> stop_{false};
    std::thread window_thread_;
};

void round_trip_phase(int seconds) {
    std::vector<double> lat;
    {
        Bench bench;
        bench.run([&](EngineBridge& b) {
            const auto end = pos::platform::monotonic_ms() + seconds * 1000;
            while (pos::platform::monotonic_ms() < end) {
                auto t0 = std::chrono::steady_clock::now();
                b.bios_request(REQ_GET_TERMINAL_NUMBER, 0, 0);
                lat.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            }
        });
    }
    const std::size_t n = lat.size();
    std::printf("bridge round trip (request 31): %8zu requests, p50 %6.1f us, p99 %6.1f us   (goal p99 < 200 us)\n", n,
                percentile(lat, 0.5), percentile(lat, 0.99));
}

// The engine's key reader as it idles: request 1; on an empty queue request 32 with its count of
// polls without a key, and request 521 after every 100 empty reads. `on_key` gets each byte.
void poll_keys(EngineBridge& b, int seconds, long& polls, const std::function<void(std::uint8_t)>& on_key) {
    const auto end = pos::platform::monotonic_ms() + seconds * 1000;
    int empty = 0;
    std::uint16_t idle_polls = 0;
    while (pos::platform::monotonic_ms() < end) {
        ++polls;
        if (idle_polls < 20000) ++idle_polls;
        const std::uint16_t key = b.bios_request(REQ_GET_INPUT_BYTE, 0, 0);
        if (key != 0xFF) {
            idle_polls = 0;
            empty = 0;
            on_key(static_cast<std::uint8_t>(key));
            continue;
        }
        b.bios_request(REQ_GET_SELECTED_LINE, idle_polls, 0);
        if (++empty > 100) {
            b.bios_request(REQ_SLEEP_10, 10, 0);
            empty = 0;
        }
    }
}

void idle_phase(int seconds, bool wait_on_queue) {
    long polls = 0;
    double cpu = 0;
    {
        Bench bench(wait_on_queue);
        const double cpu0 = cpu_seconds();
        const auto wall0 = std::chrono::steady_clock::now();
        bench.run([&](EngineBridge& b) { poll_keys(b, seconds, polls, [](std::uint8_t) {}); });
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        cpu = (cpu_seconds() - cpu0) / wall;
    }
    std::printf("idle key polling, %-26s %8ld polls in %d s, %5.2f %% of one core   (goal < 1 %%)\n",
                wait_on_queue ? "waiting on the queue:" : "a plain 1 ms pause (before):", polls, seconds, cpu * 100);
}

// Keys put at random moments 20 to 400 ms apart while the engine polls as it idles.
void key_phase(int seconds) {
    std::vector<double> lat;
    long polls = 0;
    {
        Bench bench;
        std::mutex m;
        std::map<std::uint8_t, std::chrono::steady_clock::time_point> put_at;
        std::atomic<bool> done{false};
        std::thread keys([&] {
            std::mt19937 random(29);
            std::uniform_int_distribution<int> gap(20, 400);
            std::uint8_t next = 0;
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
                const std::uint8_t b = static_cast<std::uint8_t>('0' + next++ % 64);
                {
                    std::lock_guard lock(m);
                    put_at[b] = std::chrono::steady_clock::now();
                }
                bench.put_key(b);
            }
        });
        bench.run([&](EngineBridge& b) {
            poll_keys(b, seconds, polls, [&](std::uint8_t key) {
                const auto now = std::chrono::steady_clock::now();
                std::lock_guard lock(m);
                auto it = put_at.find(key);
                if (it == put_at.end()) return;
                lat.push_back(std::chrono::duration<double, std::milli>(now - it->second).count());
                put_at.erase(it);
            });
        });
        done = true;
        keys.join();
    }
    std::vector<double> sorted = lat;
    std::sort(sorted.begin(), sorted.end());
    std::printf("key to engine while idling: %6zu keys, p50 %6.3f ms, p99 %6.3f ms, worst %6.3f ms   (goal p99 < 2 ms)\n",
                lat.size(), percentile(lat, 0.5), percentile(lat, 0.99), sorted.empty() ? 0.0 : sorted.back());
}

// What the machine charges for the engine's pause alone: a thread that only sleeps 1 ms at a time.
void pause_baseline_phase(int seconds) {
    const double cpu0 = cpu_seconds();
    const auto wall0 = std::chrono::steady_clock::now();
    long pauses = 0;
    std::thread sleeper([&] {
        while (std::chrono::steady_clock::now() - wall0 < std::chrono::seconds(seconds)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(PmBios::kEmptyQueuePauseMs));
            ++pauses;
        }
    });
    sleeper.join();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    std::printf("  (the pause alone, a 1 ms sleep loop: %ld pauses, %5.2f %% of one core on this machine)\n", pauses,
                (cpu_seconds() - cpu0) / wall * 100);
}

// The demo site with an item file of kItemBlocks blocks that the terminal server answers itself.
bool make_site(const fs::path& root) {
    if (!pos::testsupport::make_demo_site(root, POS_BUILD_DIR)) return false;
    std::ofstream plu(root / "C" / "TDRIVE" / "PLUFILE.DAT", std::ios::binary);
    const std::size_t bytes = 650 + 445 * ((kItemBlocks - 2 + 3) / 4 + 1);
    std::string data(bytes, ' ');
    for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<char>('A' + i % 26);
    plu.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(plu);
}

// Whether every block was answered.
bool item_file_phase() {
    char tmpl[] = "/tmp/terminal_bench.XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    const fs::path root = tmpl;
    if (!make_site(root)) {
        std::printf("item file: cannot make the demo site (%s)\n", (root / "make.out").c_str());
        return false;
    }
    setenv("POS_ROOT", root.c_str(), 1);
    pos::platform::TcpSocket probe;
    probe.listen(0, 5, "127.0.0.1");
    const std::uint16_t port = probe.local_port();
    probe.close();
    setenv("POS_PORT", std::to_string(port).c_str(), 1);
    pos::testsupport::SpawnedProgram ts(20000);
    pos::testsupport::SpawnOptions o;
    o.cwd = root / "C" / "Pos";
    o.output = root / "ts.out";
    if (!ts.start(root / "C" / "Pos" / "TKV_TS", o)) return false;

    PollLoop loop;
    class : public pos::frames::TraceSink {
      public:
        bool tracing() const override { return false; }
        void trace(std::string_view) override {}
    } quiet;
    int answered = 0;
    double ms = 0;
    PelmoraShell shell(ShellParts(loop, quiet, [&](EngineBridge& b, RecordTable&) {
        std::uint8_t result[5];
        std::vector<std::uint8_t> reply(kHostReplyLimit);
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kItemBlocks; ++i) {
            const std::int16_t block = i == 0 ? -1 : i == 1 ? -2 : static_cast<std::int16_t>(i - 1);
            std::uint8_t data[2];
            pos::platform::put_i16(data, block);
            if (b.bios_host_request(1, data, 2, result, reply.data()) == kHostDone) ++answered;
        }
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }));
    if (!shell.InitInstance("localhost 4")) {
        std::printf("item file: the terminal server did not answer\n");
        return false;
    }
    shell.CreateBridge();
    while (!shell.closed()) loop.run_once(100);
    std::printf("item file load: %d of %d blocks answered in %7.1f ms   (goal < 1000 ms)\n", answered, kItemBlocks, ms);
    ts.signal(SIGTERM);
    ts.wait_exit(40000);
    fs::remove_all(root);
    return answered == kItemBlocks;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string only = argc > 2 ? argv[2] : "";
    if (only.empty() || only == "round") round_trip_phase(seconds);
    if (only.empty() || only == "idle") {
        idle_phase(seconds, true);
        idle_phase(seconds, false);
        pause_baseline_phase(seconds);
    }
    if (only.empty() || only == "keys") key_phase(seconds);
    if ((only.empty() || only == "items") && !item_file_phase()) return 1;
    return 0;
}
