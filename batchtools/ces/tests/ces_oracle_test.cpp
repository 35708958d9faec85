// The cases worked out by hand from the message layouts alone (ces_cases.h), run through the
// settings reader and the writer: every line of Credit.Dat as the case writes it.
#include <gtest/gtest.h>

#include <string>

#include "batchtools/ces/tests/ces_cases.h"
#include "batchtools/ces/tests/ces_test_support.h"
#include "creditauth/settings/credit_auth_config.h"
#include "platform/registry.h"

namespace pos::batch::ces_test {
namespace {

std::string OracleRecordBytes(const oracle::Record& fields) {
    Rec r;
    r.at(126, "\r\n");
    for (const oracle::Field& f : fields) r.at(f.at, f.text);
    return r.bytes;
}

TEST(CesOracleCases, EveryRowGivesItsLines) {
    for (const oracle::ces::CesCase& c : oracle::ces::kCesCases) {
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
        for (const oracle::Record& r : c.records) charges += OracleRecordBytes(r);
        w.WriteCharges(charges);

        EXPECT_EQ(w.Write(), c.transactions);
        EXPECT_EQ(w.Deposit(), CrLfLines(c.lines));
    }
}

}  // namespace
}  // namespace pos::batch::ces_test
