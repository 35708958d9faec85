// Starting the back-office programs: the command line split into the program and its
// arguments, found in C:\Pos, run without a shell and not waited for; stand-in programs in a
// temporary site write down the arguments they got.
#include "termserver/backoffice/program_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"
#include "termserver/server/ts_host.h"

namespace pos::backoffice {
namespace {

namespace fs = std::filesystem;

// Blanks and tabs separate words, and a run of them counts once, so no empty word appears at the
// start, in the middle or at the end. Characters with a meaning to a shell stay plain text: "a;rm"
// is one word.
TEST(ProgramStart, CommandLinesSplitAtRunsOfBlanks) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"UPBATCH.BAT", {"UPBATCH.BAT"}},
        {"fg.bat bofedit.exe -COLOR -F TIPS  -S MNPOS",
         {"fg.bat", "bofedit.exe", "-COLOR", "-F", "TIPS", "-S", "MNPOS"}},
        {"  borpt.exe\t-F POS-B   ", {"borpt.exe", "-F", "POS-B"}},
        {"bovoid.exe CHARGE1.QUE 12  345", {"bovoid.exe", "CHARGE1.QUE", "12", "345"}},
        {"DOSCOPY.BAT sales-nd.* sales.*", {"DOSCOPY.BAT", "sales-nd.*", "sales.*"}},
        {"x.exe a;rm -rf b $(c) `d`", {"x.exe", "a;rm", "-rf", "b", "$(c)", "`d`"}},
        {"   ", {}},
    };
    for (const auto& k : cases) EXPECT_EQ(split_command_line(k.line), k.words) << k.line;
}

TEST(ProgramStart, ProgramsAreTakenFromThePosFolder) {
    const struct {
        const char* line;
        const char* program;
    } cases[] = {
        {"recover.bat", "C:\\Pos\\recover.bat"},
        {"unz.exe -o close.zip", "C:\\Pos\\unz.exe"},
        {"c:\\POS\\PRSETUP1.BAT", "c:\\POS\\PRSETUP1.BAT"},
        {"C:\\Pos\\Brantix.Exe", "C:\\Pos\\Brantix.Exe"},
    };
    for (const auto& k : cases) {
        const auto o = start_options(k.line);
        // Ends the test before the optional is dereferenced.
        ASSERT_TRUE(o.has_value()) << k.line;
        EXPECT_EQ(o->program, k.program);
        // The working folder is the same whether or not the line names a folder itself.
        EXPECT_EQ(o->working_dir, "C:\\Pos\\");
    }
    EXPECT_FALSE(start_options("").has_value());
}

// A stand-in that notes its arguments, one a line, and its working folder.
fs::path stand_in(const testsupport::TempSiteRoot& site, const std::string& name, const std::string& note) {
    // The script writes its arguments to a .tmp file and renames it at the end, so a test that
    // sees the note finds it complete. The working folder is written first and is therefore there
    // by then too.
    const fs::path p =
        site.write("C/Pos/" + name,
                   "#!/bin/sh\npwd > \"$POS_ROOT/" + note + ".pwd\"\nprintf '%s\\n' \"$@\" > \"$POS_ROOT/" +
                       note + ".tmp\"\nmv \"$POS_ROOT/" + note + ".tmp\" \"$POS_ROOT/" + note + "\"\n");
    // A written file is not executable by itself, and the starter could not run it.
    fs::permissions(p, fs::perms::owner_exec, fs::perm_options::add);
    return p;
}

TEST(ProgramStart, TheRealStarterRunsTheProgramWithItsArguments) {
    testsupport::TempSiteRoot site;
    stand_in(site, "bopsum", "bopsum.args");
    stand_in(site, "fg.bat", "fg.args");
    stand_in(site, "PRSETUP1.BAT", "prsetup.args");
    ts::SystemProgramRunner runner;
    SystemProgramStarter starter(runner);

    const struct {
        const char* line;
        const char* note;
        const char* args;
    } cases[] = {
        {"bopsum.exe -F POS-B -Q ORDER3.QUE -RPT 03 -DT 031505", "bopsum.args",
         "-F\nPOS-B\n-Q\nORDER3.QUE\n-RPT\n03\n-DT\n031505\n"},
        {"fg.bat bofedit.exe -COLOR -F TIPS  -S MNPOS", "fg.args",
         "bofedit.exe\n-COLOR\n-F\nTIPS\n-S\nMNPOS\n"},
        {"c:\\POS\\PRSETUP1.BAT", "prsetup.args", "\n"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(starter.start(k.line, WindowKind::kMinimized), std::nullopt) << starter.last_error();
        // A nullopt from start says only that the program was started, so its note has to be
        // waited for.
        ASSERT_TRUE(testsupport::poll_for([&] { return fs::exists(site.path() / k.note); }, 10000)) << k.line;
        // Without arguments printf still uses its format once, hence the single newline expected
        // for PRSETUP1.BAT.
        EXPECT_EQ(site.read(k.note), k.args) << k.line;
        // Run from the Pos folder: the line's relative names are the site's files there.
        std::string pwd = testsupport::read_file(site.path() / (std::string(k.note) + ".pwd"));
        if (!pwd.empty() && pwd.back() == '\n') pwd.pop_back();
        // Compares the folders and not their spelling, so a temporary path reached through a link
        // still matches.
        EXPECT_TRUE(fs::equivalent(pwd, site.path() / "C/Pos")) << k.line << ": " << pwd;
    }
}

TEST(ProgramStart, AProgramThatCannotBeStartedGivesTheStatusBarsText) {
    testsupport::TempSiteRoot site;
    site.mkdir("C/Pos");
    ts::SystemProgramRunner runner;
    SystemProgramStarter starter(runner);
    // The text names the program without its arguments; the cause is kept apart in last_error.
    EXPECT_EQ(starter.start("boaudit.exe -F POS-B", WindowKind::kMinimized), "Cannot start boaudit.exe");
    EXPECT_FALSE(starter.last_error().empty());
    // A blank line has no program to name, so the text ends after its blank.
    EXPECT_EQ(starter.start("  ", WindowKind::kMinimized), "Cannot start ");
}

}  // namespace
}  // namespace pos::backoffice
