// The cases worked out by hand from the record tables alone (visanet_cases.h), run through the
// settings reader and the writer: every line of Credit.Dat as the case writes it.
#include <gtest/gtest.h>

#include "batchtools/visanet/tests/visanet_cases.h"
#include "batchtools/visanet/tests/visanet_test_support.h"

namespace pos::batch::visanet_test {
namespace {

TEST(VisaNetOracleCases, EveryRowGivesItsLines) {
    for (const oracle::VisaNetCase& c : oracle::kVisaNetCases) {
        SCOPED_TRACE(c.name);
        WriterRun w;
        ASSERT_TRUE(deposit_test::ReadCaseSettings(c.settings, w.site().path() / "registry", w.run.config));
        w.WriteCharges(deposit_test::ChargeRecords(c.records));

        EXPECT_EQ(w.Write(), c.transactions);
        EXPECT_EQ(w.Deposit(), CrLfLines(oracle::PinDate(c.lines, "0315")));
    }
}

}  // namespace
}  // namespace pos::batch::visanet_test
