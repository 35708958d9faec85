// The host list file on the server's share, read into the host slots.
#include "common/sharefiles/host_list_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testsupport/temp_site.h"

namespace pos::shell {
namespace {

namespace fs = std::filesystem;

// Unescaped this is \\SERVER1\C\, which the temporary site serves from its shares/SERVER1/C
// folder. The trailing backslash matters, because the reader appends POS\F_S.Doc directly.
constexpr char kShare[] = "\\\\SERVER1\\C\\";

// One row of the table below: the files present before the read, and the slots and refused lines
// expected after it.
struct HostListCase {
    const char* what;
    const char* on_share;  // F_S.Doc on the share; null: none
    const char* kept;      // F_S.Doc left in C:\pos from an earlier run; null: none
    HostSlots slots;       // after the read, from {"old0", "old1", "old2", "old3"}
    std::vector<std::string> refused;
};

// Runs each row through a full read from share to slots. In the first row delta and epsilon go
// nowhere, as the slots end at index 3; in the second the refused line uses up slot 2, so "three"
// still lands in slot 3.
TEST(HostListFileTest, TheFirstThreeLinesFillTheSlotsAfterTheServer) {
    const std::vector<HostListCase> cases = {
        {"five plain names",
         "alpha\r\nbeta\r\ngamma\r\ndelta\r\nepsilon\r\n",
         nullptr,
         {"SERVER1", "alpha", "beta", "gamma"},
         {}},
        {"a line that is no host name is refused and leaves its slot empty",
         "one\r\n..\\..\\etc\r\nthree\n",
         nullptr,
         {"SERVER1", "one", "", "three"},
         {"..\\..\\etc"}},
        {"an empty line leaves its slot empty",
         "a1\r\n\r\nc3\r\nd4\r\n",
         nullptr,
         {"SERVER1", "a1", "", "c3"},
         {}},
        {"a short file clears the slots it does not reach",
         "solo\n",
         nullptr,
         {"SERVER1", "solo", "", ""},
         {}},
        {"the share's file replaces the one kept",
         "fresh\r\n",
         "stale\r\n",
         {"SERVER1", "fresh", "", ""},
         {}},
        {"with the share away the list kept in C:\\pos is read",
         nullptr,
         "kept1\r\nkept2\r\n",
         {"SERVER1", "kept1", "kept2", ""},
         {}},
        {"with no list anywhere the slots after the server keep what they held",
         nullptr,
         nullptr,
         {"SERVER1", "old1", "old2", "old3"},
         {}},
    };
    for (const auto& c : cases) {
        // A new site for each row keeps the F_S.Doc that one read leaves in C:\pos from being
        // taken as the kept list of the next.
        testsupport::TempSiteRoot site;
        // Both folders must exist beforehand, since the reader copies into them without creating
        // them.
        site.mkdir("C/pos");
        site.mkdir("C/Report");
        if (c.on_share) site.write("shares/SERVER1/C/POS/F_S.Doc", c.on_share);
        if (c.kept) site.write("C/pos/F_S.Doc", c.kept);
        // The old values tell a cleared slot from an untouched one: "" means the list was opened,
        // "old1" that the read stopped before clearing.
        HostSlots hosts = {"old0", "old1", "old2", "old3"};
        std::vector<std::string> refused;
        read_host_list_file(kShare, "SERVER1", hosts,
                            [&](const std::string& line) { refused.push_back(line); });
        // The row's text is added to a failure's output, as all rows share these two checks.
        EXPECT_EQ(hosts, c.slots) << c.what;
        EXPECT_EQ(refused, c.refused) << c.what;
    }
}

// The list is taken through C:\pos to C:\Report, each copy with the share's time.
TEST(HostListFileTest, TheListIsCopiedToPosAndReportWithTheSharesTime) {
    testsupport::TempSiteRoot site;
    site.mkdir("C/pos");
    site.mkdir("C/Report");
    const auto source = site.write("shares/SERVER1/C/POS/F_S.Doc", "alpha\r\n");
    // Moving the source five hours back makes the check meaningful: a copy stamped with the time
    // of copying would differ from it.
    const auto when = fs::last_write_time(source) - std::chrono::hours(5);
    fs::last_write_time(source, when);
    HostSlots hosts;
    // A null callback is allowed, as the reader tests it before calling; "alpha" would not reach
    // it anyway.
    read_host_list_file(kShare, "SERVER1", hosts, nullptr);
    // The Report copy is made from the C:\pos copy, so its time matches only if both steps carry
    // the time over.
    for (const char* copy : {"C/pos/F_S.Doc", "C/Report/F_S.Doc"}) {
        EXPECT_EQ(site.read(copy), "alpha\r\n") << copy;
        EXPECT_EQ(fs::last_write_time(site.path() / copy), when) << copy;
    }
    EXPECT_EQ(hosts[1], "alpha");
}

}  // namespace
}  // namespace pos::shell
