// The servers at the far end of the program's main link for the tests of the terminal's dialogs
// in the program: a file server of the test's own, or the demo site's real servers with the credit
// simulator as the site's credit program.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/byte_order.h"
#include "platform/socket.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/dialogs/tests/dialogs_in_program.h"
#include "terminal/dialogs/tests/file_server.h"
#include "terminal/engine/tests_e2e/demo_site_servers.h"
#include "terminal/shell/document/tests/scripted_server.h"
#include "common/hostlink/ctsock.h"

namespace pos::shell::testing {

// The program's main link answered by the test's file server.
class FileServerInTheProgram : public DialogsInTheProgram {
  protected:
    // The main link's server goes first: its thread answers from `files`.
    ~FileServerInTheProgram() override { main_link_server.reset(); }

    // Takes the program's main link once it connects; the file server answers it, or `script`
    // in its place.
    bool serve_main_link(ScriptedServer::Script script = {}) {
        if (!script) script = [this](const frames::CTermMsg& m) { return files.answer(m); };
        platform::TcpSocket conn;
        if (!process_until([&] { return host.accept(&conn); })) return false;
        conn.set_blocking(true);
        main_link_server = std::make_unique<ScriptedServer>(std::move(conn), std::move(script));
        return true;
    }

    FileServer files;
    std::unique_ptr<ScriptedServer> main_link_server;
};

// The demo site's servers: TKV_TS on a port of its own, which starts TKV_FS and the credit
// simulator installed as the site's credit program. The program's main link goes to it.
class CreditSiteInTheProgram : public DialogsInTheProgram {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(testsupport::built_path("termserver/program/TKV_TS")))
            GTEST_SKIP() << "TKV_TS is not built";
        ASSERT_TRUE(testsupport::make_demo_site(site.path()))
            << testsupport::read_file(site.path() / "make.out");
        ASSERT_TRUE(testsupport::install_credit_simulator(site.path()))
            << testsupport::read_file(site.path() / "install-creditsim.out");
        ts_port = testsupport::free_loopback_port();
        ASSERT_NE(ts_port, 0);
        // The servers' port replaces the fixture's own for them and for the program's main link.
        ::setenv("POS_PORT", std::to_string(ts_port).c_str(), 1);
        ASSERT_TRUE(engine::testing::start_terminal_server(ts, site.path() / "C" / "Pos", ts_port,
                                                           site.path() / "ts.out", {"POS_CONSOLE_STATUS=1"}));
        // The site is up once the file server has its data base open and the credit program polls.
        ASSERT_TRUE(testsupport::poll_for(
            [&] {
                const std::string out = console();
                return out.find("TKV_FS: site up") != std::string::npos &&
                       out.find("creditsim: answering") != std::string::npos;
            },
            60000))
            << console();
    }

    // What the servers and the credit simulator wrote.
    std::string console() const { return testsupport::read_file(site.path() / "ts.out"); }

    // The test's own link to the servers as terminal `address`, once the file server answers.
    bool connect_link(int address) {
        link.set_address(address);
        return testsupport::poll_for([&] { return link.Connect("127.0.0.1", ts_port, 500); }, 60000) &&
               engine::testing::file_server_answers(link);
    }

    // The record of `key` as the file server holds it, read over the test's link ("" when no
    // record came). A notice the servers left on the link may come first: the read is made again.
    std::string stored_record(const std::string& key) {
        std::string got;
        const bool came =
            testsupport::poll_for([&] { return (got = read_record(key)).size() >= 258; }, 60000);
        return came ? got : std::string();
    }

    std::uint16_t ts_port = 0;
    testsupport::SpawnedProgram ts{25000};
    CTSock link;

  private:
    std::string read_record(const std::string& key) {
        std::uint8_t request[24];
        std::memset(request, ' ', sizeof request);
        platform::put_u16(request, 1);
        std::memcpy(request + 2, key.data(), std::min<std::size_t>(key.size(), 22));
        std::uint8_t head[5] = {};
        std::uint8_t reply[300] = {};
        const int n = link.FSRequest1(2, sizeof request, request, head, reply, sizeof reply);
        if (n <= 0) return {};
        return std::string(reinterpret_cast<const char*>(reply), static_cast<std::size_t>(n));
    }
};

}  // namespace pos::shell::testing
