/*
 * Runs check_connection_settings over pairs of typed texts, a server name and a terminal number.
 * An accepted pair must yield settings, and a refused one must yield no settings and the exact
 * message for the operator.
 */
#include "terminal/shell/settings/connection_settings.h"

#include <gtest/gtest.h>

namespace pos::shell {
namespace {

TEST(ConnectionSettings, APlainHostNameAndATerminalNumberOfFourToThirtyTwoAreTaken) {
    struct Case {
        const char* server;
        const char* terminal;
        const char* refusal;  // none: taken
    };
    // Blanks around a number are accepted, as in " 32 ". Text that is no whole number gets a
    // different message from a number out of range, so "4a" and "33" differ. The last name has 33
    // characters, one too many, and is refused for its length although its characters are plain.
    const Case cases[] = {
        {"SERVER", "4", nullptr},
        {"pos-server.local", " 32 ", nullptr},
        {"SERVER", "3", "Please enter an integer between 4 and 32."},
        {"SERVER", "33", "Please enter an integer between 4 and 32."},
        {"SERVER", "65", "Please enter an integer between 4 and 32."},
        {"SERVER", "-5", "Please enter an integer between 4 and 32."},
        {"SERVER", "", "Please enter an integer."},
        {"SERVER", "4a", "Please enter an integer."},
        {"", "5",
         "Server Computer Name: please enter a plain host name (letters, digits, '-', '_' and '.')."},
        {"SERVER\\C", "5",
         "Server Computer Name: please enter a plain host name (letters, digits, '-', '_' and '.')."},
        {"..", "5",
         "Server Computer Name: please enter a plain host name (letters, digits, '-', '_' and '.')."},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", "5", "Please enter no more than 32 characters."},
    };
    for (const auto& c : cases) {
        const SettingsCheck check = check_connection_settings(c.server, c.terminal);
        if (c.refusal) {
            EXPECT_FALSE(check.settings) << c.server << " " << c.terminal;
            ASSERT_NE(check.refusal, nullptr) << c.server << " " << c.terminal;
            EXPECT_STREQ(check.refusal, c.refusal) << c.server << " " << c.terminal;
        } else {
            // Stops the test here on failure, because the next line dereferences the settings.
            ASSERT_TRUE(check.settings) << c.server << " " << c.terminal;
            EXPECT_EQ(check.settings->server, c.server);
        }
    }
    // The loop compares only the server name, so the parsed number is checked here.
    EXPECT_EQ(check_connection_settings("SERVER", "32").settings->terminal, 32);
}

}  // namespace
}  // namespace pos::shell
