// TKV_TS as a program: started on a temporary site with stand-in server programs, spoken to in
// raw frames over loopback.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/registry.h"
#include "platform/single_instance.h"
#include "common/frames/message_bodies.h"
#include "termserver/program/tests_e2e/ts_program_harness.h"
#include "termserver/server/credit_settings.h"
#include "termserver/server/site_access.h"

namespace pos::ts::e2e {

namespace {

// The bytes are walked as unsigned char, since a plain char holding 0x86 may be negative and would
// print as ffffff86.
std::string hex(std::string_view s) {
    std::string out;
    char b[4];
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02x", c);
        out += b;
    }
    return out;
}

// Builds a frame body from four colons, the function and the length, both low byte first, then the
// payload. The length counts the 8 header bytes too: a 24-byte payload gives 32, sent as hex 20
// 00.
CTermMsg request(std::uint16_t addr, std::uint16_t lcode, std::string payload) {
    CTermMsg m;
    m.m_addr = addr;
    std::string body = "::::";
    body += static_cast<char>(lcode & 0xFF);
    body += static_cast<char>(lcode >> 8);
    body += static_cast<char>((payload.size() + 8) & 0xFF);
    body += static_cast<char>((payload.size() + 8) >> 8);
    m.set_body(body + payload);
    return m;
}

// Built from the stored length, so NUL bytes inside the body survive.
std::string body(const CTermMsg& m) {
    return std::string(reinterpret_cast<const char*>(m.m_mesg), m.m_length);
}

// Polls the terminal query until the file server's logon has marked terminal 5 as configured.
bool wait_for_file_server(Link& t5) {
    // Each round sends one query and takes one answer, so an answered query leaves nothing behind
    // for the test's next receive. A failed send or an answer of another shape only leads to
    // another round, until poll_for's limit.
    return poll_for([&] {
        CTermMsg a;
        return t5.send(request(5, LCODE_TERMINAL_QUERY, "")) && t5.receive(a) && a.m_length == 24 &&
               a.m_mesg[5] == 0;
    });
}

TEST_F(ProgramTest, StartsTheServerProgramsAndStopsThemOnSigterm) {
    auto& reg = platform::Registry::machine();
    // Both values must be in place before the start. Without the "No", TKV_CR would stay down,
    // because a missing value counts as Yes.
    reg.write_string(kCreditKey, "Service", "VISA Net");
    reg.write_string(kCreditKey, "Credit Authorized Local", "No");
    Spawned ts;
    start_ts(ts, {}, {"TS_STANDIN_MODE=idle"});
    // start_ts returns once the port accepts, which does not prove that the server programs have
    // written their files, so both are polled for.
    ASSERT_TRUE(poll_for([&] { return standin_has("TKV_FS.argv") && standin_has("TKV_CR.argv"); }));
    const std::string pos = (site.path() / "C/Pos").string();
    const std::string p = std::to_string(port);
    EXPECT_EQ(standin_read("TKV_FS.argv"), pos + "\n-ADDR\n3\n-PORT\n" + p + "\n-IP\n127.0.0.1\n");
    EXPECT_EQ(standin_read("TKV_CR.argv"), pos + "\n-ADDR\n2\n-PORT\n" + p + "\n-IP\n127.0.0.1\n");

    ts.signal(SIGTERM);
    // Waiting for the exit first means the files below must already be there when TKV_TS ends: it
    // may not leave its server programs behind.
    EXPECT_EQ(ts.wait_exit(60000), 0);
    EXPECT_EQ(standin_read("TKV_FS.exit"), "terminate event\n");
    EXPECT_EQ(standin_read("TKV_CR.exit"), "terminate event\n");
}

TEST_F(ProgramTest, WithoutACreditServiceOnlyTheFileServerIsStarted) {
    Spawned ts;
    start_ts(ts, {}, {"TS_STANDIN_MODE=idle"});
    ASSERT_TRUE(poll_for([&] { return standin_has("TKV_FS.argv"); }));
    ts.signal(SIGINT);
    EXPECT_EQ(ts.wait_exit(60000), 0);
    // Checked after the exit, so that a late start of TKV_CR would show as well. The key exists by
    // now although the test never wrote it, because deciding about the credit program creates it.
    EXPECT_FALSE(standin_has("TKV_CR.argv"));
    EXPECT_TRUE(platform::Registry::machine().key_exists(kCreditKey));
}

TEST_F(ProgramTest, ASecondTerminalServerSaysItIsAlreadyRunning) {
    Spawned first, second;
    start_ts(first, {}, {"TS_STANDIN_MODE=idle"});
    // Started directly, since start_ts polls the port and the first instance would answer there
    // for the second. The separate output file keeps the two programs' messages apart.
    ASSERT_TRUE(second.start(POS_TKV_TS, {}, {"POS_PORT=" + std::to_string(port)}, site.path() / "second.stderr"));
    EXPECT_EQ(second.wait_exit(60000), 1);
    EXPECT_NE(site.read("second.stderr").find("TKV_TS is already Running"), std::string::npos);
    Link t;
    EXPECT_TRUE(t.connect(port));  // the first one is left alone
    // With no time to wait, -1 says that the first program has not ended.
    EXPECT_EQ(first.wait_exit(0), -1);
}

TEST_F(ProgramTest, AFileServerStillRunningStopsTheStartAfterItsProbes) {
    platform::SingleInstance fs;
    // The test takes the file server's instance name itself and so passes for one that is still
    // running.
    ASSERT_TRUE(fs.acquire("OnlyOneTKV_FS"));
    Spawned ts;
    const auto started = platform::monotonic_ms();
    ASSERT_TRUE(ts.start(POS_TKV_TS, {}, {"POS_PORT=" + std::to_string(port)}, site.path() / "ts.stderr"));
    EXPECT_EQ(ts.wait_exit(60000), 1);
    const auto took = platform::monotonic_ms() - started;
    // 21 probes have 20 gaps, 20 x 500 = 10000 ms, so the bound leaves 500 ms of slack.
    EXPECT_GE(took, 9500);  // 21 probes, 500 ms apart
    EXPECT_NE(site.read("ts.stderr").find("TKV_FS must be shutdown before TKV_TS can start"), std::string::npos);
    EXPECT_FALSE(standin_has("TKV_FS.argv"));
}

TEST_F(ProgramTest, WithoutAFileServerLinkARequestGetsTwoNulBytes) {
    Spawned ts;
    start_ts(ts, {}, {"TS_STANDIN_MODE=idle"});
    Link t5;
    ASSERT_TRUE(t5.connect(port));
    // The explicit length 2 keeps the NUL, which would otherwise end the literal.
    ASSERT_TRUE(t5.send(request(5, 2, std::string("\x01\x00", 2) + std::string(22, 'K'))));
    CTermMsg a;
    ASSERT_TRUE(t5.receive(a));
    EXPECT_EQ(a.m_addr, 5);
    EXPECT_EQ(body(a), std::string("\0\0", 2));
}

TEST_F(ProgramTest, RequestsAndOrdersReachTheFileServer) {
    Spawned ts;
    start_ts(ts);
    Link t5;
    ASSERT_TRUE(t5.connect(port));
    ASSERT_TRUE(wait_for_file_server(t5));

    const CTermMsg read = request(5, 2, std::string("\x01\x00", 2) + "12000123              ");
    ASSERT_TRUE(t5.send(read));
    CTermMsg a;
    ASSERT_TRUE(t5.receive(a));
    EXPECT_EQ(a.m_addr, 5);
    EXPECT_EQ(body(a), "\x02" + body(read).substr(1));  // the stand-in's answer
    EXPECT_NE(standin_read("TKV_FS.frames").find("5 32 " + hex(body(read)) + "\n"), std::string::npos);

    std::string header(128, 'h');
    // The "002" agrees with the two order lines sent below.
    header.replace(99, 3, "002");
    ASSERT_TRUE(t5.send(request(5, LCODE_START_ORDER, header)));
    ASSERT_TRUE(t5.receive(a));
    EXPECT_EQ(body(a), "  ");
    for (int n : {1, 2}) {
        CTermMsg line;
        line.m_addr = 5;
        // A line frame has no colons: its first byte runs 2, 1 while the line number runs 1, 2.
        // The bytes 86 00 are the whole length, 5 + 128 + 1 = 134, low byte first.
        line.set_body(std::string{static_cast<char>(n == 1 ? 2 : 1), static_cast<char>(n), 0, '\x86', 0} +
                      std::string(128, static_cast<char>('0' + n)) + "#");
        ASSERT_TRUE(t5.send(line));
    }
    // The two lines together get one answer, so there is a single receive after the loop.
    ASSERT_TRUE(t5.receive(a));
    EXPECT_EQ(body(a), "  ");
    // The hand-over: function 16 with the terminal's address, the frame's own address 5.
    const std::string handed = "5 134 " + hex(std::string("::::\x10\x00\x14\x00\x05\x00", 10));
    // Only the first 10 of the 134 bytes are compared, hence a search without the closing newline.
    EXPECT_TRUE(poll_for([&] { return standin_read("TKV_FS.frames").find(handed) != std::string::npos; }));
    // The file holds the header and the 128 data bytes of each line, without the 5 leading bytes
    // and the "#". It is read only after the hand-over has been seen.
    EXPECT_EQ(site.read("C/TDrive/trans05"), header + std::string(128, '1') + std::string(128, '2'));
}

TEST_F(ProgramTest, ADroppedTerminalIsReportedToTheFileServer) {
    Spawned ts;
    start_ts(ts);
    Link t5;
    ASSERT_TRUE(t5.connect(port));
    ASSERT_TRUE(wait_for_file_server(t5));
    t5.close();
    // The length field here is 6, the bytes after the 8-byte header, unlike in request(), which
    // counts the header in. The last pair is the dropped terminal, 5.
    const std::string notice = "1 14 " + hex(std::string("::::\x0c\x00\x06\x00\x62\x00\x03\x00\x05\x00", 14));
    EXPECT_TRUE(poll_for([&] { return standin_read("TKV_FS.frames").find(notice) != std::string::npos; }));
}

TEST_F(ProgramTest, AControlTerminalsShutdownRequestClosesEverything) {
    // Written before the start, this makes terminal 5 a control terminal; from another terminal
    // the command would be refused.
    ASSERT_TRUE(platform::Registry::machine().write_string(kTerminalServerKey, kControlTerminalsValue, "5"));
    Spawned ts;
    start_ts(ts);
    Link t5;
    ASSERT_TRUE(t5.connect(port));
    ASSERT_TRUE(wait_for_file_server(t5));
    ASSERT_TRUE(t5.send(request(5, LCODE_COMMAND, std::string("\x64\x00", 2))));
    CTermMsg a;
    // The answer must arrive before everything closes. No signal is sent, so the exit below comes
    // from the request alone.
    ASSERT_TRUE(t5.receive(a));
    EXPECT_EQ(a.m_length, 134);
    EXPECT_EQ(ts.wait_exit(60000), 0);
    EXPECT_EQ(standin_read("TKV_FS.exit"), "terminate event\n");
}

TEST_F(ProgramTest, TestModeLogsTracesWithoutCardNumbers) {
    auto& reg = platform::Registry::machine();
    // "Credit Authorized Local" is left unset and counts as Yes, so TKV_CR is not started and only
    // TKV_FS is waited for.
    reg.write_string(kCreditKey, "Service", "VISA Net");
    reg.write_string(kCreditKey, "Visa Accepted", "YES");
    Spawned ts;
    start_ts(ts, {"-TEST"}, {"TS_STANDIN_MODE=idle"});
    ASSERT_TRUE(poll_for([&] { return standin_has("TKV_FS.argv"); }));
    EXPECT_NE(standin_read("TKV_FS.argv").find("-LOG\n"), std::string::npos);
    Link t5;
    ASSERT_TRUE(t5.connect(port));
    ASSERT_TRUE(t5.send(request(5, LCODE_VERIFY_CARD, std::string("4111111111111111") + '\0')));
    CTermMsg a;
    ASSERT_TRUE(t5.receive(a));
    EXPECT_EQ(body(a), std::string("\x03\x01\x00\x03\x00\x01VI", 8));
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(60000), 0);
    // Read after the exit, when no more lines can be added by the program.
    const std::string log = site.read("C/Pos/TKV_TS.Log");
    EXPECT_NE(log.find("  System Start\r\n"), std::string::npos);
    // The first six and last four digits stay and the six between are starred; the next check
    // makes sure the full number appears nowhere in the log.
    EXPECT_NE(log.find("411111******1111"), std::string::npos);
    EXPECT_EQ(log.find("4111111111111111"), std::string::npos);
    // Without a window the status view's lines are logged.
    EXPECT_NE(log.find("[CStatusView::ShowRecord] Status bar: Socket Connection  1"), std::string::npos);
}

}  // namespace
}  // namespace pos::ts::e2e
