// The program put together as main puts it together, with an engine of the test's own on the real
// bridge, and the fake device libraries named in the site's "Libraries": the key view's start-up
// brings the card reader on line through the hidden device window, and the engine's card reader
// and USB drawer requests reach the libraries.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/byte_order.h"
#include "platform/socket.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/program/tests/app_on_loopback_site.h"
#include "terminal/shell/devices/tests/fake_library/fake_libraries.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::process_until;

class PelmoraAppDeviceLibraryTest : public testing::AppOnLoopbackSite {};

std::string card_record(int id, const std::string& bytes) {
    std::string r(8, '\0');
    r[0] = static_cast<char>(id);
    r[6] = static_cast<char>(bytes.size());
    return r + bytes;
}

TEST_F(PelmoraAppDeviceLibraryTest, TheReaderComesOnLineAtStartUpAndTheRequestsReachTheLibraries) {
    testing::FakePosLibrary pos;
    testing::FakeUsbDrawerLibrary usb;
    ASSERT_TRUE(pos.ok() && usb.ok());
    // The site names the libraries as "Ports" names ports: one absolute, one below the site root.
    std::filesystem::create_directories(site.path() / "C/Pos/lib");
    std::filesystem::copy_file(testing::kFakeUsbDrawerLibrary, site.path() / "C/Pos/lib/usbdrawer.so");
    ASSERT_TRUE(testing::name_device_library("aiplib32.dll", testing::kFakePosLibrary));
    ASSERT_TRUE(testing::name_device_library("MSPOS_USB.dll", "C/Pos/lib/usbdrawer.so"));
    // The reader is announced while the library starts; the key view takes it at its next ask.
    pos.post_at_initialize(POS_MSG_DEVICE_ONLINE, 5 | 1 << 8 | 2 << 16 | 3 << 24);

    std::atomic<int> stage{0};
    int enable = -1, read = -1, disable = -1, opened = -1, status = -1, other_drawer = -1;
    std::string record(372, '\0');
    AppParts p = parts({});
    p.run_engine = [&](EngineBridge& b, RecordTable&) {
        enable = b.bios_request(REQ_MSR_ENABLE, 0, 0);
        stage = 1;
        while (stage.load() < 2) ::usleep(2000);  // the card is swiped
        read = b.bios_request(REQ_MSR_READ, 0, 0);
        b.get_bridge_text(record.data(), record.size());
        disable = b.bios_request(REQ_MSR_DISABLE, 0, 0);
        opened = b.bios_request(REQ_OPEN_USB_DRAWER, 3, 0);
        status = b.bios_request(REQ_USB_DRAWER_STATUS, 4, 0);
        other_drawer = b.bios_request(REQ_OPEN_USB_DRAWER, 5, 0);
        stage = 3;
    };
    {
        CPelmoraApp app(std::move(p));
        ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
        EXPECT_TRUE(app.frame().key_view().card_reader_online());
        ASSERT_NE(app.pos_device_window(), nullptr);
        EXPECT_FALSE(app.pos_device_window()->isVisible());
        ASSERT_TRUE(process_until([&] { return stage.load() == 1; }));
        pos.set_card_data(card_record(2, std::string("\x0B\x04\x01", 3)));
        ASSERT_TRUE(pos.post(POS_MSG_MSR_DATA, 1, 11, true));
        ASSERT_TRUE(process_until([&] { return app.pos_device_window()->devices().card_data_count() > 0; }));
        stage = 2;
        ASSERT_TRUE(process_until([&] { return stage.load() == 3; }));
        app.Close();
        ASSERT_TRUE(process_until([&] { return app.closed(); }));
    }
    EXPECT_EQ(enable, 1);
    EXPECT_EQ(read, 1);
    const auto* b = reinterpret_cast<const std::uint8_t*>(record.data());
    EXPECT_EQ(platform::get_i32(b + 0), 0);
    EXPECT_EQ(platform::get_i32(b + 4), 3);
    EXPECT_EQ(platform::get_i32(b + 8), 0);
    EXPECT_EQ(record.substr(132, 3), ";41");
    EXPECT_EQ(disable, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(other_drawer, 0);
    // The library ends after the window: the reader locked, released and closed, then PosTerm.
    EXPECT_EQ(pos.take_calls(),
              "PosInitialize TKV TKV queueHandle\n"
              "PosOpen TKV MSR PosMsr queueHandle slotNumber=3 portNumber=2 deviceNumber=1\nPosIOCtl 1 301\n"
              "PosIOCtl 1 306\nPosRead 1 256\nPosIOCtl 1 303\nPosIOCtl 1 303\n"
              "PosIOCtl 1 303\nPosIOCtl 1 304\nPosClose 1\nPosTerm\n");
    EXPECT_TRUE(boxes.texts.empty());
}

// Without libraries the program starts as before: the reader offline, every request answers 0.
TEST_F(PelmoraAppDeviceLibraryTest, WithoutLibrariesTheProgramStartsAndTheRequestsAnswer0) {
    ASSERT_TRUE(testing::name_device_library("MSPOS_USB.dll", (site.path() / "missing.so").string()));
    std::atomic<bool> done{false};
    int answers = 0;
    AppParts p = parts({});
    p.run_engine = [&](EngineBridge& b, RecordTable&) {
        answers = b.bios_request(REQ_MSR_ENABLE, 0, 0) + b.bios_request(REQ_MSR_READ, 0, 0) +
                  b.bios_request(REQ_MSR_DISABLE, 0, 0) + b.bios_request(REQ_OPEN_USB_DRAWER, 3, 0) +
                  b.bios_request(REQ_USB_DRAWER_STATUS, 3, 0);
        done = true;
    };
    CPelmoraApp app(std::move(p));
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    EXPECT_FALSE(app.frame().key_view().card_reader_online());
    ASSERT_TRUE(process_until([&] { return done.load(); }));
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(boxes.texts.empty());
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
}

}  // namespace
}  // namespace pos::shell
