// The NOVA rows of the deposit files, host answers and outcomes written from the layouts by
// someone who never saw the poster: each row goes through CPostNovaBatch against a scripted host.
// Archiving the posted file is the program's step: the rows' archive column is left to its tests,
// and the file on disk after the run stands for the copy it archives.

#include "batchtools/posters/tests/ces_ndc_nova_poster_cases.h"

#include <gtest/gtest.h>

#include "batchtools/posters/deposit_posters.h"
#include "batchtools/posters/tests/poster_site.h"

namespace pos::batch::poster_test {
namespace nova_oracle {

using oracle::post::PosterCase;
using oracle::post::Service;

// ENQ before every block; 'A' ACK, 'B' BEL, 'T' the trailer's answer and EOT after our ACK.
void ScriptHost(cr::testing::ScriptedLine& host, const PosterCase& c) {
    for (const char* a = c.acks; *a != '\0'; ++a) {
        host.Send(kEnq);
        if (*a == 'A') host.Reply(kAck);
        if (*a == 'B') host.Reply(kBel);
        if (*a == 'T') host.Reply(std::string(c.nova_answer)).Reply(kEot);
    }
}

std::string Bytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\r\n";
    return bytes;
}

class NovaPosterOracle : public PosterSite {};

TEST_F(NovaPosterOracle, EveryNovaRow) {
    clock.set(platform::make_local_time(2005, 3, 21, 12, 0, 0));
    int rows = 0;
    for (const PosterCase& c : oracle::post::kPosterCases) {
        if (c.service != Service::kNova) continue;
        ++rows;
        SCOPED_TRACE(c.name);
        std::filesystem::remove(log.file());
        std::filesystem::remove_all(env.archive_dir);
        WriteDeposit(c.file);
        if (c.duplicate_name != nullptr) Archive(c.duplicate_name, c.file);
        cr::testing::ScriptedLine line;
        ScriptHost(line, c);

        CPostNovaBatch poster(env);
        int result = poster.ValidateBatch();
        const bool dialled = result == 0;
        if (dialled) {
            poster.SetDialIndicator(c.dial_number == 1 ? 1 : 0);
            result = poster.PostBatch(line);
        }
        EXPECT_EQ(result, c.exit_code);
        EXPECT_EQ(dialled, c.dialled);
        EXPECT_EQ(LogLines(), std::vector<std::string>{c.after_stamp});
        if (!c.file_after.empty()) {
            EXPECT_EQ(testsupport::read_file(env.deposit_file), Bytes(c.file_after));
        }
    }
    EXPECT_GT(rows, 0);
}

}  // namespace nova_oracle
}  // namespace pos::batch::poster_test
