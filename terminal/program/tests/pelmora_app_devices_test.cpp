// The program put together as main puts it together, with an engine of the test's own on the real
// bridge, and the device simulator on the site's ports: the engine's PIN pad and reply-line
// requests go through the window side and the document to the devices and their answers back.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>

#include "platform/socket.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/shell/devices/pin_pad_frame.h"
#include "terminal/shell/window/pelmora_app.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"
#include "tools/devicesim/device_site.h"

namespace pos::shell {
namespace {

using testing::process_until;

class PelmoraAppDevicesTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    PelmoraAppDevicesTest() : port(testsupport::free_loopback_port()) {
        site.mkdir("C/Pos");
        ::setenv("POS_PORT", std::to_string(port).c_str(), 1);
        EXPECT_TRUE(host.listen(port, 5, "127.0.0.1"));
        host.set_blocking(false);
    }
    ~PelmoraAppDevicesTest() override { ::unsetenv("POS_PORT"); }

    testsupport::TempSiteRoot site;
    std::uint16_t port;
    platform::TcpSocket host;
    testing::AnsweredMessageBoxes boxes;
};

std::string take_text(EngineBridge& b) {
    char text[200] = {};
    b.take_bridge_text(text, sizeof text - 1);
    return text;
}

TEST_F(PelmoraAppDevicesTest, PinPadAndReplyLineRequestsReachTheDevicesAndComeBack) {
    tools::DeviceSite sim(tools::DeviceWiring{"", "COM2", "", "COM1"});
    std::ostringstream sim_out;
    ASSERT_TRUE(sim.start(sim_out)) << sim.error();

    std::atomic<int> stage{0};
    std::string pin_reply, line_reply;
    AppParts p;
    p.screen = {800, 600};
    p.computer_name = "TERM04";
    p.run_engine = [&](EngineBridge& b, RecordTable&) {
        b.bios_request(REQ_PINPAD_OPERATION, 2, 1);  // on line on COM2
        b.put_bridge_text("ENTER PIN", 9);
        b.bios_request(REQ_PINPAD_DISPLAY, 0, 0);
        b.bios_request(REQ_PINPAD_OPERATION, 2, 2);  // PIN entry
        stage = 1;
        while (stage.load() < 2) ::usleep(2000);  // the customer types the PIN
        b.bios_request(REQ_PINPAD_OPERATION, 2, 3);
        pin_reply = take_text(b);
        b.bios_request(REQ_PINPAD_OPERATION, 2, 4);  // reset
        b.bios_request(REQ_READ_COM, 1, 3000);
        line_reply = take_text(b);
        stage = 3;
    };
    CPelmoraApp app(std::move(p));
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(process_until([&] { return stage.load() == 1; }));
    EXPECT_EQ(sim.pad()->display(), "ENTER PIN");
    sim.command("pin 2468", sim_out);
    sim.command("line 4111111111111111", sim_out);
    stage = 2;
    ASSERT_TRUE(process_until([&] { return stage.load() == 3; }));
    EXPECT_EQ(pin_reply, tools::SimPinPad::pin_block("2468"));
    EXPECT_EQ(line_reply, "4111111111111111\r");
    // What the pad heard, in order: the on-line sequence, the display, the PIN entry, the ACK of
    // the PIN's frame and the reset.
    std::string want;
    for (const char* t : {"72", "Q41", "Z71", "Z8", "Z2\x1A----ON LINE-----", "Z2\x1A" "ENTER PIN", "Q40", "Q1"})
        want += pin_pad_frame(t);
    want += std::string(1, static_cast<char>(kAck));
    for (const char* t : {"72", "Q41", "Z71"}) want += pin_pad_frame(t);
    EXPECT_EQ(sim.pad()->received(), want);
    EXPECT_TRUE(boxes.texts.empty());
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
}

}  // namespace
}  // namespace pos::shell
