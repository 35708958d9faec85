// The remote printer spool and the routing worker on a temporary site whose COM ports are
// pseudo-terminals of the printer simulator (their lines kept through the line socket, as for the
// file server). The worker's passes run directly on a clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "fileserver/service/routing/remote_spool.h"
#include "fileserver/service/routing/routing_thread.h"
#include "platform/testsupport/temp_site.h"
#include "tools/printersim/mux_simulator.h"
#include "tools/printersim/testsupport/site_ports.h"

namespace pos::routing::testing {

// Builds location prefixes and gives the routing tests a spool and a worker wired to simulated COM
// ports. A test puts text into a printer's ring, moves the clock and runs one pass with pass_at,
// then looks at what the simulated printers received. Messages shown and lines logged gather in
// two lists under one mutex. Time limits are reached through the seconds handed to pass_at, not by
// waiting.
inline std::string prefix(std::initializer_list<int> locations) {
    std::string s = "\\";
    for (int b : locations) s += static_cast<char>(b);
    return s;
}

// COM1 channel 3, three times.
inline std::string kPrefix13() {
    return prefix({0x13, 0x13, 0x13});
}

class RoutingFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tools::testing::wire_site_ports(sim, site.path()));
        sim.start();
        RoutingOutputs out;
        out.now_ms = [this] { return clock_ms.load(); };
        out.show = [this](int kind, std::string_view text) {
            std::lock_guard lock(mu);
            shown.push_back(std::to_string(kind) + ":" + std::string(text));
        };
        out.log = [this](std::string_view line) {
            std::lock_guard lock(mu);
            logged.push_back(std::string(line));
        };
        spool.set_outputs(out);
        worker.set_outputs(out);
        // Pauses return at once, so a pass does not wait in real time.
        worker.set_pause([](int) {});
        ASSERT_TRUE(spool.prepare());
        std::array<int, kRemotePrinters> ports{};
        ports.fill(0);
        // The array index is the printer number less one: printer 1 gets COM1, printer 2 COM2, and
        // so on in turn. Printers 11 to 20 keep port 0, which leaves ten in service.
        for (int p = 0; p < 10; ++p) ports[static_cast<std::size_t>(p)] = p % 2 + 1;
        worker.configure(ports);
        worker.open_ports();
    }
    void TearDown() override { sim.stop(); }

    tools::SimulatedPort& com(int n) { return *sim.port("COM" + std::to_string(n)); }
    void put(int printer, const std::string& text) {
        // A failed ASSERT leaves only this helper; the calling test is marked failed but goes on.
        ASSERT_TRUE(spool.put_text(printer, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    // One pass at the given second.
    void pass_at(double seconds) {
        clock_ms = static_cast<std::int64_t>(seconds * 1000);
        worker.run_pass();
    }
    std::vector<std::string> shown_texts() {
        std::lock_guard lock(mu);
        return shown;
    }
    int logged_with(const std::string& part) {
        std::lock_guard lock(mu);
        int n = 0;
        // Counts matching lines, not matches within a line.
        for (auto& l : logged) n += l.find(part) != std::string::npos;
        return n;
    }
    std::vector<std::string> logged_lines() {
        std::lock_guard lock(mu);
        return logged;
    }
    void clear_logged() {
        std::lock_guard lock(mu);
        logged.clear();
    }
    bool was_shown(const std::string& text) {
        // Takes no lock itself: shown_texts already does, and a std::mutex must not be locked
        // twice by one thread.
        for (auto& s : shown_texts())
            if (s.find(text) != std::string::npos) return true;
        return false;
    }

    testsupport::TempSiteRoot site;
    tools::MuxSimulator sim;
    RemoteSpool spool;
    // Declared after the spool it refers to, so it is destroyed first.
    CRoutingThread worker{spool};
    std::atomic<std::int64_t> clock_ms{1000};
    std::mutex mu;
    std::vector<std::string> shown;
    std::vector<std::string> logged;
};

}  // namespace pos::routing::testing
