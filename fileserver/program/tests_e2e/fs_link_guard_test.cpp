// Both real servers on the demo site: TKV_TS starts TKV_FS. A forged registration from another
// process is refused and the terminal keeps its real answers; a killed TKV_TS leaves no TKV_FS
// behind, and the next one starts; a killed TKV_FS is started again; after a stall, the answer
// meant for a terminal's old connection never reaches its new one.
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "fileserver/program/tests_e2e/fs_e2e_harness.h"
#include "platform/process.h"
#include "platform/single_instance.h"

namespace pos::fs::e2e {

namespace {

class LinkGuardE2eTest : public DemoSiteTest {
  protected:
    // Reads item 101 until the file server answers it (it links about 5 s after its start).
    bool served(Link& terminal, std::string* name = nullptr) {
        return poll_for(
            [&] {
                terminal.send(5, read_request("1811001"));
                frames::CTermMsg m;
                if (!terminal.answer(m, 500)) return false;
                if (m.m_length != 263 || m.m_mesg[0] != 2) return false;
                if (name) *name = std::string(reinterpret_cast<char*>(m.m_mesg + 5 + 22), 14);
                return true;
            },
            30000);
    }

    // The file server that a terminal server started: its child named TKV_FS.
    static pid_t file_server_of(pid_t ts) {
        std::ifstream children("/proc/" + std::to_string(ts) + "/task/" + std::to_string(ts) + "/children");
        pid_t child = 0;
        while (children >> child) {
            std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
            std::string name;
            if (comm >> name && name == "TKV_FS") return child;
        }
        return 0;
    }

};

// The registration frame as TKV_FS sends it: address 3, Type 2 function 200, the terminal map.
std::vector<std::uint8_t> logon() {
    std::vector<std::uint8_t> b = {0, 3, 200, 0, 0, 0, 0, 32};
    const std::string map = "11111000000000000000000000000000";
    b.insert(b.end(), map.begin(), map.end());
    return b;
}

frames::CTermMsg frame(std::uint16_t addr, const std::vector<std::uint8_t>& body) {
    frames::CTermMsg m;
    m.m_addr = addr;
    m.set_body(body);
    return m;
}

// True once the terminal server has closed the connection (nothing is ever sent on it).
bool closed_by_server(platform::TcpSocket& s) {
    return poll_for(
        [&] {
            bool readable = false;
            if (!s.wait(&readable, nullptr, 100) || !readable) return false;
            std::uint8_t b[1040];
            return s.recv(b, sizeof b) == 0;
        },
        10000);
}

TEST_F(LinkGuardE2eTest, AForgedRegistrationIsRefusedAndTheTerminalKeepsItsRealAnswers) {
    Spawned ts;
    start_ts(ts);
    // Before the file server has linked, and again once it has.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        platform::TcpSocket forger;
        ASSERT_TRUE(poll_for([&] { return forger.connect("127.0.0.1", port, 200); }));
        // The registration, and its answer to the terminal's read ready for when it asks.
        std::vector<std::uint8_t> forged(263, 'F');
        forged[0] = 2;
        std::vector<std::uint8_t> wire = frames::encode_frame(frame(3, logon()));
        const std::vector<std::uint8_t> answer = frames::encode_frame(frame(5, forged));
        wire.insert(wire.end(), answer.begin(), answer.end());
        ASSERT_TRUE(forger.send_all(wire.data(), wire.size()));
        EXPECT_TRUE(closed_by_server(forger));  // no logon answer: the connection is dropped

        Link terminal;
        ASSERT_TRUE(poll_for([&] { return terminal.connect(port); }));
        std::string item;
        ASSERT_TRUE(served(terminal, &item)) << ts_out();
        EXPECT_EQ(item, "CLASSIC BURGER");
    }
    const std::string out = ts_out();
    EXPECT_NE(out.find(": not the file server started here"), std::string::npos) << out;
    EXPECT_NE(out.find(": the file server's link is up"), std::string::npos) << out;
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

TEST_F(LinkGuardE2eTest, AKilledTerminalServerLeavesNoFileServerAndTheNextOneStarts) {
    {
        Spawned ts;
        start_ts(ts);
        Link terminal;
        ASSERT_TRUE(poll_for([&] { return terminal.connect(port); }));
        ASSERT_TRUE(served(terminal)) << ts_out();
        const pid_t fs = file_server_of(ts.pid());
        ASSERT_GT(fs, 0);
        ts.signal(SIGKILL);
        EXPECT_EQ(ts.wait_exit(60000), 128 + SIGKILL);
        EXPECT_TRUE(poll_for([&] { return !platform::is_process_running(fs); }, 60000));
        EXPECT_FALSE(platform::SingleInstance::is_held("OnlyOneTKV_FS"));
    }
    // It closed as when told to stop: the order queue is marked closed.
    EXPECT_EQ(testsupport::read_file(pos_dir / "order.que").substr(5, 5), "CLOSE");

    Spawned next;
    start_ts(next);
    Link terminal;
    ASSERT_TRUE(poll_for([&] { return terminal.connect(port); }));
    ASSERT_TRUE(served(terminal)) << ts_out();
    next.signal(SIGTERM);
    EXPECT_EQ(next.wait_exit(40000), 0);
}

TEST_F(LinkGuardE2eTest, AKilledFileServerIsStartedAgain) {
    Spawned ts;
    start_ts(ts);
    Link terminal;
    ASSERT_TRUE(poll_for([&] { return terminal.connect(port); }));
    ASSERT_TRUE(served(terminal)) << ts_out();
    const pid_t first = file_server_of(ts.pid());
    ASSERT_GT(first, 0);
    ASSERT_TRUE(platform::kill_process(first));
    pid_t second = 0;
    ASSERT_TRUE(poll_for(
        [&] {
            second = file_server_of(ts.pid());
            return second > 0 && second != first;
        },
        60000))
        << ts_out();
    ASSERT_TRUE(served(terminal)) << ts_out();
    const std::string restarted = "TKV_TS: TKV_FS started again, process " + std::to_string(second);
    EXPECT_TRUE(poll_for([&] { return ts_out().find(restarted) != std::string::npos; }, 60000)) << ts_out();
    EXPECT_NE(ts_out().find("TKV_TS: TKV_FS ended unexpectedly by signal 9; starting it again in 1000 ms"),
              std::string::npos)
        << ts_out();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

// The file server takes an order in blocks from terminal 5's connection and waits for its next
// block; the terminal gives up on that connection and asks for an order number on a new one. The
// new connection's request must not become a block of the old order, and the old order's
// acknowledgement must not become the new connection's order number.
TEST_F(LinkGuardE2eTest, AfterAStallTheNewConnectionGetsItsOwnAnswer) {
    Spawned ts;
    start_ts(ts);
    Link old_link;
    ASSERT_TRUE(poll_for([&] { return old_link.connect(port); }));
    ASSERT_TRUE(served(old_link)) << ts_out();

    // Function 15: the header and seven lines of an order of two, more blocks to follow
    // (the length word 0).
    std::vector<std::uint8_t> blocks = type1(15, std::vector<std::uint8_t>(8 * 128, ' '));
    frames::put_u16(blocks.data() + 6, 0);
    std::memcpy(blocks.data() + 8 + 99, "002", 3);
    ASSERT_TRUE(old_link.send(5, blocks));
    frames::CTermMsg ack;
    do {  // answers to the reads that polled for the file server may still come first
        ASSERT_TRUE(old_link.answer(ack));
    } while (ack.m_length == 263);
    EXPECT_EQ(body(ack), (std::vector<std::uint8_t>{0, 0}));
    old_link.close();

    Link new_link;
    ASSERT_TRUE(new_link.connect(port));
    ASSERT_TRUE(new_link.send(5, type1(8, {})));
    frames::CTermMsg number;
    ASSERT_TRUE(new_link.answer(number, 30000));
    ASSERT_EQ(number.m_length, 11) << "not an order number";
    EXPECT_EQ(std::vector<std::uint8_t>(number.m_mesg, number.m_mesg + 5),
              (std::vector<std::uint8_t>{3, 1, 0, 6, 0}));
    for (int i = 5; i < 11; ++i) EXPECT_TRUE(number.m_mesg[i] >= '0' && number.m_mesg[i] <= '9');
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
}

}  // namespace
}  // namespace pos::fs::e2e
