// Who may reach the terminal server, speak as which address, stop the site and store or delete
// its files; and what no request may store or delete at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "termserver/server/tests/ts_doc_fixture.h"

namespace pos::ts {

namespace {

using namespace pos::ts::testing;
namespace fsys = std::filesystem;

bool noted(const RecordingHost& host, std::string_view needle) {
    for (const auto& n : host.notices)
        if (n.find(needle) != std::string::npos) return true;
    return false;
}

TEST(SiteAccessSettings, NetworksAndControlTerminalsAsTheSiteWritesThem) {
    const SiteAccess none = parse_site_access("", "");
    EXPECT_EQ(none.listen_address(), "127.0.0.1");
    EXPECT_TRUE(none.allows_peer("127.0.0.1"));
    EXPECT_TRUE(none.allows_peer("127.0.1.1"));
    EXPECT_FALSE(none.allows_peer("192.168.1.20"));
    for (int a = 0; a <= 32; ++a) EXPECT_FALSE(none.is_control_terminal(a)) << a;

    const SiteAccess site = parse_site_access("192.168.1.0/24, 10.0.0.7;bogus 300.1.1.1", "4 6-8 2 40 x 9-7");
    EXPECT_EQ(site.listen_address(), "");  // every interface
    struct Peer {
        const char* address;
        bool allowed;
    };
    for (const Peer& p : {Peer{"192.168.1.20", true}, Peer{"192.168.1.255", true}, Peer{"192.168.2.20", false},
                          Peer{"10.0.0.7", true}, Peer{"10.0.0.8", false}, Peer{"127.0.0.1", true},
                          Peer{"not an address", false}}) {
        EXPECT_EQ(site.allows_peer(p.address), p.allowed) << p.address;
    }
    for (int a = 0; a <= 32; ++a) EXPECT_EQ(site.is_control_terminal(a), a == 4 || (a >= 6 && a <= 8)) << a;
    EXPECT_EQ(site.bad_words, (std::vector<std::string>{"bogus", "300.1.1.1", "2", "40", "x", "9-7"}));

    const SiteAccess every = parse_site_access("0.0.0.0/0", "");
    EXPECT_TRUE(every.allows_peer("203.0.113.9"));
}

TEST(SiteAccessSettings, ReadFromTheSitesRegistry) {
    testsupport::TempSiteRoot site;
    auto& reg = platform::Registry::machine();
    EXPECT_EQ(read_site_access(reg).listen_address(), "127.0.0.1");
    ASSERT_TRUE(reg.write_string(kTerminalServerKey, kTerminalNetworkValue, " 192.168.1.0/24 "));
    ASSERT_TRUE(reg.write_string(kTerminalServerKey, kControlTerminalsValue, "5"));
    const SiteAccess s = read_site_access(reg);
    EXPECT_TRUE(s.allows_peer("192.168.1.9"));
    EXPECT_TRUE(s.is_control_terminal(5));
    EXPECT_FALSE(s.is_control_terminal(4));
}

class SiteAccessTest : public DocTest {
  protected:
    void SetUp() override {
        access = parse_site_access("", "6");  // terminal 6 is the site's control terminal
        DocTest::SetUp();
    }
};

// Stopping the site, storing or deleting its files and starting a program on the server: only the
// site's control terminals and the programs the terminal server started. Everybody else is refused, the refusal logged, and the
// site stays up.
TEST_F(SiteAccessTest, OnlyControlTerminalsAndTheStartedProgramsStopTheSiteOrChangeItsFiles) {
    enum class Sender { kTerminal, kControlTerminal, kFileServer };
    enum class Request { kCommand100, kShutdownFunction, kStoreFile, kDeleteFile, kStartProgram };
    struct Case {
        Sender sender;
        Request request;
        bool served;
    };
    const Case cases[] = {
        {Sender::kTerminal, Request::kCommand100, false},
        {Sender::kTerminal, Request::kShutdownFunction, false},
        {Sender::kTerminal, Request::kStoreFile, false},
        {Sender::kTerminal, Request::kDeleteFile, false},
        {Sender::kTerminal, Request::kStartProgram, false},
        {Sender::kControlTerminal, Request::kCommand100, true},
        {Sender::kControlTerminal, Request::kShutdownFunction, true},
        {Sender::kControlTerminal, Request::kStoreFile, true},
        {Sender::kControlTerminal, Request::kDeleteFile, true},
        {Sender::kControlTerminal, Request::kStartProgram, true},
        {Sender::kFileServer, Request::kStoreFile, true},
        {Sender::kFileServer, Request::kDeleteFile, true},
        {Sender::kFileServer, Request::kStartProgram, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.sender) * 10 + static_cast<int>(c.request));
        make_doc();
        host.notices.clear();
        file_server_ports.clear();
        site.write("C/Pos/menu.dat", "the site's menu");
        site.write("C/Pos/report.exe", "");
        runner.detached.clear();
        auto fs = file_server("0001111");
        std::unique_ptr<Peer> terminal_peer;
        Peer* from = fs.get();
        std::uint16_t addr = 3;
        if (c.sender != Sender::kFileServer) {
            addr = c.sender == Sender::kTerminal ? 5 : 6;
            terminal_peer = terminal(addr);
            from = terminal_peer.get();
        }
        switch (c.request) {
            case Request::kCommand100: {
                from->send(t1req(addr, LCODE_COMMAND, words({100, 0})));
                CTermMsg a = expect_frame(*from);
                if (c.served) {
                    EXPECT_EQ(a.m_length, 134);
                    EXPECT_EQ(a.m_mesg[0], 3);
                } else {
                    EXPECT_EQ(body_of(a), std::string("\0\0", 2));
                }
                break;
            }
            case Request::kShutdownFunction: {
                const CTermMsg request = t2req(addr, FUN_READ_PROGRAM, 6, 0, 0, "bye");
                from->send(request);
                CTermMsg a = expect_frame(*from);  // sent back either way
                EXPECT_EQ(body_of(a), body_of(request) + std::string(1032 - request.m_length, '\0'));
                break;
            }
            case Request::kStoreFile: {
                from->send(t2req(addr, FUN_RECEIVE_FILE, 0, 2, 1, "MENU.DAT", "replaced"));
                if (c.served) {
                    EXPECT_EQ(expect_frame(*from).m_length, 8);
                } else {
                    expect_nothing_before_echo(*from, addr);
                }
                EXPECT_EQ(site.read("C/Pos/menu.dat"), c.served ? "replaced" : "the site's menu");
                break;
            }
            case Request::kDeleteFile: {
                from->send(t2req(addr, FUN_DELETE_FILE, 0, 0, 0, "MENU.DAT"));
                CTermMsg a = expect_frame(*from);
                EXPECT_EQ(a.m_mesg[type2::kFlag], c.served ? 0 : 2);
                EXPECT_EQ(fsys::exists(site.path() / "C/Pos/menu.dat"), !c.served);
                break;
            }
            case Request::kStartProgram: {
                from->send(t2req(addr, FUN_COMMAND_REQUEST, 0, 0, 0, "report.exe 12"));
                CTermMsg a = expect_frame(*from);
                EXPECT_EQ(a.m_mesg[type2::kFlag], c.served ? 0 : 2);
                EXPECT_EQ(runner.detached.size(), c.served ? 1u : 0u);
                break;
            }
        }
        const bool stops = c.request == Request::kCommand100 || c.request == Request::kShutdownFunction;
        EXPECT_EQ(doc->shutdown_requested(), stops && c.served);
        EXPECT_EQ(noted(host, "refused from terminal 5 (127.0.0.1 Port: "), !c.served) << ::testing::PrintToString(host.notices);
        if (!c.served) {
            EXPECT_TRUE(noted(host, "not a control terminal of the site"));
        }
        // The site is up: the terminal is still served.
        if (terminal_peer) expect_nothing_before_echo(*terminal_peer, addr);
    }
}

TEST_F(SiteAccessTest, ACommandWithoutItsNumberWordStopsNothingHere) {
    auto fs = file_server();
    auto t6 = terminal(6);
    const CTermMsg short_command = t1req(6, LCODE_COMMAND, std::string(1, static_cast<char>(100)));
    t6->send(short_command);
    EXPECT_EQ(body_of(expect_frame(*fs)), body_of(short_command));  // the file server refuses it
    EXPECT_FALSE(doc->shutdown_requested());
}

// What the site cannot run without is stored and deleted by nobody, control terminals included.
TEST_F(SiteAccessTest, TheFilesTheSiteCannotRunWithoutAreNeitherStoredNorDeleted) {
    struct Case {
        std::string name;  // as the request spells it
        std::string file;  // below the site root
        bool executable;
    };
    const Case cases[] = {
        {"EVENT0.LOG", "C/Pos/EVENT0.LOG", false},
        {"C:\\TDRIVE\\PLUFILE.DAT", "C/TDrive/PLUFILE.DAT", false},
        {"cardtype.dat", "C/Pos/CardType.Dat", false},
        {"ORDER.QUE", "C/Pos/ORDER.QUE", false},
        {"TKV_FS", "C/Pos/TKV_FS", true},
        {"bat12.bat", "C/Pos/bat12.bat", false},
        {"RPT51.EXE", "C/Pos/rpt51.exe", false},
    };
    auto t6 = terminal(6);
    for (const Case& c : cases) {
        const std::string contents = "kept: " + c.name;
        const fsys::path p = site.write(c.file, contents);
        if (c.executable) fsys::permissions(p, fsys::perms::owner_exec, fsys::perm_options::add);
        t6->send(t2req(6, FUN_RECEIVE_FILE, 0, 2, 1, c.name, "replaced"));
        expect_nothing_before_echo(*t6, 6);
        t6->send(t2req(6, FUN_DELETE_FILE, 0, 0, 0, c.name));
        EXPECT_EQ(expect_frame(*t6).m_mesg[type2::kFlag], 2) << c.name;
        // A time-queue record is no way around it.
        std::string name = c.name;
        name.resize(20, '\0');
        t6->send(t2req(6, FUN_RECEIVE_TIME_QUEUE, 0, 0, 1, name, std::string(128, 'R')));
        EXPECT_EQ(expect_frame(*t6).m_mesg[type2::kFlag], 2) << c.name;
        EXPECT_EQ(site.read(c.file), contents) << c.name;
        EXPECT_TRUE(noted(host, "File: " + c.name + " refused ... Function: 13 from terminal 6")) << c.name;
    }
    // Other files of the site are the control terminal's to store.
    t6->send(t2req(6, FUN_RECEIVE_FILE, 0, 2, 1, "menu.dat", "a new menu"));
    EXPECT_EQ(expect_frame(*t6).m_length, 8);
    EXPECT_EQ(site.read("C/Pos/menu.dat"), "a new menu");
}

// Frames come only from the addresses of the site: a first frame naming any other closes the
// connection, is logged, and never makes a terminal "connected".
TEST_F(SiteAccessTest, AConnectionWhoseFirstFrameNamesNoAddressOfTheSiteIsClosed) {
    struct Case {
        std::uint16_t address;
        const char* why;
    };
    const Case cases[] = {
        {0, "address 0 is no address of the site"},
        {33, "address 33 is no address of the site"},
        {234, "address 234 is no address of the site"},
        {0x0105, "address 261 is no address of the site"},
        {1, "address 1 is the terminal server's own"},
        {2, "address 2 while no credit program started here runs"},
    };
    auto fs = file_server();
    for (const Case& c : cases) {
        auto p = connect();
        p->send(t2req(c.address, FUN_ECHO, 0, 0, 0, "hello"));
        EXPECT_TRUE(gone(*p)) << c.address;
        EXPECT_TRUE(host.traced(std::string("refused: ") + c.why)) << c.why;
    }
    for (const auto& line : host.status_lines) EXPECT_EQ(line.find("connected"), std::string::npos) << line;
    expect_nothing_before_echo(*fs, 3);
    auto t5 = terminal(5);
    EXPECT_NE(std::find(host.status_lines.begin(), host.status_lines.end(), "terminal 5 connected from 127.0.0.1"),
              host.status_lines.end());
}

TEST_F(SiteAccessTest, AddressTwoIsOnlyTheStartedCreditProgram) {
    auto cr = credit_program();
    cr->send(t1req(2, 31, ""));
    EXPECT_EQ(expect_frame(*cr).m_length, 24);
    // Another program of this machine that says it is the credit program.
    auto forger = connect();
    forger->send(t2req(2, FUN_ECHO, 0, 0, 0, "hello"));
    EXPECT_TRUE(gone(*forger));
    EXPECT_TRUE(host.traced("refused: address 2 from a program other than the credit program started here"));
}

// Once the file server's logon has given the terminal map, only the terminals it holds are
// served; before it, nothing of the site is reachable anyway but the terminal server's own
// answers.
TEST_F(SiteAccessTest, OnceTheMapIsKnownOnlyItsTerminalsAreServed) {
    auto t7 = terminal(7);  // before any logon
    auto fs = file_server("0001100");  // terminals 4 and 5
    EXPECT_TRUE(doc->terminal_map_known());
    t7->send(t1req(7, 2, words({1}) + std::string(22, 'K')));
    EXPECT_TRUE(gone(*t7));
    EXPECT_TRUE(host.traced("refused: terminal 7 is not in the site's terminal map"));
    auto again7 = connect();
    again7->send(t1req(7, 2, words({1}) + std::string(22, 'K')));
    EXPECT_TRUE(gone(*again7));
    auto t5 = terminal(5);
    t5->send(t1req(5, 2, words({1}) + std::string(22, 'K')));
    EXPECT_EQ(expect_frame(*fs).m_addr, 5);
}

// A flood of connections that never name themselves: each peer address has a bounded share, and
// the oldest silent one makes room for a new one, so that a terminal always gets in. The
// refusals are logged a few at a time, with the count of the rest.
TEST_F(SiteAccessTest, SilentConnectionsMakeRoomForNewOnes) {
    auto fs = file_server();
    std::vector<std::unique_ptr<Peer>> silent;
    for (std::size_t i = 0; i + 1 < kMaxConnectionsPerPeer; ++i) silent.push_back(connect());
    EXPECT_EQ(doc->sockets().size(), kMaxConnectionsPerPeer);
    auto t5 = terminal(5);  // takes the place of the oldest silent one
    EXPECT_TRUE(gone(*silent.front()));
    EXPECT_EQ(doc->sockets().size(), kMaxConnectionsPerPeer);
    EXPECT_TRUE(host.traced("refused: silent, making room for a new connection"));
    // As many again: each takes the place of an older silent one, never the terminal's.
    for (std::size_t i = 0; i + 1 < kMaxConnectionsPerPeer; ++i) silent.push_back(connect());
    EXPECT_EQ(doc->sockets().size(), kMaxConnectionsPerPeer);
    expect_nothing_before_echo(*t5, 5);
    const auto made_room = std::count_if(host.notices.begin(), host.notices.end(), [](const std::string& n) {
        return n.find("refused: silent, making room for a new connection") != std::string::npos;
    });
    EXPECT_EQ(made_room, kRefusalsLogged);
    // The count of the rest is one more line: it comes once the refusals above leave the window.
    ticks(kTicksPerSweep + 1);
    EXPECT_FALSE(noted(host, "more refusals not shown")) << ::testing::PrintToString(host.notices);
    clock_ms += kRefusalWindowMs;
    ticks(kTicksPerSweep + 1);
    const int rest = static_cast<int>(kMaxConnectionsPerPeer) - kRefusalsLogged;
    EXPECT_TRUE(noted(host, std::to_string(rest) + " more refusals not shown")) << ::testing::PrintToString(host.notices);
    // Silent for as long as it likes, a connection stays while nobody needs its room.
    clock_ms += 3600 * 1000;
    ticks(kTicksPerSweep + 1);
    EXPECT_EQ(doc->sockets().size(), kMaxConnectionsPerPeer);
}

// Terminals never locked out by connections that have named themselves: one machine that connects
// again and again as a terminal keeps its newest connection only, and once every connection has
// named itself, the one idle longest makes room (a busy one never does).
TEST_F(SiteAccessTest, ATerminalConnectingAgainAndIdleTerminalsMakeRoom) {
    auto fs = file_server("000" + std::string(28, '1'));  // terminals 4 to 31
    std::vector<std::unique_ptr<Peer>> again;
    for (std::size_t i = 0; i + 1 < kMaxConnectionsPerPeer; ++i) again.push_back(terminal(5));
    for (std::size_t i = 0; i + 1 < again.size(); ++i) EXPECT_TRUE(gone(*again[i])) << i;
    EXPECT_EQ(doc->sockets().size(), 2u);
    expect_nothing_before_echo(*again.back(), 5);
    EXPECT_TRUE(noted(host, "refused: terminal 5 connected again from Port: "));
    again.clear();
    ASSERT_TRUE(pump_until([&] { return doc->sockets().size() == 1; }));
    clock_ms += kRefusalWindowMs;  // the refusals above have had their share of the log

    // Every connection named: terminals 4 to 31 from five machines fill all the room there is.
    std::vector<std::unique_ptr<Peer>> named;
    for (int machine = 1; named.size() + 1 < kMaxConnections; ++machine) {
        for (std::uint16_t a = 4; a <= 31 && named.size() + 1 < kMaxConnections; ++a) {
            named.push_back(terminal(a, "127.0.0." + std::to_string(machine)));
            clock_ms += 1;
        }
    }
    ASSERT_EQ(doc->sockets().size(), kMaxConnections);
    // While all of them were busy a moment ago, a newcomer is refused.
    Peer refused;
    ASSERT_TRUE(refused.connect(doc->listen_port(), "127.0.0.9"));
    EXPECT_TRUE(pump_until([&] { return refused.closed_by_server(); }));
    EXPECT_TRUE(noted(host, "refused: too many connections"));
    // Idle for long enough, the one idle longest makes room; one that has just asked keeps its.
    clock_ms += kNamedIdleMs;
    named.front()->send(t2req(4, FUN_ECHO, 0, 0, 0, "still here"));
    expect_frame(*named.front());
    auto newcomer = terminal(6, "127.0.0.9");
    EXPECT_TRUE(gone(*named[1])) << "terminal 5 of the first machine, idle longest";
    EXPECT_EQ(doc->sockets().size(), kMaxConnections);
    EXPECT_TRUE(noted(host, "refused: terminal 5 idle, making room for a new connection"));
    expect_nothing_before_echo(*named.front(), 4);
    expect_nothing_before_echo(*newcomer, 6);
}

// One connection that sends without waiting for its answers never has more than its share
// queued: its reading pauses, and every request is still served in order.
TEST_F(SiteAccessTest, AConnectionsQueuedFramesAreBoundedAndNoneIsLost) {
    auto t5 = terminal(5);
    constexpr int kRequests = 3 * kMaxQueuedFrames;
    for (int i = 0; i < kRequests; ++i) t5->send(t2req(5, FUN_SEND_FILE, 0, 0, 1, "late.dat"));
    // Read until its share is queued (none of them can be served yet), then as many rounds again:
    // the reading has paused, however fast or slow the rounds came.
    std::size_t most = 0;
    auto note = [&] { most = std::max(most, doc->pending().size()); };
    EXPECT_TRUE(pump_until([&] {
        note();
        return most >= static_cast<std::size_t>(kMaxQueuedFrames);
    }, 60000));
    for (int round = 0; round < 50; ++round) {
        doc->ServeIo(5);
        note();
    }
    EXPECT_EQ(most, static_cast<std::size_t>(kMaxQueuedFrames));
    site.write("C/Pos/late.dat", "here now");
    clock_ms += 2 * kRequeueRetryMs;  // the waiting request looks again
    for (int i = 0; i < kRequests; ++i) {
        CTermMsg a = expect_frame(*t5);
        ASSERT_EQ(a.m_mesg[type2::kFun], FUN_SEND_FILE) << i;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.m_mesg + 8), 8), "here now") << i;
    }
}

// Frames read ahead beyond a connection's share are served as soon as its queue has room, though
// its socket has nothing more to read: the loop does not wait for a new event first.
TEST_F(SiteAccessTest, FramesReadAheadAreServedWithoutWaitingForTheSocket) {
    auto t5 = terminal(5);
    constexpr int kRequests = 4 * kMaxQueuedFrames;
    for (int i = 0; i < kRequests; ++i) t5->send(t2req(5, FUN_ECHO, 0, 0, 0, "echo " + std::to_string(i)));
    bool read_ahead_seen = false;
    // Each round serves some of the requests; a round must find frames read ahead with room in
    // the queue before they have all been served, and every such round must not wait. Pumped
    // until none are read ahead or queued any more after that, however slow the rounds come.
    pump_until(
        [&] {
            bool left = !doc->pending().empty();
            for (const auto& s : doc->sockets()) {
                left = left || s->reader().buffered() > 0;
                if (s->reader().buffered() > 0 && s->queued_frames < kMaxQueuedFrames) {
                    read_ahead_seen = true;
                    EXPECT_EQ(doc->io_wait_ms(1000), 0);
                }
            }
            return read_ahead_seen && !left;
        },
        60000);
    EXPECT_TRUE(read_ahead_seen) << "the requests never waited in the reader";
    for (int i = 0; i < kRequests; ++i) {
        CTermMsg a = expect_frame(*t5);
        ASSERT_EQ(a.m_mesg[type2::kFun], FUN_ECHO) << i;
    }
    EXPECT_EQ(doc->io_wait_ms(1000), 1000) << "nothing waits now";
}

}  // namespace
}  // namespace pos::ts
