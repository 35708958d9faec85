// Site start benchmark: the run command (tools/run-site.sh, the suite already built) from its start
// to Pelmora's sign-on dialog, as a new user starts the demo site, with where the time goes: the
// build check and the site's layout, the terminal server's start up to its link with the file
// server (the simulators' starts with it), the wait for the virtual X server, and Pelmora's own
// start to the dialog in two parts: its window up to the engine's start (the key view's first
// timer, when the window takes its title "PELMORA"), then the engine's program load to the dialog. The first run lays the site out under a
// fresh root, the others start it again on the site laid out; the medians are of those. The
// reference, measured in the same run: the engine's program load alone over a loopback host link,
// on the same site.
// Usage: site_start_bench [runs after the first, default 5]   (run from the build folder's bench/)
// Exits 1 when a run does not reach the sign-on dialog.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/demo_servers.h"
#include "platform/clock.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/loop/seam_install.h"
#include "terminal/engine/tests_e2e/host_link_bridge.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"
#include "tools/xtest/tests_e2e/touch_map_file.h"

namespace fsys = std::filesystem;
using namespace pos;

namespace {

// The moments of one start, in ms from the run command's start; -1 for one not seen.
struct Start {
    std::int64_t built = -1;      // the build check done (ninja's last line)
    std::int64_t laid_out = -1;   // the site laid out
    std::int64_t linked = -1;     // TKV_TS has linked TKV_FS
    std::int64_t pelmora = -1;    // Pelmora started (after the X server)
    std::int64_t engine = -1;     // Pelmora's window titled: its engine has started
    std::int64_t sign_on = -1;    // the sign-on dialog takes a code
    bool ok() const { return built >= 0 && laid_out >= 0 && linked >= 0 && pelmora >= 0 && sign_on >= 0; }
};

bool sign_on_dialog(const xtest::TouchMap& m) {
    return m.button("OK", "Sign On") != nullptr && m.button("Cancel", "Sign On") != nullptr;
}

// Whether the file has the text after its first `from` bytes.
bool has(const fsys::path& file, const char* text, std::size_t from = 0) {
    const std::string all = testsupport::read_file(file);
    return all.size() > from && all.find(text, from) != std::string::npos;
}

// One run of the command on `root` (laid out by an earlier run or not), stopped once the sign-on
// dialog is up (or it failed); its output in root/../NAME.out.
Start run_once(const fsys::path& source, const fsys::path& build, const fsys::path& root, int n) {
    const fsys::path out = root.parent_path() / ("run" + std::to_string(n) + ".out");
    const fsys::path map = root.parent_path() / ("touch" + std::to_string(n) + ".map");
    fsys::remove(map);
    // Stopped as Ctrl-C stops it: its trap stops its programs in order, which takes a while on a
    // busy machine.
    testsupport::SpawnedProgram script(120000);
    testsupport::SpawnOptions o;
    o.cwd = source;
    o.output = out;
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    o.input = "/dev/null";
    o.env_extra = {"POS_ROOT=" + root.string(), "BUILD_DIR=" + build.string(),
                   "POS_PORT=" + std::to_string(testsupport::free_loopback_port()), "POS_TOUCH_MAP=" + map.string(),
                   "DISPLAY="};
    // The console log keeps the earlier runs' lines.
    const fsys::path console = root / "console.log";
    const std::size_t console_from = testsupport::read_file(console).size();
    Start s;
    const std::int64_t t0 = platform::monotonic_ms();
    if (!script.start("/bin/bash", [&] {
            auto x = o;
            x.args = {"tools/run-site.sh"};
            return x;
        }())) {
        return s;
    }
    auto mark = [&](std::int64_t& at, bool seen) {
        if (at < 0 && seen) at = platform::monotonic_ms() - t0;
    };
    testsupport::poll_for(
        [&] {
            mark(s.built, has(out, "ninja: no work to do") || has(out, "Linking") || has(out, "Site root:"));
            mark(s.laid_out, has(out, "make-demo-site: site ready"));
            mark(s.linked, has(console, "TKV_FS linked", console_from));
            mark(s.pelmora, has(out, "Pelmora: terminal"));
            // (TKV_TS keeps its window's map in the same file: only Pelmora's shows the dialog.)
            const auto m = xtest::read_touch_map(map);
            mark(s.engine, m && m->shows_window("PELMORA"));
            mark(s.sign_on, m && sign_on_dialog(*m));
            return s.sign_on >= 0 || script.wait_exit(0) >= 0;
        },
        600000);
    script.signal(SIGTERM);
    script.wait_exit(120000);
    return s;
}

std::int64_t median(std::vector<std::int64_t> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The engine's program load alone as terminal 4, on the site laid out under `root`, with its own
// TKV_TS: the time of each of `loads` loads.
std::vector<std::int64_t> program_loads(const fsys::path& root, int loads) {
    std::vector<std::int64_t> took;
    setenv("POS_ROOT", root.c_str(), 1);  // where TKV_TS finds its C: drive
    const std::uint16_t port = testsupport::free_loopback_port();
    testsupport::SpawnedProgram ts(60000);
    if (!bench::start_demo_servers(ts, root, port)) return took;
    shell::CTSock link;
    link.set_address(4);
    if (!bench::demo_servers_answer(link, port)) {
        std::fprintf(stderr, "site_start_bench: the servers did not answer: %s\n",
                     testsupport::read_file(root / "ts.out").c_str());
        return took;
    }
    for (int i = 0; i < loads; ++i) {
        engine::testing::HostLinkBridge bridge(link);
        bridge.set_recording(false);
        bridge.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 4);
        engine::testing::FakeEngineClock clock(2024, 3, 1, 10, 0, 0);
        auto e = std::make_unique<engine::InstalledEngine>(bridge, clock);
        engine::loop_seams(*e).open_order_screen = [](engine::Engine&, std::int16_t, std::uint16_t& stop) { stop = 1; };
        const auto started = platform::monotonic_ms();
        engine::run_engine(*e);
        took.push_back(platform::monotonic_ms() - started);
    }
    ts.signal(SIGTERM);
    ts.wait_exit(60000);
    return took;
}

void print_run(const char* what, const Start& s) {
    // (A map written after the engine had started but read only with the dialog leaves no time
    // of its own to the window: the split then shows -1.)
    const bool split = s.engine >= 0 && s.engine < s.sign_on;
    std::printf("%-6s build check %6lld | layout %6lld | servers to link %6lld | X server %6lld | Pelmora to "
                "sign-on %6lld (window %6lld, program load %6lld) | total %6lld ms\n",
                what, static_cast<long long>(s.built), static_cast<long long>(s.laid_out - s.built),
                static_cast<long long>(s.linked - s.laid_out), static_cast<long long>(s.pelmora - s.linked),
                static_cast<long long>(s.sign_on - s.pelmora), static_cast<long long>(split ? s.engine - s.pelmora : -1),
                static_cast<long long>(split ? s.sign_on - s.engine : -1), static_cast<long long>(s.sign_on));
}

}  // namespace

int main(int argc, char** argv) {
    const int again = argc > 1 ? std::max(0, std::atoi(argv[1])) : 5;
    const fsys::path build = fsys::canonical("/proc/self/exe").parent_path().parent_path();
    setenv("POS_TEST_BINARY_DIR", build.c_str(), 1);
    const fsys::path source = POS_SOURCE_DIR;
    testsupport::TempSiteRoot holder;
    const fsys::path root = holder.path() / "site";
    std::vector<Start> runs;
    int failed = 0;
    for (int i = 0; i <= again; ++i) {
        runs.push_back(run_once(source, build, root, i));
        const Start& s = runs.back();
        print_run(i == 0 ? "first" : ("run " + std::to_string(i)).c_str(), s);
        if (!s.ok()) {
            ++failed;
            std::fprintf(stderr, "site_start_bench: run %d did not reach the sign-on dialog (see %s)\n", i,
                         (root.parent_path() / ("run" + std::to_string(i) + ".out")).c_str());
            break;
        }
    }
    if (failed) return 1;
    const auto loads = program_loads(root, std::max(1, again));
    if (loads.empty()) {
        std::fprintf(stderr, "site_start_bench: the program load alone did not run\n");
        return 1;
    }
    const std::int64_t load = std::max<std::int64_t>(1, median(loads));
    std::map<std::string, std::vector<std::int64_t>> phases;
    for (std::size_t i = runs.size() > 1 ? 1 : 0; i < runs.size(); ++i) {
        const Start& s = runs[i];
        phases["total"].push_back(s.sign_on);
        phases["pelmora"].push_back(s.sign_on - s.pelmora);
        if (s.engine >= 0 && s.engine < s.sign_on) phases["load"].push_back(s.sign_on - s.engine);
    }
    const std::int64_t total = median(phases["total"]);
    const std::int64_t own = median(phases["pelmora"]);
    const std::int64_t in_window = median(phases["load"]);
    std::printf("program load alone: median %lld ms of %zu\n", static_cast<long long>(load), loads.size());
    std::printf("run command to sign-on: median %lld ms (%.2fx the program load); Pelmora's own start to "
                "sign-on: median %lld ms (%.2fx)\n",
                static_cast<long long>(total), static_cast<double>(total) / load, static_cast<long long>(own),
                static_cast<double>(own) / load);
    if (in_window >= 0) {
        std::printf("the program load in Pelmora's window to sign-on: median %lld ms (%.2fx)\n",
                    static_cast<long long>(in_window), static_cast<double>(in_window) / load);
    }
    return 0;
}
