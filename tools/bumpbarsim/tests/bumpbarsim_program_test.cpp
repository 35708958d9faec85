// The bumpbarsim program as a person runs it: keys typed on its standard input reach a port
// opened by number in another process, and a stop gives the site's "Ports" back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>

#include "common/serial/serial_port_by_number.h"
#include "platform/registry.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "tools/bumpbarsim/tests/bump_bar_ports.h"

namespace pos::tools {
namespace {

// Only a program or port that never answers runs into it: generous for a loaded machine.
constexpr int kLimitMs = 60000;

using testing::ports_value;

// Runs the program to its end; its exit code, with what it wrote to `stream` in `*text`.
int run_to_end(const testsupport::TempSiteRoot& site, const std::vector<std::string>& args,
               testsupport::SpawnOptions::Capture capture, std::string* text) {
    testsupport::SpawnedProgram program;
    testsupport::SpawnOptions o;
    o.args = args;
    o.output = site.path() / "bumpbarsim.out";
    o.capture = capture;
    // The program itself ends with 0, 1 or 2, so -1 stands apart as a program that could not be
    // started.
    if (!program.start(POS_BUMPBARSIM_PROGRAM, o)) return -1;
    // The output is read only after the exit, when the program has written all of it.
    const int code = program.wait_exit(kLimitMs);
    *text = site.read("bumpbarsim.out");
    return code;
}

TEST(BumpBarSimProgram, HelpPrintsTheUsageAndBadArgumentsAreRefusedWithIt) {
    testsupport::TempSiteRoot site;
    std::string text;
    EXPECT_EQ(run_to_end(site, {"--help"}, testsupport::SpawnOptions::Capture::kStdoutAndStderr, &text), 0);
    for (const char* part : {"Usage: bumpbarsim [--site ROOT] [--port COMn]", "ROOT/run/bumpbarsim-COMn.tty",
                             "ROOT/run/bumpbarsim-COMn.lines", "without its line end", "Ctrl-C"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // A missing value and an unknown option fail while the arguments are parsed, LPT1 and COM0 at
    // the port name check after it; all four end with 2.
    const std::vector<std::string> bad[] = {
        {"--port"}, {"--port", "LPT1"}, {"--port", "COM0"}, {"--baud", "9600"}};
    for (const auto& args : bad) {
        SCOPED_TRACE(args.back());
        // The usage on the error stream alone.
        EXPECT_EQ(run_to_end(site, args, testsupport::SpawnOptions::Capture::kStderr, &text), 2);
        EXPECT_NE(text.find("Usage: bumpbarsim"), std::string::npos) << text;
    }
    // The refusals come before start(), so the registry gained no port.
    EXPECT_EQ(ports_value("COM7"), std::nullopt);
}

class BumpBarSimProgramRun : public ::testing::Test {
  protected:
    std::string output() const { return site.read("bumpbarsim.out"); }
    bool shown(const std::string& text) const {
        // Another process writes the file, so it is read afresh on each try until the text turns
        // up.
        return testsupport::poll_for([&] { return output().find(text) != std::string::npos; }, kLimitMs);
    }
    bool type(const std::string& keys) {
        // Without O_NONBLOCK, opening a FIFO for writing waits for a reader. With it the call
        // fails at once if the program is gone, and the test fails instead of hanging.
        const int fd = ::open(input.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) return false;
        const bool ok = ::write(fd, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
        ::close(fd);
        return ok;
    }
    // What the port reads until `want` bytes have come (or the limit).
    std::string read_word(serial::CSerialPort& port, std::size_t want) {
        std::string got;
        testsupport::poll_for(
            [&] {
                char buf[16];
                // Read fills buf while the arguments are being evaluated, before append copies
                // from it. The pieces add up, since a word may come in more than one read.
                got.append(buf, port.Read(buf, sizeof buf));
                // Longer text ends the wait too: "2\r" in one read is returned whole, and the
                // caller's comparison fails on it.
                return got.size() >= want;
            },
            kLimitMs);
        return got;
    }

    testsupport::TempSiteRoot site;
    // Built from site, so it has to be declared after it.
    std::filesystem::path input = site.path() / "bumpbarsim.in";
    testsupport::SpawnedProgram program{5000};
};

TEST_F(BumpBarSimProgramRun, EachLineTypedIsReadByThePortAsOneWordAndAStopGivesThePortsBack) {
    // A value from before the run, so that the end of the test can tell restoring from deleting.
    ASSERT_TRUE(platform::Registry::machine().write_string("Ports", "COM9", "/dev/ttyS8"));
    ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
    testsupport::SpawnOptions o;
    o.args = {"--site", site.path().string(), "--port", "com9"};
    o.output = site.path() / "bumpbarsim.out";
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    o.input = input;
    ASSERT_TRUE(program.start(POS_BUMPBARSIM_PROGRAM, o));
    // The program prints this line after start() has succeeded, so the registry can be checked
    // without waiting. The port was given as "com9" and is shown as COM9.
    ASSERT_TRUE(shown("bumpbarsim: COM9 ready (site " + site.path().string() + ")\n")) << output();
    EXPECT_EQ(ports_value("COM9"), "run/bumpbarsim-COM9.tty");
    EXPECT_EQ(ports_value("COM9 Lines"), "run/bumpbarsim-COM9.lines");

    serial::CSerialPort port(serial::FailureMode::kThrow);
    ASSERT_TRUE(testing::open_bump_bar_port(port, 9));
    struct Key {
        // Both line ends are typed: for "2\r\n" the program drops the "\r" as well, and the port
        // reads "2" alone.
        std::string typed, word;
    } keys[] = {{"2\r\n", "2"}, {"bump\n", "bump"}, {"recall\r\n", "recall"}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.word);
        ASSERT_TRUE(type(k.typed));
        EXPECT_EQ(read_word(port, k.word.size()), k.word);
        // The notice is printed by the console's next look, which may come after the port has read
        // the word, so it is waited for.
        EXPECT_TRUE(shown("sent \"" + k.word + "\"\n")) << output();
    }
    port.Close();

    program.signal(SIGTERM);
    // An exit code of 0 shows that the signal ended the loop and main ran on through stop(),
    // rather than the signal killing the process.
    EXPECT_EQ(program.wait_exit(kLimitMs), 0);
    EXPECT_EQ(ports_value("COM9"), "/dev/ttyS8");
    EXPECT_EQ(ports_value("COM9 Lines"), std::nullopt);
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::symlink_status(site.path() / "run/bumpbarsim-COM9.tty")));
}

TEST_F(BumpBarSimProgramRun, AStartThatFailsSaysWhyAndEndsWithOne) {
    // Another bar already runs on the port of the site.
    testsupport::SpawnOptions o;
    // No --port is given here or to the second program, so both want the default COM7.
    o.args = {"--site", site.path().string()};
    // Its own file, because run_to_end() writes the second program's output to bumpbarsim.out.
    o.output = site.path() / "first.out";
    ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
    o.input = input;
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    ASSERT_TRUE(program.start(POS_BUMPBARSIM_PROGRAM, o));
    // The first bar must hold the port before the second starts; otherwise the second could win it
    // and run on.
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return site.read("first.out").find("COM7 ready") != std::string::npos; }, kLimitMs));
    std::string text;
    EXPECT_EQ(run_to_end(site, {"--site", site.path().string()}, testsupport::SpawnOptions::Capture::kStderr,
                         &text),
              1);
    // rfind from position 0 matches only at the start: the error stream opens with the program's
    // name, not with the usage that bad arguments bring.
    EXPECT_EQ(text.rfind("bumpbarsim: ", 0), 0u) << text;
    EXPECT_NE(text.find("COM7"), std::string::npos) << text;
}

}  // namespace
}  // namespace pos::tools
