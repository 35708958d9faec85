// TKV_TS's status lines on standard output: printed when POS_CONSOLE_STATUS=1 (the site's run
// command sets it): the site up once the file server has linked, and a terminal once its first
// frame tells its address; nothing of them otherwise.
#include <gtest/gtest.h>
#include <signal.h>

#include "termserver/program/tests_e2e/ts_program_harness.h"

namespace pos::ts::e2e {

namespace {

CTermMsg record_read(std::uint16_t addr) {
    CTermMsg m;
    m.m_addr = addr;
    std::string body = std::string("::::\x02\x00\x20\x00\x01\x00", 10) + "18101";
    body.resize(32, ' ');
    m.set_body(body);
    return m;
}

// The stand-in file server answers a record read with the request, byte 0 set to 2, within
// `limit_ms` (short only where the caller asks again).
bool answered(Link& t5, int limit_ms = 60000) {
    const CTermMsg asked = record_read(5);
    const std::string expected = "\x02" + std::string(reinterpret_cast<const char*>(asked.m_mesg) + 1, asked.m_length - 1);
    CTermMsg a;
    return t5.send(asked) && t5.receive(a, limit_ms) && std::string(reinterpret_cast<const char*>(a.m_mesg), a.m_length) == expected;
}

std::size_t count(const std::string& text, const std::string& line) {
    std::size_t n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

TEST_F(ProgramTest, StatusLinesGoToStandardOutputOnlyWhenTheConsoleAsksForThem) {
    struct Case {
        const char* console;  // POS_CONSOLE_STATUS
        std::size_t lines;    // each status line is printed this often
    } cases[] = {{"1", 1}, {"0", 0}, {nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.console ? c.console : "(unset)");
        const std::string out_name = std::string("ts.") + (c.console ? c.console : "unset") + ".out";
        testsupport::SpawnedProgram ts(25000);
        testsupport::SpawnOptions o;
        o.env_extra = {"POS_PORT=" + std::to_string(port)};
        if (c.console) o.env_extra.push_back(std::string("POS_CONSOLE_STATUS=") + c.console);
        o.output = site.path() / out_name;
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        ASSERT_TRUE(ts.start(POS_TKV_TS, o));
        Link t5;
        ASSERT_TRUE(poll_for([&] { return t5.connect(port); }));
        // Answered by the file server once it has linked: the site is up by then.
        ASSERT_TRUE(poll_for([&] { return answered(t5, 1000); }));
        ASSERT_TRUE(answered(t5));
        t5.close();
        ts.signal(SIGTERM);
        ASSERT_EQ(ts.wait_exit(60000), 0);

        const std::string out = site.read(out_name);
        EXPECT_EQ(count(out, "TKV_TS: site up on port " + std::to_string(port) + ", TKV_FS linked\n"), c.lines) << out;
        // Once for the connection, however many frames it sent.
        EXPECT_EQ(count(out, "TKV_TS: terminal 5 connected from 127.0.0.1\n"), c.lines) << out;
    }
}

}  // namespace
}  // namespace pos::ts::e2e
