// Program load benchmark: the demo site grown to the largest item file it can hold, the real
// TKV_TS starting the real TKV_FS, and the engine's whole program load (parameters, documents,
// item file, presets) over a loopback host link, as often as asked.
// Usage: program_load_bench [loads after the first, default 5]   (run from the build folder's bench/)
// Exits 1 when a load does not fill the item table.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bench/support/demo_servers.h"
#include "platform/clock.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/core/table_layout.h"
#include "terminal/engine/tests_e2e/host_link_bridge.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/seam_install.h"

namespace fsys = std::filesystem;
using namespace pos;

namespace {

// The keys of the demo site's description (restaurant.txt), so that the items added here never
// give a key twice: the load refuses a description that does.
std::set<std::string> demo_keys(const fsys::path& description) {
    std::set<std::string> keys;
    std::ifstream in(description);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t") == std::string::npos) continue;
        keys.insert(line.substr(0, line.find('|')));
    }
    return keys;
}

// The demo site grown until its item file fills the terminal's item table: item records ("18"
// and a 5-character code) of group 1 are added under codes the demo menu does not use, with a
// digit other than '0' second (a code with '0' there is a header). The data file gets eight map
// pages: room for about 16 000 records. The number of items added, -1 when the site could not be
// made.
int make_site(const fsys::path& root, const fsys::path& build) {
    const std::string source = POS_SOURCE_DIR;
    const fsys::path description = source + "/tools/demosite/restaurant.txt";
    // The demo site first: its script lays out the folders, links the programs and builds the
    // demo's own data base, which is replaced below.
    if (!testsupport::make_demo_site(root, build)) return -1;
    const std::set<std::string> keys = demo_keys(description);
    const int demo_items = static_cast<int>(
        std::count_if(keys.begin(), keys.end(), [](const std::string& k) { return k.rfind("18", 0) == 0; }));
    const int added = engine::kItemCapacity - demo_items;
    const fsys::path text = root / "full.txt";
    {
        std::ifstream in(description);
        std::ofstream out(text);
        out << in.rdbuf();
        int code = 11100;
        for (int i = 0; i < added; ++code) {
            const std::string key = "18" + std::to_string(code);
            if (key[3] == '0' || keys.count(key)) continue;
            out << key << "|blank|22:t:BENCH ITEM " << i << "|46:t:B" << i << "|72:w:1|122:l:" << 100 + i << "\n";
            ++i;
        }
    }
    const fsys::path pos = root / "C/Pos";
    for (const char* name : {"POS-R", "POS-R.XXX", "POS-R.source"}) fsys::remove(pos / name);
    const std::string cmd = "LC_ALL=C awk -v pages=8 -f '" + source + "/tools/demosite/restaurant-to-posdb.awk' '" +
                            text.string() + "' > '" + (root / "db.txt").string() + "' && '" +
                            (build / "tools/dbtool/posdb").string() + "' load '" + (root / "db.txt").string() + "' '" +
                            (pos / "POS-R").string() + "' '" + (pos / "POS-R.XXX").string() + "' > /dev/null";
    if (std::system(cmd.c_str()) != 0) return -1;
    // The documents a site keeps: a missing one is answered only after the terminal server's
    // one-second wait for it.
    for (const char* name : {"S_Dscnt.DAT", "TRAILER.DOC", "MESAGE1.DOC"}) {
        std::ofstream doc(pos / name);
        doc << "SAMPLE LINE\r\n";
    }
    return added;
}

}  // namespace

int main(int argc, char** argv) {
    const int loads = argc > 1 ? std::max(0, std::atoi(argv[1])) : 5;
    fsys::path build = fsys::canonical("/proc/self/exe").parent_path().parent_path();
    setenv("POS_TEST_BINARY_DIR", build.c_str(), 1);
    testsupport::TempSiteRoot site;
    const int added = make_site(site.path(), build);
    if (added < 0) {
        std::fprintf(stderr, "program_load_bench: the site could not be made\n");
        return 1;
    }
    std::uint16_t port = testsupport::free_loopback_port();
    testsupport::SpawnedProgram ts;
    if (!bench::start_demo_servers(ts, site.path(), port)) return 1;
    shell::CTSock link;
    link.set_address(5);
    bool ready = bench::demo_servers_answer(link, port);
    if (!ready) {
        std::fprintf(stderr, "program_load_bench: the servers did not answer\n");
        return 1;
    }
    std::printf("program load of the demo menu and %d more items through TKV_TS and TKV_FS on loopback\n", added);
    int failed = 0;
    for (int i = 0; i <= loads; ++i) {
        engine::testing::HostLinkBridge bridge(link);
        bridge.set_recording(false);
        bridge.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 5);
        engine::testing::FakeEngineClock clock(2024, 3, 1, 10, 0, 0);
        auto e = std::make_unique<engine::InstalledEngine>(bridge, clock);
        engine::loop_seams(*e).open_order_screen = [](engine::Engine&, std::int16_t, std::uint16_t& stop) { stop = 1; };
        auto started = platform::monotonic_ms();
        engine::run_engine(*e);
        auto took = platform::monotonic_ms() - started;
        std::printf("%s %d: %lld ms, %d host transactions, %d items%s\n", i == 0 ? "first load (item file built)" : "load",
                    i, static_cast<long long>(took), bridge.transactions, e->state.items.count,
                    e->state.items.incomplete ? " (incomplete)" : "");
        // A load that did not fill the table measured something else than a full item file.
        if (e->state.items.incomplete || e->state.items.count != engine::kItemCapacity) ++failed;
    }
    ts.signal(SIGTERM);
    ts.wait_exit(40000);
    if (failed) std::fprintf(stderr, "program_load_bench: %d load(s) did not fill the item table\n", failed);
    return failed ? 1 : 0;
}
