// The program put together as main puts it together, with an engine of the test's own on the real
// bridge, and the device simulator on the site's ports: the engine's PIN pad and reply-line
// requests go through the window side and the document to the devices and their answers back.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>

#include "platform/byte_order.h"
#include "platform/registry.h"
#include "platform/socket.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/program/tests/app_on_loopback_site.h"
#include "terminal/shell/devices/pin_pad_frame.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"
#include "tools/devicesim/device_site.h"
#include "tools/devicesim/library_host.h"

namespace pos::shell {
namespace {

using testing::process_until;

class PelmoraAppDevicesTest : public testing::AppOnLoopbackSite {};

std::string take_text(EngineBridge& b) {
    char text[200] = {};
    b.take_bridge_text(text, sizeof text - 1);
    return text;
}

TEST_F(PelmoraAppDevicesTest, PinPadAndReplyLineRequestsReachTheDevicesAndComeBack) {
    tools::DeviceSite sim(tools::DeviceWiring{"", "COM2", "", "COM1", ""});
    std::ostringstream sim_out;
    ASSERT_TRUE(sim.start(sim_out)) << sim.error();

    std::atomic<int> stage{0};
    std::string pin_reply, line_reply;
    AppParts p = parts({});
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

// The simulated POS device and USB drawer libraries, named by the site as the demo site names
// them, driven by the device simulator: the reader that devicesim brings on line is there within
// the key view's start-up, a swipe reaches the engine's read as the card's tracks, a swipe on the
// locked reader brings nothing, and the USB drawer opens and stands open until devicesim closes it.
TEST_F(PelmoraAppDevicesTest, TheSimulatedLibrariesServeTheCardReaderAndTheUsbDrawer) {
    ASSERT_TRUE(platform::Registry::machine().write_string("Libraries", "aiplib32.dll", POS_SIM_POSDEVICE_LIBRARY));
    ASSERT_TRUE(platform::Registry::machine().write_string("Libraries", "MSPOS_USB.dll", POS_SIM_USBDRAWER_LIBRARY));
    tools::DeviceSite sim(tools::DeviceWiring{});
    std::vector<tools::PosDeviceSpec> on_line;
    ASSERT_TRUE(tools::parse_pos_devices("5,13", on_line));
    sim.serve_libraries(on_line);
    std::ostringstream sim_out;
    ASSERT_TRUE(sim.start(sim_out)) << sim.error();

    const std::string track1 = "B4111111111111111^BROWN/MARY^2812";
    const std::string track2 = "4111111111111111=2812101";
    std::atomic<int> stage{0};
    int enable = -1, read = -1, disable = -1, read_locked = -1, opened = -1, open_status = -1, closed_status = -1;
    std::string record(372, '\0');
    AppParts p = parts({});
    p.run_engine = [&](EngineBridge& b, RecordTable&) {
        enable = b.bios_request(REQ_MSR_ENABLE, 0, 0);
        stage = 1;
        while (stage.load() < 2) ::usleep(2000);  // the card is swiped
        read = b.bios_request(REQ_MSR_READ, 0, 0);
        b.get_bridge_text(record.data(), record.size());
        disable = b.bios_request(REQ_MSR_DISABLE, 0, 0);
        stage = 3;
        while (stage.load() < 4) ::usleep(2000);  // a second card, on the locked reader
        read_locked = b.bios_request(REQ_MSR_READ, 0, 0);
        opened = b.bios_request(REQ_OPEN_USB_DRAWER, 3, 0);
        open_status = b.bios_request(REQ_USB_DRAWER_STATUS, 3, 0);
        stage = 5;
        while (stage.load() < 6) ::usleep(2000);  // devicesim closes the drawer
        closed_status = b.bios_request(REQ_USB_DRAWER_STATUS, 3, 0);
        stage = 7;
    };
    {
        CPelmoraApp app(std::move(p));
        ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
        // On line within the key view's asks at the start.
        EXPECT_TRUE(app.frame().key_view().card_reader_online());
        ASSERT_TRUE(process_until([&] { return stage.load() == 1; }));
        sim.command("swipe " + track1 + "|" + track2 + "|", sim_out);
        ASSERT_TRUE(process_until([&] { return app.pos_device_window()->devices().card_data_count() > 0; }));
        stage = 2;
        ASSERT_TRUE(process_until([&] { return stage.load() == 3; }));
        sim.command("swipe |5500000000000004=2901|", sim_out);
        // The library drops the second swipe: the reader was locked after the first.
        ASSERT_TRUE(process_until([&] {
            sim.look(sim_out);
            return sim_out.str().find("swipe dropped") != std::string::npos;
        })) << sim_out.str();
        stage = 4;
        ASSERT_TRUE(process_until([&] { return stage.load() == 5; }));
        sim.look(sim_out);
        ASSERT_NE(sim.libraries(), nullptr);
        EXPECT_TRUE(sim.libraries()->drawer_open(0)) << sim_out.str();
        sim.command("usbclose 0", sim_out);
        stage = 6;
        ASSERT_TRUE(process_until([&] { return stage.load() == 7; }));
        app.Close();
        ASSERT_TRUE(process_until([&] { return app.closed(); }));
    }
    sim.look(sim_out);
    EXPECT_EQ(enable, 1);
    EXPECT_EQ(read, 1);
    const auto* b = reinterpret_cast<const std::uint8_t*>(record.data());
    // Three 32-bit lengths, then the three tracks of 120 bytes each.
    EXPECT_EQ(platform::get_i32(b + 0), static_cast<std::int32_t>(track1.size()));
    EXPECT_EQ(platform::get_i32(b + 4), static_cast<std::int32_t>(track2.size()));
    EXPECT_EQ(platform::get_i32(b + 8), 0);
    EXPECT_EQ(record.substr(12, track1.size()), track1);
    EXPECT_EQ(record.substr(132, track2.size()), track2);
    EXPECT_EQ(disable, 1);
    EXPECT_EQ(read_locked, 0);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(open_status, 1);
    EXPECT_EQ(closed_status, 0);
    const std::string shown = sim_out.str();
    EXPECT_NE(shown.find("PosIOCtl TKV MSR 301 (claim): done"), std::string::npos) << shown;
    EXPECT_NE(shown.find("PosIOCtl TKV MSR 306 (unlock): done"), std::string::npos) << shown;
    EXPECT_NE(shown.find("OpenDrawer drawer 0: opened"), std::string::npos) << shown;
    // No card's number is shown by the simulator.
    EXPECT_EQ(shown.find("4111111111111111"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("5500000000000004"), std::string::npos) << shown;
    EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace
}  // namespace pos::shell
