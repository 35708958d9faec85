// The cash count sheet on terminal 4 of the demo site, on the real Pelmora under an X server of
// its own: manager 9999 opens an order, *Cot on the burgers page's other half opens the count
// sheet panel with the sheet's title and rows, three on the 20.00 row shows 60.00 there and as
// the total, the other rows are passed with Enter, and OK to the sheet's question adds the line
// 97113 for -60.00, which Send posts to the file server's ORDER.QUE. Pictures:
// pelmora_x_count_sheet_*.png.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {
namespace count_sheet_on_x {

constexpr int kThirdProgramKey = 1020;  // the page key: the page's other half
constexpr std::size_t kItemCode = 30;   // order line: the item's code, 5 characters
constexpr std::size_t kAmount = 69;     // order line: the amount, 8 characters

const MapTarget* function_key(const TouchMap& m, const std::string& caption) {
    for (const MapTarget& t : m.targets)
        if (t.kind == "button" && t.enabled && t.caption.find(caption) != std::string::npos) return &t;
    return nullptr;
}

}  // namespace count_sheet_on_x

class CountSheetOnX : public PelmoraOnDemoSite {
  protected:
    // Enter typed at the keyboard once the panel marks row `row` (the counts are typed there as
    // well; a touch of the key screen's Enter key so soon after the last would be a double click).
    bool enter_on_row(int row) {
        const int mark = row == 12 ? 1263 : 1251 + row;
        return driver->wait_for([mark](const TouchMap& m) { return m.control(mark) != nullptr; }) &&
               driver->press_key("Return");
    }
};

TEST_F(CountSheetOnX, ThreeTwentiesShowSixtyAndTheTotalAndOkPostsTheLine) {
    const SaleScript manager{"9999", "12", {"CLASSIC"}, "Send"};  // CLASSIC: the page is up, nothing rung
    ASSERT_TRUE(start_order(manager)) << diagnostics();
    const auto page = touch_program_key(count_sheet_on_x::kThirdProgramKey, [](const TouchMap& m) {
        return count_sheet_on_x::function_key(m, "*Cot") != nullptr;
    });
    ASSERT_TRUE(page) << diagnostics();
    ASSERT_TRUE(driver->touch(*count_sheet_on_x::function_key(*page, "*Cot"))) << diagnostics();

    const auto sheet = driver->wait_for([](const TouchMap& m) {
        return m.edit_shows(1199, "ENTER Starting Cash") && m.edit_shows(1222, "   20.00 $   (80213)") &&
               m.edit_shows(1276, "OtherCash Bank  222)") && m.control(1252) != nullptr;
    });
    keep_screenshot("pelmora_x_count_sheet_open");
    ASSERT_TRUE(sheet) << diagnostics();

    ASSERT_TRUE(enter_on_row(1)) << diagnostics();
    ASSERT_TRUE(enter_on_row(2)) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return m.control(1254) != nullptr; }))
        << diagnostics();
    ASSERT_TRUE(driver->type("3")) << diagnostics();
    ASSERT_TRUE(enter_on_row(3)) << diagnostics();
    const auto sixty = driver->wait_for([](const TouchMap& m) {
        return m.edit_shows(1239, "       3") && m.edit_shows(1250, "   60.00") &&
               m.edit_shows(1241, "   60.00") && m.control(1255) != nullptr && m.control(1254) == nullptr;
    });
    keep_screenshot("pelmora_x_count_sheet_sixty");
    ASSERT_TRUE(sixty) << diagnostics();
    for (int row = 4; row <= 12; ++row) ASSERT_TRUE(enter_on_row(row)) << row << diagnostics();

    // "OK To Accept Cash In": OK closes the panel and adds the line.
    const auto question = driver->wait_for([](const TouchMap& m) { return m.button("OK") != nullptr; });
    keep_screenshot("pelmora_x_count_sheet_question");
    ASSERT_TRUE(question) << diagnostics();
    ASSERT_TRUE(driver->touch(*question->button("OK"))) << diagnostics();
    const auto line = driver->wait_for(
        [](const TouchMap& m) { return m.edit_with_id(1199) == nullptr && m.key("Send") != nullptr; });
    keep_screenshot("pelmora_x_count_sheet_line");
    ASSERT_TRUE(line) << diagnostics();
    ASSERT_TRUE(send_order(*driver, manager)) << diagnostics();

    const auto orders = orders_once_posted("TKV_FS: order 000012 posted from terminal 4, ");
    ASSERT_EQ(orders.size(), 1u) << console();
    std::vector<std::string> counted;
    std::string all;
    for (const std::string& l : orders[0].lines) {
        all += l + "\n";
        if (l.compare(count_sheet_on_x::kItemCode, 3, "971") == 0) {
            counted.push_back(l);
        } else {
            // The key's own line keeps its own text: nothing of the sheet's rows.
            EXPECT_EQ(l.find("20.00"), std::string::npos) << l;
        }
    }
    ASSERT_EQ(counted.size(), 1u) << all;
    EXPECT_EQ(counted[0].substr(count_sheet_on_x::kItemCode, 5), "97113");
    EXPECT_EQ(counted[0].substr(count_sheet_on_x::kAmount, 8), "  -60.00");
}

// The day goes on at the counter: server 1001 sells CLASSIC on order 12 and is paid in cash (8.95
// and the tax of 8.25 %, 0.74: 9.69; 10.00 given). On his next order, 22, he counts the cash drop
// on *Cam: he is below the manager's level, so "MANAGER  Operation" comes and he goes on with OK;
// three 20-dollar notes and OK to the sheet's question put the drop's line and the key's own line
// on the order, with no "This check tendered", and Send posts both. Pictures:
// pelmora_x_count_sheet_drop_*.png.
TEST_F(CountSheetOnX, ACashDropAfterAPaidCheckIsTakenWithoutARefusal) {
    const SaleScript paid{"1001", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(paid)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, paid)) << diagnostics();
    ASSERT_TRUE(pay_typed_cash(*driver, "Balance Due     9.69", "1000")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << diagnostics();

    const SaleScript drop{"1001", "22", {"CLASSIC"}, "Send"};  // CLASSIC: the page is up, nothing rung
    // The paid check leaves the terminal at the sign-on dialog again.
    ASSERT_TRUE(sign_on(*driver, drop)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, drop)) << diagnostics();
    const auto page = touch_program_key(count_sheet_on_x::kThirdProgramKey, [](const TouchMap& m) {
        return count_sheet_on_x::function_key(m, "*Cam") != nullptr;
    });
    ASSERT_TRUE(page) << diagnostics();
    ASSERT_TRUE(driver->touch(*count_sheet_on_x::function_key(*page, "*Cam"))) << diagnostics();
    const auto manager = driver->wait_for(
        [](const TouchMap& m) { return field_shows(m, "MANAGER") && m.button("OK") != nullptr; });
    keep_screenshot("pelmora_x_count_sheet_drop_manager");
    ASSERT_TRUE(manager) << diagnostics();
    ASSERT_TRUE(driver->touch(*manager->button("OK"))) << diagnostics();

    const auto sheet = driver->wait_for([](const TouchMap& m) {
        return m.edit_shows(1199, "ENTER Drop CASH=>Mgr") && m.control(1252) != nullptr;
    });
    ASSERT_TRUE(sheet) << diagnostics();
    ASSERT_TRUE(enter_on_row(1)) << diagnostics();
    ASSERT_TRUE(enter_on_row(2)) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return m.control(1254) != nullptr; })) << diagnostics();
    ASSERT_TRUE(driver->type("3")) << diagnostics();
    ASSERT_TRUE(enter_on_row(3)) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return m.edit_shows(1250, "   60.00"); })) << diagnostics();
    for (int row = 4; row <= 12; ++row) ASSERT_TRUE(enter_on_row(row)) << row << diagnostics();
    const auto question = driver->wait_for([](const TouchMap& m) { return m.button("OK") != nullptr; });
    ASSERT_TRUE(question) << diagnostics();
    ASSERT_TRUE(driver->touch(*question->button("OK"))) << diagnostics();

    // The sheet closed: either the refusal comes, or both lines are listed.
    const auto after = driver->wait_for([](const TouchMap& m) {
        return m.edit_with_id(1199) == nullptr &&
               (field_shows(m, "This check tendered") || order_list_lines(m).size() >= 2);
    });
    keep_screenshot("pelmora_x_count_sheet_drop_lines");
    ASSERT_TRUE(after) << diagnostics();
    EXPECT_FALSE(field_shows(*after, "This check tendered")) << joined(order_list_lines(*after));
    ASSERT_EQ(order_list_lines(*after).size(), 2u) << joined(order_list_lines(*after));
    ASSERT_TRUE(send_order(*driver, drop)) << diagnostics();

    // The queue holds the paid order 12 and order 22: the drop's is the last.
    const auto orders = orders_once_posted("TKV_FS: order 000022 posted from terminal 4, ");
    ASSERT_FALSE(orders.empty()) << console();
    const auto& lines = orders.back().lines;
    ASSERT_EQ(lines.size(), 2u) << joined(lines);
    EXPECT_EQ(lines[0].substr(20, 6), "000022");
    std::string dropped;
    for (const std::string& l : lines)
        if (l.compare(count_sheet_on_x::kItemCode, 5, "97313") == 0) dropped = l.substr(count_sheet_on_x::kAmount, 8);
    EXPECT_EQ(dropped, "  -60.00") << joined(lines);
}


// The counts typed by touch alone, at both screen sizes: the keypad under the sheet keeps all of
// its keys in reach, and 1 then 6 on the 20.00 row count sixteen twenties, 320.00.
class CountSheetByTouchOnX : public CountSheetOnX, public ::testing::WithParamInterface<QSize> {
  protected:
    CountSheetByTouchOnX() { screen_size = GetParam(); }
};

TEST_P(CountSheetByTouchOnX, EveryKeypadKeyStaysInReachAndSixteenTwentiesCount) {
    const SaleScript manager{"9999", "14", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(manager)) << diagnostics();
    const auto page = touch_program_key(count_sheet_on_x::kThirdProgramKey, [](const TouchMap& m) {
        return count_sheet_on_x::function_key(m, "*Cot") != nullptr;
    });
    ASSERT_TRUE(page) << diagnostics();
    ASSERT_TRUE(driver->touch(*count_sheet_on_x::function_key(*page, "*Cot"))) << diagnostics();
    const std::string size = std::to_string(screen_size.width());
    const auto sheet = driver->wait_for([](const TouchMap& m) {
        if (!m.edit_shows(1199, "ENTER Starting Cash") || m.control(1252) == nullptr) return false;
        for (const char* key : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Enter"})
            if (m.button(key) == nullptr) return false;
        return true;
    });
    keep_screenshot("pelmora_x_count_sheet_keypad_" + size);
    ASSERT_TRUE(sheet) << "a keypad key is out of reach under the sheet\n" << diagnostics();

    for (int row = 1; row <= 2; ++row) {
        const int mark = 1251 + row;
        ASSERT_TRUE(driver->wait_for([mark](const TouchMap& m) { return m.control(mark) != nullptr; }))
            << row << diagnostics();
        ASSERT_TRUE(driver->touch_button("Enter")) << row << diagnostics();
        ASSERT_TRUE(driver->wait_for([mark](const TouchMap& m) { return m.control(mark) == nullptr; }))
            << row << diagnostics();
    }
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return m.control(1254) != nullptr; })) << diagnostics();
    for (const char* key : {"1", "6", "Enter"}) ASSERT_TRUE(driver->touch_button(key)) << key << diagnostics();
    const auto counted = driver->wait_for([](const TouchMap& m) {
        return m.edit_shows(1239, "      16") && m.edit_shows(1250, "  320.00") && m.edit_shows(1241, "  320.00");
    });
    keep_screenshot("pelmora_x_count_sheet_sixteen_" + size);
    ASSERT_TRUE(counted) << diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Screens, CountSheetByTouchOnX, ::testing::Values(QSize(800, 600), QSize(1024, 768)),
                         [](const ::testing::TestParamInfo<QSize>& i) {
                             return std::to_string(i.param.width()) + "x" + std::to_string(i.param.height());
                         });

}  // namespace
}  // namespace pos::xtest
