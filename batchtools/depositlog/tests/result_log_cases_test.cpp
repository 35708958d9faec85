// Cmn.Log lines built column by column from the line table, by someone who never saw the
// formatter: every row must come out of FormatDepositResult byte for byte after the stamp.

#include "batchtools/depositlog/tests/result_log_cases.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "batchtools/depositlog/deposit_result.h"

namespace pos::batch {
namespace result_log_oracle {

// 21 March 2005, 09:08:07: the stamp "03-21-05 09:08:07" and its blank.
std::tm spring_morning() {
    std::tm t{};
    t.tm_year = 2005 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 21;
    t.tm_hour = 9;
    t.tm_min = 8;
    t.tm_sec = 7;
    return t;
}

constexpr const char* kStampAndBlank = "03-21-05 09:08:07 ";

std::string Describe(const oracle::ResultLineCase& c) {
    return "kind " + std::to_string(c.kind) + " batch \"" + c.batch + "\" count \"" + c.count +
           "\" amount \"" + c.amount + "\"" + (c.cents ? " in cents" : " with a point") + " id \"" + c.id +
           "\" message \"" + c.message + "\"";
}

void ExpectRows(const oracle::ResultLineCase* begin, const oracle::ResultLineCase* end) {
    for (const oracle::ResultLineCase* c = begin; c != end; ++c) {
        const std::string line = FormatDepositResult(spring_morning(), c->kind, c->batch, c->count, c->amount,
                                                     c->cents, c->id, c->message);
        // The stamp is checked whole once, so that a row's text is compared from the right column.
        EXPECT_EQ(line.substr(0, 18), kStampAndBlank) << Describe(*c);
        EXPECT_EQ(line.size() > 18 ? line.substr(18) : std::string("<no text after the stamp>"),
                  c->after_stamp)
            << Describe(*c);
    }
}

TEST(ResultLogOracle, EveryLineFromTheColumnTable) {
    ExpectRows(std::begin(oracle::kResultLineCases), std::end(oracle::kResultLineCases));
}

TEST(ResultLogOracle, NegativeAmountsKeepTheirSignInFront) {
    ExpectRows(std::begin(oracle::kResultLineDisputedCases), std::end(oracle::kResultLineDisputedCases));
}

}  // namespace result_log_oracle
}  // namespace pos::batch
