// "Next Batch Nbr" after an accepted deposit, and a registry that cannot take it.

#include "batchtools/posters/next_batch_number.h"

#include <gtest/gtest.h>

#include "batchtools/posters/deposit_posters.h"
#include "batchtools/posters/tests/poster_site.h"

namespace pos::batch::poster_test {
namespace {

TEST(NextBatchNumber, CountsOnAndStartsAgainAfter998) {
    struct Case {
        int posted, next;
    };
    // The numbers run from 1 to 998: 997 still counts on to 998, 998 starts again at 1, and 0
    // gives 1 by plain counting.
    for (const Case c : {Case{1, 2}, Case{41, 42}, Case{997, 998}, Case{998, 1}, Case{0, 1}}) {
        EXPECT_EQ(NextBatchNumber(c.posted), c.next) << c.posted;
    }
}

class NextBatchStore : public PosterSite {};

TEST_F(NextBatchStore, StoresTheNumberAfterThePostedOne) {
    // The posted number is text with a leading zero; it is counted as a number and stored without
    // padding, so "041" leaves "42".
    StoreNextBatchNumber(env, "041");
    EXPECT_EQ(NextBatchNbr(), "42");
    EXPECT_TRUE(LogLines().empty());
    EXPECT_TRUE(end_codes.empty());
}

TEST_F(NextBatchStore, ARegistryThatCannotBeWrittenEndsTheProgramWithOne) {
    // The store's folder is a file: the key can neither be opened nor made.
    const auto blocked = site.write("blocked", "not a folder");
    // With increment false the failure is the same: one log line and end code 1.
    for (bool increment : {true, false}) {
        SCOPED_TRACE(increment);
        std::filesystem::remove(log.file());
        // Both passes add to the same end_codes, so without clearing it the second would find {1,
        // 1}.
        end_codes.clear();
        platform::Registry broken(blocked);
        PostingEnv run{log,       broken,         clock, "Credit.Dat", env.deposit_file, env.archive_dir,
                       increment, env.end_program};
        StoreNextBatchNumber(run, "041");
        EXPECT_EQ(LogLines(), std::vector<std::string>{"ERROR          ****     0       0.00 ************ "
                                                       "Registery Read Error-Next Batch Number"});
        EXPECT_EQ(end_codes, std::vector<int>{1});
    }
}

TEST_F(NextBatchStore, AnAcceptedDepositStaysAcceptedWhenTheNumberCannotBeStored) {
    const auto blocked = site.write("blocked", "not a folder");
    platform::Registry broken(blocked);
    PostingEnv run{log,  broken,         clock, "Credit.Dat", env.deposit_file, env.archive_dir,
                   true, env.end_program};
    // The last line carries 007, 4 and 1234, which the result log shows as 0007, 4 and 12.34.
    WriteDeposit({"K1.ZH@@@@", "K1.ZP@@@@", "K1.ZD@@@@",
                  "K1.ZT@@@@0315007        4" + std::string(32, '0') + "0000000000001234"});
    host.Send(kEnq).Reply(kAck).Send(kEnq).Reply(kBel).Send(kEnq).Reply(kAck);
    host.Send(kEnq).Reply(cr::FrameMessage(std::string(34, '0') + "GB" + Padded("OK", 30))).Reply(kEot);
    CPostVsnBatch poster(run);
    ASSERT_EQ(poster.ValidateBatch(), 0);
    // The deposit's own line is logged before the number is stored, and the result stays 0
    // although end code 1 was asked for. Here end_program only records the code and returns, so
    // both can be checked.
    EXPECT_EQ(poster.PostBatch(host), 0);
    EXPECT_EQ(
        LogLines(),
        (std::vector<std::string>{
            "DEPOSIT OK     0007     4      12.34           GB OK",
            "ERROR          ****     0       0.00 ************ Registery Read Error-Next Batch Number"}));
    EXPECT_EQ(end_codes, std::vector<int>{1});
}

}  // namespace
}  // namespace pos::batch::poster_test
