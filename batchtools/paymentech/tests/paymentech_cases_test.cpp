// Runs every row of the hand-worked Paymentech case table (paymentech_cases.h): the settings
// go through the batch program's own settings reader, the records into a charge file, and the
// deposit file must equal the table's lines byte for byte.
#include "batchtools/paymentech/tests/paymentech_cases.h"

#include <gtest/gtest.h>

#include <string>

#include "batchtools/paymentech/paymentech_batch.h"
#include "creditauth/settings/credit_auth_config.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch {
namespace {

std::string RecordBytes(const oracle::Record& fields) {
    std::string r(128, ' ');
    r[126] = '\r';
    r[127] = '\n';
    for (const oracle::Field& f : fields) {
        const std::string text = f.text;
        r.replace(static_cast<std::size_t>(f.at), text.size(), text);
    }
    return r;
}

class PaymentechCaseTable : public ::testing::TestWithParam<oracle::PaymentechCase> {};

TEST_P(PaymentechCaseTable, DepositFileEqualsTheWorkedLines) {
    const oracle::PaymentechCase& c = GetParam();
    testsupport::TempSiteRoot site;
    platform::Registry reg(site.mkdir("registry"));
    for (const oracle::Setting& s : c.settings) {
        std::string key = cr::kCreditAuthKey;
        if (*s.key) key += std::string("\\") + s.key;
        ASSERT_TRUE(reg.create_key(key));
        ASSERT_TRUE(reg.write_string(key, s.name, s.value));
    }
    std::string bytes;
    for (const oracle::Record& r : c.records) bytes += RecordBytes(r);

    BatchRun run;
    ASSERT_TRUE(run.config.ReadRegistry(reg));
    ASSERT_TRUE(run.config.IsServicePaymentech());
    run.framing = c.framed ? 1 : 0;
    run.input_name = site.write("CHARGE.QUE", bytes).string();
    platform::FixedClock clock(1734264000);
    const std::filesystem::path deposit = site.path() / "Credit.Dat";
    const WriterEnv env{platform::default_fs(), deposit, clock};

    EXPECT_EQ(CreatePaymentechBatch(run, env), c.transactions);
    EXPECT_EQ(run.transaction_count, c.transactions);
    EXPECT_EQ(testsupport::read_file(deposit), oracle::PaymentechFile(c.lines, c.framed));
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
