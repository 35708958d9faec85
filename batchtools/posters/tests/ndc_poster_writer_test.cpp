// The NDC poster takes the file that the batch program's NDC writer makes: charges written by
// hand from the charge record table (offsets from 0), the writer run on them, the file checked and
// posted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batchtools/deposit/batch_run.h"
#include "batchtools/ndc/ndc_batch.h"
#include "batchtools/posters/ndc_poster.h"
#include "batchtools/posters/tests/poster_site.h"
#include "platform/file.h"

namespace pos::batch::poster_test::ndc_poster {
namespace {

std::string Record(std::initializer_list<std::pair<std::size_t, std::string>> fields) {
    std::string r(128, ' ');
    for (const auto& [at, text] : fields) r.replace(at, text.size(), text);
    return r;
}

// A card charge of `amount` (8-character text) authorized "6", with no journaled exchange
// (byte 106 "1"), so the writer fills it from the charge alone.
std::string Charge(const std::string& amount, const std::string& approval) {
    return Record({{4, "1230"},
                   {8, "1"},
                   {9, "031524"},
                   {20, "  1234"},
                   {45, "4111111111111111"},
                   {61, "    0.00"},
                   {69, amount},
                   {79, "6"},
                   {82, approval},
                   {102, "1228"},
                   {106, "1"},
                   {107, "2"},
                   {126, "\r\n"}});
}

class NdcPosterOnWriterFile : public PosterSite {
  protected:
    // Returns the writer's transaction count.
    int WriteBatch(const std::vector<std::string>& charges) {
        std::string queue = Record({{5, "00009"}, {10, "CHARGE  QUE"}});
        for (const std::string& c : charges) queue += c;
        queue += std::string(128, '\x1a');
        BatchRun run;
        run.config.ndc.bank_id = "000123";
        run.config.ndc.merchant_nbr = "987654321012";
        run.config.ndc.terminal_type = "001";
        run.config.ndc.industry_code = "5";
        run.config.service = "NDC";
        run.config.batch_number = "007";
        run.input_name = site.write("CHARGE.QUE", queue).string();
        const WriterEnv writer{platform::default_fs(), env.deposit_file, clock};
        return CreateNdcBatch(run, writer);
    }
};

TEST_F(NdcPosterOnWriterFile, IsCheckedAndPostedToTheFinalBlock) {
    ASSERT_EQ(WriteBatch(
                  {Charge("   12.50", "111111"), Charge("   27.25", "222222"), Charge("   -5.00", "333333")}),
              3);
    CPostNdcBatch poster(env);
    ASSERT_EQ(poster.ValidateBatch(), 0);
    EXPECT_EQ(poster.transaction_count(), "3");
    EXPECT_EQ(poster.amount(), "3475");
    EXPECT_EQ(poster.record_count(), 2);

    // Header, then the one detail line, whose block mark ends in 0: its answer closes the call.
    host.Send(kEnq).Reply(kAck).Send(
        "\x02H\x1c"
        "000            BATCH OPEN\x1c"
        "0042\x03\x15");
    host.Reply(kEnq).Reply(kAck).Send(
        "\x02"
        "D\x1c"
        "BATCH ACCEPTED\x1c"
        "000\x1cID0002\x03\x19");
    host.Reply(kEot);
    EXPECT_EQ(poster.PostBatch(host), 0);
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{"DEPOSIT OK     0042     3      34.75       ID0002 BATCH ACCEPTED"});
    EXPECT_EQ(host.writes().back(), kDleEot);
}

TEST_F(NdcPosterOnWriterFile, NoChargesMakeAnEmptyDepositFile) {
    ASSERT_EQ(WriteBatch({}), 0);
    CPostNdcBatch poster(env);
    EXPECT_EQ(poster.ValidateBatch(), 1);
    EXPECT_EQ(LogLines(), std::vector<std::string>{
                              "DEPOSIT OK     ****     0       0.00 ************ Empty Deposit File"});
}

}  // namespace
}  // namespace pos::batch::poster_test::ndc_poster
