// The local archive of the department queues: the archive name from a queue's first line, one
// copy per queue, and the trimming of grown archives at a record's start.
#include "terminal/shell/files/local_queues.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "terminal/shell/files/tests/file_ops_fixture.h"

namespace pos::shell {
namespace {

namespace fs = std::filesystem;

// A queue's first line with the date MMDDYY at characters 40-45.
std::string first_line(const std::string& date) {
    return std::string(40, 'h') + date + std::string(80, 'h') + "\r\n";
}

class LocalQueuesTest : public testing::FileOpsTest {
  protected:
    LocalQueuesTest() { site.mkdir("C/BDrive"); }
    std::vector<std::string> archives() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(site.path() / "C/BDrive"))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(LocalQueuesTest, TheArchiveNameNeedsSixDigitsAtCharacterForty) {
    EXPECT_EQ(queue_archive_name(first_line("010504")), "C:\\BDrive\\QU01052004.que");
    EXPECT_EQ(queue_archive_name(first_line("01/504")), "");
    EXPECT_EQ(queue_archive_name(first_line("0105 4")), "");
    EXPECT_EQ(queue_archive_name(std::string(44, 'h')), "");
}

TEST_F(LocalQueuesTest, EachQueueIsCopiedOnceAndAnExistingArchiveIsNeverOverwritten) {
    site.write("shares/SERVER1/C/POS/Order1.que", first_line("010504") + "one");
    site.write("shares/SERVER1/C/POS/ORDER3.QUE", first_line("020604") + "three");
    site.write("shares/SERVER1/C/POS/Order4.que", first_line("02..04") + "four");
    site.write("C/BDrive/QU02062004.que", "kept");
    FileOpsEnv e = env();
    EXPECT_EQ(ArchiveOrderQueues(e, "\\\\SERVER1\\C\\POS\\Order"), 1);
    EXPECT_EQ(archives(), (std::vector<std::string>{"QU01052004.que", "QU02062004.que"}));
    EXPECT_EQ(site.read("C/BDrive/QU01052004.que"), first_line("010504") + "one");
    EXPECT_EQ(site.read("C/BDrive/QU02062004.que"), "kept");
    // The same queues again: nothing copied.
    site.write("shares/SERVER1/C/POS/Order1.que", first_line("010504") + "one and more");
    EXPECT_EQ(ArchiveOrderQueues(e, "\\\\SERVER1\\C\\POS\\Order"), 0);
    EXPECT_EQ(site.read("C/BDrive/QU01052004.que"), first_line("010504") + "one");
    EXPECT_TRUE(trace.contains("has no date in its first line"));
}

// The cut falls at the first record whose first byte is the fill byte, even where it does not
// sit on a multiple of 1000; smaller files and a file without one are left as they are.
TEST_F(LocalQueuesTest, GrownArchivesAreCutAtTheirFirstFillRecord) {
    std::string big(4000 * 128, 'r');
    big[3907 * 128] = 0x1A;         // byte 500 096
    big[3907 * 128 + 1000] = 0x1A;  // not a record's start
    big[3950 * 128] = 0x1A;
    std::string inside = big;
    inside[3907 * 128] = 'r';
    inside[1000] = 0x1A;  // not a record's start
    inside[2001 * 128] = 0x1A;
    std::string none(4000 * 128, 'r');
    std::string small(3000 * 128, 'r');
    small[128] = 0x1A;
    site.write("C/BDrive/QU01052004.que", big);
    site.write("C/BDrive/qu01062004.QUE", inside);
    site.write("C/BDrive/QU01072004.que", none);
    site.write("C/BDrive/QU01082004.que", small);
    site.write("C/BDrive/other.que", big);
    TrimLocalQueues(faults);
    EXPECT_EQ(site.read("C/BDrive/QU01052004.que").size(), 3907u * 128);
    EXPECT_EQ(site.read("C/BDrive/qu01062004.QUE").size(), 2001u * 128);
    EXPECT_EQ(site.read("C/BDrive/QU01072004.que").size(), 4000u * 128);
    EXPECT_EQ(site.read("C/BDrive/QU01082004.que").size(), 3000u * 128);
    EXPECT_EQ(site.read("C/BDrive/other.que").size(), 4000u * 128);
}

}  // namespace
}  // namespace pos::shell
