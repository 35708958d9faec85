// The demo site under a temporary root with a free port for its terminal server, for the
// terminal shell's end-to-end tests (TKV_TS starts TKV_FS from the site's C:\Pos).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"

namespace pos::shell::testing {

namespace fs = std::filesystem;
using testsupport::built_path;

class DemoSiteShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(built_path("termserver/program/TKV_TS"))) GTEST_SKIP() << "TKV_TS is not built";
        ASSERT_TRUE(testsupport::make_demo_site(site.path())) << testsupport::read_file(site.path() / "make.out");
        port = testsupport::free_loopback_port();
        ASSERT_NE(port, 0);
        ::setenv("POS_PORT", std::to_string(port).c_str(), 1);
    }
    void TearDown() override { ::unsetenv("POS_PORT"); }

    fs::path pos_dir() const { return site.path() / "C" / "Pos"; }
    bool start_ts(testsupport::SpawnedProgram& ts) const {
        testsupport::SpawnOptions o;
        o.cwd = pos_dir();
        o.env_extra = {"POS_PORT=" + std::to_string(port)};
        o.output = site.path() / "ts.out";
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        return ts.start(pos_dir() / "TKV_TS", o);
    }

    testsupport::TempSiteRoot site;
    std::uint16_t port = 0;
};

}  // namespace pos::shell::testing
