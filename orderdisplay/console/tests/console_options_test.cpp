#include "orderdisplay/console/console_options.h"

#include <gtest/gtest.h>

#include "orderdisplay/console/tests/order_display_cases.h"

namespace pos::od {
namespace {

TEST(ConsoleOptions, HandWorkedCommandLines) {
    for (const auto& c : oracle::command_line_cases) {
        SCOPED_TRACE(c.name);
        ConsoleOptions o = read_console_options(c.command_line, c.computer_name);
        EXPECT_EQ(!o.frame_address_accepted(), c.refused);
        EXPECT_EQ(o.server_name, c.server);
        EXPECT_EQ(o.frame_address, c.frame_address);
        EXPECT_EQ(o.console_number, c.console);
        EXPECT_EQ(o.bump_bar_port, c.bump_port);
        EXPECT_EQ(o.monitor_number, c.monitor);
        EXPECT_EQ(console_working_directory(o.console_number), c.working_directory);
        EXPECT_EQ(console_title(o.monitor_number, "Dec  6 2026", "09:05:01"),
                  c.title_start + "     Revised Dec  6 2026 09:05:01");
    }
}

// An item that cannot be read ends the reading: the words after a bad address are not taken,
// and a number runs only to its first other character, as scanf reads "%d".
TEST(ConsoleOptions, ReadingStopsWhereScanfWould) {
    ConsoleOptions bad = read_console_options("srv x CONSL3 BUMPB2 MONITR1", "PC1");
    EXPECT_EQ(bad.console_number, 0);
    EXPECT_EQ(bad.bump_bar_port, 1);
    EXPECT_EQ(bad.monitor_number, 0);

    ConsoleOptions glued = read_console_options("srv 12CONSL3 BUMPB2 MONITR1", "PC1");
    EXPECT_EQ(glued.frame_address, 12);
    EXPECT_EQ(glued.console_number, 3);
    EXPECT_EQ(glued.bump_bar_port, 2);
    EXPECT_EQ(glued.monitor_number, 1);

    ConsoleOptions negative = read_console_options("srv -6 CONSL3", "PC1");
    EXPECT_EQ(negative.frame_address, 0);
    EXPECT_FALSE(negative.frame_address_accepted());
    EXPECT_EQ(negative.console_number, 3);
}

}  // namespace
}  // namespace pos::od
