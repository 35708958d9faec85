/*
 * These tests write through a TraceLog, or through the free write_log_line, and compare the bytes
 * that land in the log files of a temporary site. The clock is pinned, so whole lines can be
 * compared, stamp included. Between them they fix the stamp's form, when each program writes, and
 * what happens to card data, file permissions, a missing folder and a full file.
 */
#include "common/services/trace_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/log_writer.h"
#include "platform/testsupport/pinned_clock.h"
#include "platform/testsupport/temp_site.h"

namespace pos::shared {

namespace {

// Each test gets its own site with the C/Pos folder already made, and a clock that stands at
// 2004-01-12 04:05:09 until the test advances it. That time is the "01/12/04 04:05:09" in the
// expected lines.
class TraceLogTest : public ::testing::Test {
  protected:
    void SetUp() override { site.mkdir("C/Pos"); }
    std::string log_file(const char* name) const { return site.read(std::string("C/Pos/") + name); }

    testsupport::TempSiteRoot site;
    testsupport::PinnedClock pin{2004, 1, 12, 4, 5, 9};
};

TEST_F(TraceLogTest, FileServerLineIsTheStampDirectlyFollowedByTheMessage) {
    TraceLog log(TraceProgram::kFileServer);
    log.write_log_line("[CDrovik32Doc::Initialize] System Initialized");
    EXPECT_EQ(log_file("TKV_FS.Log"), "01/12/04 04:05:09[CDrovik32Doc::Initialize] System Initialized\r\n");
}

TEST_F(TraceLogTest, EachProgramHasItsFileAndStampForm) {
    struct Program {
        TraceProgram program;
        const char* file;
        const char* line;
    };
    // The file server's message follows the stamp directly; the other three put two spaces between
    // them.
    const Program programs[] = {
        {TraceProgram::kFileServer, "TKV_FS.Log", "01/12/04 04:05:09[X::Y] text\r\n"},
        {TraceProgram::kTerminalServer, "TKV_TS.Log", "01/12/04 04:05:09  [X::Y] text\r\n"},
        {TraceProgram::kCredit, "TKV_CR.Log", "01/12/04 04:05:09  [X::Y] text\r\n"},
        {TraceProgram::kDeposit, "Dovrin.Log", "01/12/04 04:05:09  [X::Y] text\r\n"},
    };
    for (const auto& p : programs) {
        TraceLog log(p.program);
        // The credit and deposit programs write nothing until logging is on, so it is switched on
        // for all four.
        log.set_logging(true);
        log.write_log_line("[X::Y] text");
        EXPECT_EQ(log_file(p.file), p.line) << p.file;
    }
}

TEST_F(TraceLogTest, WhenEachProgramWrites) {
    struct Rule {
        TraceProgram program;
        const char* file;
        // True when the program writes a line before any document exists and while logging is
        // still off.
        bool before_document_logging_off;
    };
    const Rule rules[] = {
        {TraceProgram::kFileServer, "TKV_FS.Log", true},
        {TraceProgram::kTerminalServer, "TKV_TS.Log", true},
        {TraceProgram::kCredit, "TKV_CR.Log", false},
        {TraceProgram::kDeposit, "Dovrin.Log", false},
    };
    for (const auto& r : rules) {
        TraceLog log(r.program);
        log.write_log_line("start-up");
        // Once a document exists the logging switch decides for all four programs, so the servers,
        // which wrote their start-up line without it, now fall silent too.
        log.set_document_exists(true);
        log.write_log_line("document, logging off");
        log.set_logging(true);
        log.write_log_line("logging on");
        log.set_logging(false);
        log.write_log_line("logging off again");

        std::string text = log_file(r.file);
        EXPECT_EQ(text.find("start-up") != std::string::npos, r.before_document_logging_off) << r.file;
        EXPECT_EQ(text.find("document, logging off"), std::string::npos) << r.file;
        // None of the other three messages contains "logging on", so a match can come only from
        // the line written while the switch was set.
        EXPECT_NE(text.find("logging on"), std::string::npos) << r.file;
        EXPECT_EQ(text.find("logging off again"), std::string::npos) << r.file;
    }
}

TEST_F(TraceLogTest, LinesAreAppendedToWhatIsThereAndFoundWithoutRegardToCase) {
    // The file is there under a lower-case name, while the program's own name for it is
    // TKV_FS.Log. The lines must join this file after its earlier text.
    site.write("C/Pos/tkv_fs.log", "earlier line\r\n");
    TraceLog log(TraceProgram::kFileServer);
    log.write_log_line("one");
    // 61 seconds move both fields of the stamp: 04:05:09 becomes 04:06:10.
    pin.advance(61);
    log.write_log_line("two");
    EXPECT_EQ(site.read("C/Pos/tkv_fs.log"),
              "earlier line\r\n01/12/04 04:05:09one\r\n01/12/04 04:06:10two\r\n");
}

// The credit program's log holds every byte on the card processors' line: only its owner reads it.
TEST_F(TraceLogTest, TheCreditProgramsLogIsCreatedOwnerOnly) {
    TraceLog log(TraceProgram::kCredit);
    log.set_logging(true);
    log.write_log_line("SND: |text|");
    const std::filesystem::path file = site.path() / "C/Pos/TKV_CR.Log";
    ASSERT_TRUE(std::filesystem::exists(file));
    // perms::all keeps just the nine read, write and execute bits, so the expected value is mode
    // 0600.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(TraceLogTest, TheProgramLogTakesTheFreeFunctionsLines) {
    write_log_line("nobody installed");
    EXPECT_EQ(log_file("TKV_TS.Log"), "");
    TraceLog log(TraceProgram::kTerminalServer);
    set_program_trace_log(&log);
    write_log_line("[CTkvTsApp::InitInstance] started");
    // The installed pointer refers to a local object, so it is cleared before log goes out of
    // scope; a later call to the free function would otherwise reach a destroyed log.
    set_program_trace_log(nullptr);
    EXPECT_EQ(log_file("TKV_TS.Log"), "01/12/04 04:05:09  [CTkvTsApp::InitInstance] started\r\n");
}

TEST_F(TraceLogTest, AMissingFolderLosesTheLineQuietly) {
    // SetUp made the folder, so it is removed again here. The write must neither fail loudly nor
    // create the folder anew.
    std::filesystem::remove_all(site.path() / "C/Pos");
    TraceLog log(TraceProgram::kFileServer);
    log.write_log_line("lost");
    EXPECT_FALSE(std::filesystem::exists(site.path() / "C/Pos"));
}

// Whoever writes the line, and whether or not it masked it first, the log never holds card data.
TEST_F(TraceLogTest, CardDataIsMaskedInEveryLineWritten) {
    struct Case {
        TraceProgram program;
        const char* file;
        const char* message;
        const char* written;
    };
    // Each case has the card number in another form: bare and as track 2, as track 1 with a name,
    // and printed in groups. In the last one the order number and the time stay readable, as they
    // are no card data.
    const Case cases[] = {
        {TraceProgram::kFileServer, "TKV_FS.Log", "[rcvtrmf] Ordr Tran: |4111111111111111 ;4111111111111111=2512101?|",
         "01/12/04 04:05:09[rcvtrmf] Ordr Tran: |411111******1111 ;411111******1111=*******?|\r\n"},
        {TraceProgram::kTerminalServer, "TKV_TS.Log", "[X::Y] %B5500000000000004^DOE/JOHN^2512?",
         "01/12/04 04:05:09  [X::Y] %B550000******0004^********^****?\r\n"},
        {TraceProgram::kCredit, "TKV_CR.Log", "[X::Y] card 4111 1111 1111 1111 order 001234 at 10:30:15",
         "01/12/04 04:05:09  [X::Y] card 4111 11** **** 1111 order 001234 at 10:30:15\r\n"},
    };
    for (const auto& c : cases) {
        TraceLog log(c.program);
        log.set_logging(true);
        log.write_log_line(c.message);
        EXPECT_EQ(log_file(c.file), c.written) << c.file;
    }
}

TEST_F(TraceLogTest, TheProgramLogIsRotatedAtItsBound) {
    // The bound is 100 bytes with 2 older files kept. A second line of 59 bytes would bring the
    // file to 118, so each write after the first starts a new file.
    platform::set_log_limits({100, 2});
    TraceLog log(TraceProgram::kFileServer);
    // 17 stamp + 40 message + CR LF = 59 bytes: one line a file.
    const std::string first(40, 'a'), second(40, 'b'), third(40, 'c');
    log.write_log_line(first);
    log.write_log_line(second);
    log.write_log_line(third);
    // The limits are set through a free function and not on this log, so the defaults are put back
    // before the test ends.
    platform::set_log_limits(platform::kDefaultLogLimits);
    // The newest line is in the plain file, and a higher suffix means an older one: the first line
    // has moved twice and ends in .2.
    EXPECT_EQ(log_file("TKV_FS.Log"), "01/12/04 04:05:09" + third + "\r\n");
    EXPECT_EQ(log_file("TKV_FS.Log.1"), "01/12/04 04:05:09" + second + "\r\n");
    EXPECT_EQ(log_file("TKV_FS.Log.2"), "01/12/04 04:05:09" + first + "\r\n");
}

}  // namespace
}  // namespace pos::shared
