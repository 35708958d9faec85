// The demo site's servers for the benchmarks that drive engines over their host links: the real
// TKV_TS (which starts TKV_FS) on the site, and the wait until the file server answers a link.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "terminal/engine/tests_e2e/demo_site_servers.h"
#include "common/hostlink/ctsock.h"

namespace pos::bench {

// TKV_TS of the demo site laid out in `site`, on `port`, its errors in `site`/ts.out.
inline bool start_demo_servers(testsupport::SpawnedProgram& ts, const std::filesystem::path& site,
                               std::uint16_t port) {
    testsupport::SpawnOptions o;
    o.cwd = site / "C/Pos";
    o.env_extra = {"POS_PORT=" + std::to_string(port)};
    o.output = site / "ts.out";
    return ts.start(site / "C/Pos/TKV_TS", o);
}

// Whether `link` connects to `port` within 30 s and the file server then answers through it
// within 60 s.
inline bool demo_servers_answer(shell::CTSock& link, std::uint16_t port) {
    return testsupport::poll_for([&] { return link.Connect("127.0.0.1", port, 500); }, 30000) &&
           engine::testing::file_server_answers(link, 60000);
}

}  // namespace pos::bench
