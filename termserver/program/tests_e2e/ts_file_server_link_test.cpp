// TKV_TS with the stand-in file server: a file server that is killed is started again, and a
// terminal that connects again is answered behind a reply barrier.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>

#include "platform/process.h"
#include "common/frames/message_bodies.h"
#include "termserver/program/tests_e2e/ts_program_harness.h"

namespace pos::ts::e2e {

namespace {

CTermMsg record_read(const std::string& key) {
    CTermMsg m;
    m.m_addr = 5;
    std::string body = std::string("::::\x02\x00\x20\x00\x01\x00", 10) + key;
    body.resize(32, ' ');
    m.set_body(body);
    return m;
}

std::string body(const CTermMsg& m) {
    return std::string(reinterpret_cast<const char*>(m.m_mesg), m.m_length);
}

// The stand-in answers a record read with the request, byte 0 set to 2.
bool read_answered(Link& t5, const std::string& key) {
    return poll_for([&] {
        CTermMsg a;
        return t5.send(record_read(key)) && t5.receive(a, 1000) &&
               body(a) == "\x02" + body(record_read(key)).substr(1);
    });
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST_F(ProgramTest, AKilledFileServerIsLoggedAndStartedAgain) {
    Spawned ts;
    start_ts(ts);
    Link t5;
    ASSERT_TRUE(t5.connect(port));
    ASSERT_TRUE(read_answered(t5, "BEFORE"));
    const std::vector<std::string> first = lines(standin_read("TKV_FS.starts"));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(platform::kill_process(std::stoi(first[0])));
    ASSERT_TRUE(poll_for([&] { return lines(standin_read("TKV_FS.starts")).size() == 2; }));
    EXPECT_TRUE(read_answered(t5, "AFTER"));
    const std::string second = lines(standin_read("TKV_FS.starts"))[1];
    const std::string err = site.read("ts.stderr");
    EXPECT_NE(err.find("TKV_TS: TKV_FS ended unexpectedly by signal 9; starting it again in 1000 ms\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("TKV_TS: TKV_FS started again, process " + second + "\n"), std::string::npos) << err;
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(60000), 0);
    EXPECT_EQ(standin_read("TKV_FS.exit"), "terminate event\n");
}

TEST_F(ProgramTest, ATerminalThatConnectsAgainIsAnsweredBehindABarrier) {
    Spawned ts;
    start_ts(ts);
    {
        Link old5;
        ASSERT_TRUE(old5.connect(port));
        ASSERT_TRUE(read_answered(old5, "OLD"));
    }
    Link new5;
    ASSERT_TRUE(new5.connect(port));
    ASSERT_TRUE(new5.send(record_read("NEW")));
    CTermMsg a;
    ASSERT_TRUE(new5.receive(a));
    EXPECT_EQ(body(a), "\x02" + body(record_read("NEW")).substr(1));
    // What the file server got: the old connection's reads, the barrier (address 1, function 8),
    // then the new connection's read.
    std::vector<std::string> got;
    for (const std::string& l : lines(standin_read("TKV_FS.frames"))) {
        if (l.rfind("5 ", 0) == 0 || l == "1 8 3a3a3a3a08000800") got.push_back(l);
    }
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[got.size() - 2], "1 8 3a3a3a3a08000800");
    EXPECT_NE(got[got.size() - 3].find("4f4c44"), std::string::npos);  // "OLD"
    EXPECT_NE(got.back().find("4e4557"), std::string::npos);           // "NEW"
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(60000), 0);
}

}  // namespace
}  // namespace pos::ts::e2e
