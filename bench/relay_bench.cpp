// relay_bench [seconds] [closed|open]: the time TKV_TS adds to a terminal's request and its answer.
//
// Starts the real TKV_TS on a temporary site with the stand-in installed as TKV_FS: TKV_TS takes
// only the file server it started as its link, so the stand-in plays the file server and answers
// every record read (Type 1 function 2) at once, with its receive and send times (the monotonic
// clock, which every process reads alike). 29 terminals (addresses 4 to 32, every terminal
// address TKV_TS serves) send function 2. Every request carries its send time, so the time the
// relay adds is measured directly: (file server received - terminal sent) + (terminal received -
// file server sent), both loopback hops and TKV_TS's work included.
//
// Two loads (both unless one is named):
//   closed: each terminal sends its next request as soon as its answer is in (the relay's most);
//   open:   320 requests a second in all, each terminal on a schedule of its own (the load of a
//           busy site of 32 terminals sending 10 a second each, over the 29 addresses a site
//           has), whether or not the relay keeps up; a request whose slot came while its
//           terminal still waited for the last answer goes late, and is counted.
// Each load runs twice: as is, and with one more terminal that sends the first 7 bytes of a frame
// and then stalls for the whole run. `seconds` is each run's length (default 3 closed, 10 open).
// Exits 1 when the servers do not start or a run gets no answers.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/socket.h"
#include "termserver/frames/frame_reader.h"
#include "termserver/frames/little_endian.h"
#include "termserver/frames/message_bodies.h"
#include "termserver/frames/term_msg.h"

extern char** environ;

namespace pos::bench {

namespace {

namespace fsys = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kTerminals = frames::kLastTerminalAddr - frames::kFirstTerminalAddr + 1;
constexpr int kOpenLoopRate = 320;  // requests a second in all in the open loop
constexpr std::size_t kStampAt = 10;           // request payload: mode word, then the send time
constexpr std::size_t kRequestLength = 8 + 24;  // mode word + 22-character key
constexpr std::size_t kFsStampsAt = kRequestLength;

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void put_i64(std::uint8_t* p, std::int64_t v) {
    std::memcpy(p, &v, sizeof v);  // read back only by this process
}

std::int64_t get_i64(const std::uint8_t* p) {
    std::int64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void no_delay(platform::TcpSocket& s) {
    int one = 1;
    ::setsockopt(s.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool send_frame(platform::TcpSocket& s, const frames::CTermMsg& m) {
    auto b = frames::encode_frame(m);
    return s.send_all(b.data(), b.size());
}

bool receive_frame(platform::TcpSocket& s, frames::FrameReader& reader, frames::CTermMsg& out) {
    std::uint8_t buf[8192];
    while (reader.next(out) != frames::FrameReader::Result::kFrame) {
        long n = s.recv(buf, sizeof buf);
        if (n <= 0) return false;
        reader.feed({buf, static_cast<std::size_t>(n)});
    }
    return true;
}

frames::CTermMsg record_read(int addr) {
    frames::CTermMsg req;
    req.m_addr = static_cast<std::uint16_t>(addr);
    std::string payload = std::string("\x01\x00", 2) + "12000123              ";
    std::string body = std::string("::::\x02\x00", 6) + static_cast<char>(kRequestLength) + '\0' + payload;
    req.set_body(body);
    return req;
}

// Whether the stand-in file server has linked: a read is answered with its times. The probe's
// connection is closed before a run's terminals connect.
bool file_server_linked(std::uint16_t port) {
    platform::TcpSocket s;
    if (!s.connect("127.0.0.1", port, 2000)) return false;
    no_delay(s);
    frames::FrameReader reader;
    frames::CTermMsg answer;
    return send_frame(s, record_read(frames::kFirstTerminalAddr)) && receive_frame(s, reader, answer) &&
           answer.m_length == kFsStampsAt + 16;
}

struct Samples {
    std::vector<double> added_us, round_us, wake_us;
    long requests = 0, late = 0;
    std::atomic<bool> broken{false};  // the link failed before the run ended
};

// The start of a run, shared by its terminals: each connects and has one answer (TKV_TS takes a
// few connections at a time, and a refused one is tried again only a second later), then waits
// for the common start.
struct Start {
    std::atomic<int> ready{0};
    std::atomic<std::int64_t> at_ns{0};  // 0 until every terminal is ready
};

// One terminal. period_ns 0: a closed loop; else a request every period_ns from the start plus
// phase_ns on, the round trip then counted from the slot, so that a late send shows in it.
void terminal(std::uint16_t port, int addr, std::int64_t phase_ns, std::int64_t period_ns, Start& start,
              std::atomic<bool>& measuring, std::atomic<bool>& stop, Samples& out) {
    platform::TcpSocket s;
    frames::FrameReader reader;
    frames::CTermMsg req = record_read(addr);
    frames::CTermMsg answer;
    if (!s.connect("127.0.0.1", port, 5000)) {
        out.broken = true;
        return;
    }
    no_delay(s);
    if (!send_frame(s, req) || !receive_frame(s, reader, answer)) {
        out.broken = true;
        return;
    }
    ++start.ready;
    while (start.at_ns == 0 && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::int64_t slot = start.at_ns + phase_ns;
    while (!stop) {
        bool late = false;
        if (period_ns) {
            const std::int64_t now = now_ns();
            late = now > slot;
            if (!late) std::this_thread::sleep_for(std::chrono::nanoseconds(slot - now));
            if (stop) return;
        }
        const std::int64_t sent = now_ns();
        put_i64(req.m_mesg + kStampAt, sent);
        if (!send_frame(s, req) || !receive_frame(s, reader, answer)) {
            out.broken = !stop;
            return;
        }
        const std::int64_t got = now_ns();
        const std::int64_t from = period_ns ? slot : sent;
        slot += period_ns;
        if (!measuring || answer.m_length < kFsStampsAt + 16) continue;
        const std::int64_t fs_in = get_i64(answer.m_mesg + kFsStampsAt);
        const std::int64_t fs_out = get_i64(answer.m_mesg + kFsStampsAt + 8);
        out.added_us.push_back(((fs_in - sent) + (got - fs_out)) / 1000.0);
        out.round_us.push_back((got - from) / 1000.0);
        if (period_ns && !late) out.wake_us.push_back((sent - from) / 1000.0);
        ++out.requests;
        if (late) ++out.late;
    }
}

double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::size_t k = static_cast<std::size_t>(p * (v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

struct Result {
    double rps, p50_added, p99_added, max_added, p50_round, p99_round, worst_terminal_p99, p99_wake;
    long requests, late;
    int broken;  // terminals whose link failed during the run
};

// One run of the terminals: a closed loop (open false) or kOpenLoopRate requests a second shared
// by them, each from a random phase of its own (open true), measured for `seconds` after a warm-up.
Result run_scenario(std::uint16_t port, double seconds, bool open, bool stalled) {
    std::atomic<bool> stop{false}, measuring{false};

    platform::TcpSocket staller;
    if (stalled) {
        staller.connect("127.0.0.1", port, 2000);
        const std::uint8_t partial[7] = {40, 0, 32, 0, ':', ':', ':'};  // 32-byte body, 3 sent
        staller.send_all(partial, sizeof partial);
    }
    const std::int64_t period = open ? std::int64_t{1000000000} * kTerminals / kOpenLoopRate : 0;
    std::mt19937_64 rng(stalled ? 2 : 1);
    Start begin;
    std::vector<Samples> samples(kTerminals);
    std::vector<std::thread> terms;
    for (int i = 0; i < kTerminals; ++i) {
        const std::int64_t phase = period ? static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(period)) : 0;
        terms.emplace_back(terminal, port, frames::kFirstTerminalAddr + i, phase, period, std::ref(begin), std::ref(measuring), std::ref(stop),
                           std::ref(samples[i]));
    }
    const auto ready_by = platform::monotonic_ms() + 30000;
    while (begin.ready < kTerminals && platform::monotonic_ms() < ready_by &&
           std::none_of(samples.begin(), samples.end(), [](const Samples& s) { return s.broken.load(); })) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    begin.at_ns = now_ns();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // warm-up
    measuring = true;
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    measuring = false;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    for (auto& t : terms) t.join();
    staller.close();
    Result r{};
    std::vector<double> added, round, wake;
    for (auto& s : samples) {
        r.requests += s.requests;
        r.late += s.late;
        if (s.broken) ++r.broken;
        r.worst_terminal_p99 = std::max(r.worst_terminal_p99, percentile(s.added_us, 0.99));
        added.insert(added.end(), s.added_us.begin(), s.added_us.end());
        round.insert(round.end(), s.round_us.begin(), s.round_us.end());
        wake.insert(wake.end(), s.wake_us.begin(), s.wake_us.end());
    }
    r.p99_wake = percentile(wake, 0.99);
    r.rps = r.requests / elapsed;
    r.p50_added = percentile(added, 0.50);
    r.p99_added = percentile(added, 0.99);
    r.max_added = percentile(added, 1.0);
    r.p50_round = percentile(round, 0.50);
    r.p99_round = percentile(round, 0.99);
    return r;
}

std::uint16_t free_port() {
    platform::TcpSocket s;
    s.listen(0, 5, "127.0.0.1");
    return s.local_port();
}

pid_t start_terminal_server(const fsys::path& root, std::uint16_t port) {
    std::vector<std::string> env_s;
    for (char** e = environ; *e; ++e) env_s.emplace_back(*e);
    env_s.push_back("POS_ROOT=" + root.string());
    env_s.push_back("POS_PORT=" + std::to_string(port));
    env_s.push_back("TS_STANDIN_STAMPS=1");
    env_s.push_back("TS_STANDIN_LOGON=" + std::string(32, '1'));
    std::vector<char*> envp;
    for (auto& s : env_s) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string prog = POS_TKV_TS;
    char* argv[] = {prog.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return pid;
}

int run(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0;
    const std::string only = argc > 2 ? argv[2] : "";
    if (seconds < 0 || (only != "" && only != "closed" && only != "open")) {
        std::fprintf(stderr, "usage: relay_bench [seconds per run] [closed|open]\n");
        return 2;
    }
    char tmpl[] = "/tmp/relay_bench_XXXXXX";
    const fsys::path root = ::mkdtemp(tmpl);
    fsys::create_directories(root / "C/Pos");
    fsys::copy_file(POS_TS_STANDIN, root / "C/Pos/TKV_FS");
    ::setenv("POS_ROOT", root.c_str(), 1);

    const std::uint16_t port = free_port();
    const pid_t ts = start_terminal_server(root, port);
    auto stop_server = [&] {
        if (ts > 0) {
            ::kill(ts, SIGTERM);
            ::waitpid(ts, nullptr, 0);
        }
        fsys::remove_all(root);
    };
    const auto deadline = platform::monotonic_ms() + 10000;
    for (;;) {
        platform::TcpSocket probe;
        if (probe.connect("127.0.0.1", port, 200)) break;
        if (ts < 0 || platform::monotonic_ms() > deadline) {
            std::fprintf(stderr, "TKV_TS did not start\n");
            stop_server();
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    while (!file_server_linked(port)) {
        if (platform::monotonic_ms() > deadline) {
            std::fprintf(stderr, "the stand-in file server did not link\n");
            stop_server();
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::printf("relay_bench: %d terminals sending Type 1 function 2; times in microseconds\n", kTerminals);
    std::printf("%-42s %8s %10s %9s %9s %9s %9s %9s %10s %6s %9s\n", "run", "seconds", "requests/s", "p50 added",
                "p99 added", "max added", "p50 rtt", "p99 rtt", "worst term", "late", "p99 wake");
    bool failed = false;
    for (bool open : {false, true}) {
        if (only != "" && open != (only == "open")) continue;
        const double run_seconds = seconds > 0 ? seconds : open ? 10.0 : 3.0;
        for (bool stalled : {false, true}) {
            Result r = run_scenario(port, run_seconds, open, stalled);
            char name[64];
            std::snprintf(name, sizeof name, "%s, %s", open ? "open loop 320/s in all" : "closed loop",
                          stalled ? "one terminal stalled" : "no stall");
            std::printf("%-42s %8.1f %10.0f %9.1f %9.1f %9.1f %9.1f %9.1f %10.1f %6ld %9.1f\n", name, run_seconds,
                        r.rps, r.p50_added, r.p99_added, r.max_added, r.p50_round, r.p99_round, r.worst_terminal_p99,
                        r.late, r.p99_wake);
            if (r.broken || r.requests == 0) {
                std::printf("    %d terminal(s) lost their link, %ld requests answered!\n", r.broken, r.requests);
                failed = true;
            }
        }
    }
    std::printf("added: the relay's share of a round trip (both loopback hops and TKV_TS); rtt: the whole round\n"
                "trip, in the open loop from the request's slot; worst term: the worst terminal's p99 added;\n"
                "late: open-loop requests whose slot came before the last answer; p99 wake: how late the\n"
                "terminals' own threads woke for their slots (the machine's scheduling, not the relay's)\n");
    stop_server();
    return failed ? 1 : 0;
}

}  // namespace
}  // namespace pos::bench

int main(int argc, char** argv) {
    return pos::bench::run(argc, argv);
}
