// The cases worked out by hand from the layouts alone (ndc_cases.h), run through the settings
// reader and the writer: every line of Credit.Dat as the case writes it.
#include <gtest/gtest.h>

#include <string>

#include "batchtools/ndc/tests/ndc_cases.h"
#include "batchtools/ndc/tests/ndc_test_records.h"
#include "creditauth/settings/credit_auth_config.h"
#include "platform/registry.h"

namespace pos::batch::ndc_test {
namespace {

std::string RecordBytes(const oracle::Record& fields) {
    Rec r;
    r.at(126, "\r\n");
    for (const oracle::Field& f : fields) r.at(f.at, f.text);
    return r.b;
}

std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + CRLF;
    return out;
}

void ExpectEveryRowGivesItsLines(const std::vector<oracle::ndc::NdcCase>& cases) {
    for (const oracle::ndc::NdcCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriterRun w;
        platform::Registry reg(w.site().path() / "registry");
        for (const oracle::Setting& s : c.settings) {
            std::string key = cr::kCreditAuthKey;
            if (*s.key) key += std::string("\\") + s.key;
            ASSERT_TRUE(reg.write_string(key, s.name, s.value));
        }
        BatchRun run;
        ASSERT_TRUE(run.config.ReadRegistry(reg));
        std::vector<std::string> records;
        for (const oracle::Record& r : c.records) records.push_back(RecordBytes(r));

        const Outcome o = w.RunWith(records, std::move(run));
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
