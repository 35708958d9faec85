// Printers that are not there yet, or go away: the site names its ports by the printer
// simulator's names (as the demo site does), and the simulator starts after the ticket, stops in
// the middle of the work and starts again on new pseudo-terminals. A ticket is kept until a printer
// takes it, printed once, and the console hears when printers go off and come back.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "fileserver/service/routing/remote_spool.h"
#include "fileserver/service/routing/routing_thread.h"
#include "common/serial/serial_line_bridge.h"
#include "platform/registry.h"
#include "platform/serial_names.h"
#include "platform/testsupport/temp_site.h"
#include "tools/printersim/printer_decoder.h"
#include "tools/printersim/printer_site.h"

namespace pos::routing::testing {
namespace {

// The grill (COM1 channel 1) backed up by the pizza station (COM1 channel 2), as the demo routes
// a burger.
const std::string kGrill = std::string("\\") + "\x11\x12\x12";

class PrinterComesAndGoes : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& reg = platform::Registry::machine();
        for (const std::string name : {"COM1", "COM2"}) {
            ASSERT_TRUE(reg.write_string(platform::kPortsKey, name, tools::sim_device_name(name)));
            ASSERT_TRUE(reg.write_string(platform::kPortsKey, name + serial::kLinesValueSuffix,
                                         tools::sim_lines_name(name)));
        }
        RoutingOutputs out;
        out.now_ms = [this] { return clock_ms.load(); };
        out.show = [this](int kind, std::string_view text) {
            std::lock_guard lock(mu);
            shown.push_back(std::to_string(kind) + ":" + std::string(text));
        };
        out.log = [](std::string_view) {};
        out.console = [this](std::string_view line) {
            std::lock_guard lock(mu);
            console.emplace_back(line);
        };
        spool.set_outputs(out);
        worker.set_outputs(out);
        worker.set_pause([](int) {});
        ASSERT_TRUE(spool.prepare());
        std::array<int, kRemotePrinters> ports{};
        ports[1] = 1;  // printer 2, the grill
        ports[3] = 2;  // printer 4, the bar
        worker.configure(ports);
        worker.open_ports();
    }

    // The simulator of the demo's wiring: COM1 with a multiplexer of two channels, COM2 alone.
    void start_simulator() {
        sim = std::make_unique<tools::PrinterSite>(
            std::vector<tools::PortWiring>{{"COM1", 2, {}}, {"COM2", 0, {{0, 16}}}}, std::filesystem::path());
        std::ostringstream out;
        ASSERT_TRUE(sim->start(out)) << sim->error();
    }
    void stop_simulator() {
        std::ostringstream out;
        sim->stop(out);
        sim.reset();
    }
    std::string grill() { return sim->simulator().port("COM1")->received(1); }
    void put(int printer, const std::string& text) {
        ASSERT_TRUE(spool.put_text(printer, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    void pass_at(double seconds) {
        clock_ms = static_cast<std::int64_t>(seconds * 1000);
        worker.run_pass();
    }
    std::vector<std::string> console_lines() {
        std::lock_guard lock(mu);
        return console;
    }
    bool was_shown(const std::string& text) {
        std::lock_guard lock(mu);
        for (auto& s : shown)
            if (s == text) return true;
        return false;
    }

    testsupport::TempSiteRoot site;
    RemoteSpool spool;
    CRoutingThread worker{spool};
    std::unique_ptr<tools::PrinterSite> sim;
    std::atomic<std::int64_t> clock_ms{0};
    std::mutex mu;
    std::vector<std::string> shown;
    std::vector<std::string> console;
};

TEST_F(PrinterComesAndGoes, ATicketSentBeforeTheSimulatorStartsIsKeptAndPrintedOnceWhenItComes) {
    // The site names ports whose devices are not there: nothing else is tried.
    EXPECT_EQ(platform::serial_device_path("COM1"), (site.path() / "run/printersim-COM1.tty").string());
    put(2, kGrill + "FIRST TICKET");
    pass_at(0);
    EXPECT_EQ(worker.line_state(1, 1).kind, LineState::kOff);
    EXPECT_EQ(worker.line_state(1, 2).kind, LineState::kOff);
    EXPECT_TRUE(spool.has_work(2));
    const std::vector<std::string> off = {"PR OFF:   1:01   ", "PR OFF:   1:01   1:02   "};
    EXPECT_EQ(console_lines(), off);
    for (double t : {0.5, 5.0, 10.0, 16.0}) pass_at(t);
    EXPECT_TRUE(was_shown("2:PR OFF:   1:01   1:02   "));
    EXPECT_TRUE(spool.has_work(2));
    EXPECT_EQ(console_lines(), off);  // told once, not on every pass

    start_simulator();
    pass_at(17);
    EXPECT_EQ(grill(), "FIRST TICKET");
    EXPECT_FALSE(spool.has_work(2));
    // Both were off for want of their port only: both are ready with it.
    EXPECT_EQ(worker.line_state(1, 1).kind, LineState::kReady);
    EXPECT_EQ(worker.line_state(1, 2).kind, LineState::kReady);
    EXPECT_EQ(console_lines().size(), 3u);
    EXPECT_EQ(console_lines().back(), "remote printers ready again");
    for (double t : {18.0, 19.0, 33.0}) pass_at(t);
    EXPECT_EQ(grill(), "FIRST TICKET");
    EXPECT_TRUE(was_shown("2:" + std::string(80, ' ')));
}

// The simulator quits while the grill prints a ticket and a new one starts later: what the first took is not
// printed again, the rest waits for the second.
TEST_F(PrinterComesAndGoes, ASimulatorThatQuitsInMidTicketLeavesTheRestForTheNextOne) {
    start_simulator();
    sim->simulator().port("COM1")->accept_more(1, 10);
    put(2, kGrill + "0123456789ABCDEFGHIJ");
    pass_at(0);
    EXPECT_EQ(grill(), "0123456789");
    stop_simulator();

    pass_at(1);
    EXPECT_EQ(worker.line_state(1, 1).kind, LineState::kOff);
    EXPECT_FALSE(worker.port_object(1)->IsPortOpen());
    EXPECT_TRUE(spool.has_work(2));
    put(2, kGrill + "SECOND");
    pass_at(20);
    pass_at(45);  // long past every time rule: still kept
    EXPECT_TRUE(spool.has_work(2));
    EXPECT_EQ(console_lines(), (std::vector<std::string>{"PR OFF:   1:01   ", "PR OFF:   1:01   1:02   "}));

    start_simulator();  // on a new pseudo-terminal (the number may be the old one's again)
    pass_at(46);
    EXPECT_EQ(grill(), "ABCDEFGHIJSECOND");
    EXPECT_FALSE(spool.has_work(2));
    EXPECT_EQ(console_lines().back(), "remote printers ready again");
}

// A printer whose paper is out, with no other location for its tickets, keeps its ticket
// however long, and another printer's ticket on another port goes on meanwhile.
TEST_F(PrinterComesAndGoes, APrinterOffForMinutesKeepsItsTicketAndTheOthersPrint) {
    start_simulator();
    sim->simulator().port("COM1")->set_ready(1, false);
    put(2, std::string("\\") + "\x11\x11\x11" + "BURGER");
    put(4, std::string("\\") + "\x20\x20\x20" + "COLA");
    pass_at(0);
    EXPECT_EQ(sim->simulator().port("COM2")->received(0), "COLA");
    pass_at(20);
    EXPECT_EQ(worker.line_state(1, 1).kind, LineState::kOff);
    EXPECT_EQ(console_lines(), (std::vector<std::string>{"PR OFF:   1:01   "}));
    for (double t = 21; t < 300; t += 30) pass_at(t);
    EXPECT_TRUE(spool.has_work(2));
    EXPECT_EQ(grill(), "");
    sim->simulator().port("COM1")->set_ready(1, true);
    pass_at(300);
    EXPECT_EQ(grill(), "BURGER");
    EXPECT_EQ(console_lines().back(), "remote printers ready again");
}

}  // namespace
}  // namespace pos::routing::testing
