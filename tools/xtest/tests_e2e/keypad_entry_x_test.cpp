// Numbers given by touch and by a keyboard on terminal 4 of the demo site, as a person at a
// touch-only terminal, or at one with a keyboard or a card reader that types, gives them: the
// numeric keypad is up wherever the screen asks for a number (the quantity before an item, the
// manager's approval code, the tender amount, the report number) and its keys type as the
// keyboard's digits do; digits typed at the key screen's sign-on wait sign on after the sign-on
// dialog is cancelled; the change of a cash tender stays readable on line 1 and in the totals
// until the next touch, and the pole display shows the amount due while the tender lasts.
// Pictures are kept as pelmora_x_keypad_*.png.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

using top_view::kLine1;
using top_view::kLine2;
using top_view::kLine4;
using top_view::kPromptLine;

constexpr char kOrderPrompt[] = "Enter  Order #";
// The numeric keypad's prompt.
constexpr int kPadPrompt = 1312;
constexpr std::size_t kItemCode = 30;  // order line: the item's code, 5 characters
constexpr std::size_t kQuantity = 60;  // order line: the quantity, 8 characters
constexpr std::size_t kAmount = 69;    // order line: the amount, 8 characters
constexpr std::size_t kChange = 69;    // order header: the change given, 8 characters
constexpr int kDevicesLimitMs = 60000;

// The text with each run of blanks made one blank and none at either end.
std::string squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// A picture of one colour: a field that shows no text.
bool plain(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != picture.pixel(0, 0)) return false;
    return true;
}

std::string keypad_prompt(const TouchMap& m) {
    return squeezed(field_caption(m, kPadPrompt));
}

bool prompt_shows(const TouchMap& m, const std::string& text) {
    return field_caption(m, kPromptLine).find(text) != std::string::npos;
}

// The cases share a site, but for the tender's, whose pole display must be there when Pelmora
// starts.
class KeypadEntryOnX : public SharedDemoSite {
  public:
    static void SetUpTestSuite() { share_site({"ATenderTouchedOnTheKeypadShowsTheChangeUntilTheNextTouch"}); }

  protected:
    bool touch_keypad(const std::string& digits) { return xtest::touch_keypad(*driver, digits); }
    bool touch_keypad_enter() { return xtest::touch_keypad_enter(*driver); }
    bool touch_key(const std::string& caption) { return xtest::touch_key(*driver, caption); }
};

// Four digits typed on the keyboard at the key screen's sign-on wait sign on, however the sign-on
// dialog before it was left: cancelled after the start, cancelled after a touch on the key screen,
// and cancelled when it came back after an order was sent.
TEST_F(KeypadEntryOnX, DigitsTypedAtTheSignOnWaitSignOnAfterTheDialogIsCancelled) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    const auto typed_signs_on = [&](const char* step) {
        SCOPED_TRACE(step);
        const auto wait = dismiss_sign_on_dialog(*driver);
        ASSERT_TRUE(wait) << diagnostics();
        ASSERT_TRUE(driver->type("1001"));
        const auto prompt = driver->wait_for([](const TouchMap& m) {
            return m.shows_window(kFrameWindow) && prompt_shows(m, kOrderPrompt) &&
                   field_caption(m, kLine2).rfind("1001 SMITH", 0) == 0;
        });
        ASSERT_TRUE(prompt) << diagnostics();
    };
    typed_signs_on("after the start");
    keep_screenshot("pelmora_x_keypad_typed_sign_on");

    // CLEAR on the empty order number signs off: the dialog again.
    ASSERT_TRUE(touch_key("CLEAR")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();
    {
        const auto wait = dismiss_sign_on_dialog(*driver);
        ASSERT_TRUE(wait) << diagnostics();
        // A touch on the key screen where no key is (the order line list), then the dialog again
        // by CLEAR, cancelled.
        const MapTarget* list = wait->first("list");
        ASSERT_NE(list, nullptr) << driver->describe_map();
        ASSERT_TRUE(driver->touch(*list));
        ASSERT_TRUE(sign_on_dialog_again(*driver)) << diagnostics();
    }
    typed_signs_on("after a touch on the key screen");

    const SaleScript s{"1001", "14", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(driver->type(s.order_number));
    ASSERT_TRUE(touch_keypad_enter()) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, s)) << diagnostics();
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();
    typed_signs_on("after an order was sent");

    // Another program's window stands on the screen (here a message of the desktop, where the
    // pointer rests), over the keypad's key 1: that key leaves the touch map while it is covered,
    // and the terminal keeps the keyboard once its dialog is cancelled.
    const std::filesystem::path xmessage = find_on_path("xmessage");
    if (xmessage.empty()) GTEST_SKIP() << "no xmessage for another program's window";
    const auto uncovered =
        driver->wait_for([](const TouchMap& m) { return m.button("1", kFrameWindow) != nullptr; });
    ASSERT_TRUE(uncovered) << diagnostics();
    const MapTarget covered_key = *uncovered->button("1", kFrameWindow);
    auto key_listed = [&](const TouchMap& m) {
        for (const MapTarget& t : m.targets)
            if (t.caption == covered_key.caption && t.rect == covered_key.rect) return true;
        return false;
    };
    const QPoint over = covered_key.rect.center() - QPoint(4, 4);
    testsupport::SpawnedProgram other{5000};
    testsupport::SpawnOptions o;
    o.args = {"-geometry", "+" + std::to_string(over.x()) + "+" + std::to_string(over.y()), "-title",
              "elsewhere", "another program"};
    o.env_extra = {x.variable()};
    o.output = site.path() / "xmessage.out";
    ASSERT_TRUE(other.start(xmessage, o));
    const auto found = x.xdotool({"search", "--sync", "--name", "^elsewhere$"});
    ASSERT_EQ(found.first, 0) << found.second;
    const std::string other_window = found.second.substr(0, found.second.find('\n'));
    EXPECT_TRUE(driver->wait_for([&](const TouchMap& m) { return m.key("CLEAR") && !key_listed(m); }))
        << "a key under another program's window stayed in the map\n"
        << driver->describe_map();
    ASSERT_TRUE(touch_key("CLEAR")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();
    ASSERT_TRUE(dismiss_sign_on_dialog(*driver)) << diagnostics();
    ASSERT_EQ(x.xdotool({"mousemove", "--window", other_window, "10", "10"}).first, 0);
    ASSERT_TRUE(driver->type("1001"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return prompt_shows(m, kOrderPrompt) && field_caption(m, kLine2).rfind("1001 SMITH", 0) == 0;
    })) << "the keys typed after the dialog went elsewhere\n"
        << diagnostics();
    other.stop();
    EXPECT_TRUE(driver->wait_for(key_listed)) << "the key stayed out of the map once uncovered\n"
                                              << driver->describe_map();
}

// The quantity touched on the keypad before a preset key rings that many; at the manager's
// report menu the report number touched on the keypad runs the report, and so does a row of the
// menu touched.
TEST_F(KeypadEntryOnX, AQuantityAndAReportNumberTouchedOnTheKeypad) {
    const SaleScript s{"9999", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    const auto order_screen = driver->wait_for([](const TouchMap& m) {
        return keypad_prompt(m) == "Select Preset touch point or Enter Item" && m.key("CLASSIC") != nullptr;
    });
    ASSERT_TRUE(order_screen) << diagnostics();
    keep_screenshot("pelmora_x_keypad_order_screen");
    ASSERT_TRUE(touch_keypad("2")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_shows(m, "2xxxx"); }))
        << diagnostics();
    ASSERT_TRUE(touch_key("CLASSIC")) << diagnostics();
    const auto rung = driver->wait_for([](const TouchMap& m) { return order_list_lines(m).size() == 1; });
    ASSERT_TRUE(rung) << diagnostics();
    const std::string line = order_list_lines(*rung).front();
    EXPECT_NE(line.find("CLASSIC"), std::string::npos) << line;
    EXPECT_NE(line.find("2.0"), std::string::npos) << line;
    EXPECT_NE(line.find("17.90"), std::string::npos) << line;  // 2 x 8.95
    ASSERT_TRUE(send_order(*driver, s)) << diagnostics();
    const auto orders = orders_once_posted("TKV_FS: order 000012 posted from terminal 4, 1 line\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    ASSERT_EQ(orders[0].lines.size(), 1u);
    EXPECT_EQ(orders[0].lines[0].substr(kItemCode, 5), "11001");
    EXPECT_EQ(orders[0].lines[0].substr(kQuantity, 8), "    2.00");

    ASSERT_TRUE(sign_on(*driver, s)) << diagnostics();
    ASSERT_TRUE(touch_key("Reports")) << diagnostics();
    const auto menu = driver->wait_for([](const TouchMap& m) {
        return order_list_lines(m).size() >= 18 && keypad_prompt(m) == "ENTER or SELECT Report choice";
    });
    ASSERT_TRUE(menu) << diagnostics();
    keep_screenshot("pelmora_x_keypad_report_menu");
    ASSERT_TRUE(touch_keypad("05")) << diagnostics();
    const auto report = driver->wait_for_change(menu->generation, [](const TouchMap& m) {
        const auto lines = order_list_lines(m);
        return !lines.empty() && lines[0].find("05 Performance STATEMENT by") != std::string::npos;
    });
    ASSERT_TRUE(report) << diagnostics();
    keep_screenshot("pelmora_x_keypad_report_05");

    // CLEAR: the menu again. A row of it touched is its report chosen: the last row, which the
    // list shows at its end, is report 37's, which asks for the employee it is for.
    ASSERT_TRUE(touch_key("CLEAR")) << diagnostics();
    const auto menu_again = driver->wait_for_change(report->generation, [](const TouchMap& m) {
        return order_list_lines(m).size() >= 18 && keypad_prompt(m) == "ENTER or SELECT Report choice";
    });
    ASSERT_TRUE(menu_again) << diagnostics();
    const std::vector<std::string> rows = order_list_lines(*menu_again);
    ASSERT_EQ(rows.back().rfind("37", 0), 0u) << rows.back();
    // The list scrolls by whole rows of 29 pixels: under its last row a band shorter than a row
    // may stay empty, so 30 pixels above its bottom is always inside the last row.
    MapTarget last_row = *menu_again->first("list");
    last_row.rect = QRect(last_row.rect.left() + 4, last_row.rect.bottom() - 32, last_row.rect.width() / 2, 4);
    ASSERT_TRUE(driver->touch(last_row)) << diagnostics();
    const auto asks_employee = driver->wait_for_change(menu_again->generation, [](const TouchMap& m) {
        return keypad_prompt(m) == "ENTER Server# for this report";
    });
    keep_screenshot("pelmora_x_keypad_report_row_touched");
    ASSERT_TRUE(asks_employee) << diagnostics();
}

// The manager's discount approved with his code touched on the keypad; the guest's 50.00
// touched on the keypad and CASH on the 18.89 due (17.45 left and its tax of 8.25 %,
// 1.439625 -> 1.44): line 1 says "Cash CHANGE 31.11" and the totals "Change -31.11", and keep saying it
// while the terminal waits for the next sign-on, until the next touch; the pole display showed the amount due
// while the tender screen was up.
TEST_F(KeypadEntryOnX, ATenderTouchedOnTheKeypadShowsTheChangeUntilTheNextTouch) {
    ASSERT_TRUE(start_device_simulator({"--pole", "COM5"})) << devices_output();
    const SaleScript manager{"9999", "31", {"STEAK", "CLASSIC"}, "Send"};
    // The idle screen as the terminal starts: the sign-on dialog over the picture banner.
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    const QImage idle = keep_screenshot("pelmora_x_keypad_idle_banner");
    ASSERT_TRUE(sign_on(*driver, manager) && open_order(*driver, manager)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, manager)) << diagnostics();
    const auto rung = driver->wait_for(
        [](const TouchMap& m) { return m.key("*Dis") != nullptr && field_shows(m, "18.95"); });
    ASSERT_TRUE(rung && driver->touch(*rung->key("*Dis"))) << diagnostics();
    ASSERT_TRUE(touch_key("Safari")) << diagnostics();
    const auto chosen = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "15 % Discount Safari") && order_list_lines(m).size() == 1;
    });
    ASSERT_TRUE(chosen) << diagnostics();
    MapTarget first_row = *chosen->first("list");
    first_row.rect =
        QRect(first_row.rect.left() + 4, first_row.rect.top() + 2, first_row.rect.width() / 2, 12);
    ASSERT_TRUE(driver->touch(first_row)) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        for (const std::string& l : order_list_lines(m))
            if (l.find("8.50") != std::string::npos) return true;
        return false;
    })) << diagnostics();
    ASSERT_TRUE(touch_key("ACCEPT")) << diagnostics();
    const auto asked = driver->wait_for([](const TouchMap& m) {
        return prompt_shows(m, "Enter Manager Card") && keypad_prompt(m) == "ENTER or SWIPE Employee ID card";
    });
    ASSERT_TRUE(asked) << diagnostics();
    keep_screenshot("pelmora_x_keypad_manager_code");
    ASSERT_TRUE(touch_keypad("9999")) << diagnostics();
    ASSERT_TRUE(touch_keypad_enter()) << diagnostics();
    // Approved: 8.50 + 8.95.
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return m.key("*Dis") != nullptr && field_shows(m, "17.45") && !field_shows(m, "18.95");
    })) << diagnostics();

    ASSERT_TRUE(touch_key("TOTAL")) << diagnostics();
    const auto tender = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due    18.89") && m.key("CASH") != nullptr &&
               keypad_prompt(m) == "ENTER Amount of this Transaction";
    });
    ASSERT_TRUE(tender) << diagnostics();
    const MapTarget* line1_field = tender->field_with_id(kLine1);
    ASSERT_TRUE(line1_field) << diagnostics();
    const QRect line1 = line1_field->rect;
    // The guest reads the amount due on the pole display.
    EXPECT_TRUE(testsupport::poll_for(
        [&] { return devices_output().find("] [Balance Due    18.89]") != std::string::npos; },
        kDevicesLimitMs))
        << devices_output();
    ASSERT_TRUE(touch_keypad("5000")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_shows(m, "5000"); })) << diagnostics();
    keep_screenshot("pelmora_x_keypad_tender_amount");
    ASSERT_TRUE(touch_key("CASH")) << diagnostics();

    // 50.00 - 18.89 = 31.11, on line 1 and on the totals line (there as the due, below 0). The sign-on
    // dialog opens over the key screen at once; it is modal, so its map holds its own keys only,
    // and what lines 1 and 2 show behind it is read from the screen's picture.
    const auto change_shown = [](const TouchMap& m) {
        return squeezed(field_caption(m, kLine1)) == "Cash CHANGE 31.11" &&
               squeezed(field_caption(m, kLine4)).find("Change -31.11") != std::string::npos;
    };
    const auto paid =
        driver->wait_for([&](const TouchMap& m) { return change_shown(m) || sign_on_dialog_shown(m); });
    ASSERT_TRUE(paid) << diagnostics();
    // Line 1 says the change without a sign; the totals line has it as the due, below 0.
    if (change_shown(*paid)) {
        EXPECT_EQ(field_caption(*paid, kLine1).find('-'), std::string::npos) << field_caption(*paid, kLine1);
    }
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();
    const QImage held = keep_screenshot("pelmora_x_keypad_change_due");
    // Line 1 holds text behind the dialog (the picture shows "Cash CHANGE    31.11"), and still the
    // same a while later, longer than the clock's ten seconds: the dialog holds the terminal
    // until it is touched.
    EXPECT_FALSE(plain(held.copy(line1))) << "line 1 is empty behind the sign-on dialog";
    EXPECT_NE(held.copy(line1), idle.copy(line1)) << "the picture banner covers the change on line 1";
    std::this_thread::sleep_for(std::chrono::seconds(12));
    const std::filesystem::path shot = site.path() / "screen.png";
    ASSERT_TRUE(x.screenshot(shot));
    const QImage later(QString::fromStdString(shot.string()));
    ASSERT_FALSE(later.isNull());
    EXPECT_EQ(later.copy(line1), held.copy(line1)) << "line 1 changed before the next touch";
    keep_screenshot("pelmora_x_keypad_change_still_due");
    // The next touch lets it go.
    ASSERT_TRUE(dismiss_sign_on_dialog(*driver)) << diagnostics();
    const auto gone = driver->wait_for([](const TouchMap& m) {
        return m.shows_window(kFrameWindow) &&
               field_caption(m, kLine1).find_first_not_of(' ') == std::string::npos &&
               field_caption(m, kLine4).find("Change") == std::string::npos;
    });
    ASSERT_TRUE(gone) << diagnostics();

    const auto orders = orders_once_posted("TKV_FS: order 000031 posted from terminal 4");
    ASSERT_EQ(orders.size(), 1u) << console();
    const QueuedOrder& o = orders[0];
    ASSERT_FALSE(o.lines.empty());
    EXPECT_EQ(o.lines.back().substr(kItemCode, 5), "91101");
    EXPECT_EQ(o.lines.back().substr(kAmount, 8), "   50.00");
    EXPECT_EQ(o.header.substr(kChange, 8), "   31.11");
}

}  // namespace
}  // namespace pos::xtest
