// The multiplexer simulator against a port opened in this process and against one whose lines go
// through the line socket, as the file server's ports in another program do.
#include "tools/printersim/mux_simulator.h"

#include <gtest/gtest.h>

#include <string>

#include "common/serial/serial_port_by_number.h"
#include "platform/registry.h"
#include "platform/serial_settings.h"
#include "platform/testsupport/temp_site.h"

namespace pos::tools {
namespace {

using platform::kMsCts;
using platform::kMsDsr;
using platform::kMsRlsd;

// RTS low then high, as a multiplexer port pulses it; the lines after it.
std::uint32_t pulse(serial::CSerialPort& port) {
    port.DropRTS();
    port.SetRTS();
    std::uint32_t bits = 0;
    port.GetModemLines(&bits);
    return bits;
}

class MuxSimulatorTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        mux = &sim.add_port("COM2", 4);
        ASSERT_TRUE(mux->ok());
        SimPrinter ready;
        mux->set_printer(1, ready);
        mux->set_printer(3, ready);
        SimPrinter busy;
        busy.ready = false;
        mux->set_printer(2, busy);
        auto& reg = platform::Registry::machine();
        ASSERT_TRUE(reg.write_string("Ports", "COM2", mux->device_path()));
        if (GetParam()) {
            ASSERT_TRUE(mux->serve_lines((site.path() / "com2.lines").string()));
            ASSERT_TRUE(reg.write_string("Ports", "COM2 Lines", "com2.lines"));
        } else {
            mux->keep_lines_here();
        }
        sim.start();
        ASSERT_EQ(port.Open(2, 9600, serial::kParityNone, 8, serial::kStopOne, serial::kFlowNone), 1);
        // Opening raised RTS, which a multiplexer takes as a pulse as any other: home first.
        for (int i = 0; i < 4 && !(pulse(port) & kMsRlsd); ++i) {
        }
        ASSERT_EQ(mux->selected_channel(), 1);
        mux->clear_pulses();
    }
    void TearDown() override {
        port.Close();
        sim.stop();
    }

    testsupport::TempSiteRoot site;
    MuxSimulator sim;
    SimulatedPort* mux = nullptr;
    serial::CSerialPort port;
};

TEST_P(MuxSimulatorTest, EachPulseStepsAChannelAndHomeRaisesCarrierDetect) {
    std::uint32_t bits = 0;
    ASSERT_TRUE(port.GetModemLines(&bits));
    EXPECT_EQ(bits, kMsDsr | kMsCts | kMsRlsd);
    EXPECT_EQ(pulse(port), kMsDsr);                     // channel 2: its printer is not ready
    EXPECT_EQ(pulse(port), kMsDsr | kMsCts);            // channel 3
    EXPECT_EQ(pulse(port), kMsDsr);                     // channel 4: no printer
    EXPECT_EQ(pulse(port), kMsDsr | kMsCts | kMsRlsd);  // back home
    EXPECT_EQ(mux->pulses(), 4);
    mux->set_ready(2, true);
    EXPECT_EQ(pulse(port), kMsDsr | kMsCts);
}

TEST_P(MuxSimulatorTest, BytesGoToTheChannelSelectedWhenTheyWereWritten) {
    // Many short runs, each followed at once by a switch: no byte may land on the next channel.
    std::string want1, want3;
    for (int i = 0; i < 200; ++i) {
        std::string a = "a" + std::to_string(i) + ";";
        std::string b = "b" + std::to_string(i) + ";";
        ASSERT_EQ(port.Write(a.data(), a.size()), a.size());
        want1 += a;
        pulse(port);
        pulse(port);
        ASSERT_EQ(port.Write(b.data(), b.size()), b.size());
        want3 += b;
        pulse(port);
        pulse(port);
    }
    EXPECT_EQ(mux->received(1), want1);
    EXPECT_EQ(mux->received(3), want3);
    EXPECT_EQ(mux->received(2), "");
}

TEST_P(MuxSimulatorTest, ACarrierFaultNeverShowsHome) {
    mux->set_carrier_fault(true);
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(pulse(port) & kMsRlsd);
}

INSTANTIATE_TEST_SUITE_P(Lines, MuxSimulatorTest, ::testing::Values(false, true), [](const auto& info) {
    return info.param ? "ThroughTheLineSocket" : "InThisProcess";
});

TEST(SimulatedPrinter, AtTheSerialPaceHoldsCtsOffWhileItsBufferIsFull) {
    testsupport::TempSiteRoot site;
    MuxSimulator sim;
    auto& direct = sim.add_port("COM1", 0);
    SimPrinter slow;
    slow.bytes_per_second = 960;
    slow.buffer_bytes = 64;
    direct.set_printer(0, slow);
    direct.keep_lines_here();
    ASSERT_TRUE(platform::Registry::machine().write_string("Ports", "COM1", direct.device_path()));
    serial::CSerialPort port;
    ASSERT_EQ(port.Open(1, 9600, serial::kParityNone, 8, serial::kStopOne, serial::kFlowNone), 1);
    std::string burst(200, 'x');
    ASSERT_EQ(port.Write(burst.data(), burst.size()), burst.size());
    direct.take_input();
    EXPECT_FALSE(direct.inputs() & kMsCts);
    EXPECT_FALSE(direct.inputs() & kMsRlsd);  // no multiplexer, no carrier
}

}  // namespace
}  // namespace pos::tools
