// Receipt printing benchmark: request 11's print of 255 bytes (one line's most) on the serial path
// of a port slot, to the printer simulator's receipt printer on a pseudo-terminal whose CTS comes
// through the simulator's line socket, as a printer run by another program's simulator does. The
// printer prints at a 9600-baud line's pace (960 bytes a second behind CTS), so the wire's own
// time is 0.27 s; the engine waits 3 s for a line, and the goal is the whole print in 0.5 s.
// Each round: the time of the print call, and of the last byte reaching the printer.
// Usage: receipt_print_bench [rounds, default 20]. Exits 1 when a print fails or falls short.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/registry.h"
#include "terminal/shell/devices/port_slots.h"
#include "tools/printersim/mux_simulator.h"

namespace {

namespace fsys = std::filesystem;
using pos::platform::monotonic_ms;

constexpr int kSlot = 3;
constexpr std::size_t kLineBytes = 255;
constexpr std::uint32_t kBytesPerSecond = 960;
constexpr std::int64_t kGoalMs = 500;

class NoBoxes {
  public:
    void operator()(std::string_view text) const { std::fprintf(stderr, "box: %.*s\n", static_cast<int>(text.size()), text.data()); }
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    char root_template[] = "/tmp/receipt-bench-XXXXXX";
    const char* root = ::mkdtemp(root_template);
    if (!root) return 1;
    ::setenv("POS_ROOT", root, 1);

    pos::tools::MuxSimulator sim;
    pos::tools::SimulatedPort& port = sim.add_port("COM3", 0);
    pos::tools::SimPrinter printer;
    printer.receipt = true;
    printer.bytes_per_second = kBytesPerSecond;
    printer.buffer_bytes = 256;
    port.set_printer(0, printer);
    port.keep_arrival_times(true);
    const std::string socket = std::string(root) + "/com3.lines";
    auto& reg = pos::platform::Registry::machine();
    if (!port.ok() || !port.serve_lines(socket) || !reg.write_string("Ports", "COM3", port.device_path()) ||
        !reg.write_string("Ports", "COM3 Lines", socket)) {
        std::fprintf(stderr, "receipt_print_bench: cannot set the printer up\n");
        return 1;
    }
    sim.start();

    pos::shell::SleepingDevicePause pause;
    pos::shell::PortSlots slots(pause, NoBoxes{});
    std::string line(kLineBytes - 2, 'R');
    line += "\r\n";
    const std::span<const std::uint8_t> text(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
    pos::shell::PrintStatus status;
    std::vector<std::int64_t> call_ms, printed_ms;
    int failures = 0;
    for (int r = 0; r < rounds; ++r) {
        port.clear_received();
        // The printer's paper from the last round is printed before the next line comes.
        ::usleep(static_cast<useconds_t>(kLineBytes * 1000000 / kBytesPerSecond));
        const std::int64_t start = monotonic_ms();
        slots.Print(kSlot, text, status);
        const std::int64_t called = monotonic_ms();
        std::int64_t last = called;
        // The bound only ends a round whose line never comes; a loaded machine may take seconds.
        while (port.received(0).size() < kLineBytes && monotonic_ms() - start < 60000) ::usleep(1000);
        const auto arrivals = port.arrivals(0);
        if (!arrivals.empty()) last = arrivals.back();
        // The line is on paper once the printer has printed what it took at its line's pace.
        const std::int64_t printed =
            std::max(last, (arrivals.empty() ? start : arrivals.front()) + static_cast<std::int64_t>(kLineBytes * 1000 / kBytesPerSecond));
        if (status.failed || status.bytes_written != static_cast<int>(kLineBytes) ||
            port.received(0).size() != kLineBytes)
            ++failures;
        call_ms.push_back(called - start);
        printed_ms.push_back(printed - start);
    }
    sim.stop();
    std::error_code ec;
    fsys::remove_all(root, ec);
    std::sort(call_ms.begin(), call_ms.end());
    std::sort(printed_ms.begin(), printed_ms.end());
    auto median = [](const std::vector<std::int64_t>& v) { return v[v.size() / 2]; };
    std::printf("receipt print, %zu bytes at 9600 baud (wire time %lld ms), %d rounds:\n", kLineBytes,
                static_cast<long long>(kLineBytes * 1000 / kBytesPerSecond), rounds);
    std::printf("  request 11 call: median %lld ms, worst %lld ms\n", static_cast<long long>(median(call_ms)),
                static_cast<long long>(call_ms.back()));
    std::printf("  printed:         median %lld ms, worst %lld ms (goal under %lld ms)\n",
                static_cast<long long>(median(printed_ms)), static_cast<long long>(printed_ms.back()),
                static_cast<long long>(kGoalMs));
    if (failures) std::printf("  %d prints failed or fell short\n", failures);
    return failures ? 1 : 0;
}
