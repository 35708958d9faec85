// The cases worked out by hand from the layouts alone (ndc_cases.h), run through the settings
// reader and the writer: every line of Credit.Dat as the case writes it.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "batchtools/ndc/tests/ndc_cases.h"
#include "batchtools/ndc/tests/ndc_test_records.h"

namespace pos::batch::ndc_test {
namespace {

void ExpectEveryRowGivesItsLines(const std::vector<oracle::ndc::NdcCase>& cases) {
    for (const oracle::ndc::NdcCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriterRun w;
        BatchRun run;
        ASSERT_TRUE(deposit_test::ReadCaseSettings(c.settings, w.site().path() / "registry", run.config));

        const Outcome o = w.RunWith(deposit_test::ChargeRecords(c.records), std::move(run));
        EXPECT_EQ(o.returned, c.transactions);
        EXPECT_EQ(o.deposit, CrLfLines(c.lines));
    }
}

TEST(NdcOracleCases, EveryRowGivesItsLines) {
    ExpectEveryRowGivesItsLines(oracle::ndc::kNdcCases);
}

TEST(NdcOracleCases, TransactionsFromTheJournalPackUnder512Characters) {
    ExpectEveryRowGivesItsLines(oracle::ndc::kNdcJournalCases);
}

}  // namespace
}  // namespace pos::batch::ndc_test
