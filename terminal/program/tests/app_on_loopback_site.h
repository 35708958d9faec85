// What the tests of the assembled program share: a site of their own, the terminal server's port
// on the loopback with a host listening on it (no server answers: the program's link waits), and
// message boxes answered as they come.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/socket.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/shell/window/pelmora_app.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell::testing {

class AppOnLoopbackSite : public ::testing::Test, protected QtApplicationFirst {
  protected:
    AppOnLoopbackSite() : port(testsupport::free_loopback_port()) {
        site.mkdir("C/Pos");
        ::setenv("POS_PORT", std::to_string(port).c_str(), 1);
        EXPECT_TRUE(host.listen(port, 5, "127.0.0.1"));
        host.set_blocking(false);
    }
    ~AppOnLoopbackSite() override { ::unsetenv("POS_PORT"); }

    // The program's parts as terminal 4 on an 800 x 600 screen, with `engine` as its engine.
    static AppParts parts(EngineEntry engine) {
        AppParts p;
        p.run_engine = std::move(engine);
        p.screen = {800, 600};
        p.computer_name = "TERM04";
        return p;
    }

    testsupport::TempSiteRoot site;
    std::uint16_t port;
    platform::TcpSocket host;
    AnsweredMessageBoxes boxes;
};

}  // namespace pos::shell::testing
