// The job of the batch creation program without the program: its command line, the steps that
// end it early, the writer the service chooses and the exit code the writer's count gives.
#include "batchtools/zelkant/main_frame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch {
namespace {

const std::string kMain = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";

TEST(ZelkantCommandLine, NameAndFraming) {
    struct Case {
        const char* text;
        bool ok;
        const char* name;
        int framing;
    };
    const Case cases[] = {
        {"", false, "", 0},
        {"    ", false, "", 0},
        {"CHARGE.QUE", true, "CHARGE.QUE", 0},
        {"CHARGE.QUE -I", true, "CHARGE.QUE", 1},
        {"  CHARGE.QUE   -I  ", true, "CHARGE.QUE", 1},
        {"my charges.que -I", true, "my charges.que", 1},
        {"-I CHARGE.QUE", true, "-I CHARGE.QUE", 0},  // "-I" at the first character is no option
        {"CHARGE.QUE -i", true, "CHARGE.QUE -i", 0},  // matched with its case
        {"CHARGE.QUE-I", true, "CHARGE.QU", 1},       // the character before "-I" is taken as the blank
        {"A.QUE -I B.QUE -I", true, "A.QUE", 1},
        {" -I", false, "", 1},
        {"-I", true, "-I", 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string("\"") + tc.text + "\"");
        CMainFrame frame;
        frame.run().framing = 7;  // cleared by every parse
        EXPECT_EQ(frame.ParseCommandLine(tc.text), tc.ok);
        EXPECT_EQ(frame.run().input_name, tc.name);
        EXPECT_EQ(frame.run().framing, tc.framing);
    }
}

using Values = std::vector<std::pair<std::string, std::string>>;

struct ZelkantJob : ::testing::Test {
    testsupport::TempSiteRoot root;
    platform::Registry reg{root.path() / "registry"};
    platform::FixedClock clock{platform::make_local_time(2024, 3, 9, 23, 30, 0)};
    WriterEnv env{platform::default_fs(), root.path() / "Credit.Dat", clock};
    // The job runs in the site folder and is given the charge file by its own name: the folder's
    // random name may hold "-I", which the command line would take as the framing option.
    std::filesystem::path charge_path = root.write("CHARGE.QUE", std::string(126, '\x1A') + "\r\n");
    std::string charge_file = "CHARGE.QUE";
    std::filesystem::path old_cwd = std::filesystem::current_path();

    // The writers the job called, once RecordWriters has put recording ones in place.
    std::vector<std::string> calls;

    void SetUp() override {
        deposit_writers() = DepositWriters{};
        std::filesystem::current_path(root.path());
    }
    void TearDown() override {
        deposit_writers() = DepositWriters{};
        std::filesystem::current_path(old_cwd);
    }

    void RecordWriters() {
        auto recorder = [this](const char* name) {
            return [this, name](BatchRun& run, const WriterEnv&) {
                calls.push_back(name);
                run.transaction_count = -1;
                return -1;
            };
        };
        DepositWriters& w = deposit_writers();
        w.ces = recorder("CreateCesBatch");
        w.ndc = recorder("CreateNdcBatch");
        w.nova = recorder("CreateNovaBatch");
        w.paymentech = recorder("CreatePaymentechBatch");
        w.visanet = recorder("CreateVisaNetBatch");
    }

    void Set(const std::string& key, const Values& values) { ASSERT_TRUE(reg.replace_values(key, values)); }
    // The settings of `service` with a complete subkey of each of the processors whose writers
    // come later.
    void SetService(const std::string& service) {
        Set(kMain, {{"Service", service}});
        Set(kMain + "\\CES", {{"Merchant Nbr", "1"}, {"Terminal Nbr", "2"}, {"Industry Code", "Retail"}});
        Set(kMain + "\\NDC", {{"Merchant Nbr", "1"},
                              {"Bank ID Nbr", "2"},
                              {"Terminal Type", "SN2"},
                              {"Industry Code", "F"},
                              {"Check Authorization Service", "NONE"}});
        Set(kMain + "\\NOVA",
            {{"Bank ID Nbr", "1"}, {"Terminal Nbr", "2"}, {"Vendor ID", "NB"}, {"Market Segment", "R"}});
    }
    int Run(const std::string& command_line) {
        CMainFrame frame;
        return frame.RunJob(command_line, reg, env);
    }
};

TEST_F(ZelkantJob, TheServiceNamesTheWriter) {
    const std::pair<const char*, const char*> cases[] = {
        {"CES", "CreateCesBatch"},   {"ces", "CreateCesBatch"},   {"NDC", "CreateNdcBatch"},
        {"Nova", "CreateNovaBatch"}, {"NOVA", "CreateNovaBatch"},
    };
    RecordWriters();
    for (const auto& [service, writer] : cases) {
        SCOPED_TRACE(service);
        SetService(service);
        calls.clear();
        EXPECT_EQ(Run(charge_file), 1);
        EXPECT_EQ(calls, std::vector<std::string>{writer});
    }
}

// The processors' own writers on a charge file without a charge: a batch without a transaction
// (exit 2), its header line first.
TEST_F(ZelkantJob, EachProcessorsWriterWritesItsEmptyBatch) {
    const std::pair<const char*, const char*> cases[] = {
        {"CES", "E."},
        {"NDC", "*02\x1c"},
        {"NOVA", "@ENV000092"},
    };
    for (const auto& [service, start] : cases) {
        SCOPED_TRACE(service);
        SetService(service);
        std::filesystem::remove(env.deposit_path);
        EXPECT_EQ(Run(charge_file), 2);
        const std::string written = testsupport::read_file(env.deposit_path);
        EXPECT_EQ(written.substr(0, std::string(start).size()), start);
    }
}

TEST_F(ZelkantJob, EndsBeforeAnyWriter) {
    struct Case {
        const char* what;
        const char* service;  // nullptr: no settings at all
        std::string command_line;
    };
    const Case cases[] = {
        {"no name", "CES", ""},
        {"missing charge file", "CES", (root.path() / "NOPE.QUE").string()},
        {"no settings", nullptr, charge_file},
        {"a service no writer knows", "NONE", charge_file},
        {"lower-case -i kept in the name", "CES", charge_file + " -i"},
    };
    RecordWriters();
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        if (tc.service)
            SetService(tc.service);
        else
            reg.delete_key(kMain);
        calls.clear();
        EXPECT_EQ(Run(tc.command_line), 1);
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(ZelkantJob, ASubkeyLackingAValueCallsNoWriter) {
    SetService("CES");
    Set(kMain + "\\CES", {{"Merchant Nbr", "1"}, {"Industry Code", "Retail"}});
    RecordWriters();
    EXPECT_EQ(Run(charge_file), 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ZelkantJob, ExitCodeFromTheTransactionCount) {
    const std::pair<int, int> cases[] = {{-1, 1}, {-5, 1}, {0, 2}, {1, 0}, {250, 0}};
    SetService("NDC");
    for (const auto& [count, exit_code] : cases) {
        SCOPED_TRACE(count);
        deposit_writers().ndc = [count = count](BatchRun& run, const WriterEnv&) {
            run.transaction_count = count;
            return count;
        };
        EXPECT_EQ(Run(charge_file), exit_code);
    }
}

TEST_F(ZelkantJob, TheWriterGetsTheJobsNameFramingAndSettings) {
    SetService("nova");
    Set(kMain, {{"Service", "nova"}, {"Next Batch Nbr", "12"}, {"Amex Split Deposit", "YES"}});
    BatchRun seen;
    deposit_writers().nova = [&seen](BatchRun& run, const WriterEnv& e) {
        seen.framing = run.framing;
        seen.input_name = run.input_name;
        seen.config = run.config;
        EXPECT_EQ(e.deposit_path.filename(), "Credit.Dat");
        run.transaction_count = 3;
        return 3;
    };
    EXPECT_EQ(Run(charge_file + " -I"), 0);
    EXPECT_EQ(seen.framing, 1);
    EXPECT_EQ(seen.input_name, charge_file);
    EXPECT_EQ(seen.config.batch_number, "012");
    EXPECT_EQ(seen.config.amex_split_deposit, 1);
    EXPECT_EQ(seen.config.nova.bank_id, "1");
}

}  // namespace
}  // namespace pos::batch
