// The demo site's servers for the engine's end-to-end tests: TKV_TS started on the site's C:\Pos
// (it starts TKV_FS), and the wait until the file server answers.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "common/hostlink/ctsock.h"

namespace pos::engine::testing {

// A file of the site's C:\Pos folder `dir` by its name in any letter case ("" when absent).
inline std::string site_file(const std::filesystem::path& dir, const std::string& name) {
    auto lower = [](std::string t) {
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (lower(entry.path().filename().string()) == lower(name)) return testsupport::read_file(entry.path());
    return {};
}

// TKV_TS of the site whose C:\Pos is `pos_dir`, on `port`, its output in `output`.
// `env` adds to its environment.
inline bool start_terminal_server(testsupport::SpawnedProgram& ts, const std::filesystem::path& pos_dir,
                                  std::uint16_t port, const std::filesystem::path& output,
                                  const std::vector<std::string>& env = {}) {
    testsupport::SpawnOptions o;
    o.cwd = pos_dir;
    o.env_extra = {"POS_PORT=" + std::to_string(port)};
    o.env_extra.insert(o.env_extra.end(), env.begin(), env.end());
    o.output = output;
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    return ts.start(pos_dir / "TKV_TS", o);
}

// True once the file server answers a record read (the data base's header record) through the
// connected `link`. Each try waits the link's usual time for its reply: until the file server is
// up the terminal server answers at once that there is none, and a try given up early would leave
// its late reply on the link, where the next request finds it and fails (on a loaded machine that
// was the program load's terminal record, read only once). `limit_ms` only makes a file server
// that never comes up fail the test: one started, or started again, on two busy cores takes many
// times the few seconds it takes alone.
inline bool file_server_answers(shell::CTSock& link, int limit_ms = 120000) {
    link.set_reply_wait_ms(shell::CTSock::kReplyWaitMs);
    const bool ready = testsupport::poll_for(
        [&] {
            std::uint8_t request[24];
            std::memset(request, ' ', sizeof request);
            platform::put_u16(request, 1);
            std::memcpy(request + 2, "001600", 6);
            std::uint8_t head[5] = {};
            std::uint8_t reply[2000];
            return link.FSRequest1(2, sizeof request, request, head, reply, sizeof reply) > 250;
        },
        limit_ms);
    return ready;
}

}  // namespace pos::engine::testing
