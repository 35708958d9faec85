// Runs every row of the hand-worked NOVA case table (nova_cases.h): the settings go through the
// batch program's own settings reader, the records into a charge file, and the deposit file must
// equal the table's lines byte for byte.
#include "batchtools/nova/tests/nova_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "batchtools/deposit/tests/writer_run.h"
#include "batchtools/nova/nova_batch.h"
#include "platform/clock.h"

namespace pos::batch {

namespace oracle::nova {
void PrintTo(const NovaCase& c, std::ostream* os) {
    *os << c.name;
}
}  // namespace oracle::nova

namespace {

class NovaCaseTable : public ::testing::TestWithParam<oracle::nova::NovaCase> {};

TEST_P(NovaCaseTable, DepositFileEqualsTheWorkedLines) {
    const oracle::nova::NovaCase& c = GetParam();
    // 4 July 2026: the trailer's date reads "0704".
    deposit_test::WriterRun w(CreateNovaBatch, platform::make_local_time(2026, 7, 4, 12, 0, 0));
    BatchRun run;
    ASSERT_TRUE(deposit_test::ReadCaseSettings(c.settings, w.site().mkdir("registry"), run.config));
    ASSERT_TRUE(run.config.IsServiceNOVA());

    const deposit_test::Outcome o = w.RunWith(deposit_test::ChargeRecords(c.records), std::move(run));
    EXPECT_EQ(o.returned, c.transactions);
    EXPECT_EQ(o.transaction_count, c.transactions);
    EXPECT_EQ(o.deposit, deposit_test::CrLfLines(oracle::PinDate(c.lines, "0704")));
}

INSTANTIATE_TEST_SUITE_P(Rows, NovaCaseTable, ::testing::ValuesIn(oracle::nova::kNovaCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pos::batch
