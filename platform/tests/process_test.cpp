/*
 * Starts real child programs through Process and checks what the child receives and what the
 * parent learns about its end. Most tests install a helper in a temporary site, start it under its
 * Windows path with a command word, and read what it wrote there. The tests of batch files and of
 * failed starts write their own files and need no helper. A child that is left sleeping is killed
 * before its test ends, since dropping a Process does not stop the program.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/single_instance.h"
#include "platform/testsupport/temp_site.h"
#include "platform/tests/helpers/helper_launch.h"

namespace pos::platform {
namespace {

namespace fs = std::filesystem;
using helper::file_appears;
using helper::finish;
using helper::install_helper;
using helper::kill_and_reap;
using helper::start_helper;

// Takes NUL as the end of each piece, not as a separator, so empty arguments survive: "a", NUL,
// NUL gives "a" and "". Text after the last NUL is dropped.
std::vector<std::string> split_nul(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\0') {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The comma joins both assignments under the one if, so had_ becomes true only together
        // with a saved value.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::string old_;
    // Tells a variable that was not set from one set to an empty text; old_ is empty in both
    // cases.
    bool had_ = false;
};

// The names differ from the installed files in letter case and in the extension: TKV_FS.EXE finds
// a file without one, while STOPHOST.EXE finds StopHost.Exe.
TEST(Process, FindsTheInstalledProgramByItsWindowsPath) {
    POS_REQUIRE_HELPER();
    struct Case {
        std::string installed;  // below the site root
        std::string program;    // as the programs name it
    } cases[] = {
        {"C/Pos/TKV_FS", "C:\\Pos\\TKV_FS.EXE"},
        {"C/Pos/tkv_cr", "C:\\POS\\TKV_CR.EXE"},
        {"C/pos/Txlink", "c:\\Pos\\TXLINK.exe"},
        {"C/Pos/StopHost.Exe", "C:\\Pos\\STOPHOST.EXE"},
        {"C/Pos/rpt51", "C:\\Pos\\rpt51"},
    };
    for (const auto& c : cases) {
        // A new site for each case, so a program from an earlier case cannot be found by mistake.
        testsupport::TempSiteRoot site;
        install_helper(site, c.installed);
        Process p;
        // The fields are program, arguments, working folder and whether the program runs hidden.
        ASSERT_TRUE(p.start({c.program, {"exit", "7"}, "", true})) << c.program << ": " << p.error();
        EXPECT_GT(p.id(), 0);
        EXPECT_EQ(finish(p), 7) << c.program;
        // 0 means that the program ended by itself and not by a signal.
        EXPECT_EQ(p.term_signal(), 0);
    }
}

TEST(Process, ArgumentsReachTheProgramVerbatimWithoutAShell) {
    POS_REQUIRE_HELPER();
    testsupport::TempSiteRoot site;
    install_helper(site, helper::kHelperFile);
    const auto out = site.path() / "args";
    // A shell would change several of these: run the touch, end the command at ";", strip the
    // quotes or expand "*".
    const std::vector<std::string> args = {"-ADDR", "3", "a b", "$(touch pwned)", ";", "\"q\"", "", "*"};
    std::vector<std::string> call = {"write-args", out.string()};
    call.insert(call.end(), args.begin(), args.end());
    Process p = start_helper(call);
    ASSERT_EQ(finish(p), 0);
    EXPECT_EQ(split_nul(site.read("args")), args);
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(site.path() / "pwned"));
}

TEST(Process, WorkingFolderIsResolvedLikeAnyWindowsPath) {
    POS_REQUIRE_HELPER();
    testsupport::TempSiteRoot site;
    install_helper(site, helper::kHelperFile);
    Process p;
    // The helper writes to a relative name, so the place where the file turns up also shows which
    // folder it ran in.
    ASSERT_TRUE(p.start({helper::kHelperProgram, {"write-cwd", "cwd.txt"}, "C:\\POS", true})) << p.error();
    ASSERT_EQ(finish(p), 0);
    // canonical() resolves links in the temporary path, as the system does when a process asks for
    // its working folder.
    EXPECT_EQ(site.read("C/Pos/cwd.txt"), fs::canonical(site.path() / "C/Pos").string());
}

TEST(Process, HiddenProgramGetsTheOffscreenPlatform) {
    POS_REQUIRE_HELPER();
    testsupport::TempSiteRoot site;
    install_helper(site, helper::kHelperFile);
    ScopedEnv env("QT_QPA_PLATFORM", "xcb");
    // The hidden run comes first, so the visible one also shows that the override did not stay
    // behind in the parent's environment.
    for (bool hidden : {true, false}) {
        const auto out = (site.path() / (hidden ? "hidden" : "visible")).string();
        Process p;
        ASSERT_TRUE(p.start({helper::kHelperProgram, {"write-env", "QT_QPA_PLATFORM", out}, "", hidden}));
        ASSERT_EQ(finish(p), 0);
    }
    EXPECT_EQ(site.read("hidden"), "offscreen");
    EXPECT_EQ(site.read("visible"), "xcb");
}

TEST(Process, WaitTimesOutThenKillEndsIt) {
    POS_REQUIRE_HELPER();
    testsupport::TempSiteRoot site;
    install_helper(site, helper::kHelperFile);
    Process p = start_helper({"sleep", "60000"});
    auto t0 = std::chrono::steady_clock::now();
    // A time-out leaves the child running and the object usable for another wait.
    EXPECT_EQ(p.wait(200), Process::Wait::kTimeout);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(ms, 180);
    EXPECT_LT(ms, 60000);  // it ends on its time-out; the bound only tells a wait that never ends
    EXPECT_TRUE(p.is_running());
    EXPECT_TRUE(is_process_running(p.id()));

    // Kills by id, past the object; the wait below is what collects the child and its signal.
    ASSERT_TRUE(kill_process(p.id()));
    ASSERT_EQ(p.wait(helper::kEventLimitMs), Process::Wait::kExited);
    EXPECT_EQ(p.term_signal(), SIGKILL);
    // A death by signal is reported as 128 plus the signal number, as shells do: 128 + 9 = 137.
    EXPECT_EQ(p.exit_code(), 128 + SIGKILL);
    EXPECT_FALSE(p.is_running());
    EXPECT_FALSE(is_process_running(p.id()));
    EXPECT_FALSE(p.kill());  // a reaped id may belong to someone else by now
}

TEST(Process, EndedButUnreapedChildIsNotRunning) {
    POS_REQUIRE_HELPER();
    testsupport::TempSiteRoot site;
    install_helper(site, helper::kHelperFile);
    Process p = start_helper({"exit", "0"});
    // Without reaping it, the id turns to a zombie: not running.
    EXPECT_TRUE(helper::eventually([&] { return !is_process_running(p.id()); }));
    // Looking at the id did not reap the child, so its exit code can still be collected.
    EXPECT_EQ(finish(p), 0);
    // To the system's kill(), 0 means the caller's own process group and -1 every process it may
    // signal, so neither may be passed on.
    EXPECT_FALSE(kill_process(0));
    EXPECT_FALSE(kill_process(-1));
}

TEST(Process, StartFailuresAreReportedAsFailures) {
    testsupport::TempSiteRoot site;
    site.write("C/Pos/NOTEXEC", "#!/bin/sh\nexit 0\n");  // mode 0644
    site.write("C/Pos/GARBAGE", "this is not a program\n");
    // With the execute bit set, the file fails only when the system tries to run it. start() has
    // to report that failure as well, not just those it can see beforehand.
    fs::permissions(site.path() / "C/Pos/GARBAGE", fs::perms::owner_all);
    site.mkdir("C/Pos/FOLDER.EXE");
    struct Case {
        std::string program;
        std::string working_dir;
    } cases[] = {
        {"C:\\Pos\\MISSING.EXE", ""},
        {"C:\\Pos\\NOTEXEC.EXE", ""},
        {"C:\\Pos\\GARBAGE.EXE", ""},
        {"C:\\Pos\\FOLDER.EXE", ""},
        {"C:\\Pos\\GARBAGE.EXE", "C:\\NoSuchFolder"},
        {"", ""},
    };
    for (const auto& c : cases) {
        Process p;
        EXPECT_FALSE(p.start({c.program, {}, c.working_dir, true})) << c.program;
        EXPECT_NE(p.error(), "") << c.program;
        // With no child to wait for, the wait reports a failure at once, not a time-out.
        EXPECT_EQ(p.wait(0), Process::Wait::kFailed);
        EXPECT_FALSE(p.is_running());
    }
}

TEST(Process, BatchFileRunsWithTheShellAndAnArgumentList) {
    testsupport::TempSiteRoot site;
    // printf repeats its format for each argument, so the bars show where one ends. "two words"
    // stays whole, and "$HOME" arrives as text because the shell does not expand the contents of
    // "$@" again.
    site.write("C/Pos/YY.Bat", "printf '%s|' \"$@\" > args.out\nexit 5\n");  // not executable
    Process p;
    ASSERT_TRUE(p.start({"C:\\POS\\yy.bat", {"one", "two words", "$HOME"}, "C:\\Pos", true})) << p.error();
    EXPECT_EQ(finish(p), 5);
    EXPECT_EQ(site.read("C/Pos/args.out"), "one|two words|$HOME|");
}

TEST(Process, ChildInheritsNoDescriptorsAndNoLocks) {
    POS_REQUIRE_HELPER();
    testsupport::TempSiteRoot site;
    install_helper(site, helper::kHelperFile);
    int leaky = ::open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
    ASSERT_GE(leaky, 0);
    SingleInstance lock;
    ASSERT_TRUE(lock.acquire("OnlyOneTKV_TS"));

    const auto out = site.path() / "fds";
    Process lister = start_helper({"write-fds", out.string()});
    EXPECT_EQ(finish(lister), 0);
    EXPECT_EQ(site.read("fds"), "0 1 2");

    // Started while the lock is held, so a descriptor passed on to this child could keep the name
    // taken after the release below.
    Process child = start_helper({"sleep", "60000"});
    lock.release();
    EXPECT_FALSE(SingleInstance::is_held("OnlyOneTKV_TS"));  // the running child does not hold it
    kill_and_reap(child);
    ::close(leaky);
}

TEST(Process, DroppedHandleLeavesTheProgramRunning) {
    POS_REQUIRE_HELPER();
    testsupport::TempSiteRoot site;
    install_helper(site, helper::kHelperFile);
    pid_t id;
    {
        // Leaving this scope destroys the Process without killing the program or waiting for it;
        // only the copied id remains.
        Process p = start_helper({"sleep", "60000"});
        id = p.id();
    }
    EXPECT_TRUE(is_process_running(id));
    ASSERT_TRUE(kill_process(id));
    // An ended child counts as not running even before it is reaped, so this holds although no
    // Process is left to wait for it.
    EXPECT_TRUE(helper::eventually([&] { return !is_process_running(id); }));
}

}  // namespace
}  // namespace pos::platform
