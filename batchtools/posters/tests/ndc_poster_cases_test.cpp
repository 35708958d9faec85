// The NDC rows of the deposit files, host answers and outcomes written from the Parts by someone
// who never saw the poster (ndc_poster_cases.h), each run through CPostNdcBatch against a scripted
// host. Archiving is the program's step, so the rows' archive column is left to its own tests.
#include "batchtools/posters/tests/ces_ndc_nova_poster_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batchtools/posters/ndc_poster.h"
#include "batchtools/posters/tests/poster_site.h"

namespace pos::batch::poster_test::ndc_poster {
namespace {

namespace rows = oracle::post;

class NdcPosterRows : public PosterSite {};

TEST_F(NdcPosterRows, EveryNdcRow) {
    // 21 March 2005, noon: the rows' archive names and duplicate search.
    clock.set(platform::make_local_time(2005, 3, 21, 12, 0, 0));
    int rows_run = 0;
    for (const rows::PosterCase& c : rows::kPosterCases) {
        if (c.service != rows::Service::kNdc) continue;
        SCOPED_TRACE(c.name);
        ++rows_run;
        std::filesystem::remove(log.file());
        std::filesystem::remove_all(env.archive_dir);
        if (c.duplicate_name != nullptr) Archive(c.duplicate_name, c.file);
        WriteDeposit(c.file);

        // ENQ before every line, ACK after it, then the answer; the host waits after the last.
        cr::testing::ScriptedLine line;
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            if (i == 0) {
                line.Send(kEnq);
            } else {
                line.Reply(kEnq);
            }
            line.Reply(kAck).Send(std::string(c.answers[i]));
        }

        CPostNdcBatch poster(env);
        const int checked = poster.ValidateBatch();
        const int result = checked != 0 ? checked : poster.PostBatch(line);
        EXPECT_EQ(result, c.exit_code);
        EXPECT_EQ(LogLines(), std::vector<std::string>{c.after_stamp});
        EXPECT_EQ(checked == 0, c.dialled);
        EXPECT_EQ(line.writes().empty(), !c.dialled);
        if (c.dialled) {
            EXPECT_TRUE(line.script_done());
        }
    }
    EXPECT_EQ(rows_run, 4);
}

}  // namespace
}  // namespace pos::batch::poster_test::ndc_poster
