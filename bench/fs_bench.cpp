// File server benchmark: the real TKV_TS starts the real TKV_FS on a temporary site; loopback
// terminals speak raw frames through the terminal server.
//   reads:  function 2 round trips (a record read by key) for 1 and 29 terminals in closed
//           loops (29: every terminal address, 4 to 32), p50 and p99 of the round trip;
//   writes: function 9 (a record replaced by key, synced before it is answered) from one
//           terminal, writes per second.
// Usage: fs_bench [seconds per phase, default 3]   (exits 1 when a request is not answered)
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/site_servers.h"
#include "platform/clock.h"
#include "common/frames/term_msg.h"
#include "common/frames/testsupport/frame_peer.h"

namespace {

namespace fsys = std::filesystem;
using pos::bench::key22;
using pos::bench::percentile;
using pos::platform::monotonic_ms;
using Terminal = pos::frames::FramePeer;

constexpr int kItems = 500;
// How long a request waits for its answer: only a server that never answers runs into it; a loaded
// machine makes the figures large, not the run a failure.
constexpr int kAnswerLimitMs = 60000;

// POS-R with the location record, terminal records 17004-17032 and the items.
bool make_site(const fsys::path& root) {
    fsys::create_directories(root / "C" / "Pos");
    fsys::create_directories(root / "C" / "TDRIVE");
    setenv("POS_ROOT", root.c_str(), 1);
    {
        pos::bench::SiteDataBase db(root / "C" / "Pos", 4000);
        if (!db.made()) return false;
        auto add = [&](const std::string& key, const std::vector<std::pair<std::size_t, std::uint16_t>>& words) {
            pos::bench::SiteRecord rec(key);
            for (auto [at, v] : words) rec.u16(at, v);
            db.add(rec);
        };
        add("001600", {{234, 0}});
        std::vector<std::pair<std::size_t, std::uint16_t>> location;
        for (std::size_t at : {144, 146, 190, 194, 196, 204, 206, 208, 216, 222, 242, 244, 246}) location.push_back({at, 0});
        location.push_back({198, 10000});
        location.push_back({202, 1000});
        location.push_back({210, 400});
        add("001601", location);
        for (int t = 4; t <= 32; ++t) add("17" + std::to_string(1000 + t).substr(1), {});
        for (int i = 0; i < kItems; ++i) add("12" + std::to_string(100000 + i).substr(1), {});
    }
    fsys::create_symlink(POS_TKV_FS, root / "C" / "Pos" / "TKV_FS");
    return true;
}

std::vector<std::uint8_t> write_request(int item, int round) {
    std::vector<std::uint8_t> b = {':', ':', ':', ':', 9, 0, 10, 1};
    std::string rec = key22("12" + std::to_string(100000 + item).substr(1));
    std::string text = "BENCH " + std::to_string(round);
    text.resize(234, ' ');
    rec += text;
    b.insert(b.end(), rec.begin(), rec.end());
    b.push_back(0);
    b.push_back(0);
    return b;
}

// Whether every read was answered.
bool read_phase(std::uint16_t port, int clients, int seconds) {
    std::vector<std::vector<double>> lat(static_cast<std::size_t>(clients));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    const auto end = monotonic_ms() + seconds * 1000;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            const auto addr = static_cast<std::uint16_t>(4 + c);
            Terminal t;
            if (!t.connect(port)) {
                ++failures;
                return;
            }
            unsigned seed = static_cast<unsigned>(c * 7919 + 1);
            pos::frames::CTermMsg m;
            while (monotonic_ms() < end) {
                seed = seed * 1103515245u + 12345u;
                int item = static_cast<int>((seed >> 8) % kItems);
                auto t0 = std::chrono::steady_clock::now();
                if (!t.send(addr, pos::bench::item_read_request(item)) || !t.receive(m, kAnswerLimitMs) ||
                    m.m_length != 263) {
                    ++failures;
                    return;
                }
                auto t1 = std::chrono::steady_clock::now();
                lat[static_cast<std::size_t>(c)].push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            }
        });
    }
    for (auto& th : threads) th.join();
    std::vector<double> all;
    for (auto& l : lat) all.insert(all.end(), l.begin(), l.end());
    std::size_t n = all.size();
    std::printf("function 2, %2d terminal%s: %8zu reads, %8.0f reads/s, p50 %7.1f us, p99 %7.1f us%s\n", clients,
                clients == 1 ? " " : "s", n, static_cast<double>(n) / seconds, percentile(all, 0.50),
                percentile(all, 0.99), failures ? "  (failures!)" : "");
    return failures == 0;
}

// Whether every write was answered.
bool write_phase(std::uint16_t port, int seconds) {
    Terminal t;
    if (!t.connect(port)) return false;
    pos::frames::CTermMsg m;
    std::vector<double> lat;
    const auto end = monotonic_ms() + seconds * 1000;
    int round = 0;
    while (monotonic_ms() < end) {
        auto t0 = std::chrono::steady_clock::now();
        if (!t.send(4, write_request(round % kItems, round)) || !t.receive(m, kAnswerLimitMs) ||
            m.m_length != 2) {
            std::printf("function 9: write %d not answered\n", round);
            return false;
        }
        lat.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        ++round;
    }
    std::printf("function 9,  1 terminal : %8d writes, %8.0f writes/s (each synced), p50 %7.1f us, p99 %7.1f us\n", round,
                static_cast<double>(round) / seconds, percentile(lat, 0.5), percentile(lat, 0.99));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    char tmpl[] = "/tmp/fs_bench.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fsys::path root = tmpl;
    if (!make_site(root)) {
        std::fprintf(stderr, "fs_bench: cannot make the site\n");
        return 1;
    }
    pos::bench::TerminalServerRun ts;
    if (!ts.start(POS_TKV_TS, root)) return 1;
    // Ready once a read through the terminal server is answered by the file server.
    const std::uint16_t port = ts.port();
    const bool ready = ts.answers(pos::bench::item_read_request(0), 263, 60000);
    bool answered = false;
    if (ready) {
        std::printf("TKV_TS + TKV_FS on loopback, %d items, %d s per phase\n", kItems, seconds);
        answered = read_phase(port, 1, seconds);
        answered = read_phase(port, 29, seconds) && answered;
        answered = write_phase(port, seconds) && answered;
    } else {
        std::fprintf(stderr, "fs_bench: the file server never answered\n");
    }
    ts.stop();
    fsys::remove_all(root);
    return answered ? 0 : 1;
}
