// relay_bench [seconds] [closed|open]: the time TKV_TS adds to a terminal's request and its answer,
// beside the time a bare relay of the same frames adds on the same machine in the same run.
//
// Starts the real TKV_TS on a temporary site with the stand-in installed as TKV_FS: TKV_TS takes
// only the file server it started as its link, so the stand-in plays the file server and answers
// every record read (Type 1 function 2) at once, with its receive and send times (the monotonic
// clock, which every process reads alike). 29 terminals (addresses 4 to 32, every terminal
// address TKV_TS serves) send function 2. Every request carries its send time, so the time the
// relay adds is measured directly: (file server received - terminal sent) + (terminal received -
// file server sent), both loopback hops and TKV_TS's work included.
//
// The reference: a bare relay in this program, run in a process of its own as TKV_TS is (one
// thread, epoll over a listener and its connections, the frames passed on unchanged: a
// terminal's to the file server's link, the file server's to the connection whose first frame
// named their address), with a second stand-in of its own as the file server. The same terminals
// send through it the same frames; the ratio of TKV_TS's added p99 to the bare relay's is TKV_TS's
// own share, whatever the machine's load. Beside it, each relay's processor time a request (the
// scheduler's run time of its process).
//
// Two loads (both unless one is named):
//   closed: each terminal sends its next request as soon as its answer is in (the relay's most);
//   open:   10 requests a second from each terminal (290 a second in all), each terminal on a
//           schedule of its own, whether or not the relay keeps up; a request whose slot came
//           while its terminal still waited for the last answer goes late, and is counted.
// Each load runs through the bare relay and through TKV_TS, in turns of at most a second each
// (so that a change of the machine's load falls on both alike), and through TKV_TS once more with
// one more terminal that sends the first 7 bytes of a frame and then stalls for the whole run.
// `seconds` is each run's length (default 3 closed, 10 open).
// Exits 1 when the servers do not start or a run gets no answers.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/socket.h"
#include "common/frames/frame_reader.h"
#include "common/frames/little_endian.h"
#include "common/frames/message_bodies.h"
#include "common/frames/term_msg.h"

extern char** environ;

namespace pos::bench {

namespace {

namespace fsys = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kTerminals = frames::kLastTerminalAddr - frames::kFirstTerminalAddr + 1;
constexpr int kOpenLoopRate = kTerminals * 10;  // requests a second in all in the open loop: 10 a terminal
constexpr std::size_t kStampAt = 10;            // request payload: mode word, then the send time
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
};

// The start of a run, shared by its terminals: each connects to every relay of the run and has
// one answer from each (TKV_TS takes a few connections at a time, and a refused one is tried
// again only a second later), then waits for the common start.
struct Start {
    std::atomic<int> ready{0};
    std::atomic<std::int64_t> at_ns{0};  // 0 until every terminal is ready
};

// The processor time (nanoseconds) a relay's threads have run so far.
using CpuClock = std::function<std::int64_t()>;

// The run time of every thread of process `pid`, from the scheduler's own count.
std::int64_t run_time_ns(pid_t pid) {
    auto of = [](const fsys::path& stat) {
        std::ifstream f(stat);
        std::int64_t ns = 0;
        f >> ns;
        return ns;
    };
    std::int64_t sum = 0;
    std::error_code ec;
    for (const auto& task : fsys::directory_iterator(fsys::path("/proc") / std::to_string(pid) / "task", ec))
        sum += of(task.path() / "schedstat");
    return sum;
}

// What a run's terminals share: which relay they send through now, whether the answers now
// count, the end, and the relays' samples (samples[relay][terminal]).
struct Run {
    Start start;
    std::atomic<int> relay{0};
    std::atomic<bool> measuring{false}, stop{false};
    std::vector<std::vector<Samples>> samples;
    std::atomic<int> broken{0};  // terminals whose link failed before the run ended
};

// One terminal, linked to every relay of the run. period_ns 0: a closed loop; else a request
// every period_ns from the start plus phase_ns on, the round trip then counted from the slot, so
// that a late send shows in it. Each request goes through the relay of the moment.
void terminal(const std::vector<std::uint16_t>& ports, int index, std::int64_t phase_ns,
              std::int64_t period_ns, Run& run) {
    const int addr = frames::kFirstTerminalAddr + index;
    std::vector<platform::TcpSocket> links(ports.size());
    std::vector<frames::FrameReader> readers(ports.size());
    frames::CTermMsg req = record_read(addr);
    frames::CTermMsg answer;
    for (std::size_t r = 0; r < ports.size(); ++r) {
        if (!links[r].connect("127.0.0.1", ports[r], 5000)) {
            ++run.broken;
            return;
        }
        no_delay(links[r]);
        if (!send_frame(links[r], req) || !receive_frame(links[r], readers[r], answer)) {
            ++run.broken;
            return;
        }
    }
    ++run.start.ready;
    while (run.start.at_ns == 0 && !run.stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::int64_t slot = run.start.at_ns + phase_ns;
    while (!run.stop) {
        bool late = false;
        if (period_ns) {
            const std::int64_t now = now_ns();
            late = now > slot;
            if (!late) std::this_thread::sleep_for(std::chrono::nanoseconds(slot - now));
            if (run.stop) return;
        }
        const int r = run.relay;
        const std::int64_t sent = now_ns();
        put_i64(req.m_mesg + kStampAt, sent);
        if (!send_frame(links[r], req) || !receive_frame(links[r], readers[r], answer)) {
            if (!run.stop) ++run.broken;
            return;
        }
        const std::int64_t got = now_ns();
        const std::int64_t from = period_ns ? slot : sent;
        slot += period_ns;
        if (!run.measuring || answer.m_length < kFsStampsAt + 16) continue;
        Samples& out = run.samples[static_cast<std::size_t>(r)][static_cast<std::size_t>(index)];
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
    int broken;          // terminals whose link failed during the run
    double cpu_us = -1;  // the relay's processor time a request (its threads' run time), -1 unknown
};

Result result_of(std::vector<Samples>& samples, double elapsed, int broken) {
    Result r{};
    r.broken = broken;
    std::vector<double> added, round, wake;
    for (auto& s : samples) {
        r.requests += s.requests;
        r.late += s.late;
        r.worst_terminal_p99 = std::max(r.worst_terminal_p99, percentile(s.added_us, 0.99));
        added.insert(added.end(), s.added_us.begin(), s.added_us.end());
        round.insert(round.end(), s.round_us.begin(), s.round_us.end());
        wake.insert(wake.end(), s.wake_us.begin(), s.wake_us.end());
    }
    r.p99_wake = percentile(wake, 0.99);
    r.rps = elapsed > 0 ? r.requests / elapsed : 0;
    r.p50_added = percentile(added, 0.50);
    r.p99_added = percentile(added, 0.99);
    r.max_added = percentile(added, 1.0);
    r.p50_round = percentile(round, 0.50);
    r.p99_round = percentile(round, 0.99);
    return r;
}

// One run of the terminals through the relays on `ports`: a closed loop (open false) or
// kOpenLoopRate requests a second shared by them, each from a random phase of its own (open
// true), measured for `seconds` on each relay after a warm-up. With more than one relay the
// terminals go through them in turns of at most a second, each turn's first 100 ms not counted.
// A result for each relay.
std::vector<Result> run_scenario(const std::vector<std::uint16_t>& ports, const std::vector<CpuClock>& cpu,
                                 double seconds, bool open, bool stalled) {
    Run run;
    run.samples.assign(ports.size(), std::vector<Samples>(kTerminals));

    std::vector<platform::TcpSocket> stallers(stalled ? ports.size() : 0);
    for (std::size_t r = 0; r < stallers.size(); ++r) {
        stallers[r].connect("127.0.0.1", ports[r], 2000);
        const std::uint8_t partial[7] = {40, 0, 32, 0, ':', ':', ':'};  // 32-byte body, 3 sent
        stallers[r].send_all(partial, sizeof partial);
    }
    const std::int64_t period = open ? std::int64_t{1000000000} * kTerminals / kOpenLoopRate : 0;
    std::mt19937_64 rng(stalled ? 2 : 1);
    std::vector<std::thread> terms;
    for (int i = 0; i < kTerminals; ++i) {
        const std::int64_t phase =
            period ? static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(period)) : 0;
        terms.emplace_back(terminal, std::cref(ports), i, phase, period, std::ref(run));
    }
    const auto ready_by = platform::monotonic_ms() + 30000;
    while (run.start.ready < kTerminals && platform::monotonic_ms() < ready_by && run.broken == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.start.at_ns = now_ns();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // warm-up
    const double turn = ports.size() > 1 ? std::min(seconds, 1.0) : seconds;
    std::vector<double> elapsed(ports.size());
    std::vector<std::int64_t> cpu_ns(ports.size());
    for (double done = 0; done < seconds - 1e-9; done += turn) {
        const double length = std::min(turn, seconds - done);
        for (std::size_t r = 0; r < ports.size(); ++r) {
            if (ports.size() > 1) {
                run.relay = static_cast<int>(r);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the last turn's answers
            }
            const std::int64_t cpu_start = cpu[r]();
            run.measuring = true;
            const auto start = Clock::now();
            std::this_thread::sleep_for(std::chrono::duration<double>(length));
            run.measuring = false;
            elapsed[r] += std::chrono::duration<double>(Clock::now() - start).count();
            cpu_ns[r] += cpu[r]() - cpu_start;
        }
    }
    run.stop = true;
    for (auto& t : terms) t.join();
    for (auto& s : stallers) s.close();
    std::vector<Result> results;
    for (std::size_t r = 0; r < ports.size(); ++r) {
        results.push_back(result_of(run.samples[r], elapsed[r], run.broken));
        if (results.back().requests > 0) results.back().cpu_us = cpu_ns[r] / 1000.0 / results.back().requests;
    }
    return results;
}

// The bare relay: a listener and its connections in a process of its own (as TKV_TS is: a switch
// to a thread of this process would cost less than one to another process), one thread, epoll,
// nothing but the frames passed on. A connection whose first frame names address 3 is the file
// server's link; every other connection takes its address from its first frame. A terminal's
// frames go to the link as they came (while there is none, the terminal's connection is closed);
// the link's frames go to the connection of their address (dropped when it has none). What a
// socket does not take at once waits for it to be writable.
class BareRelay {
  public:
    ~BareRelay() { stop(); }

    // Listens on a free loopback port and forks the relay's process; before any thread starts.
    bool start() {
        if (!listener_.listen(0, 128, "127.0.0.1") || !listener_.set_blocking(false)) return false;
        port_ = listener_.local_port();
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(0);
            epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
            if (epoll_ < 0) ::_exit(1);
            watch(listener_.fd(), EPOLLIN, EPOLL_CTL_ADD);
            loop();  // until it is killed
        }
        listener_.close();
        return true;
    }
    std::uint16_t port() const { return port_; }
    // The relay process's run time so far.
    std::int64_t cpu_ns() const { return run_time_ns(pid_); }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    struct Link {
        int addr = -1;  // the first frame's address (its low byte); -1 before it
        std::vector<std::uint8_t> in, out;
    };

    void watch(int fd, std::uint32_t events, int op) {
        epoll_event ev{};
        ev.events = events;
        ev.data.fd = fd;
        ::epoll_ctl(epoll_, op, fd, &ev);
    }

    void drop(int fd) {
        auto it = links_.find(fd);
        if (it == links_.end()) return;
        if (it->second.addr >= 0 && by_addr_[static_cast<std::size_t>(it->second.addr)] == fd)
            by_addr_[static_cast<std::size_t>(it->second.addr)] = -1;
        if (fd == file_server_) file_server_ = -1;
        ::close(fd);
        links_.erase(it);
    }

    void accept_all() {
        for (;;) {
            const int fd = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return;
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            links_[fd] = Link{};
            watch(fd, EPOLLIN, EPOLL_CTL_ADD);
        }
    }

    // Reads what has come and passes its whole frames on; false when the link closed.
    bool read_link(int fd, std::vector<int>& to_flush) {
        Link& l = links_[fd];
        std::uint8_t buf[16384];
        for (;;) {
            const long n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                l.in.insert(l.in.end(), buf, buf + n);
                if (static_cast<std::size_t>(n) < sizeof buf) break;
                continue;
            }
            if (n < 0 && errno == EAGAIN) break;
            return false;
        }
        std::size_t at = 0;
        while (l.in.size() - at >= frames::frame::kHeaderSize) {
            const std::size_t whole =
                frames::frame::kHeaderSize + frames::get_u16(l.in.data() + at + frames::frame::kLength);
            if (l.in.size() - at < whole) break;
            const int addr = frames::get_u16(l.in.data() + at + frames::frame::kAddr) & 0xFF;
            if (l.addr < 0) {
                l.addr = addr;
                if (addr == frames::kAddrFileServer)
                    file_server_ = fd;
                else
                    by_addr_[static_cast<std::size_t>(addr)] = fd;
            }
            const int to = fd == file_server_ ? by_addr_[static_cast<std::size_t>(addr)] : file_server_;
            if (to < 0 && fd != file_server_) return false;  // no file server yet
            if (to >= 0) {
                auto& out = links_[to].out;
                if (out.empty()) to_flush.push_back(to);
                out.insert(out.end(), l.in.begin() + static_cast<std::ptrdiff_t>(at),
                           l.in.begin() + static_cast<std::ptrdiff_t>(at + whole));
            }
            at += whole;
        }
        l.in.erase(l.in.begin(), l.in.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
    }

    // Sends what waits for the link; false when it failed.
    bool flush(int fd) {
        auto it = links_.find(fd);
        if (it == links_.end()) return true;
        auto& out = it->second.out;
        const long n = out.empty() ? 0 : ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN) return false;
        if (n > 0) out.erase(out.begin(), out.begin() + n);
        watch(fd, out.empty() ? EPOLLIN : EPOLLIN | EPOLLOUT, EPOLL_CTL_MOD);
        return true;
    }

    [[noreturn]] void loop() {
        epoll_event events[64];
        std::vector<int> to_flush, gone;
        for (;;) {
            const int n = ::epoll_wait(epoll_, events, 64, -1);
            to_flush.clear();
            gone.clear();
            for (int i = 0; i < n; ++i) {
                const int fd = events[i].data.fd;
                if (fd == listener_.fd()) {
                    accept_all();
                    continue;
                }
                if ((events[i].events & EPOLLOUT) && !flush(fd)) gone.push_back(fd);
                if ((events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) && !read_link(fd, to_flush))
                    gone.push_back(fd);
            }
            for (int fd : to_flush)
                if (!flush(fd)) gone.push_back(fd);
            for (int fd : gone) drop(fd);
        }
    }

    platform::TcpSocket listener_;
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
    int epoll_ = -1;
    std::map<int, Link> links_;
    std::array<int, 256> by_addr_ = filled(-1);
    int file_server_ = -1;

    static std::array<int, 256> filled(int v) {
        std::array<int, 256> a;
        a.fill(v);
        return a;
    }
};

std::uint16_t free_port() {
    platform::TcpSocket s;
    s.listen(0, 5, "127.0.0.1");
    return s.local_port();
}

pid_t spawn(const std::string& prog, std::vector<std::string> args, const std::vector<std::string>& env) {
    // This program's environment, less the names `env` sets.
    std::vector<std::string> env_s = env;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        const std::string name = var.substr(0, var.find('=') + 1);
        if (std::none_of(env.begin(), env.end(), [&](const std::string& v) { return v.rfind(name, 0) == 0; }))
            env_s.push_back(var);
    }
    std::vector<char*> envp;
    for (auto& s : env_s) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = prog;
    std::vector<char*> argv = {program.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

const std::string kStandinEnv[] = {"TS_STANDIN_STAMPS=1", "TS_STANDIN_LOGON=" + std::string(32, '1')};

pid_t start_terminal_server(const fsys::path& root, std::uint16_t port) {
    return spawn(
        POS_TKV_TS, {},
        {"POS_ROOT=" + root.string(), "POS_PORT=" + std::to_string(port), kStandinEnv[0], kStandinEnv[1]});
}

// The bare relay's file server: the same stand-in, linked to it, on a site folder of its own.
pid_t start_bare_file_server(const fsys::path& root, std::uint16_t port) {
    return spawn(POS_TS_STANDIN, {"-ADDR", "3", "-PORT", std::to_string(port)},
                 {"POS_ROOT=" + root.string(), kStandinEnv[0], kStandinEnv[1]});
}

void stop_process(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

void print_row(const char* name, double seconds, const Result& r) {
    std::printf("%-54s %8.1f %10.0f %9.1f %9.1f %9.1f %9.1f %9.1f %10.1f %6ld %9.1f %8.1f\n", name, seconds,
                r.rps, r.p50_added, r.p99_added, r.max_added, r.p50_round, r.p99_round, r.worst_terminal_p99,
                r.late, r.p99_wake, r.cpu_us);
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
    fsys::create_directories(root / "bare");
    fsys::copy_file(POS_TS_STANDIN, root / "C/Pos/TKV_FS");
    ::setenv("POS_ROOT", root.c_str(), 1);

    BareRelay bare;
    const bool bare_started = bare.start();
    const pid_t bare_fs = bare_started ? start_bare_file_server(root / "bare", bare.port()) : -1;
    const std::uint16_t port = free_port();
    const pid_t ts = start_terminal_server(root, port);
    auto stop_servers = [&] {
        stop_process(ts);
        stop_process(bare_fs);
        bare.stop();
        fsys::remove_all(root);
    };
    // Only servers that never start or link run into it: a loaded machine may take many seconds.
    const auto deadline = platform::monotonic_ms() + 60000;
    for (;;) {
        platform::TcpSocket probe;
        if (probe.connect("127.0.0.1", port, 200)) break;
        if (ts < 0 || platform::monotonic_ms() > deadline) {
            std::fprintf(stderr, "TKV_TS did not start\n");
            stop_servers();
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    while (!file_server_linked(port) || !file_server_linked(bare.port())) {
        if (bare_fs < 0 || platform::monotonic_ms() > deadline) {
            std::fprintf(stderr, "the stand-in file servers did not link\n");
            stop_servers();
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::printf("relay_bench: %d terminals sending Type 1 function 2; times in microseconds\n", kTerminals);
    std::printf("%-54s %8s %10s %9s %9s %9s %9s %9s %10s %6s %9s %8s\n", "run", "seconds", "requests/s",
                "p50 added", "p99 added", "max added", "p50 rtt", "p99 rtt", "worst term", "late", "p99 wake",
                "cpu/req");
    bool failed = false;
    auto check = [&](const Result& r) {
        if (r.broken || r.requests == 0) {
            std::printf("    %d terminal(s) lost their link, %ld requests answered!\n", r.broken, r.requests);
            failed = true;
        }
    };
    std::vector<std::string> ratios;
    for (bool open : {false, true}) {
        if (only != "" && open != (only == "open")) continue;
        const double run_seconds = seconds > 0 ? seconds : open ? 10.0 : 3.0;
        char load[64];
        if (open)
            std::snprintf(load, sizeof load, "open loop %d/s in all", kOpenLoopRate);
        else
            std::snprintf(load, sizeof load, "closed loop");
        char name[96];
        const CpuClock bare_cpu = [&] { return bare.cpu_ns(); };
        const CpuClock ts_cpu = [&] { return run_time_ns(ts); };
        const std::vector<Result> side =
            run_scenario({bare.port(), port}, {bare_cpu, ts_cpu}, run_seconds, open, false);
        std::snprintf(name, sizeof name, "%s, bare relay", load);
        print_row(name, run_seconds, side[0]);
        std::snprintf(name, sizeof name, "%s, TKV_TS", load);
        print_row(name, run_seconds, side[1]);
        check(side[0]);
        check(side[1]);
        const Result stalled = run_scenario({port}, {ts_cpu}, run_seconds, open, true).front();
        std::snprintf(name, sizeof name, "%s, TKV_TS, one terminal stalled", load);
        print_row(name, run_seconds, stalled);
        check(stalled);
        char ratio[200];
        std::snprintf(
            ratio, sizeof ratio,
            "%s: TKV_TS / bare relay: p50 added %.2fx, p99 added %.2fx, processor time a request %.2fx", load,
            side[0].p50_added > 0 ? side[1].p50_added / side[0].p50_added : 0.0,
            side[0].p99_added > 0 ? side[1].p99_added / side[0].p99_added : 0.0,
            side[0].cpu_us > 0 ? side[1].cpu_us / side[0].cpu_us : 0.0);
        ratios.push_back(ratio);
    }
    for (const auto& r : ratios) std::printf("%s\n", r.c_str());
    std::printf(
        "added: the relay's share of a round trip (both loopback hops and the relay); rtt: the whole\n"
        "round trip, in the open loop from the request's slot; worst term: the worst terminal's p99\n"
        "added; late: open-loop requests whose slot came before the last answer; p99 wake: how late\n"
        "the terminals' own threads woke for their slots (the machine's scheduling, not the relay's);\n"
        "cpu/req: the relay's processor time a request; bare relay: the frames passed on by a few\n"
        "lines of epoll in this program, in turns with TKV_TS\n");
    stop_servers();
    return failed ? 1 : 0;
}

}  // namespace
}  // namespace pos::bench

int main(int argc, char** argv) {
    return pos::bench::run(argc, argv);
}
