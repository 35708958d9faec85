// Product codes on the demo site, given as a cashier gives them: typed on the touch keypad at the
// entry prompt of terminal 32 (a terminal with check service), read by terminal 5's bar-code
// scanner (devicesim's reply-line device on COM4), and picked by the site's look-up program
// behind the *See key. The demo's ground coffee (073621000017, 6.49) rings by its code, the
// manufacturer coupon 053621000001 (one coffee free) adds its "Mfg Coupon" line, and the send
// puts the lines into ORDER.QUE. Pictures are kept as pelmora_x_scanning_*.png.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

using top_view::kLine1;
using top_view::kLine4;
using top_view::kPromptLine;

// The numeric keypad's prompt and its Enter (the key screen has an "Enter" key of its own).
constexpr int kPadPrompt = 1312;
constexpr int kPadEnter = 1050;
// Order lines of ORDER.QUE (126 bytes): the item's code, the description, the product code and
// the amount.
constexpr std::size_t kItemCode = 30;
constexpr std::size_t kDescription = 36;
constexpr std::size_t kProductCode = 48;
constexpr std::size_t kAmount = 69;

bool keypad_up(const TouchMap& m) {
    return m.field_with_id(kPadPrompt) != nullptr;
}

bool list_has(const TouchMap& m, const std::string& text, std::size_t lines) {
    const auto l = order_list_lines(m);
    if (l.size() != lines) return false;
    for (const std::string& line : l)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

class ScanningOnX : public PelmoraOnDemoSite {
  protected:
    // The digits touched on the numeric keypad, one key each, then its Enter.
    bool touch_keypad(const std::string& digits) {
        for (char digit : digits) {
            const std::string caption(1, digit);
            const auto pad = driver->wait_for([&](const TouchMap& m) {
                return keypad_up(m) && m.button(caption, kFrameWindow) != nullptr;
            });
            if (!pad || !driver->touch(*pad->button(caption, kFrameWindow))) return false;
        }
        const auto pad =
            driver->wait_for([](const TouchMap& m) { return m.button_with_id(kPadEnter) != nullptr; });
        return pad && driver->touch(*pad->button_with_id(kPadEnter));
    }
    bool touch_key(const std::string& caption) {
        const auto screen = driver->wait_for([&](const TouchMap& m) { return m.key(caption) != nullptr; });
        return screen && driver->touch(*screen->key(caption));
    }
    // The check's lines once the list shows `lines` of them, one of which has `text`.
    std::optional<TouchMap> list_shows(const std::string& text, std::size_t lines) {
        return driver->wait_for([&](const TouchMap& m) { return list_has(m, text, lines); });
    }
    // The code prompt of a terminal with check service: twelve places for a product code.
    bool code_prompt_up() {
        return driver
            ->wait_for([](const TouchMap& m) {
                return keypad_up(m) && field_caption(m, kPromptLine).rfind("xxxxxxxxxxxx Item Entry", 0) == 0;
            })
            .has_value();
    }
};

// The coffee's code and the coupon's typed on the keypad at terminal 32's code prompt, each with
// Enter: the coffee rings at 6.49, the coupon takes it off, and the order goes to ORDER.QUE with
// both lines.
TEST_F(ScanningOnX, CodesTypedOnTheKeypadRingTheCoffeeAndItsCoupon) {
    pelmora_terminal = "32";
    const SaleScript s{"1001", "21", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(code_prompt_up()) << diagnostics();
    keep_screenshot("pelmora_x_scanning_code_prompt");
    ASSERT_TRUE(touch_keypad("73621000017")) << diagnostics();
    const auto rung = list_shows("COFFEE", 1);
    ASSERT_TRUE(rung) << diagnostics();
    EXPECT_NE(order_list_lines(*rung)[0].find("6.49"), std::string::npos) << joined(order_list_lines(*rung));
    // Tax 8.25 % of 6.49 = 0.535 -> .54; due 7.03.
    EXPECT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, kLine4).find("7.03") != std::string::npos;
    })) << diagnostics();

    ASSERT_TRUE(code_prompt_up()) << diagnostics();
    ASSERT_TRUE(touch_keypad("53621000001")) << diagnostics();
    const auto couponed = list_shows("-6.49", 2);
    keep_screenshot("pelmora_x_scanning_typed_coupon");
    ASSERT_TRUE(couponed) << diagnostics();
    EXPECT_NE(order_list_lines(*couponed)[1].find("Mfg Coup"), std::string::npos)
        << joined(order_list_lines(*couponed));

    // A terminal with check service tenders on Send: the coupon's amount is shown, then the
    // balance due, the tax of the coffee (the coupon takes off its price, not its tax), is paid
    // in cash, and the order goes.
    ASSERT_TRUE(touch_key("Send")) << diagnostics();
    const auto box = driver->wait_for([](const TouchMap& m) {
        return m.button("OK") != nullptr && field_shows(m, "Coupon Amount") && field_shows(m, "6.49");
    });
    keep_screenshot("pelmora_x_scanning_typed_send");
    ASSERT_TRUE(box) << diagnostics();
    ASSERT_TRUE(driver->touch_button("OK"));
    const auto due = driver->wait_for([](const TouchMap& m) {
        return field_caption(m, kLine1).find("Balance Due     0.54") != std::string::npos &&
               m.key("CASH") != nullptr;
    });
    keep_screenshot("pelmora_x_scanning_typed_tender");
    ASSERT_TRUE(due) << diagnostics();
    ASSERT_TRUE(touch_key("CASH")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();

    const auto orders = orders_once_posted("TKV_FS: order 000021 posted from terminal 32, ");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    const auto& lines = orders[0].lines;
    ASSERT_EQ(lines.size(), 3u) << joined(lines);  // the coffee, its coupon and the cash paid
    const std::string& coffee = lines[0];
    const std::string& coupon = lines[1];
    EXPECT_EQ(coffee.substr(kItemCode, 5), "72001") << coffee;
    EXPECT_EQ(coffee.substr(kAmount, 8), "    6.49") << coffee;
    EXPECT_EQ(coupon.substr(kDescription, 10), "Mfg Coupon") << coupon;
    EXPECT_EQ(coupon.substr(kProductCode, 12), "053621000001") << coupon;
    EXPECT_EQ(coupon.substr(kAmount, 8), "   -6.49") << coupon;
    EXPECT_EQ(lines[2].substr(kItemCode, 5), "91101") << lines[2];
    EXPECT_EQ(lines[2].substr(kAmount, 8), "    0.54") << lines[2];
}

// The coffee's UPC-A read by terminal 5's scanner while the order screen waits: its line on the
// check, and in ORDER.QUE once sent.
TEST_F(ScanningOnX, TheScannersCodeRingsTheCoffee) {
    pelmora_terminal = "5";
    ASSERT_TRUE(start_device_simulator({"--reply", "COM4"})) << devices_output();
    const SaleScript s{"1001", "41", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(devices_command("line A736210000171"));
    const auto rung = list_shows("COFFEE", 1);
    keep_screenshot("pelmora_x_scanning_scanned");
    ASSERT_TRUE(rung) << diagnostics() << devices_output();
    EXPECT_NE(order_list_lines(*rung)[0].find("6.49"), std::string::npos) << joined(order_list_lines(*rung));
    EXPECT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, kLine4).find("7.03") != std::string::npos;
    })) << diagnostics();
    ASSERT_TRUE(send_order(*driver, s)) << diagnostics();
    const auto orders = orders_once_posted("TKV_FS: order 000041 posted from terminal 5, 1 line\n");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    ASSERT_EQ(orders[0].lines.size(), 1u) << joined(orders[0].lines);
    EXPECT_EQ(orders[0].lines[0].substr(kItemCode, 5), "72001") << orders[0].lines[0];
    EXPECT_EQ(orders[0].lines[0].substr(kAmount, 8), "    6.49") << orders[0].lines[0];
}

// The look-up key *See on terminal 4 runs the site's look-up program: while the site has none,
// the cashier gets the start failure's box and no line; once the program is there and answers
// the coffee's code, the code rings the coffee, which goes with the order.
TEST_F(ScanningOnX, TheLookUpKeyRingsTheCodeOfTheSitesLookUpProgram) {
    const SaleScript s{"1001", "22", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(touch_key("*See")) << diagnostics();
    const auto failed = driver->wait_for([](const TouchMap& m) {
        return m.button("OK") != nullptr && field_shows(m, "Error SHELL executing RegSvr32");
    });
    keep_screenshot("pelmora_x_scanning_look_up_missing");
    ASSERT_TRUE(failed) << diagnostics();
    ASSERT_TRUE(driver->touch_button("OK"));
    const auto back = driver->wait_for_change(failed->generation,
                                              [](const TouchMap& m) { return m.key("*See") != nullptr; });
    keep_screenshot("pelmora_x_scanning_look_up_missing_after");
    ASSERT_TRUE(back) << diagnostics();
    EXPECT_TRUE(order_list_lines(*back).empty()) << joined(order_list_lines(*back));

    // The site's look-up program: it writes the code it picked into its answer file.
    const auto program = pos_dir / "TKV_UpcSeek";
    std::ofstream(program) << "#!/bin/sh\nprintf '073621000017\\r\\n' > '"
                           << (pos_dir / "TKV_UpcSeek.Ans").string() << "'\n";
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    ASSERT_TRUE(touch_key("*See")) << diagnostics();
    const auto rung = list_shows("COFFEE", 1);
    keep_screenshot("pelmora_x_scanning_look_up");
    ASSERT_TRUE(rung) << diagnostics();
    EXPECT_NE(order_list_lines(*rung)[0].find("6.49"), std::string::npos) << joined(order_list_lines(*rung));
    ASSERT_TRUE(send_order(*driver, s)) << diagnostics();
    const auto orders = orders_once_posted("TKV_FS: order 000022 posted from terminal 4, 1 line\n");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    ASSERT_EQ(orders[0].lines.size(), 1u) << joined(orders[0].lines);
    EXPECT_EQ(orders[0].lines[0].substr(kItemCode, 5), "72001") << orders[0].lines[0];
    EXPECT_EQ(orders[0].lines[0].substr(kAmount, 8), "    6.49") << orders[0].lines[0];
}

}  // namespace
}  // namespace pos::xtest
