// Program load benchmark: the demo site grown to the largest item file it can hold, the real
// TKV_TS starting the real TKV_FS, and the engine's whole program load (parameters, documents,
// item file, presets) over a loopback host link, as often as asked.
// Usage: program_load_bench [loads, default 5]   (run from the build folder's bench/)
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/engine/engine.h"
#include "terminal/engine/program_load.h"
#include "terminal/engine/tests_e2e/host_link_bridge.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"

namespace fsys = std::filesystem;
using namespace pos;

namespace {

// Items added to the demo menu's 58, so that the item file fills the terminal's item table (3 350
// items). The data file gets eight map pages: room for about 16 000 records.
constexpr int kItems = 3350 - 58;

bool make_site(const fsys::path& root, const fsys::path& build) {
    const std::string source = POS_SOURCE_DIR;
    fsys::path text = root / "full.txt";
    {
        std::ifstream in(source + "/tools/demosite/restaurant.txt");
        std::ofstream out(text);
        out << in.rdbuf();
        for (int i = 0; i < kItems; ++i)
            out << "18" << (20000 + i) << "|blank|22:t:BENCH ITEM " << i << "|46:t:B" << i << "|72:w:1|122:l:" << 100 + i
                << "\n";
    }
    std::string cmd = "mkdir -p '" + (root / "C/Pos").string() + "' && LC_ALL=C awk -v pages=8 -f '" + source +
                      "/tools/demosite/restaurant-to-posdb.awk' '" + text.string() + "' > '" + (root / "db.txt").string() +
                      "' && '" + (build / "tools/dbtool/posdb").string() + "' load '" + (root / "db.txt").string() + "' '" +
                      (root / "C/Pos/POS-R").string() + "' '" + (root / "C/Pos/POS-R.XXX").string() +
                      "' > /dev/null && BUILD_DIR='" + build.string() + "' bash '" + source +
                      "/tools/demosite/make-demo-site.sh' '" + root.string() + "' > /dev/null";
    if (std::system(cmd.c_str()) != 0) return false;
    // The documents a site keeps: a missing one is answered only after the terminal server's
    // one-second wait for it.
    for (const char* name : {"S_Dscnt.DAT", "TRAILER.DOC", "MESAGE1.DOC"}) {
        std::ofstream doc(root / "C/Pos" / name);
        doc << "SAMPLE LINE\r\n";
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int loads = argc > 1 ? std::atoi(argv[1]) : 5;
    fsys::path build = fsys::canonical("/proc/self/exe").parent_path().parent_path();
    setenv("POS_TEST_BINARY_DIR", build.c_str(), 1);
    testsupport::TempSiteRoot site;
    if (!make_site(site.path(), build)) {
        std::fprintf(stderr, "program_load_bench: the site could not be made\n");
        return 1;
    }
    std::uint16_t port = testsupport::free_loopback_port();
    testsupport::SpawnedProgram ts;
    testsupport::SpawnOptions o;
    o.cwd = site.path() / "C/Pos";
    o.env_extra = {"POS_PORT=" + std::to_string(port)};
    o.output = site.path() / "ts.out";
    if (!ts.start(site.path() / "C/Pos/TKV_TS", o)) return 1;
    shell::CTSock link;
    link.set_address(5);
    link.set_reply_wait_ms(500);
    bool ready = testsupport::poll_for([&] { return link.Connect("127.0.0.1", port, 500); }, 30000) &&
                 testsupport::poll_for([&] {
                     std::uint8_t request[24];
                     std::memset(request, ' ', sizeof request);
                     platform::put_u16(request, 1);
                     std::memcpy(request + 2, "001600", 6);
                     std::uint8_t head[5];
                     std::uint8_t reply[2000];
                     return link.FSRequest1(2, sizeof request, request, head, reply, sizeof reply) > 250;
                 }, 60000);
    if (!ready) {
        std::fprintf(stderr, "program_load_bench: the servers did not answer\n");
        return 1;
    }
    link.set_reply_wait_ms(shell::CTSock::kReplyWaitMs);
    std::printf("program load of the demo menu and %d more items through TKV_TS and TKV_FS on loopback\n", kItems);
    for (int i = 0; i <= loads; ++i) {
        engine::testing::HostLinkBridge bridge(link);
        bridge.set_recording(false);
        bridge.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 5);
        engine::testing::FakeEngineClock clock(2024, 3, 1, 10, 0, 0);
        auto e = std::make_unique<engine::Engine>(bridge, clock);
        e->loop_seams.open_order_screen = [](engine::Engine&, std::int16_t, std::uint16_t& stop) { stop = 1; };
        auto started = platform::monotonic_ms();
        engine::run_engine(*e);
        auto took = platform::monotonic_ms() - started;
        std::printf("%s %d: %lld ms, %d host transactions, %d items%s\n", i == 0 ? "first load (item file built)" : "load",
                    i, static_cast<long long>(took), bridge.transactions, e->state.items.count,
                    e->state.items.incomplete ? " (incomplete)" : "");
    }
    ts.signal(SIGTERM);
    ts.wait_exit(40000);
    return 0;
}
