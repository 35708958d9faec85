// The engine as terminal 4 of the demo site, for the end-to-end tests: the site laid out, the real
// TKV_TS (which starts TKV_FS) on a free port, the host link connected once the file server
// answers, and the program load run with the order-open screen ending it at once.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/labor/time_clock_actions.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/main_loop.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/loop/seam_install.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/tests_e2e/demo_site_servers.h"
#include "terminal/engine/tests_e2e/host_link_bridge.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"

namespace pos::engine::testing {

// The main loop from the program load, each of `steps` typed once the engine waits with nothing
// queued, as a person touches the next key after the screen answered the last one; the loop ends
// when the keys have run out.
inline void run_main_loop_with_keys(Engine& engine, ScriptedBridge& bridge, const std::vector<std::string>& steps) {
    std::size_t next = 0;
    int idle_reads = 0;
    bridge.on_request = [&](ScriptedBridge& b, const BridgeCall& c) {
        if (c.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() != 0 || next >= steps.size()) return;
        if (++idle_reads < 5) return;
        idle_reads = 0;
        b.type(steps[next++]);
    };
    bridge.stop_after_empty_reads(200);
    EXPECT_THROW(run_main_loop(engine), shell::engine_abort);
    ASSERT_EQ(next, steps.size());
}

class DemoSiteEngineTest : public ::testing::Test {
  protected:
    // `server_env`: more of TKV_TS's environment (e.g. its console lines); `credit_program`: the
    // credit simulator as the site's credit program, up once it polls.
    void start_site(const std::vector<std::string>& server_env = {}, bool credit_program = false) {
        ASSERT_TRUE(testsupport::make_demo_site(site.path())) << testsupport::read_file(site.path() / "make.out");
        if (credit_program) {
            ASSERT_TRUE(testsupport::install_credit_simulator(site.path()))
                << testsupport::read_file(site.path() / "install-creditsim.out");
        }
        port = testsupport::free_loopback_port();
        ASSERT_TRUE(start_terminal_server(ts, pos_dir, port, site.path() / "ts.out", server_env));
        link.set_address(4);
        ASSERT_TRUE(testsupport::poll_for([&] { return link.Connect("127.0.0.1", port, 500); }, 30000));
        ASSERT_TRUE(file_server_answers(link)) << testsupport::read_file(site.path() / "ts.out");
        if (credit_program) {
            ASSERT_TRUE(testsupport::poll_for(
                [&] { return testsupport::read_file(site.path() / "ts.out").find("creditsim") != std::string::npos; },
                30000))
                << testsupport::read_file(site.path() / "ts.out");
        }
        bridge.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 4);
        loop_seams(engine).open_order_screen = [](Engine&, std::int16_t, std::uint16_t& stop) { stop = 1; };
        run_engine(engine);
        loop_seams(engine).open_order_screen = LoopSeams{}.open_order_screen;
    }

    void TearDown() override {
        ts.signal(SIGTERM);
        EXPECT_EQ(ts.wait_exit(40000), 0);
    }

    // A record of the site's data base as the file server reads it out (258 bytes, the key padded
    // to 22 characters); empty when it holds none.
    std::string stored_record(std::string key) {
        key.resize(22, ' ');
        std::int16_t out = 1;
        read_server_record(engine, key.c_str(), 1, out);
        if (out != 0) return {};
        return std::string(reinterpret_cast<const char*>(engine.state.server.record), 258);
    }
    // The demo's manager 9999 signed on at terminal 4: his record in the operator record area.
    void sign_on_manager_9999() {
        const std::string manager = stored_record("199999            0002");
        ASSERT_EQ(manager.size(), 258u);
        std::memcpy(engine.state.orders.employee, manager.data(), manager.size());
        std::memcpy(engine.state.order.employee_number, "9999", 4);
        engine.state.order.employee_level = 9;
        engine.state.orders.order_class = 9;
    }
    // A time-and-attendance choice of the manager's on the keys typed, its boxes answered OK.
    void run_manager_clock(std::int16_t choice, const std::string& keys) {
        bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
        bridge.type(keys);
        run_time_and_attendance(engine, choice);
    }
    // The employee off shift: clocked off at 08:00 on 1 March by choice 11 when on (the demo's
    // records may stand either way).
    void clock_off_if_on(const std::string& number) {
        const std::string before = stored_record("19" + number);
        ASSERT_EQ(before.size(), 258u);
        if (record_word(before, 246) + record_word(before, 250) == 0)
            run_manager_clock(11, number +
                                      "0800"
                                      "0301"
                                      "\x14");
    }
    static std::int16_t record_word(const std::string& r, std::size_t at) {
        return platform::get_i16(reinterpret_cast<const std::uint8_t*>(r.data()) + at);
    }
    // The records of a kind (byte 8) of the day's ORDER.QUE, in their order.
    std::vector<std::string> queued_records(char kind) {
        const std::string queue = site_file(pos_dir, "ORDER.QUE");
        std::vector<std::string> out;
        for (std::size_t at = 128; at + 128 <= queue.size() && queue[at] != 0x1A; at += 128)
            if (queue[at + 8] == kind) out.push_back(queue.substr(at, 128));
        return out;
    }

    testsupport::TempSiteRoot site;
    std::filesystem::path pos_dir = site.path() / "C" / "Pos";
    std::uint16_t port = 0;
    testsupport::SpawnedProgram ts;
    shell::CTSock link;
    HostLinkBridge bridge{link};
    FakeEngineClock clock{2024, 3, 1, 10, 0, 0};
    InstalledEngine engine{bridge, clock};
};

}  // namespace pos::engine::testing
