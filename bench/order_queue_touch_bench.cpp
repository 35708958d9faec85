// Touch to list line while the terminal follows a busy server's order queue.
//   The real shell (document, bridge, engine thread, the window's timers) on a loop of its own,
//   linked to a stand-in terminal server that answers as a loaded one does: every request after
//   a delay (the round trip to a server busy with 25 terminals), its order queue growing as 25
//   terminals each send a 20-line order every 10 s (50 records a second). The engine polls keys
//   as its key reader does and adds a list line for every key; touches come at random moments
//   50 to 300 ms apart. The engine reports itself idle all the time, so the transfer runs at
//   every timer tick and every touch competes with it (the worst case: a real key reader stops
//   the transfer for a while after each key). Figures: the time from a touch to its line on the
//   list, p50, p99 and the worst, and the order-queue records copied meanwhile.
// Usage: order_queue_touch_bench [seconds of touches, default 30] [server round trip ms, default 3]
// The machine may be shared with builds: the figures move with its load.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/shell/document/pelmora_shell.h"
#include "terminal/shell/files/file_operations.h"
#include "terminal/shell/services/window_side_funnel.h"
#include "common/frames/testsupport/frame_peer.h"

namespace {

using namespace pos;
using namespace pos::shell;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kRecordsPerSecond = 50;  // 25 terminals x 20 lines every 10 s

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// The window side: list lines are the touches' answers; everything else is taken and forgotten.
class ListWindowSide : public WindowSideFunnel {
  public:
    SeamReply seam(const SeamCall& call) override {
        if (call.name == "list_add_line" || call.name == "show_text") on_line(call.text);
        return SeamReply{true, 0, std::nullopt, {}, false, {}};
    }
    std::function<void(const std::string&)> on_line;
};

// The order queue of a busy server and its round trip.
class BusyServer {
  public:
    BusyServer(std::uint16_t port, int round_trip_ms) : round_trip_ms_(round_trip_ms) {
        listener_.listen(port, 5, "127.0.0.1");
        thread_ = std::thread([this] { serve(); });
    }
    ~BusyServer() {
        stop_ = true;
        thread_.join();
    }
    long records_asked() const { return asked_.load(); }

  private:
    std::uint32_t count() const {
        const double s = std::chrono::duration<double>(Clock::now() - start_).count();
        return 1 + static_cast<std::uint32_t>(s * kRecordsPerSecond);
    }
    void serve() {
        platform::TcpSocket conn;
        while (!stop_) {
            bool readable = false;
            listener_.wait(&readable, nullptr, 50);
            if (readable && listener_.accept(&conn)) break;
        }
        frames::FramePeer peer(std::move(conn));
        while (!stop_) {
            frames::CTermMsg m;
            if (!peer.receive(m, 50)) continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(round_trip_ms_));
            std::vector<std::uint8_t> data;
            const bool type2 = m.m_length >= 8 && m.m_mesg[0] == 0;
            if (!type2) {
                peer.send(m.m_addr, {0, 0});  // a service: answered, its file is on the share
                continue;
            }
            if (m.m_mesg[2] == 20 && m.m_mesg[3] == 52) {
                data.resize(4);
                platform::put_u32(data.data(), count());
            } else if (m.m_mesg[2] == 20 && m.m_mesg[3] == 50) {
                ++asked_;
                const std::uint32_t n = platform::get_u32(m.m_mesg + 8);
                data.assign(128, 0x1A);
                if (n >= 1 && n <= count() && n <= 99999) {
                    char digits[6];
                    std::snprintf(digits, sizeof digits, "%05u", n);
                    std::memset(data.data(), ' ', data.size());
                    std::memcpy(data.data(), digits + 1, 4);
                    data[15] = static_cast<std::uint8_t>(digits[0]);
                }
            }
            std::vector<std::uint8_t> b(8 + data.size());
            std::copy(m.m_mesg, m.m_mesg + 8, b.begin());
            std::copy(data.begin(), data.end(), b.begin() + 8);
            std::swap(b[0], b[1]);
            b[7] = static_cast<std::uint8_t>(data.size() & 0xFF);
            peer.send(m.m_addr, b);
        }
    }

    int round_trip_ms_;
    platform::TcpSocket listener_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<long> asked_{0};
    Clock::time_point start_ = Clock::now();
};

class NoTrace : public frames::TraceSink {
  public:
    bool tracing() const override { return false; }
    void trace(std::string_view) override {}
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int round_trip_ms = argc > 2 ? std::max(0, std::atoi(argv[2])) : 3;
    testsupport::TempSiteRoot site;
    const std::uint16_t port = testsupport::free_loopback_port();
    ::setenv("POS_PORT", std::to_string(port).c_str(), 1);
    for (const char* f : {"C/Pos/Orderw.Que", "C/Pos/ORDERQ.Seq", "C/Pos/POS-B", "C/Pos/POS-B.XXX", "C/Pos/SKU-B",
                          "C/Pos/SKU-B.XXX"})
        site.write(f, std::string(128, 'x'));
    BusyServer server(port, round_trip_ms);

    PollLoop loop;
    NoTrace trace;
    ListWindowSide window;
    std::mutex m;
    std::map<std::string, Clock::time_point> touched;
    std::vector<double> latency;
    std::atomic<bool> measuring{false};
    window.on_line = [&](const std::string& text) {
        const auto now = Clock::now();
        std::lock_guard lock(m);
        auto it = touched.find(text.substr(0, 4));
        if (it == touched.end()) return;
        if (measuring) latency.push_back(std::chrono::duration<double, std::milli>(now - it->second).count());
        touched.erase(it);
    };
    std::atomic<bool> engine_ready{false};
    ShellParts parts(loop, trace, [&](EngineBridge& b, RecordTable&) {
        b.bios_request(REQ_ENABLE_ORDER_QUEUE_TASK, 0, 0);
        engine_ready = true;
        std::string line;
        for (;;) {
            const std::uint16_t key = b.bios_request(REQ_GET_INPUT_BYTE, 0, 0);
            if (key == 0xFF) {
                b.bios_request(REQ_GET_SELECTED_LINE, 20000, 0);
                continue;
            }
            line.push_back(static_cast<char>(key));
            if (line.size() < 4) continue;
            b.put_bridge_text(line.data(), line.size());
            b.bios_request(REQ_LIST_ADD_LINE, 0, 0);
            line.clear();
        }
    });
    parts.window = &window;
    parts.computer_name = "TERM04";
    PelmoraShell shell(std::move(parts));
    if (!shell.InitInstance("127.0.0.1 4")) {
        std::fprintf(stderr, "the shell did not start\n");
        return 1;
    }
    loop.run_until([&] { return engine_ready.load(); });
    shell.doc().files().PrepareFolders();
    // The transfer's start: the first run, the full fetch and the place taken again (three
    // ticks of the order-queue timer, about 17 s).
    const OrderQueueTransfer& queue = shell.doc().files().order_queue();
    const auto give_up = platform::monotonic_ms() + 120000;
    loop.run_until([&] { return (queue.files_fetched() && queue.position() >= 0) || platform::monotonic_ms() > give_up; });
    const long records_before = server.records_asked();
    measuring = true;
    std::atomic<bool> done{false};
    std::thread touches([&] {
        std::mt19937 random(40);
        std::uniform_int_distribution<int> gap(50, 300);
        int n = 0;
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
            char text[8];
            std::snprintf(text, sizeof text, "%04d", n++ % 10000);
            {
                std::lock_guard lock(m);
                touched[text] = Clock::now();
            }
            // A touch: four key bytes put on the window thread, as the key view puts them.
            loop.post([&shell, t = std::string(text)] {
                for (char c : t) shell.doc().PutKey(static_cast<std::uint8_t>(c));
            });
        }
    });
    const auto end = platform::monotonic_ms() + seconds * 1000;
    loop.run_until([&] { return platform::monotonic_ms() > end; });
    done = true;
    touches.join();
    measuring = false;
    const long copied = server.records_asked() - records_before;
    shell.Close();
    std::vector<double> lat;
    {
        std::lock_guard lock(m);
        lat = latency;
    }
    std::printf("touch to list line, %d s, server round trip %d ms, queue growing %u records/s:\n", seconds,
                round_trip_ms, kRecordsPerSecond);
    std::printf("  %zu touches, p50 %7.2f ms, p99 %7.2f ms, worst %7.2f ms   (goal p99 < 150 ms)\n", lat.size(),
                percentile(lat, 0.5), percentile(lat, 0.99), lat.empty() ? 0.0 : *std::max_element(lat.begin(), lat.end()));
    std::printf("  order-queue records asked meanwhile: %ld (%.1f a second)\n", copied,
                static_cast<double>(copied) / seconds);
    return 0;
}
