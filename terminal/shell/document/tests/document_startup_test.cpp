/*
 * Starts a document from a command line against a loopback host and checks what the start leaves:
 * terminal number, host slots, links, message boxes and the settings archive. The host must listen
 * before OnNewDocument runs, because the connection is made during the start; accept afterwards
 * picks up one that already waits. Closing and freeing are tested on a document that has started
 * first. The fixture answers the reconnect dialog with exit, so a start that finds no host ends
 * there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/shell/document/tests/document_fixture.h"

namespace pos::shell {
namespace {

using testing::DocumentTest;
using testing::Host;

struct StartCase {
    const char* what;
    std::string command_line;
    std::string host_list;  // F_S.Doc on the server's share; empty: none
    bool starts;
    std::uint16_t terminal;
    std::vector<std::string> slots;  // host slots 0-3 after the start
    std::vector<std::string> messages;
};

// Slot 0 comes from the command line and slots 1 to 3 from the list's lines in order, so of five
// lines delta and epsilon get no slot here. A refused line keeps its place empty: "three" stays in
// slot 3 and does not move up to 2.
TEST_F(DocumentTest, StartUpTakesItsCommandLineAndHostList) {
    const std::vector<StartCase> cases = {
        {"server and terminal; three hosts from a host list of five lines", "127.0.0.1 4",
         "alpha\r\nbeta\r\ngamma\r\ndelta\r\nepsilon\r\n", true, 4, {"127.0.0.1", "alpha", "beta", "gamma"}, {}},
        {"no host list", "127.0.0.1 32", "", true, 32, {"127.0.0.1", "", "", ""}, {}},
        {"a host list line that is not a host name is refused", "127.0.0.1 5", "one\r\n..\\..\\etc\r\nthree\n", true,
         5, {"127.0.0.1", "one", "", "three"}, {"Host name refused: ..\\..\\etc"}},
        {"terminal 3 does not start", "127.0.0.1 3", "", false, 3, {"127.0.0.1", "", "", ""},
         {"Terminal number 3: use 4 to 32"}},
        {"terminal 33 does not start", "127.0.0.1 33", "", false, 33, {"127.0.0.1", "", "", ""},
         {"Terminal number 33: use 4 to 32"}},
        {"no terminal number does not start", "127.0.0.1", "", false, 0, {"127.0.0.1", "", "", ""},
         {"Terminal number 0: use 4 to 32"}},
        {"a server name that is not a host name is refused: this computer is the server",
         "\\\\evil\\share 4", "", true, 4, {"127.0.0.1", "", "", ""}, {"Host name refused: \\\\evil\\share"}},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so calls recorded for the previous case would otherwise
        // show up in this one's messages.
        window.calls.clear();
        // 127.0.0.1 is this machine: its share is the local C: drive.
        std::filesystem::remove(site.path() / "C/Pos/F_S.Doc");
        if (!c.host_list.empty()) host_list_on_share("127.0.0.1", c.host_list);
        Host server("127.0.0.1", port);
        auto doc = make_doc("127.0.0.1");
        EXPECT_EQ(doc->OnNewDocument(c.command_line), c.starts) << c.what;
        EXPECT_EQ(doc->terminal_number(), c.terminal) << c.what;
        // The listener does not block, so this is false at once when nothing connected. A refused
        // terminal number must therefore be found before any connection is made, though the number
        // itself is still kept.
        EXPECT_EQ(server.accept(), c.starts) << c.what;
        for (int s = 0; s < 4; ++s) EXPECT_EQ(doc->host(s), c.slots[static_cast<std::size_t>(s)]) << c.what << " slot " << s;
        EXPECT_EQ(messages(), c.messages) << c.what;
        if (c.starts) {
            ASSERT_NE(doc->main_link(), nullptr) << c.what;
            EXPECT_EQ(doc->main_link()->address(), c.terminal) << c.what;
            EXPECT_FALSE(doc->remote_server()) << c.what;
        }
    }
}

TEST_F(DocumentTest, ShortNamesOnTheCommandLineAreNoNames) {
    Host server("127.0.0.1", port);
    auto doc = make_doc("127.0.0.1");
    // A third word of two characters leaves host 2 empty; the terminal number still counts. The
    // exchange host does not answer, so that link stays absent.
    EXPECT_TRUE(doc->OnNewDocument("127.0.0.1 7 ab 127.0.0.9"));
    EXPECT_EQ(doc->terminal_number(), 7);
    EXPECT_EQ(doc->feed_link(), nullptr);
    EXPECT_EQ(doc->exchange_link(), nullptr);
    // A word that is too short and an exchange host that does not answer both pass without a
    // message box, unlike a refused host name.
    EXPECT_TRUE(messages().empty());
}

TEST_F(DocumentTest, WithNoHostAnsweringExitProgramEndsTheStart) {
    auto doc = make_doc("127.0.0.1");
    EXPECT_FALSE(doc->OnNewDocument("127.0.0.1 4"));
    // One pause for each try, and a single round of tries: the exit answer stops a second round.
    EXPECT_EQ(pause.pauses.size(), static_cast<std::size_t>(CPelmoraDoc::kConnectTries));
    EXPECT_EQ(doc->main_link(), nullptr);
    EXPECT_TRUE(doc->exit_chosen());
}

TEST_F(DocumentTest, TheSettingsArchiveIsCreatedAtStartAndStoredAtClose) {
    Host server("127.0.0.1", port);
    auto doc = make_doc("127.0.0.1");
    ASSERT_TRUE(doc->OnNewDocument("127.0.0.1 4"));
    EXPECT_TRUE(std::filesystem::exists(site.path() / "C/Pos/CPelmoraDoc.Ini"));
    // Removed so that finding the file again proves the close wrote it, not the start.
    std::filesystem::remove(site.path() / "C/Pos/CPelmoraDoc.Ini");
    doc->OnCloseDocument();
    EXPECT_TRUE(std::filesystem::exists(site.path() / "C/Pos/CPelmoraDoc.Ini"));
    EXPECT_TRUE(std::filesystem::is_directory(site.path() / "C/Report"));
}

TEST_F(DocumentTest, DeleteContentsFreesTheTablesAndLetsTheMainLinkGo) {
    Host server("127.0.0.1", port);
    auto doc = make_doc("127.0.0.1");
    ASSERT_TRUE(doc->OnNewDocument("127.0.0.1 4"));
    ASSERT_TRUE(server.accept());
    // Writing a record gets the tables allocated; without it the check after DeleteContents would
    // pass with nothing to free.
    std::uint8_t rec[20] = {'M'};
    access_record_table(tables, kTableWrite, 1, 2, rec);
    EXPECT_TRUE(tables.allocated());
    doc->DeleteContents();
    EXPECT_FALSE(tables.allocated());
    EXPECT_EQ(doc->main_link(), nullptr);
    EXPECT_NE(window.last("release_key_bitmaps"), nullptr);
}

}  // namespace
}  // namespace pos::shell
