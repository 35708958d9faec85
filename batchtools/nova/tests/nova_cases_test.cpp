// Runs every row of the hand-worked NOVA case table (nova_cases.h): the settings go through the
// batch program's own settings reader, the records into a charge file, and the deposit file must
// equal the table's lines byte for byte.
#include "batchtools/nova/tests/nova_cases.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "batchtools/nova/nova_batch.h"
#include "creditauth/settings/credit_auth_config.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch {

namespace oracle::nova {
void PrintTo(const NovaCase& c, std::ostream* os) {
    *os << c.name;
}
}  // namespace oracle::nova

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

class NovaCaseTable : public ::testing::TestWithParam<oracle::nova::NovaCase> {};

TEST_P(NovaCaseTable, DepositFileEqualsTheWorkedLines) {
    const oracle::nova::NovaCase& c = GetParam();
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
    ASSERT_TRUE(run.config.IsServiceNOVA());
    run.input_name = site.write("CHARGE.QUE", bytes).string();
    // 4 July 2026: the trailer's date reads "0704".
    platform::FixedClock clock(platform::make_local_time(2026, 7, 4, 12, 0, 0));
    const std::filesystem::path deposit = site.path() / "Credit.Dat";
    const WriterEnv env{platform::default_fs(), deposit, clock};

    EXPECT_EQ(CreateNovaBatch(run, env), c.transactions);
    EXPECT_EQ(run.transaction_count, c.transactions);
    std::string expected;
    for (const std::string& line : oracle::nova::PinDate(c.lines, "0704")) expected += line + "\r\n";
    EXPECT_EQ(testsupport::read_file(deposit), expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, NovaCaseTable, ::testing::ValuesIn(oracle::nova::kNovaCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pos::batch
