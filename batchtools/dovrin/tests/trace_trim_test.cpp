// The trace log kept to its last 2500 lines at the end of a logged run.
#include "batchtools/dovrin/trace_trim.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testsupport/temp_site.h"

namespace pos::batch {
namespace trace_trim_test {

namespace fs = std::filesystem;

// Checks how TrimTraceLog treats a log above, at and below 2500 lines, and what becomes of the
// temporary file beside it. Lines numbers its output, so an expected tail can be written as a
// range. When lines are dropped, the temporary file holds the whole old log; otherwise it is gone.
std::string Lines(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) text += "12-15-05 10:00:00  line " + std::to_string(i) + "\r\n";
    return text;
}

TEST(TraceTrim, ALongLogKeepsItsLast2500LinesAndTheTmpAll) {
    testsupport::TempSiteRoot site;
    const fs::path log = site.write("C/Pos/Dovrin.Log", Lines(1, 2600));
    const fs::path tmp = site.write("C/Pos/Dovrin.Tmp", "last run's lines\r\n");
    TrimTraceLog(log, tmp);
    EXPECT_EQ(testsupport::read_file(log), Lines(101, 2600));
    EXPECT_EQ(testsupport::read_file(tmp), Lines(1, 2600));
}

TEST(TraceTrim, AShortLogIsMovedBackWhole) {
    const struct {
        const char* what;
        std::string text;
    } rows[] = {
        {"2500 lines", Lines(1, 2500)},
        {"a last line without its end", Lines(1, 2499) + "partial"},
        {"empty", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        testsupport::TempSiteRoot site;
        const fs::path log = site.write("C/Pos/Dovrin.Log", r.text);
        const fs::path tmp = site.write("C/Pos/Dovrin.Tmp", "last run's lines\r\n");
        TrimTraceLog(log, tmp);
        // 2499 full lines and the partial one make 2500, still within the limit, and no CR LF is
        // added at the end.
        EXPECT_EQ(testsupport::read_file(log), r.text);
        EXPECT_FALSE(fs::exists(tmp));
    }
}

TEST(TraceTrim, ALastLineWithoutItsEndCountsAndIsKept) {
    testsupport::TempSiteRoot site;
    const fs::path log = site.write("C/Pos/Dovrin.Log", Lines(1, 2500) + "partial");
    const fs::path tmp = site.path() / "C/Pos/Dovrin.Tmp";
    TrimTraceLog(log, tmp);
    EXPECT_EQ(testsupport::read_file(log), Lines(2, 2500) + "partial");
}

}  // namespace trace_trim_test
}  // namespace pos::batch
