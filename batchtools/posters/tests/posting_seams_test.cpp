// The posters of CES, NDC and NOVA are not built: asked, each records the call and ends the run
// as a deposit-file error, without writing a line.

#include <gtest/gtest.h>

#include "batchtools/posters/deposit_posters.h"
#include "batchtools/posters/tests/poster_site.h"

namespace pos::batch::poster_test {
namespace {

class PostingSeamsTest : public PosterSite {};

TEST_F(PostingSeamsTest, RecordEveryCallAndGiveOne) {
    posting_seams().calls.clear();
    CPostCesBatch ces(env);
    CPostNdcBatch ndc(env);
    CPostNovaBatch nova(env);
    EXPECT_EQ(ces.ValidateBatch(), 1);
    EXPECT_EQ(ces.PostBatch(host), 1);
    EXPECT_EQ(ndc.ValidateBatch(), 1);
    EXPECT_EQ(ndc.PostBatch(host), 1);
    EXPECT_EQ(nova.ValidateBatch(), 1);
    nova.set_dial_indicator(false);
    EXPECT_EQ(nova.PostBatch(host), 1);
    EXPECT_EQ(posting_seams().calls,
              (std::vector<std::string>{"CPostCesBatch::ValidateBatch", "CPostCesBatch::PostBatch",
                                        "CPostNdcBatch::ValidateBatch", "CPostNdcBatch::PostBatch",
                                        "CPostNovaBatch::ValidateBatch", "CPostNovaBatch::PostBatch"}));
    EXPECT_TRUE(LogLines().empty());
    EXPECT_TRUE(host.writes().empty());
}

}  // namespace
}  // namespace pos::batch::poster_test
