// The device simulator against the terminal's own drivers, both in this process: the site's
// "Ports" lead the terminal's port slots, PIN pad and pole display to the simulated devices.
#include "tools/devicesim/device_site.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/shell/devices/document_devices.h"
#include "terminal/shell/devices/pin_pad.h"

namespace pos::tools {
namespace {

class NoPause : public shell::DevicePause {
  public:
    void pause_ms(int) override {}
};

std::string text_of(const shell::BridgeText& b) { return reinterpret_cast<const char*>(b.bytes().data()); }

class DeviceSiteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::ostringstream out;
        ASSERT_TRUE(sim.start(out)) << sim.error();
    }
    // Waits (up to a generous ceiling) for what the simulator shows.
    template <typename F>
    bool eventually(F f) {
        return testsupport::poll_for(f, 60000);
    }
    testsupport::TempSiteRoot site;
    DeviceSite sim{DeviceWiring{"COM4", "COM2", "COM5", "COM1", ""}};
    NoPause pause;
    shell::DocumentDevices devices{pause, shell::DeviceHooks{}};
};

TEST_F(DeviceSiteTest, TheSitesPortsLeadToTheSimulatorWhileItRunsAndBackAfter) {
    auto& reg = platform::Registry::machine();
    DeviceSite other{DeviceWiring{"", "", "", "COM1", ""}};
    std::ostringstream out;
    EXPECT_FALSE(other.start(out));  // one simulator for a site
    EXPECT_EQ(reg.read_string("Ports", "COM4"), "run/devicesim-COM4.tty");
    sim.stop();
    EXPECT_EQ(reg.read_string("Ports", "COM4"), std::nullopt);
    // A port the site gives the printer simulator (its device and its line socket) is the device
    // simulator's while it runs, and the printer simulator's again after.
    reg.write_string("Ports", "COM3", "run/printersim-COM3.tty");
    reg.write_string("Ports", "COM3 Lines", "run/printersim-COM3.lines");
    {
        DeviceSite scale{DeviceWiring{"COM3", "", "", "", ""}};
        ASSERT_TRUE(scale.start(out)) << scale.error();
        EXPECT_EQ(reg.read_string("Ports", "COM3"), "run/devicesim-COM3.tty");
        EXPECT_EQ(reg.read_string("Ports", "COM3 Lines"), std::nullopt);
        shell::BridgeText buffer;
        devices.port_slots().ReadScale(3, buffer);
        EXPECT_EQ(text_of(buffer), "  1.25 LB\r\x03");
    }
    EXPECT_EQ(reg.read_string("Ports", "COM3"), "run/printersim-COM3.tty");
    EXPECT_EQ(reg.read_string("Ports", "COM3 Lines"), "run/printersim-COM3.lines");
}

TEST_F(DeviceSiteTest, TheScaleAnswersTheTerminalsReadAsTheCommandsSay) {
    struct Case {
        const char* command;
        std::string reply;  // the buffer after request 8's read
    } cases[] = {
        {"weight 1.25", std::string("  1.25 LB\r\x03")},
        {"settle 1.20 1.22", std::string("  1.20 LB\r\x03")},
        {"", std::string("  1.22 LB\r\x03")},
        {"", std::string("  1.22 LB\r\x03")},
        {"silence", std::string("")},
    };
    std::ostringstream out;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        sim.command(c.command, out);
        shell::BridgeText buffer;
        devices.port_slots().ReadScale(4, buffer);
        EXPECT_EQ(text_of(buffer), c.reply);
    }
}

TEST_F(DeviceSiteTest, ThePadShowsTheDisplayAndSendsAPinBlockThatIsNotThePin) {
    shell::BridgeText buffer;
    devices.PinPadRequest(2, shell::DocumentDevices::kPadGoOnline, buffer);
    ASSERT_EQ(devices.pin_pad().IsOnline(), 1);
    devices.PinPadShow("TOTAL 12.50");
    ASSERT_TRUE(eventually([&] { return sim.pad()->display() == "TOTAL 12.50"; }));
    std::ostringstream out;
    struct Case {
        const char* before;  // a command ahead of the PIN
        std::string reply;
    } cases[] = {
        {"", SimPinPad::pin_block("4321")},
        {"badcheck", SimPinPad::pin_block("4321")},  // NAKed and sent again
        {"eot", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        sim.command(c.before, out);
        sim.command("pin 4321", out);
        devices.PinPadRequest(2, shell::DocumentDevices::kPadReadPin, buffer);
        EXPECT_EQ(text_of(buffer), c.reply);
        EXPECT_EQ(text_of(buffer).find("4321"), std::string::npos);
    }
}

TEST_F(DeviceSiteTest, ADebitRequestIsAnsweredWithTheKeySerialAndTheBlockAndShownByTheCardsLastFour) {
    shell::CPinPad pad(2);
    ASSERT_EQ(pad.IsOnline(), 1);
    EXPECT_EQ(pad.Send("704111111111111111\x1C"
                       "D   12.34"),
              1);
    std::ostringstream out;
    sim.command("pin 4321", out);
    const std::string reply = pad.ReadReply();
    EXPECT_EQ(reply, "0FFFF012345" + SimPinPad::pin_block("4321"));
    EXPECT_EQ(reply.find("4321"), std::string::npos);
    // The next PIN, without a debit request, is the PIN entry's again.
    sim.command("pin 4321", out);
    EXPECT_EQ(pad.ReadPinReply(), SimPinPad::pin_block("4321"));
    sim.look(out);
    EXPECT_NE(out.str().find("70 debit request, card ending 1111"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("4111111111111111"), std::string::npos) << out.str();
}

TEST_F(DeviceSiteTest, ThePoleShowsItsTwoLinesAndTheReplyLineSendsATypedLine) {
    devices.ShowPoleText("CLASSIC BURGER          8.95", 5);
    // The second line comes after the first: wait for both, as a person watching the display does.
    EXPECT_TRUE(eventually([&] {
        return sim.pole()->line(1) == "CLASSIC BURGER      " && sim.pole()->line(2) == "    8.95            ";
    }));
    EXPECT_EQ(sim.pole()->line(1), "CLASSIC BURGER      ");
    EXPECT_EQ(sim.pole()->line(2), "    8.95            ");
    std::ostringstream out;
    sim.command("line 4111111111111111", out);
    shell::BridgeText buffer;
    devices.port_slots().ReadComReply(1, buffer);
    EXPECT_EQ(text_of(buffer), "4111111111111111\r");
}

}  // namespace
}  // namespace pos::tools
