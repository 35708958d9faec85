// Runs the real TKV_TS on a temporary site with the stand-in server programs installed as
// C:\Pos\TKV_FS and C:\Pos\TKV_CR, on a free loopback port (POS_PORT). Everything started is
// stopped by its process id; readiness is polled for, never slept for.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "common/frames/term_msg.h"
#include "common/frames/testsupport/frame_peer.h"

namespace pos::ts::e2e {

using namespace pos::frames;

namespace fsys = std::filesystem;

inline bool poll_for(const std::function<bool()>& done, int limit_ms = 60000) {
    return testsupport::poll_for(done, limit_ms);
}

// Closed as an operator would close it (it then stops its own server programs); killed only
// when it does not end.
class Spawned : public testsupport::SpawnedProgram {
  public:
    Spawned() : SpawnedProgram(25000) {}
    bool start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env_extra, const fsys::path& stderr_file) {
        testsupport::SpawnOptions o;
        o.args = args;
        o.env_extra = env_extra;
        o.output = stderr_file;
        return SpawnedProgram::start(program, o);
    }
};

// A terminal speaking raw frames.
class Link : public FramePeer {
  public:
    bool receive(CTermMsg& out, int limit_ms = 60000) { return FramePeer::receive(out, limit_ms); }
};

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        install("TKV_FS");
        install("TKV_CR");
        port = testsupport::free_loopback_port();
        ASSERT_NE(port, 0);
    }

    void install(const std::string& name) {
        fsys::path target = site.mkdir("C/Pos") / name;
        fsys::copy_file(POS_TS_STANDIN, target, fsys::copy_options::overwrite_existing);
        fsys::permissions(target, fsys::perms::owner_all, fsys::perm_options::add);
    }

    // Starts TKV_TS and waits until it accepts connections.
    void start_ts(Spawned& ts, const std::vector<std::string>& args = {}, std::vector<std::string> env = {},
                  const char* stderr_name = "ts.stderr") {
        env.push_back("POS_PORT=" + std::to_string(port));
        ASSERT_TRUE(ts.start(POS_TKV_TS, args, env, site.path() / stderr_name));
        ASSERT_TRUE(poll_for([&] {
            platform::TcpSocket s;
            return s.connect("127.0.0.1", port, 200);
        })) << "TKV_TS never listened; stderr: " << site.read(stderr_name);
    }

    fsys::path standin(const std::string& file) const { return site.path() / "standin" / file; }
    bool standin_has(const std::string& file) const { return fsys::exists(standin(file)); }
    std::string standin_read(const std::string& file) const { return testsupport::read_file(standin(file)); }

    testsupport::TempSiteRoot site;
    std::uint16_t port = 0;
};

}  // namespace pos::ts::e2e
