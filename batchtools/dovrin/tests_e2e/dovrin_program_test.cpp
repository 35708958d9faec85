// Dovrin as the operator's script runs it, for the runs that end before the modem is dialled: a
// site root with its registry, the date pinned, the exit code and each result-log line after its
// stamp. Every run waits its 1 s before the job, so the runs of a table start together.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "batchtools/dovrin/tests/dovrin_test_settings.h"
#include "platform/registry.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch {
namespace {

namespace fs = std::filesystem;

using dovrin_test::Values;
using dovrin_test::With;

const std::string& kKey = dovrin_test::kCreditKey;
// Well beyond the program's 1 s pause and a loaded machine's start.
constexpr int kExitLimitMs = 60000;
constexpr size_t kStampWidth = 17;
// After the stamp: ERROR padded to 14, "****", a count of 0 in 5, 0.00 in 10, twelve asterisks.
const std::string kError = " ERROR          ****     0       0.00 ************ ";

const Values& kVisaNet = dovrin_test::kVisaNetSite;

struct ProgramRun {
    std::string what;
    std::vector<std::string> args;
    bool configured = true;
    Values main;
    int code;
    std::string log_folder;  // below the root
    std::vector<std::string> lines;

    fs::path root;
    testsupport::SpawnedProgram program;

    bool Start() {
        char templ[] = "/tmp/dovrin-test-XXXXXX";
        if (::mkdtemp(templ) == nullptr) return false;
        root = templ;
        fs::create_directories(root / "C/Pos/Deposits");
        fs::create_directories(root / "work");
        platform::Registry reg(root / "registry");
        if (configured) {
            if (!reg.replace_values(kKey, main)) return false;
            if (!reg.replace_values(dovrin_test::kDepositModemKey, dovrin_test::kHayesModem)) return false;
        }
        testsupport::SpawnOptions o;
        o.args = args;
        o.env_extra = {"POS_ROOT=" + root.string(), "POS_FAKE_TIME=2005-03-21 10:00:00"};
        o.cwd = root / "work";
        return program.start(testsupport::built_path("batchtools/dovrin/Dovrin"), o);
    }
    // The result log's lines without their stamps, which must be the pinned day's.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const std::string& line :
             dovrin_test::CrLfLines(testsupport::read_file(root / log_folder / "Cmn.Log"))) {
            EXPECT_EQ(line.substr(0, 9), "03-21-05 ") << line;
            out.push_back(line.size() > kStampWidth ? line.substr(kStampWidth) : line);
        }
        return out;
    }
    ~ProgramRun() {
        program.stop();
        if (!root.empty()) fs::remove_all(root);
    }
};

std::unique_ptr<ProgramRun> MakeRun(std::string what, std::vector<std::string> args, Values main, int code,
                                    std::string log_folder, std::vector<std::string> lines) {
    auto r = std::make_unique<ProgramRun>();
    r->what = std::move(what);
    r->args = std::move(args);
    r->main = std::move(main);
    r->code = code;
    r->log_folder = std::move(log_folder);
    r->lines = std::move(lines);
    return r;
}

class DovrinProgram : public ::testing::Test {
  protected:
    void SetUp() override { ::unsetenv("POS_ROOT"); }
};

TEST_F(DovrinProgram, RunsThatEndBeforeDialling) {
    std::vector<std::unique_ptr<ProgramRun>> runs;
    runs.push_back(MakeRun(
        "no parameters", {}, kVisaNet, 1, "C/Pos",
        {kError + "Dovrin.Exe - Missing Command Line Argument",
         kError + "Usage: Dovrin file_name [-DIR archive_dir] [-NOINC]",
         kError + "Where: -DIR archive_dir - Specifies Archive directory other than default "
                  "(C:\\Pos\\Deposits)",
         kError + "       -NOINC - Inhibits incrementing of the Next Batch Number in the Registery",
         kError +
             "       -REPOST - Posts again a batch whose outcome is unknown, once the processor says it did not get it"}));
    runs.push_back(MakeRun("four counted parameters", {"Credit.Dat", "-NOINC", "-AMX", "-X"}, kVisaNet, 1,
                           "C/Pos", {kError + "Too Many Command Line Arguments"}));
    runs.push_back(MakeRun("-DIR ..\\x", {"Credit.Dat", "-DIR", "..\\x"}, kVisaNet, 1, "C/Pos",
                           {kError + "Invalid Archive Directory: ..\\x"}));
    runs.push_back(MakeRun("-DIR Week1, no service", {"Credit.Dat", "-DIR", "Week1", "-NOINC"},
                           With(kVisaNet, "Service", "NONE"), 1, "C/Pos/Deposits/Week1",
                           {kError + "No Credit Service Defined"}));
    runs.push_back(
        MakeRun("a CES run without its deposit file", {"Credit.Dat"}, With(kVisaNet, "Service", "CES"), 1,
                "C/Pos", {" DEPOSIT FAILED ****     0       0.00 ************ Error Opening: Credit.Dat "}));
    runs.push_back(
        MakeRun("missing key", {"Credit.Dat"}, {}, 1, "C/Pos", {kError + "Reg Read Error: " + kKey}));
    runs.back()->configured = false;
    runs.push_back(MakeRun("missing phone number", {"Credit.Dat"}, With(kVisaNet, "Deposit Phone Nbr #1", ""),
                           1, "C/Pos", {kError + "Reg Read Error: " + kKey + "\\Deposit Phone Nbr #1"}));

    for (auto& r : runs) EXPECT_TRUE(r->Start()) << r->what;
    for (auto& r : runs) {
        SCOPED_TRACE(r->what);
        EXPECT_EQ(r->program.wait_exit(kExitLimitMs), r->code);
        EXPECT_EQ(r->Lines(), r->lines);
    }
    // The key a run found missing is there afterwards, empty.
    EXPECT_TRUE(platform::Registry(runs[5]->root / "registry").key_exists(kKey));
    EXPECT_FALSE(fs::exists(runs[2]->root / "C/Pos/x"));
    EXPECT_FALSE(fs::exists(runs[2]->root / "C/x"));
}

}  // namespace
}  // namespace pos::batch
