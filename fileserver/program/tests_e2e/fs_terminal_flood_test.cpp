// Both real servers on the demo site, terminal 5 writing one kind of request as fast as its
// connection takes them, terminal 6 reading the location record "001601" while the flood goes
// on and after it. Terminal 6 is served in turn throughout, TKV_FS holds no more than a bounded
// share of terminal 5's requests (its memory stays near its size without the flood), and once the
// flood stops terminal 5 itself is served again: what it had in flight was counted down, answered
// or not.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <thread>

#include "fileserver/program/tests_e2e/fs_e2e_harness.h"
#include "common/frames/frame_reader.h"

namespace pos::fs::e2e {
namespace {

// What terminal 6 may wait for its read while terminal 5 floods (served in turn it waits for one
// of terminal 5's requests at most; without turns it waited minutes), and the peak resident size
// TKV_FS may reach (it runs in about 10 MB; without the bound it held millions of requests and
// gigabytes).
constexpr std::int64_t kAnswerBoundMs = 10000;
constexpr long kMemoryBoundKb = 128 * 1024;
// Terminal 5's read after its flood waits behind what the flood left queued: it fails when no
// answer at all comes for kStallMs, or at kBacklogLimitMs however the backlog moves.
constexpr std::int64_t kStallMs = 60000;
constexpr std::int64_t kBacklogLimitMs = 600000;
// Reads of terminal 6 while the flood goes on, each after terminal 5 has sent this many more.
constexpr int kReadsDuringFlood = 4;
constexpr long kFramesBetweenReads = 500;

// Function 12 asking for report `number`.
std::vector<std::uint8_t> report_request(int number) {
    return type1(12, {static_cast<std::uint8_t>(number & 0xFF), static_cast<std::uint8_t>((number >> 8) & 0xFF), 0, 0});
}

// A line of /proc/PID/status ("VmRSS:", "VmHWM:") in kB; -1 when the process is gone.
long status_kb(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size(), field) == 0) return std::atol(line.c_str() + field.size());
    }
    return -1;
}

bool is_read_answer(const frames::CTermMsg& m, const std::string& key) {
    return m.m_length >= 5 + key.size() && m.m_mesg[0] == 2 &&
           std::memcmp(m.m_mesg + 5, key.data(), key.size()) == 0;
}

// Terminal 5's connection: one thread writes the same frame as fast as the socket takes it and
// reads away whatever comes back. It stops when asked, or by itself once TKV_FS's resident size
// passes the bound (so that the machine running the test is never brought down by it).
class Flood {
  public:
    Flood(std::uint16_t port, const std::vector<std::uint8_t>& body, pid_t fs) : fs_(fs) {
        frames::CTermMsg m;
        m.m_addr = 5;
        EXPECT_TRUE(m.set_body(body));
        const std::vector<std::uint8_t> frame = frames::encode_frame(m);
        frame_size_ = frame.size();
        for (int i = 0; i < 4096; ++i) out_.insert(out_.end(), frame.begin(), frame.end());
        connected_ = sock_.connect("127.0.0.1", port, 60000);
        EXPECT_TRUE(connected_);
        sock_.set_blocking(false);
        if (connected_) thread_ = std::thread([this] { run(); });
    }
    ~Flood() { stop(); }

    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    long sent() const { return static_cast<long>(sent_bytes_ / frame_size_); }
    long answers() const { return answers_; }
    bool memory_blown() const { return blown_; }
    bool connection_lost() const { return lost_; }

    // After stop(): the same connection asks for `key` and waits for the answer (terminal 5 is
    // not locked out by what it sent before).
    bool read_after(const std::string& key, std::int64_t* waited_ms) {
        frames::CTermMsg m;
        m.m_addr = 5;
        m.set_body(read_request(key));
        // The rest of the frame that was being written goes first.
        const std::size_t partial = sent_bytes_ % frame_size_;
        std::vector<std::uint8_t> bytes(out_.begin() + static_cast<std::ptrdiff_t>(partial),
                                        out_.begin() + static_cast<std::ptrdiff_t>(frame_size_));
        if (partial == 0) bytes.clear();
        const std::vector<std::uint8_t> read = frames::encode_frame(m);
        bytes.insert(bytes.end(), read.begin(), read.end());
        const std::int64_t from = platform::monotonic_ms();
        if (!sock_.send_all(bytes.data(), bytes.size())) return false;
        // What the flood left in the sockets and queues is answered first, in order: the wait
        // goes on while those answers keep coming, and ends when they stop without the read's.
        std::int64_t last_answer = from;
        bool answered = false;
        testsupport::poll_for([&] {
            frames::CTermMsg in;
            while (take(in)) {
                last_answer = platform::monotonic_ms();
                if (is_read_answer(in, key)) {
                    answered = true;
                    return true;
                }
            }
            return lost_.load() || platform::monotonic_ms() - last_answer > kStallMs;
        }, kBacklogLimitMs);
        *waited_ms = platform::monotonic_ms() - from;
        return answered && !lost_;
    }

  private:
    // One wait on the socket and what it allows: reads away the answers, writes more frames.
    void run() {
        std::int64_t next_check = 0;
        while (!stop_ && !lost_) {
            const std::int64_t now = platform::monotonic_ms();
            if (now >= next_check) {
                next_check = now + 20;
                if (status_kb(fs_, "VmRSS:") > kMemoryBoundKb) {
                    blown_ = true;
                    return;
                }
            }
            bool readable = false, writable = false;
            if (!sock_.wait(&readable, &writable, 20)) continue;
            if (readable) drain();
            if (writable) {
                const std::size_t at = sent_bytes_ % out_.size();
                const long n = sock_.send(out_.data() + at, out_.size() - at);
                if (n > 0) {
                    sent_bytes_ += static_cast<std::uint64_t>(n);
                } else if (n < 0 && sock_.last_error() != platform::kWsaEwouldblock) {
                    lost_ = true;
                }
            }
        }
    }
    // Reads what has arrived; frames are counted, not kept.
    void drain() {
        std::uint8_t buf[16384];
        for (;;) {
            const long n = sock_.recv(buf, sizeof buf);
            if (n > 0) {
                reader_.feed({buf, static_cast<std::size_t>(n)});
                frames::CTermMsg m;
                while (reader_.next(m) == frames::FrameReader::Result::kFrame) ++answers_;
                continue;
            }
            if (n == 0 || sock_.last_error() != platform::kWsaEwouldblock) lost_ = true;
            return;
        }
    }
    // The next whole frame after the flood (the test's own thread).
    bool take(frames::CTermMsg& out) {
        if (reader_.next(out) == frames::FrameReader::Result::kFrame) return true;
        std::uint8_t buf[16384];
        const long n = sock_.recv(buf, sizeof buf);
        if (n > 0) {
            reader_.feed({buf, static_cast<std::size_t>(n)});
            return reader_.next(out) == frames::FrameReader::Result::kFrame;
        }
        if (n == 0 || sock_.last_error() != platform::kWsaEwouldblock) lost_ = true;
        return false;
    }

    pid_t fs_;
    platform::TcpSocket sock_;
    bool connected_ = false;
    frames::FrameReader reader_;
    std::vector<std::uint8_t> out_;
    std::size_t frame_size_ = 1;
    std::atomic<std::uint64_t> sent_bytes_{0};
    std::atomic<long> answers_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> blown_{false};
    std::atomic<bool> lost_{false};
    std::thread thread_;
};

struct FloodKind {
    const char* name;
    std::vector<std::uint8_t> body;  // terminal 5's request, sent again and again
};

void PrintTo(const FloodKind& kind, std::ostream* os) { *os << kind.name; }

std::vector<std::uint8_t> unknown_type2_function() {
    // Function 99 of neither server: nobody answers it.
    return {0, 5, 99, 0, 0, 0, 0, 0};
}

const FloodKind kFloods[] = {
    {"UnknownReportNumber", report_request(32767)},
    {"RealReport", report_request(29)},
    {"RecordRead", read_request("1811001")},
    {"UnknownType2Function", unknown_type2_function()},
};

class TerminalFlood : public DemoSiteTest, public ::testing::WithParamInterface<FloodKind> {
  protected:
    void link(Link& terminal, std::uint16_t addr) {
        frames::CTermMsg m;
        ASSERT_TRUE(link_terminal(terminal, &m, addr)) << ts_out();
    }

    // Terminal 6 reads "001601"; the time its answer took, -1 when it did not come (or TKV_FS
    // passed its memory bound meanwhile).
    std::int64_t timed_read(Link& t6, const Flood* flood) {
        const std::int64_t from = platform::monotonic_ms();
        t6.send(6, read_request("001601"));
        frames::CTermMsg m;
        bool answered = false;
        poll_for([&] {
            if (flood && flood->memory_blown()) return true;
            while (t6.answer(m, 100)) {
                if (is_read_answer(m, "001601")) {
                    answered = true;
                    return true;
                }
            }
            return false;
        });
        return answered ? platform::monotonic_ms() - from : -1;
    }
};

TEST_P(TerminalFlood, AnotherTerminalIsServedInTurnAndTheFileServerStaysSmall) {
    Spawned ts;
    ASSERT_TRUE(ts.start(pos_dir / "TKV_TS", {}, pos_dir, {"POS_PORT=" + std::to_string(port)},
                         site.path() / "ts.out"));
    Link t6;
    link(t6, 6);
    const pid_t fs = file_server_of(ts.pid());
    ASSERT_GT(fs, 0);
    const long fs_before_kb = status_kb(fs, "VmHWM:");

    std::int64_t worst_during = 0;
    std::int64_t worst_after = 0;
    Flood flood(port, GetParam().body, fs);
    long sent_before = 0;
    for (int i = 0; i < kReadsDuringFlood; ++i) {
        // Terminal 5 has sent more than its share since the last read: the flood is going on.
        ASSERT_TRUE(poll_for([&] {
            return flood.sent() >= sent_before + kFramesBetweenReads || flood.memory_blown() ||
                   flood.connection_lost();
        }, 120000))
            << flood.sent();
        ASSERT_FALSE(flood.connection_lost()) << "terminal 5's connection was closed\n" << ts_out();
        ASSERT_FALSE(flood.memory_blown()) << "TKV_FS passed " << kMemoryBoundKb << " kB after terminal 5 sent "
                                           << flood.sent() << " frames";
        sent_before = flood.sent();
        const std::int64_t took = timed_read(t6, &flood);
        ASSERT_FALSE(flood.memory_blown()) << "TKV_FS passed " << kMemoryBoundKb << " kB after terminal 5 sent "
                                           << flood.sent() << " frames";
        ASSERT_GE(took, 0) << "terminal 6 not answered during the flood";
        worst_during = std::max(worst_during, took);
    }
    flood.stop();
    ASSERT_FALSE(flood.connection_lost()) << ts_out();
    const long sent = flood.sent();

    // After the flood: terminal 6, then terminal 5 on the connection it flooded from.
    for (int i = 0; i < 2; ++i) {
        const std::int64_t took = timed_read(t6, nullptr);
        ASSERT_GE(took, 0) << "terminal 6 not answered after the flood";
        worst_after = std::max(worst_after, took);
    }
    std::int64_t t5_waited = -1;
    EXPECT_TRUE(flood.read_after("001601", &t5_waited)) << "terminal 5 locked out after its flood\n" << ts_out();
    const long fs_peak_kb = status_kb(fs, "VmHWM:");
    std::cout << GetParam().name << ": terminal 5 sent " << sent << " frames (" << flood.answers()
              << " frames back during the flood); terminal 6's worst answer "
              << worst_during << " ms during the flood, " << worst_after << " ms after; terminal 5's own read "
              << t5_waited << " ms after; TKV_FS peak " << fs_peak_kb << " kB (" << fs_before_kb
              << " kB before)\n";
    EXPECT_LE(worst_during, kAnswerBoundMs);
    EXPECT_LE(worst_after, kAnswerBoundMs);
    EXPECT_LE(fs_peak_kb, kMemoryBoundKb);
    EXPECT_EQ(file_server_of(ts.pid()), fs) << "TKV_FS was started again";
    const std::int64_t stop_from = platform::monotonic_ms();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
    std::cout << "stop took " << platform::monotonic_ms() - stop_from << " ms\n";
}

INSTANTIATE_TEST_SUITE_P(Kinds, TerminalFlood, ::testing::ValuesIn(kFloods),
                         [](const ::testing::TestParamInfo<FloodKind>& info) { return info.param.name; });

}  // namespace
}  // namespace pos::fs::e2e
