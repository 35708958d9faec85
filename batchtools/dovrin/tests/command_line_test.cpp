// The deposit program's command line as operators' scripts give it.
#include "batchtools/dovrin/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pos::batch {
namespace command_line_test {

// One command line and what Parse must leave in the info object. `repost` comes last with a
// default, so that rows without the option can omit it.
struct Row {
    const char* what;
    std::vector<std::string> args;
    int count;
    int american_express;
    int increment;
    std::string subdir;
    std::string file;
    int repost = 0;
};

// Parses each row's arguments into a new object and compares all six results, including those a
// row's option should leave alone.
TEST(CommandLine, ParsesAsTheUsageLineSays) {
    // The count is not simply the number of arguments. In "-DIR is not counted", Credit.Dat, Week1
    // and -NOINC make 3 out of four arguments. The first argument is always counted and taken as
    // the file name without its dash, yet it still acts as a switch: "-AMX" first gives the name
    // "AMX" and american_express 1. Once four are counted the rest is ignored, so a later -DIR or
    // -AMX changes nothing.
    const Row rows[] = {
        {"nothing", {}, 0, 0, 1, "", ""},
        {"the file alone", {"Credit.Dat"}, 1, 0, 1, "", "Credit.Dat"},
        {"blanks trimmed", {"  Credit.Dat  "}, 1, 0, 1, "", "Credit.Dat"},
        {"a blank name still counts", {"   "}, 1, 0, 1, "", ""},
        {"-DIR is not counted", {"Credit.Dat", "-DIR", "Week1", "-NOINC"}, 3, 0, 0, "Week1", "Credit.Dat"},
        {"slash switches, any case",
         {"Credit.Dat", "/dir", "Week1", "/noinc"},
         3,
         0,
         0,
         "Week1",
         "Credit.Dat"},
        {"-AMEX", {"Credit.Dat", "-amex"}, 2, 1, 1, "", "Credit.Dat"},
        {"a switch first is the file name", {"-AMX", "Credit.Dat"}, 2, 1, 1, "", "AMX"},
        {"plain parameters after -DIR are joined",
         {"Credit.Dat", "-DIR", "Week", "1"},
         3,
         0,
         1,
         "Week1",
         "Credit.Dat"},
        {"a switch ends the archive folder",
         {"Credit.Dat", "-DIR", "Week1", "-X", "Extra"},
         4,
         0,
         1,
         "Week1",
         "Credit.Dat"},
        {"an unknown switch only counts", {"Credit.Dat", "-X"}, 2, 0, 1, "", "Credit.Dat"},
        {"the fourth counts, a fifth is ignored",
         {"Credit.Dat", "-NOINC", "-AMX", "-X", "-DIR", "Y"},
         4,
         1,
         0,
         "",
         "Credit.Dat"},
        {"nothing after four is looked at", {"Credit.Dat", "a", "b", "c", "-AMX"}, 4, 0, 1, "", "Credit.Dat"},
        // The operator's option fits beside every other one.
        {"-REPOST is not counted",
         {"Credit.Dat", "-DIR", "Week1", "-NOINC", "-REPOST"},
         3,
         0,
         0,
         "Week1",
         "Credit.Dat",
         1},
        {"-repost first is the file name", {"-repost", "Credit.Dat"}, 2, 0, 1, "", "repost", 1},
    };
    for (const Row& r : rows) {
        // Names the failing row in the output, since the checks below are shared by all rows.
        SCOPED_TRACE(r.what);
        // A new object for each row keeps switches set by one row out of the next.
        CMyCommandLineInfo info;
        info.Parse(r.args);
        EXPECT_EQ(info.parameter_count, r.count);
        EXPECT_EQ(info.american_express, r.american_express);
        EXPECT_EQ(info.increment, r.increment);
        EXPECT_EQ(info.archive_subdir, r.subdir);
        EXPECT_EQ(info.deposit_file_name, r.file);
        EXPECT_EQ(info.repost, r.repost);
    }
}

}  // namespace command_line_test
}  // namespace pos::batch
