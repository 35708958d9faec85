// Zelkant as the operator's script runs it: a site root with its registry, the charge file in
// the working folder, the exit code, and what stands in Credit.Dat afterwards. Every run waits
// its 2 s before the job, so the runs of a table are started together and then awaited.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batchtools/settings/tests/service_values.h"
#include "platform/registry.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch {
namespace {

namespace fs = std::filesystem;

const std::string kMain = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";
const std::string kOldDeposit = "K1.ZH older batch\r\n";
// Well beyond the program's 2 s pause and a loaded machine's start.
constexpr int kExitLimitMs = 60000;

using Values = service_values::Pairs;

const Values& kVisaNet = service_values::kVisaNet;
const Values& kPaymentech = service_values::kPaymentech;

Values Without(Values values, const std::string& name) {
    std::erase_if(values, [&](const auto& v) { return v.first == name; });
    return values;
}
Values With(Values values, const std::string& name, const std::string& data) {
    values = Without(values, name);
    values.emplace_back(name, data);
    return values;
}

// A charge file whose first record is the fill that ends the data: no charge at all.
std::string EmptyChargeFile() {
    return std::string(126, '\x1A') + "\r\n";
}

// One run: a site root of its own (the runs go at the same time), the program's working folder
// "work" below it with CHARGE.QUE and, where given, an older Credit.Dat.
struct ProgramRun {
    std::string what;
    std::vector<std::string> args;
    Values main;
    std::string subkey;
    Values sub;
    bool old_deposit = true;
    std::string charges = EmptyChargeFile();

    fs::path root;
    testsupport::SpawnedProgram program;

    fs::path work() const { return root / "work"; }
    platform::Registry registry() const { return platform::Registry(root / "registry"); }

    bool Start() {
        char templ[] = "/tmp/zelkant-test-XXXXXX";
        if (::mkdtemp(templ) == nullptr) return false;
        root = templ;
        fs::create_directories(work());
        platform::Registry reg = registry();
        if (!reg.replace_values(kMain, main)) return false;
        if (!subkey.empty() && !reg.replace_values(kMain + "\\" + subkey, sub)) return false;
        WriteFile(work() / "CHARGE.QUE", charges);
        if (old_deposit) WriteFile(work() / "Credit.Dat", kOldDeposit);
        testsupport::SpawnOptions o;
        o.args = args;
        o.env_extra = {"POS_ROOT=" + root.string()};
        o.cwd = work();
        o.output = root / "zelkant.out";
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        return program.start(testsupport::built_path("batchtools/zelkant/Zelkant"), o);
    }
    static void WriteFile(const fs::path& p, const std::string& bytes) {
        FILE* f = std::fopen(p.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::string Deposit() const { return testsupport::read_file(work() / "Credit.Dat"); }
    std::string Output() const { return testsupport::read_file(root / "zelkant.out"); }
    ~ProgramRun() {
        program.stop();
        if (!root.empty()) fs::remove_all(root);
    }
};

class ZelkantProgram : public ::testing::Test {
  protected:
    // The runs receive their site root through the environment, which must not carry this
    // process's own.
    void SetUp() override { ::unsetenv("POS_ROOT"); }

    // Starts every run, then waits for each; the codes in the runs' order.
    static std::vector<int> RunAll(std::vector<std::unique_ptr<ProgramRun>>& runs) {
        for (auto& r : runs) EXPECT_TRUE(r->Start()) << r->what;
        std::vector<int> codes;
        for (auto& r : runs) codes.push_back(r->program.wait_exit(kExitLimitMs));
        return codes;
    }
};

std::unique_ptr<ProgramRun> MakeRun(std::string what, std::vector<std::string> args, Values main,
                                    std::string subkey = "", Values sub = {}) {
    auto r = std::make_unique<ProgramRun>();
    r->what = std::move(what);
    r->args = std::move(args);
    r->main = std::move(main);
    r->subkey = std::move(subkey);
    r->sub = std::move(sub);
    return r;
}

TEST_F(ZelkantProgram, FailuresEndWithOneAndKeepTheOlderDepositFile) {
    const Values visa = {{"Service", "VISA Net"}};
    std::vector<std::unique_ptr<ProgramRun>> runs;
    runs.push_back(MakeRun("no name", {}, visa, "VisaNet", kVisaNet));
    runs.push_back(MakeRun("blank name", {"  "}, visa, "VisaNet", kVisaNet));
    runs.push_back(MakeRun("missing file", {"MISSING.QUE"}, visa, "VisaNet", kVisaNet));
    runs.push_back(MakeRun("missing Service", {"CHARGE.QUE"}, {}, "VisaNet", kVisaNet));
    runs.push_back(
        MakeRun("subkey lacking a value", {"CHARGE.QUE"}, visa, "VisaNet", Without(kVisaNet, "Chain Nbr")));
    runs.push_back(MakeRun("NONE", {"CHARGE.QUE"}, {{"Service", "NONE"}}, "VisaNet", kVisaNet));
    runs.push_back(
        MakeRun("lower-case -i kept in the name", {"CHARGE.QUE", "-i"}, visa, "VisaNet", kVisaNet));
    runs.push_back(MakeRun("-I before the name", {"-I", "CHARGE.QUE"}, visa, "VisaNet", kVisaNet));
    runs.push_back(MakeRun("Next Batch Nbr 1000", {"CHARGE.QUE"}, With(visa, "Next Batch Nbr", "1000"),
                           "VisaNet", kVisaNet));
    runs.push_back(
        MakeRun("VisaNet industry X", {"CHARGE.QUE"}, visa, "VisaNet", With(kVisaNet, "Industry Code", "X")));
    const std::vector<int> codes = RunAll(runs);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i]->what);
        EXPECT_EQ(codes[i], 1);
        EXPECT_EQ(runs[i]->Deposit(), kOldDeposit);
        EXPECT_EQ(runs[i]->Output(), "") << "Zelkant prints nothing";
    }
}

TEST_F(ZelkantProgram, BatchesWithoutACharge) {
    std::vector<std::unique_ptr<ProgramRun>> runs;
    // VisaNet: header and trailer only, exit 2; the missing batch number is created.
    runs.push_back(MakeRun("VisaNet", {"CHARGE.QUE"}, {{"Service", "VISA Net"}}, "VisaNet", kVisaNet));
    // Paymentech: the trailer's sequence number 1 is the count, exit 0; "0" is read as 1 and kept.
    runs.push_back(MakeRun("Paymentech", {"CHARGE.QUE"}, {{"Service", "Paymentech"}, {"Next Batch Nbr", "0"}},
                           "Paymentech", kPaymentech));
    const std::vector<int> codes = RunAll(runs);

    EXPECT_EQ(codes[0], 2);
    EXPECT_EQ(codes[1], 0);
    for (const auto& r : runs) {
        SCOPED_TRACE(r->what);
        const std::string deposit = r->Deposit();
        EXPECT_NE(deposit, kOldDeposit);
        ASSERT_GE(deposit.size(), 2u);
        EXPECT_EQ(deposit.substr(deposit.size() - 2), "\r\n");
        EXPECT_EQ(r->Output(), "");
    }
    EXPECT_EQ(runs[0]->registry().read_string(kMain, "Next Batch Nbr"), std::optional<std::string>("1"));
    EXPECT_EQ(runs[1]->registry().read_string(kMain, "Next Batch Nbr"), std::optional<std::string>("0"));
}

// A charge record as the queue holds it: 14 March 2024 at 14:02, the card, the amount, an
// approval, byte 106 "1" (no journal search), entered by swipe; CR LF at its end.
std::string ChargeRecord(const std::string& card, const std::string& amount8, const std::string& approval) {
    std::string r(128, ' ');
    auto at = [&r](std::size_t offset, const std::string& text) { r.replace(offset, text.size(), text); };
    at(4, "1402");
    at(8, "1");
    at(9, "031424");
    at(45, card);
    at(61, "    0.00");
    at(69, amount8);
    at(79, "6");
    at(82, approval);
    at(106, "1");
    at(107, "2");
    at(126, "\r\n");
    return r;
}

// A check keyed at the terminal keeps NUL bytes where a card's expiry would stand (102-105). The
// VisaNet batch of a card sale of 12.50 and that check of 19.97 deposits both, as it does when
// the expiry holds blanks: the same exit code, both charges in Credit.Dat, no NUL in its lines.
TEST_F(ZelkantProgram, AChargeWithNulBytesInAFieldIsDeposited) {
    const std::string header = std::string(5, ' ') + "00009" + "CHARGE  QUE" + std::string(107, ' ');
    const std::string card = ChargeRecord("4111111111111111", "   12.50", "123456");
    std::string keyed = ChargeRecord("4005550000000019", "   19.97", "654321");
    std::string blank_expiry = keyed;
    keyed.replace(102, 4, std::string(4, '\0'));
    const Values visa = {{"Service", "VISA Net"}};
    std::vector<std::unique_ptr<ProgramRun>> runs;
    runs.push_back(MakeRun("expiry of NUL bytes", {"CHARGE.QUE"}, visa, "VisaNet", kVisaNet));
    runs.back()->charges = header + card + keyed + EmptyChargeFile();
    runs.push_back(MakeRun("expiry of blanks", {"CHARGE.QUE"}, visa, "VisaNet", kVisaNet));
    runs.back()->charges = header + card + blank_expiry + EmptyChargeFile();
    const std::vector<int> codes = RunAll(runs);
    EXPECT_EQ(codes[0], codes[1]);
    EXPECT_NE(codes[0], 1);
    for (const auto& r : runs) {
        SCOPED_TRACE(r->what);
        const std::string deposit = r->Deposit();
        EXPECT_NE(deposit.find("4111111111111111"), std::string::npos) << deposit;
        EXPECT_NE(deposit.find("4005550000000019"), std::string::npos) << deposit;
        EXPECT_EQ(deposit.find('\0'), std::string::npos);
    }
}

}  // namespace
}  // namespace pos::batch
