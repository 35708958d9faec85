// The console log keeps whole lines within its bound, the older ones in its rotated files.
#include "tools/logtee/logtee.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/testsupport/temp_site.h"

namespace pos::tools {
namespace {

TEST(Logtee, LinesGoToTheConsoleAndIntoALogRotatedAtItsBound) {
    testsupport::TempSiteRoot site;
    const std::filesystem::path log = site.path() / "console.log";
    auto line = [](int i) { return "TKV_TS: refused line " + std::to_string(100 + i) + "\n"; };  // 25 bytes
    auto lines_from = [&](int first, int count) {
        std::string s;
        for (int i = first; i < first + count; ++i) s += line(i);
        return s;
    };
    const std::string input = lines_from(0, 40) + "last line without its end";
    std::istringstream in(input);
    std::ostringstream out, err;
    EXPECT_EQ(run_logtee({"--max-bytes", "260", "--keep", "2", log.string()}, in, out, err), 0);
    EXPECT_EQ(out.str(), input + "\n");
    // Ten lines (250 bytes) a file: the eleventh would pass 260. The last line begins a file of
    // its own; the two before it are kept as console.log.1 and .2, the older ones dropped.
    EXPECT_EQ(site.read("console.log"), "last line without its end\n");
    EXPECT_EQ(site.read("console.log.1"), lines_from(30, 10));
    EXPECT_EQ(site.read("console.log.2"), lines_from(20, 10));
    EXPECT_FALSE(std::filesystem::exists(site.path() / "console.log.3"));
}

TEST(Logtee, ACommandLineWithoutItsFileIsRefused) {
    std::istringstream in("x\n");
    std::ostringstream out, err;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"--keep", "2"}, {"--max-bytes", "0", "f"}, {"a", "b"}}) {
        EXPECT_EQ(run_logtee(args, in, out, err), 2);
    }
    EXPECT_NE(err.str().find("usage: logtee"), std::string::npos);
}

}  // namespace
}  // namespace pos::tools
