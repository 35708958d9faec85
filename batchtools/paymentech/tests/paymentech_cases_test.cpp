// Runs every row of the hand-worked Paymentech case table (paymentech_cases.h): the settings
// go through the batch program's own settings reader, the records into a charge file, and the
// deposit file must equal the table's lines byte for byte.
#include "batchtools/paymentech/tests/paymentech_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "batchtools/deposit/tests/writer_run.h"
#include "batchtools/paymentech/paymentech_batch.h"

namespace pos::batch {
namespace {

class PaymentechCaseTable : public ::testing::TestWithParam<oracle::PaymentechCase> {};

TEST_P(PaymentechCaseTable, DepositFileEqualsTheWorkedLines) {
    const oracle::PaymentechCase& c = GetParam();
    deposit_test::WriterRun w(CreatePaymentechBatch, 1734264000);
    BatchRun run;
    ASSERT_TRUE(deposit_test::ReadCaseSettings(c.settings, w.site().mkdir("registry"), run.config));
    ASSERT_TRUE(run.config.IsServicePaymentech());
    run.framing = c.framed ? 1 : 0;

    const deposit_test::Outcome o = w.RunWith(deposit_test::ChargeRecords(c.records), std::move(run));
    EXPECT_EQ(o.returned, c.transactions);
    EXPECT_EQ(o.transaction_count, c.transactions);
    EXPECT_EQ(o.deposit, oracle::PaymentechFile(c.lines, c.framed));
}

INSTANTIATE_TEST_SUITE_P(Rows, PaymentechCaseTable, ::testing::ValuesIn(oracle::kPaymentechCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaymentechCaseTableComposition, FramedFileMatchesItsWrittenOutBytes) {
    for (const oracle::PaymentechCase& c : oracle::kPaymentechCases) {
        if (std::string(c.name) == "framed_with_dash_I") {
            EXPECT_EQ(oracle::PaymentechFile(c.lines, true), oracle::kPtFramedFile);
            return;
        }
    }
    FAIL() << "the framed row is missing";
}

}  // namespace
}  // namespace pos::batch
