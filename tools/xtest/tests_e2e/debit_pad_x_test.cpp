// Terminal 5 of the demo site with the devices it has, as the debit tender needs them: the device
// simulator plays its bar-code scanner on COM4 and the customer's PIN pad on COM5, the port the
// data base header's card setting names, which the engine hands the debit form. Terminal 5 comes
// up, signs on and rings a scanned code (its scanner's port is then held by the terminal, so no
// pad could share COM4 with it), and the pad's port is served all the while: a PIN pad opened on
// the card setting's port number, as the debit form opens it, goes on line and shows its text on
// the simulator. Pictures are kept as pelmora_x_debit_pad_*.png.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "terminal/shell/devices/pin_pad.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr std::size_t kCardSetting = 216;  // the data base header's word
constexpr int kDevicesLimitMs = 60000;

class DebitPadOnX : public PelmoraOnDemoSite {
  protected:
    DebitPadOnX() { pelmora_terminal = "5"; }
};

TEST_F(DebitPadOnX, TerminalFiveStartsWithItsScannerAndThePinPadOnTheCardSettingsPort) {
    ASSERT_TRUE(start_terminal_devices()) << devices_output();
    EXPECT_NE(devices_output().find("COM4"), std::string::npos) << devices_output();
    EXPECT_NE(devices_output().find("COM5"), std::string::npos) << devices_output();

    const SaleScript s{"1001", "51", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    keep_screenshot("pelmora_x_debit_pad_sign_on");
    ASSERT_TRUE(sign_on(*driver, s) && open_order(*driver, s)) << diagnostics();
    // The scanner on COM4 rings the coffee: terminal 5 holds that port from now on.
    ASSERT_TRUE(devices_command("line A736210000171"));
    const auto rung = driver->wait_for([](const TouchMap& m) {
        for (const std::string& line : order_list_lines(m))
            if (line.find("COFFEE") != std::string::npos) return true;
        return false;
    });
    keep_screenshot("pelmora_x_debit_pad_scanned");
    ASSERT_TRUE(rung) << diagnostics() << devices_output();

    // Its scanner's port is the terminal's now: no PIN pad could open it there.
    {
        shell::CPinPad on_scanner_port(4);
        EXPECT_EQ(on_scanner_port.IsOnline(), 0) << devices_output();
    }
    // The port number the engine hands the card forms, as the file server holds it.
    const std::string header = stored_record("001600");
    ASSERT_EQ(header.size(), 256u) << "no data base header";
    const int port = static_cast<std::uint8_t>(header[kCardSetting]) |
                     static_cast<std::uint8_t>(header[kCardSetting + 1]) << 8;
    ASSERT_EQ(port, 5);
    {
        shell::CPinPad pad(port);
        ASSERT_EQ(pad.IsOnline(), 1) << "the PIN pad's port did not open\n" << devices_output();
        EXPECT_TRUE(testsupport::poll_for(
            [&] {
                return devices_output().find("COM5 PIN pad shows: [----ON LINE-----]") != std::string::npos;
            },
            kDevicesLimitMs))
            << devices_output();
        EXPECT_EQ(pad.Display("TERMINAL 5 DEBIT"), 1) << devices_output();
        EXPECT_TRUE(testsupport::poll_for(
            [&] {
                return devices_output().find("COM5 PIN pad shows: [TERMINAL 5 DEBIT]") != std::string::npos;
            },
            kDevicesLimitMs))
            << devices_output();
    }
    // Let go, the pad says so.
    EXPECT_TRUE(testsupport::poll_for(
        [&] { return devices_output().find("COM5 PIN pad shows: [----OFF LINE----]") != std::string::npos; },
        kDevicesLimitMs))
        << devices_output();
    // Terminal 5 still takes its scanner's codes.
    const std::vector<std::string> before = order_list_lines(*rung);
    ASSERT_TRUE(devices_command("line A736210000171"));
    EXPECT_TRUE(driver->wait_for([&](const TouchMap& m) { return order_list_lines(m) != before; }))
        << diagnostics();
    keep_screenshot("pelmora_x_debit_pad_scanned_again");
}

}  // namespace
}  // namespace pos::xtest
