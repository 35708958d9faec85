// The job's checks before anything is dialled: each ends the run with its exit code and its
// lines in the result log, and the host never hears of it.
#include "batchtools/dovrin/dovrin_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "batchtools/dovrin/tests/dovrin_test_settings.h"
#include "batchtools/dovrin/tests/fake_host.h"
#include "batchtools/posters/deposit_posters.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch {
namespace dovrin_job_test {

namespace fs = std::filesystem;

using dovrin_test::CrLfLines;
using dovrin_test::Values;
using dovrin_test::With;

const std::string& kKey = dovrin_test::kCreditKey;
// A line of kind ERROR with no batch fields, up to its message: the stamp of 21 March 2005
// 10:00:00, then ERROR padded to 14, "****", a count of 0 in 5, 0.00 in 10, twelve asterisks.
const std::string kErrorLine = "03-21-05 10:00:00 ERROR          ****     0       0.00 ************ ";

const Values& kMain = dovrin_test::kVisaNetSite;

class DovrinJobTest : public ::testing::Test {
  protected:
    testsupport::TempSiteRoot site;
    platform::Registry reg{site.path() / "registry"};
    platform::FixedClock clock{platform::make_local_time(2005, 3, 21, 10, 0, 0)};
    DovrinJob job;

    void SetUp() override {
        site.mkdir("C/Pos/Deposits");
        // Nothing of the machine is looked at for the remote host.
        job.remote_host.candidates = [] { return std::vector<pid_t>{}; };
    }
    void Configure(const Values& main) {
        ASSERT_TRUE(reg.replace_values(kKey, main));
        ASSERT_TRUE(reg.replace_values(dovrin_test::kDepositModemKey, dovrin_test::kHayesModem));
    }
    int Run(std::vector<std::string> args) { return job.RunJob(args, reg, clock); }
    std::vector<std::string> CmnLog(const std::string& folder = "C/Pos") const {
        return CrLfLines(site.read(folder + "/Cmn.Log"));
    }
};

TEST_F(DovrinJobTest, CommandLineFaults) {
    Configure(kMain);
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> lines;
    } rows[] = {
        {"no parameters",
         {},
         {kErrorLine + "Dovrin.Exe - Missing Command Line Argument",
          kErrorLine + "Usage: Dovrin file_name [-DIR archive_dir] [-NOINC]",
          kErrorLine +
              "Where: -DIR archive_dir - Specifies Archive directory other than default (C:\\Pos\\Deposits)",
          kErrorLine + "       -NOINC - Inhibits incrementing of the Next Batch Number in the Registery",
          kErrorLine +
              "       -REPOST - Posts again a batch whose outcome is unknown, once the processor says it did not get it"}},
        {"four counted parameters",
         {"Credit.Dat", "-NOINC", "-AMX", "-X", "fifth"},
         {kErrorLine + "Too Many Command Line Arguments"}},
        {"a blank file name", {"   "}, {kErrorLine + "Missing Command Line Arguments"}},
        {"-DIR with a parent",
         {"Credit.Dat", "-DIR", "..\\x"},
         {kErrorLine + "Invalid Archive Directory: ..\\x"}},
        {"-DIR with a slash", {"Credit.Dat", "-DIR", "a/b"}, {kErrorLine + "Invalid Archive Directory: a/b"}},
        {"-DIR ..", {"Credit.Dat", "-DIR", ".."}, {kErrorLine + "Invalid Archive Directory: .."}},
        {"-DIR .", {"Credit.Dat", "-DIR", "."}, {kErrorLine + "Invalid Archive Directory: ."}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        fs::remove(site.path() / "C/Pos/Cmn.Log");
        EXPECT_EQ(Run(r.args), 1);
        EXPECT_EQ(CmnLog(), r.lines);
    }
    EXPECT_FALSE(fs::exists(site.path() / "C/Pos/x"));
    EXPECT_FALSE(fs::exists(site.path() / "C/x"));
}

TEST_F(DovrinJobTest, SettingsFaultsComeBeforeTheCommandLine) {
    // No key at all: it is made, and the read still fails; the usage lines never come.
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(CmnLog(), std::vector<std::string>{kErrorLine + "Reg Read Error: " + kKey});
    EXPECT_TRUE(reg.key_exists(kKey));

    Configure(With(kMain, "Deposit Device", ""));
    EXPECT_EQ(Run({"Credit.Dat"}), 1);
    EXPECT_EQ(CmnLog().back(), kErrorLine + "Reg Read Error: " + kKey + "\\Deposit Device");
}

TEST_F(DovrinJobTest, ARunningRemoteHostIsStoppedFirst) {
    Configure(With(With(kMain, "Stop PC Anywhere", "Yes"), "Service", "NONE"));
    fakes::FakeHost host("PCANYWHERE_HOST");
    ASSERT_GT(host.pid(), 0);
    job.remote_host.candidates = [&host] { return std::vector<pid_t>{host.pid()}; };
    EXPECT_EQ(Run({"Credit.Dat"}), 1);
    EXPECT_EQ(CmnLog(), std::vector<std::string>{
                            kErrorLine + "PC Anywhere is Running and C:\\Pos\\StopHost.Exe does not exist"});

    // Without a host the run goes on to the service.
    job.remote_host.candidates = [] { return std::vector<pid_t>{}; };
    EXPECT_EQ(Run({"Credit.Dat"}), 1);
    EXPECT_EQ(CmnLog().back(), kErrorLine + "No Credit Service Defined");
}

// A service no poster serves, and a file that is not the service's own (a VisaNet header line),
// end before the modem is opened.
TEST_F(DovrinJobTest, NoPosterOrAnotherProcessorsFileEndsBeforeDialling) {
    const std::string missing_header =
        "03-21-05 10:00:00 DEPOSIT FAILED ****     0       0.00 ************ Missing Batch Header Record";
    const struct {
        const char* what;
        std::string service;
        std::string line;
    } rows[] = {
        {"none", "NONE", kErrorLine + "No Credit Service Defined"},
        {"unknown", "Bank of Nowhere", kErrorLine + "No Credit Service Defined"},
        {"CES", "ces", missing_header},
        {"NDC", "NDC", missing_header},
        {"NOVA", "Nova", missing_header},
    };
    site.write("C/Pos/Credit.Dat", "K1.ZH\r\n");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Configure(With(kMain, "Service", r.service));
        fs::remove(site.path() / "C/Pos/Cmn.Log");
        EXPECT_EQ(Run({"C:\\Pos\\Credit.Dat"}), 1);
        EXPECT_EQ(CmnLog(), std::vector<std::string>{r.line});
    }
}

TEST_F(DovrinJobTest, DirWeek1TakesTheResultLogAlong) {
    Configure(With(kMain, "Service", "NONE"));
    EXPECT_EQ(Run({"Credit.Dat", "-DIR", "Week1"}), 1);
    EXPECT_EQ(CmnLog("C/Pos/Deposits/Week1"),
              std::vector<std::string>{kErrorLine + "No Credit Service Defined"});
    EXPECT_FALSE(fs::exists(site.path() / "C/Pos/Cmn.Log"));
}

// 6: the batch went out before without an answer, its outcome is unknown.
TEST(DovrinExitCodes, ThreadResultsOutsideTheListAreOne) {
    const std::pair<int, int> rows[] = {{0, 0}, {1, 1}, {2, 2},  {3, 3},  {4, 4},
                                        {5, 5}, {6, 6}, {7, 1}, {-1, 1}, {14, 1}};
    for (const auto& [result, code] : rows) EXPECT_EQ(MapThreadResult(result), code) << result;
}

}  // namespace dovrin_job_test
}  // namespace pos::batch
