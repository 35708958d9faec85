// The touch map as a test reads it: menu items found by their caption without '&', a dialog's
// controls by the ids their object names give.
#include "tools/xtest/tests_e2e/touch_map_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/testsupport/temp_site.h"

namespace pos::xtest {
namespace {

TouchMap read(const std::string& text) {
    testsupport::TempSiteRoot dir;
    std::optional<TouchMap> map = read_touch_map(dir.write("touch.map", text));
    EXPECT_TRUE(map.has_value()) << text;
    return map.value_or(TouchMap{});
}

TEST(TouchMapFile, MenuItemsByTheirCaptionWithoutMnemonics) {
    const TouchMap map = read(
        "# touch targets 4\n"
        "TKV_TS\tmenu\t0\t36\t40\t40\t22\t1\tFile\n"
        "TKV_TS\tmenu\t0\t76\t40\t60\t22\t1\tR&D\n"
        "TKV_TS\tmenu\t0\t90\t70\t200\t24\t0\tCopy POS-R to POS-B\n"
        "TKV_TS\tbutton\t0\t90\t94\t200\t24\t1\tRelease\n"
        "TKV_TS\tmenu\t32895\t90\t94\t200\t24\t0\tRelease\n"
        "TKV_TS\tmenu\t0\t90\t300\t200\t24\t1\tRelease\n");
    ASSERT_NE(map.menu_item("&File"), nullptr);
    EXPECT_EQ(map.menu_item("&File")->rect, QRect(36, 40, 40, 22));
    EXPECT_EQ(map.menu_item("File"), map.menu_item("&File"));
    EXPECT_EQ(map.menu_item("R&&D"), &map.targets[1]);  // "&&" shows as one '&'
    // A disabled item is found when it is the only one, with its flag.
    ASSERT_NE(map.menu_item("Copy POS-R to POS-&B"), nullptr);
    EXPECT_FALSE(map.menu_item("Copy POS-R to POS-&B")->enabled);
    // Of two, the enabled one; a button of that caption is no menu item.
    EXPECT_EQ(map.menu_item("Release"), &map.targets[5]);
    EXPECT_EQ(map.menu_item("Exit"), nullptr);
}

TEST(TouchMapFile, ADialogsControlsByTheirIds) {
    const TouchMap map = read(
        "# touch targets 1\n"
        "Reports by Terminal\tfield\t1050\t110\t110\t120\t25\t1\t031505\n"
        "Reports by Terminal\tlist\t1052\t250\t110\t140\t25\t1\tORDER3.QUE\n"
        "Reports by Terminal\tbutton\t1053\t250\t145\t140\t25\t0\tAll Terminals\n"
        "Reports by Terminal\tbutton\t0\t310\t260\t80\t30\t1\tHelp\n");
    ASSERT_NE(map.control(1052), nullptr);
    EXPECT_EQ(map.control(1052)->kind, "list");
    EXPECT_EQ(map.control(1052)->caption, "ORDER3.QUE");
    EXPECT_EQ(map.control(1050)->rect, QRect(110, 110, 120, 25));
    ASSERT_NE(map.control(1053), nullptr);
    EXPECT_FALSE(map.control(1053)->enabled);
    EXPECT_EQ(map.control(0), nullptr);
    EXPECT_EQ(map.control(1), nullptr);
}

}  // namespace
}  // namespace pos::xtest
