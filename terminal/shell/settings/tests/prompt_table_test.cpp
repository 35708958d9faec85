/*
 * Checks the prompt table through GetPrompt: blank at first, padded defaults after loading, and no
 * effect from slots outside the table.
 */
#include "terminal/shell/settings/prompt_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace pos::shell {
namespace {

std::string get(const CPromptDefaults& t, int slot) {
    char out[41] = {};
    // The '#' marks show whether GetPrompt wrote anything: a refused slot leaves all 40 in place,
    // while a blank one turns them into spaces.
    std::memset(out, '#', 40);
    t.GetPrompt(slot, out);
    return std::string(out, 40);
}

TEST(PromptTable, DefaultsAreBlankPaddedAndOtherSlotsBlank) {
    CPromptDefaults t;
    EXPECT_EQ(get(t, 62), std::string(40, ' '));
    t.LoadDefaults();
    EXPECT_EQ(get(t, 62), "To  Sign-On   (Swipe card or Enter ID #)");
    EXPECT_EQ(get(t, 895), "ENTER Quantity" + std::string(26, ' '));
    EXPECT_EQ(get(t, 605), "NO Delivewry Orders have been assigned  ");
    EXPECT_EQ(get(t, 0), std::string(40, ' '));
    EXPECT_EQ(get(t, 999), std::string(40, ' '));
}

TEST(PromptTable, SlotsOutsideTheTableAreIgnored) {
    CPromptDefaults t;
    t.SetPrompt(1200, "NEVER");
    t.SetPrompt(-1, "NEVER");
    EXPECT_EQ(get(t, 1200), std::string(40, '#'));
    EXPECT_EQ(get(t, -1), std::string(40, '#'));
    // Fifty characters are cut to the slot's 40.
    t.SetPrompt(12, std::string(50, 'L'));
    EXPECT_EQ(get(t, 12), std::string(40, 'L'));
}

}  // namespace
}  // namespace pos::shell
