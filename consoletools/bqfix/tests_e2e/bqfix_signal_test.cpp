// Bqfix ended from outside while it works on a large charge file (a person's Ctrl-C, a shutdown,
// the terminal closed): the work index "qindex.xxx" holds whole card numbers and the unfinished
// copy is no cleaned queue, so neither may stay behind, and the charge file it reads stays as it
// was.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "consoletools/bqfix/tests/charge_fixture.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"

namespace pos::bqfix {
namespace {

namespace fs = std::filesystem;
using testsupport::read_file;

constexpr int kCharges = 9000;

// A day's charge queue: the header, then card sales of many cards, every tenth one voided on its
// card and authorization number.
std::string large_charge_file() {
    std::vector<fixture::ChargeRecord> records;
    records.push_back(fixture::ChargeRecord().type('0'));
    for (int n = 1; n < kCharges; ++n) {
        char account[17], auth[7];
        std::snprintf(account, sizeof account, "4111%012d", n / 2);
        std::snprintf(auth, sizeof auth, "%06d", n / 2);
        auto record = fixture::ChargeRecord().type('6').card_item().shown_fields().account(account).auth(auth);
        record.gross(n % 20 == 1 ? "   -9.95" : "    9.95").tip("    1.00");
        records.push_back(record);
    }
    return fixture::join(records);
}

std::vector<std::string> left_in(const fs::path& dir) {
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name == "qindex.xxx" || name.rfind("CLEAN3.QUE", 0) == 0) left.push_back(name);
    }
    return left;
}

class BqfixEndedFromOutside : public ::testing::TestWithParam<int> {};

TEST_P(BqfixEndedFromOutside, LeavesNeitherTheWorkIndexNorItsUnfinishedCopy) {
    const int signal = GetParam();
    testsupport::TempSiteRoot site;
    const fs::path dir = site.path();
    const std::string charges = large_charge_file();
    site.write("CHARGE.QUE", charges);

    testsupport::SpawnOptions o;
    o.args = {"CHARGE.QUE", "CLEAN3.QUE", "EDIT.RPT"};
    o.cwd = dir;
    o.output = dir / "bqfix.out";
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    testsupport::SpawnedProgram bqfix;
    ASSERT_TRUE(bqfix.start(BQFIX_PROGRAM, o));
    const fs::path copy = dir / ("CLEAN3.QUE.tmp" + std::to_string(bqfix.pid()));
    // Mid-run: the copy begun and the work index made. Held there while the signal is sent, so
    // that the signal finds the run working however fast the machine is.
    ASSERT_TRUE(testsupport::poll_for([&] { return fs::exists(copy) && fs::exists(dir / "qindex.xxx"); }, 30000))
        << read_file(o.output);
    ASSERT_EQ(::kill(bqfix.pid(), SIGSTOP), 0);
    ASSERT_EQ(::kill(bqfix.pid(), signal), 0);
    ASSERT_EQ(::kill(bqfix.pid(), SIGCONT), 0);
    // Ended as the signal ends a program.
    EXPECT_EQ(bqfix.wait_exit(30000), 128 + signal) << read_file(o.output);

    const std::vector<std::string> left = left_in(dir);
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_EQ(read_file(dir / "CHARGE.QUE"), charges);
}

INSTANTIATE_TEST_SUITE_P(Signals, BqfixEndedFromOutside, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM  ? "SIGTERM"
                                                : info.param == SIGINT ? "SIGINT"
                                                                       : "SIGHUP");
                         });

}  // namespace
}  // namespace pos::bqfix
