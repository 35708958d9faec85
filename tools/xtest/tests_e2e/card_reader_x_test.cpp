// Terminal 4 with the simulated POS device library that the demo site names, played by the
// device simulator: the card reader comes on line as the program starts (no box on the way), and a
// card swiped at the order screen is read and the reader locked, its number left in no file of the
// site (Pelmora's output, the logs, the simulator's own output).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr int kReaderLimitMs = 60000;
constexpr char kCardNumber[] = "4111111111111111";

class CardReaderOnX : public PelmoraOnDemoSite {};

// The files under the site that hold `text`.
std::string files_holding(const std::filesystem::path& root, const std::string& text) {
    std::string found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        if (testsupport::read_file(entry.path()).find(text) != std::string::npos)
            found += entry.path().string() + "\n";
    }
    return found;
}

TEST_F(CardReaderOnX, TheReaderComesOnLineAtTheStartAndASwipeLeavesNoCardNumberInAnyFile) {
    ASSERT_TRUE(start_device_simulator({"--posdevices", "5,13"})) << devices_output();
    const std::filesystem::path box_shot =
        testsupport::built_path("test-artifacts") / "screenshots" / "pelmora_x_card_reader_start_box_0.png";
    std::filesystem::remove(box_shot);
    ASSERT_TRUE(start_to_sign_on("pelmora_x_card_reader_start_box")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();
    EXPECT_FALSE(std::filesystem::exists(box_shot));
    // The key view's start opened and claimed the reader, and set the touch screen's mode.
    EXPECT_TRUE(testsupport::poll_for(
        [&] {
            const std::string out = devices_output();
            return out.find("PosIOCtl TKV MSR 301 (claim): done") != std::string::npos &&
                   out.find("PosIOCtl TKV Touch 305") != std::string::npos;
        },
        kReaderLimitMs))
        << devices_output();
    EXPECT_NE(devices_output().find("PosOpen TKV MSR"), std::string::npos) << devices_output();
    keep_screenshot("pelmora_x_card_reader_sign_on");

    const SaleScript s{"1001", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(sign_on(*driver, s)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, s)) << diagnostics();
    // The order screen takes its keys directly here (no entry field, so the reader is not asked
    // to be enabled again): the reader, claimed and never locked since, takes the card.
    keep_screenshot("pelmora_x_card_reader_item_entry");

    ASSERT_TRUE(devices_command(std::string("swipe B") + kCardNumber + "^BROWN/MARY^2812|" + kCardNumber +
                                "=2812101|"));
    // The device window read the swipe and locked the reader against the next one.
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            const std::string out = devices_output();
            return out.find("PosRead TKV MSR") != std::string::npos &&
                   out.find("PosIOCtl TKV MSR 303 (lock): done") != std::string::npos;
        },
        kReaderLimitMs))
        << devices_output();
    // A second card finds the reader locked: the library drops it.
    ASSERT_TRUE(devices_command(std::string("swipe |") + kCardNumber + "=2812101|"));
    EXPECT_TRUE(testsupport::poll_for(
        [&] { return devices_output().find("swipe dropped") != std::string::npos; }, kReaderLimitMs))
        << devices_output();
    EXPECT_EQ(files_holding(site.path(), kCardNumber), "");
}

}  // namespace
}  // namespace pos::xtest
