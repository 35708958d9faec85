// Who may become the file server's link: only the connection of the file server started here,
// and never a second one while its link is up. Forgers are test peers whose ports the fixture's
// stand-in for the kernel's answer does not know.
#include <gtest/gtest.h>
#include <unistd.h>

#include "termserver/server/tests/ts_doc_fixture.h"

namespace pos::ts {

namespace {

using namespace pos::ts::testing;

class LinkGuardTest : public DocTest {
  protected:
    // The ways a connection can claim the file server's role.
    struct Claim {
        const char* name;
        std::uint16_t first_address;  // address of the connection's first frame
        CTermMsg frame;
    };
    static std::vector<Claim> claims() {
        return {
            {"logon", 3, t2req(3, FUN_LOGON, 0, 0, 0, "0001111")},
            {"address 3", 3, t1req(3, LCODE_STATUS_DISPLAY, std::string(20, 'x'))},
            {"logon of a terminal", 5, t2req(5, FUN_LOGON, 0, 0, 0, "0001111")},
        };
    }

    // Sends the claim on a new connection; its first frame is an echo when the claim is not.
    std::unique_ptr<Peer> claim(const Claim& c) {
        auto p = connect();
        if (c.first_address != 3) {
            p->send(t2req(c.first_address, FUN_ECHO, 0, 0, 0, "hello"));
            expect_frame(*p);
        }
        p->send(c.frame);
        return p;
    }

    bool dropped(Peer& p) {
        return pump_until([&] { return p.closed_by_server(); });
    }

    // A terminal's record read reaches the real file server, and its answer the terminal.
    void terminal_served_by(Peer& fs, Peer& t5) {
        const CTermMsg read = t1req(5, 2, words({1}) + "18101                 ");
        t5.send(read);
        CTermMsg got = expect_frame(fs);
        EXPECT_EQ(got.m_addr, 5);
        EXPECT_EQ(body_of(got), body_of(read));
        fs.send(raw_frame(5, "\x02 the real record"));
        EXPECT_EQ(body_of(expect_frame(t5)), "\x02 the real record");
    }
};

TEST_F(LinkGuardTest, AForgerIsRefusedBeforeTheFileServerHasLinked) {
    for (const Claim& c : claims()) {
        SCOPED_TRACE(c.name);
        host.traces.clear();
        auto forger = claim(c);
        EXPECT_TRUE(dropped(*forger));
        EXPECT_EQ(doc->file_server_link(), nullptr);
        EXPECT_TRUE(
            host.traced("refused from 127.0.0.1 Port: " + std::to_string(forger->socket().local_port())));
        EXPECT_TRUE(host.traced(": not the file server started here"));
    }
    // The file server itself still links, and the terminal is served by it.
    auto fs = file_server();
    auto t5 = terminal(5);
    terminal_served_by(*fs, *t5);
}

TEST_F(LinkGuardTest, AForgerCannotTakeOverTheLinkNorAnswerTerminals) {
    auto fs = file_server();
    const CTerminalSocket* link = doc->file_server_link();
    // The terminal on a machine of its own: a forger here that speaks as terminal 5 takes the
    // place only of terminal 5's connections from this machine.
    auto t5 = terminal(5, "127.0.0.2");
    for (const Claim& c : claims()) {
        SCOPED_TRACE(c.name);
        host.traces.clear();
        auto forger = claim(c);
        EXPECT_TRUE(dropped(*forger));
        EXPECT_EQ(doc->file_server_link(), link);
        EXPECT_TRUE(host.traced(": the file server's link is up"));
        terminal_served_by(*fs, *t5);
    }
    // A forger's answer addressed to the terminal goes nowhere: its connection is gone.
    auto forger = claim(claims()[0]);
    forger->send(raw_frame(5, "\x02 a forged record"));
    EXPECT_TRUE(dropped(*forger));
    expect_nothing_before_echo(*t5, 5);
}

TEST_F(LinkGuardTest, TheStartedFileServerMayLinkAgainOnlyOnceItsLinkIsDown) {
    auto fs = file_server();
    const CTerminalSocket* link = doc->file_server_link();
    // A second connection of the same process while the first is up: refused.
    auto second = connect();
    file_server_ports.insert(second->socket().local_port());
    second->send(t2req(3, FUN_LOGON, 0, 0, 0, "0001111"));
    EXPECT_TRUE(dropped(*second));
    EXPECT_EQ(doc->file_server_link(), link);
    EXPECT_TRUE(host.traced(
        "File server address refused from 127.0.0.1 Port: " + std::to_string(second->socket().local_port()) +
        " user " + std::to_string(::getuid()) + ": the file server's link is up"));
    // Once that link has closed (it goes at once), it may link again.
    fs->close();
    EXPECT_TRUE(pump_until([&] { return doc->file_server_link() == nullptr; }));
    auto again = file_server();
    EXPECT_EQ(doc->file_server_link(), accepted(again->socket().local_port()));
    auto t5 = terminal(5);
    terminal_served_by(*again, *t5);
}

TEST_F(LinkGuardTest, NothingLinksWhileNoStartedFileServerRuns) {
    runner.end(kFileServerProgram, 0, 9);
    auto fs = connect();
    file_server_ports.insert(fs->socket().local_port());
    fs->send(t2req(3, FUN_LOGON, 0, 0, 0, "0001111"));
    EXPECT_TRUE(dropped(*fs));
    EXPECT_EQ(doc->file_server_link(), nullptr);
    EXPECT_TRUE(host.traced(": no file server started here is running"));
}

// The document asks the kernel by default: the other end of the test's own connections is held
// by this test process.
TEST_F(LinkGuardTest, TheKernelsAnswerDecidesByDefault) {
    DocumentOptions o;
    o.peer_is_process = {};
    kernel_peer_check = true;
    make_doc(o);
    runner.states[kFileServerProgram].pid = ::getppid();
    auto other = connect();
    other->send(t2req(3, FUN_LOGON, 0, 0, 0, "0001111"));
    EXPECT_TRUE(dropped(*other));
    EXPECT_TRUE(host.traced(": not the file server started here"));

    runner.states[kFileServerProgram].pid = ::getpid();
    auto fs = connect();
    fs->send(t2req(3, FUN_LOGON, 0, 0, 0, "0001111"));
    expect_frame(*fs);
    EXPECT_NE(doc->file_server_link(), nullptr);
}

}  // namespace
}  // namespace pos::ts
