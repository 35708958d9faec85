// Bqfix run in-process on queue files written from the record table: what stays in the copy,
// the exception report byte for byte, the console, the limits and the file faults.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "consoletools/bqfix/bqfix.h"
#include "consoletools/bqfix/tests/charge_fixture.h"
#include "platform/clock.h"
#include "platform/testsupport/fault_fs.h"
#include "platform/testsupport/temp_site.h"

namespace pos::bqfix {
namespace {

namespace fs = std::filesystem;
using fixture::ChargeRecord;
using fixture::crlf;
using testsupport::read_file;

// A run of the tool in a folder of its own, the clock pinned, the console captured.
class BqfixRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clock_.set(platform::make_local_time(2024, 5, 14, 14, 32, 5));
        platform::set_clock(&clock_);
        old_cwd_ = fs::current_path();
        fs::current_path(site_.path());
        env_.work_dir = ".";
    }
    void TearDown() override {
        fs::current_path(old_cwd_);
        platform::set_clock(nullptr);
    }

    int run(std::vector<std::string> args) {
        args.insert(args.begin(), "Bqfix");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::FILE* console = std::tmpfile();
        int code = run_bqfix(static_cast<int>(args.size()), argv.data(), console, env_);
        console_ = fixture::file_text(console);
        std::fclose(console);
        return code;
    }
    int run_on(const std::string& queue) {
        site_.write("charge.in", queue);
        return run({"charge.in", "charge.out", "edit.rpt"});
    }
    // Only the named files are in the folder: nothing half-written is left beside them.
    void expect_files(std::vector<std::string> names) {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(site_.path()))
            found.push_back(e.path().filename().string());
        std::sort(found.begin(), found.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(found, names);
    }

    testsupport::TempSiteRoot site_;
    platform::FixedClock clock_{0};
    fs::path old_cwd_;
    BqfixEnv env_;
    std::string console_;
};

ChargeRecord card(const char* reference, const char* account, const char* auth, const char* gross,
                  const char* tip) {
    return ChargeRecord()
        .type('2')
        .card_item()
        .shown_fields()
        .reference(reference)
        .account(account)
        .auth(auth)
        .gross(gross)
        .tip(tip);
}

const char kHeading[] =
    "\f              CREDIT CARD BATCH EXCEPTION REPORT\n"
    "\n"
    "File: charge.in    -> charge.out   Tue May 14 14:32:05 2024\n"
    "                            Page  1\n"
    "\n"
    "Rf # Order    Date   Time   $-Gross  $-Tips Serv Account number   Exp   Auth # CC Rec\n"
    "\n"
    "Manually VOIDED Items:";

TEST_F(BqfixRunTest, AcceptanceQueueLosesPairedAndEmptyRecordsAndTheReportListsThem) {
    std::vector<ChargeRecord> r(17);
    // The header: a card item of type '1' with no amount and a referral number, which no rule
    // may touch.
    r[0] = card("0000", "4111111111111111", "RRRRRR", "00000.00", "00000.00").type('1');
    // A 25.00 sale and its void.
    r[1] = card("0001", "4111111111111111", "111111", "00025.00", "00000.00");
    r[2] = ChargeRecord().type('2').put(30, "1").put(79, "6").reference("0002").gross("00003.00");
    r[3] = card("0003", "4111111111111111", "111111", "-0025.00", "00000.00");
    // Two sales and one void of one group: the first sale goes with the void.
    r[4] = card("0004", "5500000000000004", "222222", "00010.00", "00001.00");
    r[5] = card("0005", "5500000000000004", "222222", "00010.00", "00001.00");
    r[6] = card("0006", "5500000000000004", "222222", "-0010.00", "-0001.00");
    // Tips that differ, no 'g': both stay.
    r[7] = card("0007", "378282246310005 ", "333333", "00050.00", "00005.00");
    r[8] = card("0008", "378282246310005 ", "333333", "-0050.00", "00000.00");
    // Tips that differ, the sale marked 'g' (a card item by the marker alone): paired.
    r[9] = card("0009", "6011000990139424", "444444", "00040.00", "00004.00").card_item_by_marker();
    r[10] = card("0010", "6011000990139424", "444444", "-0040.00", "00000.00");
    // A manual void: listed, not indexed (so the void after it finds no sale), kept.
    r[11] = card("0011", "4012888888881881", "555555", "00012.50", "00000.00").manual_void();
    r[12] = card("0012", "4012888888881881", "555555", "-0012.50", "00000.00");
    // Type '1' with both amounts zero, paired with a zero item: out once, counted once.
    r[13] = card("0013", "3056930009020004", "666666", "00000.00", "00000.00").type('1');
    r[14] = card("0014", "3056930009020004", "666666", "00000.00", "00000.00");
    // A referral, not a card item.
    r[15] = ChargeRecord()
                .type('1')
                .shown_fields()
                .reference("0015")
                .account("5105105105105100")
                .auth("RRRRRR")
                .gross("00030.00")
                .tip("00000.00");
    // An authorization number cut by a field separator after two digits.
    r[16] = ChargeRecord()
                .type('1')
                .reference("0016")
                .auth(
                    "12\x1c"
                    "345")
                .gross("00007.77")
                .tip("00000.00");
    site_.write("charge.out", std::string(128 * 20, 'x'));

    ASSERT_EQ(run_on(fixture::join(r)), kExitDone) << console_;

    ChargeRecord cleaned = r[16];
    cleaned.put(82, "12    ");
    std::string expected_out = fixture::join({r[0], r[2], r[5], r[7], r[8], r[11], r[12], cleaned});
    std::string out = read_file(site_.path() / "charge.out");
    EXPECT_EQ(out.size(), expected_out.size());
    EXPECT_TRUE(out == expected_out);
    struct stat st {};
    ASSERT_EQ(::stat((site_.path() / "charge.out").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string expected_report =
        crlf(std::string(kHeading) +
             "\n0011 000101 05-14-24 14:32    12.50     .00 0042 ************1881 1226  555555 VI 001"
             "\nTOTAL VOIDS = 1"
             "\n"
             "\nSystem VOIDED Items:"
             "\n0001 000101 05-14-24 14:32    25.00     .00 0042 ************1111 1226  111111 VI 001"
             "\n0003 000101 05-14-24 14:32  - 25.00     .00 0042 ************1111 1226  111111 VI 002"
             "\n0004 000101 05-14-24 14:32    10.00    1.00 0042 ************0004 1226  222222 MC 003"
             "\n0006 000101 05-14-24 14:32  - 10.00 -  1.00 0042 ************0004 1226  222222 MC 004"
             "\n0009 000101 05-14-24 14:32    40.00    4.00 0042 ************9424 1226  444444 DS 005"
             "\n0010 000101 05-14-24 14:32  - 40.00     .00 0042 ************9424 1226  444444 DS 006"
             "\n0013 000101 05-14-24 14:32      .00     .00 0042 ************0004 1226  666666 DC 007"
             "\n0014 000101 05-14-24 14:32      .00     .00 0042 ************0004 1226  666666 DC 008"
             "\n0015 000101 05-14-24 14:32    30.00     .00 0042 ************5100 1226  RRRRRR MC 008"
             "\nTOTAL RECORDS DELETED = 9");
    std::string report = read_file(site_.path() / "edit.rpt");
    EXPECT_EQ(report, expected_report);
    for (const char* number : {"4111111111111111", "5500000000000004", "6011000990139424", "4012888888881881",
                               "3056930009020004", "5105105105105100"}) {
        EXPECT_EQ(report.find(number), std::string::npos) << number;
    }
    EXPECT_EQ(console_, "\n\nRecords deleted = 9\n");
    expect_files({"charge.in", "charge.out", "edit.rpt"});
}

// A check keyed at the terminal keeps NUL bytes where a card's expiry would stand (102-105); a
// record may hold NUL in other fields too (its index value, 98-101). A keyed check of 19.97 and
// its void pair and go, listed whole with their 85 columns; the card sale after them and the
// check sold again stay, copied byte for byte.
TEST_F(BqfixRunTest, RecordsWithNulBytesInAFieldArePairedAndCopiedWhole) {
    const std::pair<const char*, std::size_t> cases[] = {{"the expiry of a keyed check", 102},
                                                         {"the index value", 98}};
    for (const auto& [name, field_at] : cases) {
        SCOPED_TRACE(name);
        const std::size_t at = field_at;  // a lambda captures a variable, not a structured binding
        const std::string nul(4, '\0');
        auto check = [&](const char* reference, const char* gross) {
            return card(reference, "9876            ", "123456", gross, "00000.00").put(at, nul);
        };
        std::vector<ChargeRecord> r = {ChargeRecord(), check("0001", "00019.97"), check("0002", "-0019.97"),
                                       card("0003", "4111111111111111", "111111", "00005.00", "00000.00"),
                                       check("0004", "00019.97").auth("654321")};
        ASSERT_EQ(run_on(fixture::join(r)), kExitDone) << console_;
        EXPECT_TRUE(read_file(site_.path() / "charge.out") == fixture::join({r[0], r[3], r[4]}));
        const std::string report = read_file(site_.path() / "edit.rpt");
        const std::string exp = at == 102 ? nul : std::string("1226");
        const std::string expected =
            crlf(std::string(kHeading) + "\nTOTAL VOIDS = 0" + "\n" + "\nSystem VOIDED Items:" +
                 "\n0001 000101 05-14-24 14:32    19.97     .00 0042 9876             " + exp +
                 "  123456    001" + "\n0002 000101 05-14-24 14:32  - 19.97     .00 0042 9876             " +
                 exp + "  123456    002" + "\nTOTAL RECORDS DELETED = 2");
        EXPECT_TRUE(report == expected) << report;
        EXPECT_EQ(console_, "\n\nRecords deleted = 2\n");
    }
}

TEST_F(BqfixRunTest, ItemLinesAreEightyFiveColumns) {
    std::vector<ChargeRecord> r = {ChargeRecord(),
                                   card("0001", "4111111111111111", "111111", "00025.00", "00000.00"),
                                   card("0002", "4111111111111111", "111111", "-0025.00", "00000.00")};
    ASSERT_EQ(run_on(fixture::join(r)), kExitDone);
    std::string report = read_file(site_.path() / "edit.rpt");
    std::size_t at = report.find("System VOIDED Items:\r\n");
    ASSERT_NE(at, std::string::npos);
    std::string first = report.substr(at + 22, report.find("\r\n", at + 22) - (at + 22));
    EXPECT_EQ(first.size(), 85u) << first;
}

TEST_F(BqfixRunTest, QueueWithoutCardItemsLosesOnlyEmptyAndReferralRecords) {
    std::vector<ChargeRecord> r = {
        ChargeRecord().type('1').gross("00000.00").tip("00000.00"),  // header
        ChargeRecord().type('1').reference("0001").gross("00000.00").tip("00000.00"),
        ChargeRecord().type('1').reference("0002").gross("00000.00").tip("00001.00"),
        ChargeRecord().type('2').reference("0003").gross("00000.00").tip("00000.00"),
        ChargeRecord().type('1').reference("0004").gross("00009.00").auth("RRRRRR"),
        ChargeRecord().type('1').reference("0005").gross("    0.00").tip("   -0.00"),
    };
    ASSERT_EQ(run_on(fixture::join(r)), kExitDone);
    EXPECT_TRUE(read_file(site_.path() / "charge.out") == fixture::join({r[0], r[2], r[3]}));
    // Columns: reference 0-3, the date's dashes at 14 and 17, the time's colon at 23, gross
    // 28-34, tip 36-42, authorization 72-77, line number 82-84; blanks elsewhere.
    auto sp = [](int n) { return std::string(n, ' '); };
    const std::string frame = sp(10) + "-" + sp(2) + "-" + sp(5) + ":" + sp(4);
    const std::string expected =
        crlf(std::string(kHeading) + "\nTOTAL VOIDS = 0" + "\n" + "\nSystem VOIDED Items:" + "\n0001" +
             frame + "    .00" + " " + "    .00" + sp(39) + "000" + "\n0004" + frame + "   9.00" + " " +
             "    .00" + sp(29) + "RRRRRR" + sp(4) + "000" + "\n0005" + frame + "    .00" + " " + "    .00" +
             sp(39) + "000" + "\nTOTAL RECORDS DELETED = 3");
    EXPECT_EQ(read_file(site_.path() / "edit.rpt"), expected);
    EXPECT_EQ(console_, "\n\nRecords deleted = 3\n");
}

// A queue of `count` records after the header; `item(n)` gives record n.
template <typename F>
std::string queue_of(long count, F item) {
    std::string q = ChargeRecord().bytes();
    q.reserve(static_cast<std::size_t>(count + 1) * 128);
    for (long n = 1; n <= count; ++n) q += item(n).bytes();
    return q;
}

ChargeRecord filler() {
    return ChargeRecord().type('2').gross("00001.00");
}

// The limits of the work tables and index: one console line, exit 1, and the output file of an
// earlier run as it was, nothing beside it.
TEST_F(BqfixRunTest, LimitsLeaveTheEarlierOutput) {
    const struct {
        const char* name;
        std::string queue;
        const char* line;
    } cases[] = {
        {"record 10 005 repeats the key of record 5",
         queue_of(10005,
                  [](long n) {
                      return n % 10000 == 5
                                 ? card("0005", "4111111111111111", "111111", "00001.00", "00000.00")
                                 : filler();
                  }),
         "\nThe work index refused the key of record 10005: no output file written\n"},
        {"a card item in record 65 536",
         queue_of(65536,
                  [](long n) {
                      return n == 65536 ? card("6553", "4111111111111111", "111111", "00001.00", "00000.00")
                                        : filler();
                  }),
         "\nCard item in record 65536, past record 65535, the last the work index can hold: no output file "
         "written\n"},
        {"101 items of one group",
         queue_of(101,
                  [](long) { return card("0001", "4111111111111111", "111111", "00001.00", "00000.00"); }),
         "\nMore than 100 card items with one card and authorization number: no output file written\n"},
        {"501 pairs",
         queue_of(1002,
                  [](long n) {
                      char account[24];
                      std::snprintf(account, sizeof account, "4%015ld", (n + 1) / 2);
                      return card("0001", account, "111111", n % 2 ? "00001.00" : "-0001.00", "00000.00");
                  }),
         "\nMore than 1000 paired records: no output file written\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site_.write("charge.out", "an earlier run's output");
        EXPECT_EQ(run_on(c.queue), kExitFailed);
        EXPECT_EQ(console_, c.line);
        EXPECT_EQ(read_file(site_.path() / "charge.out"), "an earlier run's output");
        expect_files({"charge.in", "charge.out", "edit.rpt"});
    }
}

TEST_F(BqfixRunTest, FiveHundredPairsAreWithinTheLimit) {
    std::string queue = queue_of(1000, [](long n) {
        char account[24];
        std::snprintf(account, sizeof account, "4%015ld", (n + 1) / 2);
        return card("0001", account, "111111", n % 2 ? "00001.00" : "-0001.00", "00000.00");
    });
    ASSERT_EQ(run_on(queue), kExitDone) << console_;
    EXPECT_EQ(console_, "\n\nRecords deleted = 1000\n");
    EXPECT_EQ(read_file(site_.path() / "charge.out").size(), 128u);
}

TEST_F(BqfixRunTest, WorkIndexThatCannotBeMade) {
    env_.work_dir = site_.path() / "no-such-folder";
    site_.write("charge.out", "an earlier run's output");
    EXPECT_EQ(run_on(queue_of(2, [](long) { return filler(); })), kExitFailed);
    EXPECT_EQ(console_, "\nCannot make the work index " + (env_.work_dir / "qindex.xxx").string() +
                            ": no output file written\n");
    EXPECT_EQ(read_file(site_.path() / "charge.out"), "an earlier run's output");
    expect_files({"charge.in", "charge.out", "edit.rpt"});
}

TEST_F(BqfixRunTest, ArgumentAndFileErrors) {
    site_.write("charge.in", queue_of(1, [](long) { return filler(); }));
    const struct {
        std::vector<std::string> args;
        const char* console;
        std::vector<std::string> files;
    } cases[] = {
        {{}, "\nSyntax: Bqfix <file in> <file out> <edit report>\n", {"charge.in"}},
        {{"charge.in", "charge.out"}, "\nSyntax: Bqfix <file in> <file out> <edit report>\n", {"charge.in"}},
        {{"charge.in", "charge.out", "edit.rpt", "extra"},
         "\nSyntax: Bqfix <file in> <file out> <edit report>\n",
         {"charge.in"}},
        {{"nosuch.in", "charge.out", "edit.rpt"}, "\nCannot open nosuch.in\n", {"charge.in"}},
        {{"charge.in", "nodir/charge.out", "edit.rpt"}, "\nCannot create nodir/charge.out\n", {"charge.in"}},
        {{"charge.in", "charge.out", "nodir/edit.rpt"}, "\nCannot open nodir/edit.rpt\n", {"charge.in"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.console);
        EXPECT_EQ(run(c.args), kExitFailed);
        EXPECT_EQ(console_, c.console);
        expect_files(c.files);
    }
}

// A folder named as the input opens for reading on this system; it is still no charge file.
TEST_F(BqfixRunTest, AFolderNamedAsTheInputCannotBeOpened) {
    fs::create_directory(site_.path() / "folder.in");
    EXPECT_EQ(run({"folder.in", "charge.out", "edit.rpt"}), kExitFailed);
    EXPECT_EQ(console_, "\nCannot open folder.in\n");
    expect_files({"folder.in"});
}

TEST_F(BqfixRunTest, AShortLastPieceIsNotCopiedAndIsNoted) {
    ChargeRecord sale = card("0001", "4111111111111111", "111111", "00025.00", "00000.00");
    std::string tail =
        card("0002", "4111111111111111", "111111", "-0025.00", "00000.00").bytes().substr(0, 100);
    ASSERT_EQ(run_on(ChargeRecord().bytes() + sale.bytes() + tail), kExitDone) << console_;
    EXPECT_TRUE(read_file(site_.path() / "charge.out") == ChargeRecord().bytes() + sale.bytes());
    EXPECT_EQ(console_,
              "\n100 bytes after the last whole record of charge.in: not examined, not copied\n"
              "\n\nRecords deleted = 0\n");
}

// A file that cannot be written is no finished run: exit 1, and no new output file.
TEST_F(BqfixRunTest, WriteFaultsLeaveNoNewOutput) {
    const struct {
        const char* file;
        const char* line;
    } cases[] = {
        {"charge.out.tmp", "\nCannot write charge.out\n"},
        {"edit.rpt", "\nCannot write edit.rpt: no output file written\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::FaultFileSystem faults;
        faults.only_names(c.file);
        faults.fail_after_writes(0);
        env_.fs = &faults;
        site_.write("charge.out", "an earlier run's output");
        std::vector<ChargeRecord> r = {ChargeRecord(), filler(), filler()};
        EXPECT_EQ(run_on(fixture::join(r)), kExitFailed);
        EXPECT_EQ(console_, c.line);
        EXPECT_EQ(read_file(site_.path() / "charge.out"), "an earlier run's output");
        expect_files({"charge.in", "charge.out", "edit.rpt"});
    }
}

// The real file system, noting the permission bits the work index has each time it is opened.
class WorkIndexModes : public platform::FileSystem {
  public:
    std::unique_ptr<platform::RandomFile> open(const fs::path& path, platform::OpenMode mode,
                                               unsigned perms) override {
        auto file = platform::default_fs().open(path, mode, perms);
        struct stat st {};
        if (file && path.filename() == "qindex.xxx" && ::stat(path.c_str(), &st) == 0)
            modes.push_back(st.st_mode & 0777);
        return file;
    }
    bool exists(const fs::path& path) override { return platform::default_fs().exists(path); }
    bool remove(const fs::path& path) override { return platform::default_fs().remove(path); }
    bool rename(const fs::path& from, const fs::path& to) override {
        return platform::default_fs().rename(from, to);
    }

    std::vector<unsigned> modes;
};

// The work index keys every whole card number of the queue: only the owner reads it while the
// run lasts, and no run leaves it behind (a finished run, a run stopped by a limit, a run whose
// output cannot be written, and one left over from an earlier run, world-readable).
TEST_F(BqfixRunTest, TheWorkIndexIsTheOwnersAloneAndGoneAfterTheRun) {
    const mode_t old_mask = ::umask(022);
    const struct {
        const char* name;
        std::string queue;
        bool faulty_output;
        int code;
    } cases[] = {
        {"finished", fixture::join({ChargeRecord(), card("0001", "4111111111111111", "111111", "00025.00", "00000.00"),
                                    card("0002", "4111111111111111", "111111", "-0025.00", "00000.00")}),
         false, kExitDone},
        {"101 items of one card", queue_of(101, [](long) {
             return card("0001", "4111111111111111", "111111", "00001.00", "00000.00");
         }),
         false, kExitFailed},
        {"output not written", fixture::join({ChargeRecord(), filler(), filler()}), true, kExitFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site_.write("qindex.xxx", "an earlier run's index");
        fs::permissions(site_.path() / "qindex.xxx", fs::perms(0644));
        WorkIndexModes watch;
        testsupport::FaultFileSystem faults(watch);
        if (c.faulty_output) {
            faults.only_names("charge.out.tmp");
            faults.fail_after_writes(0);
        }
        env_.fs = &faults;
        EXPECT_EQ(run_on(c.queue), c.code) << console_;
        EXPECT_FALSE(watch.modes.empty());
        for (unsigned mode : watch.modes) EXPECT_EQ(mode, 0600u) << std::oct << mode;
        EXPECT_FALSE(fs::exists(site_.path() / "qindex.xxx"));
    }
    ::umask(old_mask);
}

}  // namespace
}  // namespace pos::bqfix
