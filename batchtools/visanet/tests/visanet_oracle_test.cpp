// The cases worked out by hand from the record tables alone (visanet_cases.h), run through the
// settings reader and the writer: every line of Credit.Dat as the case writes it.
#include <gtest/gtest.h>

#include <string>

#include "batchtools/visanet/tests/visanet_cases.h"
#include "batchtools/visanet/tests/visanet_test_support.h"
#include "platform/registry.h"

namespace pos::batch::visanet_test {
namespace {

std::string RecordBytes(const oracle::Record& fields) {
    Rec r;
    r.at(126, "\r\n");
    for (const oracle::Field& f : fields) r.at(f.at, f.text);
    return r.bytes;
}

TEST(VisaNetOracleCases, EveryRowGivesItsLines) {
    for (const oracle::VisaNetCase& c : oracle::kVisaNetCases) {
        SCOPED_TRACE(c.name);
        WriterRun w;
        platform::Registry reg(w.charge_path().parent_path() / "registry");
        for (const oracle::Setting& s : c.settings) {
            std::string key = cr::kCreditAuthKey;
            if (*s.key) key += std::string("\\") + s.key;
            ASSERT_TRUE(reg.write_string(key, s.name, s.value));
        }
        ASSERT_TRUE(w.run.config.ReadRegistry(reg));
        std::string charges;
        for (const oracle::Record& r : c.records) charges += RecordBytes(r);
        w.WriteCharges(charges);

        EXPECT_EQ(w.Write(), c.transactions);
        EXPECT_EQ(w.Deposit(), CrLfLines(oracle::PinDate(c.lines, "0315")));
    }
}

}  // namespace
}  // namespace pos::batch::visanet_test
