/*
 * Checks the rules for names and numbers that reach the terminal from outside: which host names
 * are plain, when two computer names are equal, which terminal numbers are valid, and how a
 * command line splits into words. Each test feeds literal inputs to a function and keeps no state
 * between cases.
 */
#include "common/hostlink/host_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "terminal/shell/settings/command_line_words.h"

namespace pos::shell {
namespace {

TEST(HostName, OnlyPlainHostNamesBecomeSharePaths) {
    for (const char* good : {"SERVER", "pos-server", "server_2", "127.0.0.1", "host.example.com", "a"}) {
        EXPECT_TRUE(is_plain_host_name(good)) << good;
    }
    // Dots may only stand between other characters, so a leading, trailing or doubled one is
    // refused, as are separators, blanks and shell characters.
    for (const char* bad : {"", "..", "a..b", ".server", "server.", "..\\etc", "a/b", "a\\b", "C:", "two words",
                            "srv\tx", "name$", "x;rm"}) {
        EXPECT_FALSE(is_plain_host_name(bad)) << bad;
    }
    // Every letter here is allowed, so only the length of 254 can cause the refusal.
    EXPECT_FALSE(is_plain_host_name(std::string(254, 'a')));
}

TEST(HostName, ComputerNamesCompareWithoutRegardToCase) {
    EXPECT_TRUE(same_computer_name("Server1", "SERVER1"));
    // A name that is merely the start of the other does not match.
    EXPECT_FALSE(same_computer_name("SERVER1", "SERVER10"));
}

TEST(HostName, TerminalNumbersAreFourToThirtyTwo) {
    for (long n : {4L, 18L, 32L}) EXPECT_TRUE(valid_terminal_number(n)) << n;
    for (long n : {0L, 1L, 3L, 33L, 64L, -4L}) EXPECT_FALSE(valid_terminal_number(n)) << n;
}

TEST(CommandLineWords, ReadAsTheFormatReadsThem) {
    struct Case {
        const char* line;
        std::string server;
        std::optional<long> terminal;
        std::string host2, host3;
    };
    // A second word that is no number ends the scan: in "SERVER four HOST" neither "four" nor
    // "HOST" becomes a host. Words left unread stay empty, and a missing number is nullopt rather
    // than 0.
    const Case cases[] = {
        {"SERVER 4 FEEDHOST XHOST", "SERVER", 4, "FEEDHOST", "XHOST"},
        {"  SERVER\t12  ", "SERVER", 12, "", ""},
        {"SERVER", "SERVER", std::nullopt, "", ""},
        {"SERVER four HOST", "SERVER", std::nullopt, "", ""},
        // The number ends at its first non-digit, where the next word starts.
        {"SERVER 5abc HOST", "SERVER", 5, "abc", "HOST"},
        {"", "", std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        CommandLineWords w = scan_command_line(c.line);
        EXPECT_EQ(w.server, c.server) << c.line;
        EXPECT_EQ(w.terminal, c.terminal) << c.line;
        EXPECT_EQ(w.host2, c.host2) << c.line;
        EXPECT_EQ(w.host3, c.host3) << c.line;
    }
}

}  // namespace
}  // namespace pos::shell
