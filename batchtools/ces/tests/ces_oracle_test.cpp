// The cases worked out by hand from the message layouts alone (ces_cases.h), run through the
// settings reader and the writer: every line of Credit.Dat as the case writes it.
#include <gtest/gtest.h>

#include "batchtools/ces/tests/ces_cases.h"
#include "batchtools/ces/tests/ces_test_support.h"

namespace pos::batch::ces_test {
namespace {

TEST(CesOracleCases, EveryRowGivesItsLines) {
    for (const oracle::ces::CesCase& c : oracle::ces::kCesCases) {
        SCOPED_TRACE(c.name);
        WriterRun w;
        ASSERT_TRUE(deposit_test::ReadCaseSettings(c.settings, w.site().path() / "registry", w.run.config));
        w.WriteCharges(deposit_test::ChargeRecords(c.records));

        EXPECT_EQ(w.Write(), c.transactions);
        EXPECT_EQ(w.Deposit(), CrLfLines(c.lines));
    }
}

}  // namespace
}  // namespace pos::batch::ces_test
