/*
 * Checks that a pinned clock drives local_now, that an atomic write either replaces a file or
 * leaves it intact, and how positioned reads and writes behave around the end of a file. The file
 * tests work in a temporary site folder.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/testsupport/fault_fs.h"
#include "platform/testsupport/pinned_clock.h"
#include "platform/testsupport/temp_site.h"

namespace pos::platform {
namespace {

TEST(Clock, PinnedClockIsSeenThroughLocalNow) {
    testsupport::PinnedClock pin(2004, 1, 12, 4, 5, 9);
    std::tm tm = local_now();
    // std::tm counts years from 1900 and months from 0, so 2004 is 104 and January is 0.
    EXPECT_EQ(tm.tm_year, 104);
    EXPECT_EQ(tm.tm_mon, 0);
    EXPECT_EQ(tm.tm_mday, 12);
    EXPECT_EQ(tm.tm_hour, 4);
    EXPECT_EQ(tm.tm_min, 5);
    EXPECT_EQ(tm.tm_sec, 9);
    EXPECT_EQ(tm.tm_wday, 1);  // a Monday
    // Six days after Monday the 12th is Sunday the 18th, weekday 0.
    pin.advance(86400 * 6);
    EXPECT_EQ(local_now().tm_wday, 0);
}

TEST(File, AtomicWriteReplacesWholeFileAndFailedWriteKeepsOld) {
    testsupport::TempSiteRoot site;
    auto p = site.path() / "data.bin";
    ASSERT_TRUE(write_file_atomic(default_fs(), p, "old", 3));
    EXPECT_EQ(site.read("data.bin"), "old");

    testsupport::FaultFileSystem faulty;
    faulty.fail_after_bytes(2);
    EXPECT_FALSE(write_file_atomic(faulty, p, "new contents", 12));
    EXPECT_EQ(site.read("data.bin"), "old");
    // No temporary file is left behind.
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(site.path())) n += e.is_regular_file();
    EXPECT_EQ(n, 1);
}

TEST(File, ReadAtShortAtEndAndWriteAtExtends) {
    testsupport::TempSiteRoot site;
    auto f = default_fs().open(site.path() / "f", OpenMode::kCreate);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->write_at(4, "xy", 2));
    EXPECT_EQ(f->size(), 6);
    char buf[8] = {};
    // Of the 6 bytes only offsets 3 to 5 remain: the zero-filled gap, then x and y.
    EXPECT_EQ(f->read_at(3, buf, 8), 3);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], 'x');
    EXPECT_EQ(default_fs().open(site.path() / "missing", OpenMode::kRead), nullptr);
}

}  // namespace
}  // namespace pos::platform
