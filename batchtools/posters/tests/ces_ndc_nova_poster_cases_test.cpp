// Every row of the CES, NDC and NOVA deposit files, host answers and outcomes written from the
// layouts by someone who never saw the posters (ces_ndc_nova_poster_cases.h), each run through its
// processor's poster against a scripted host. Archiving the posted file is the program's step:
// the rows' archive column is left to its tests, and the file on disk after the run stands for the
// copy it archives.

#include "batchtools/posters/tests/ces_ndc_nova_poster_cases.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "batchtools/posters/ces_poster.h"
#include "batchtools/posters/ndc_poster.h"
#include "batchtools/posters/nova_poster.h"
#include "batchtools/posters/tests/poster_site.h"

namespace pos::batch::poster_test {
namespace ces_ndc_nova_rows {

using oracle::post::PosterCase;
using oracle::post::Service;

// CES and NDC: every line answered; after the last answer the host only waits for the poster to
// hang up.
void ScriptAnsweredLines(cr::testing::ScriptedLine& host, const PosterCase& c) {
    ScriptAnsweredMessages(host, {c.answers.begin(), c.answers.end()}, false);
}

// NOVA: ENQ before every block; 'A' ACK, 'B' BEL, 'T' the trailer's answer and EOT after our ACK.
void ScriptAcknowledgedBlocks(cr::testing::ScriptedLine& host, const PosterCase& c) {
    for (const char* a = c.acks; *a != '\0'; ++a) {
        host.Send(kEnq);
        if (*a == 'A') host.Reply(kAck);
        if (*a == 'B') host.Reply(kBel);
        if (*a == 'T') host.Reply(std::string(c.nova_answer)).Reply(kEot);
    }
}

struct Outcome {
    int result;
    bool dialled;
};

// As the posting thread runs a poster: the checks, and only after they pass the call (on which
// `after_dialling` happens) and the posting.
template <typename Poster>
Outcome CheckThenPost(Poster& poster, cr::LinkLine& line, const std::function<void()>& after_dialling = {}) {
    const int checked = poster.ValidateBatch();
    if (checked != 0) return {checked, false};
    if (after_dialling) after_dialling();
    return {poster.PostBatch(line), true};
}

Outcome PostCes(PostingEnv& env, cr::LinkLine& line, const PosterCase&) {
    CPostCesBatch poster(env);
    return CheckThenPost(poster, line);
}

Outcome PostNdc(PostingEnv& env, cr::LinkLine& line, const PosterCase&) {
    CPostNdcBatch poster(env);
    return CheckThenPost(poster, line);
}

Outcome PostNova(PostingEnv& env, cr::LinkLine& line, const PosterCase& c) {
    CPostNovaBatch poster(env);
    return CheckThenPost(poster, line, [&] { poster.SetDialIndicator(c.dial_number == 1 ? 1 : 0); });
}

struct Processor {
    const char* name;
    Service service;
    int rows;
    void (*script_host)(cr::testing::ScriptedLine& host, const PosterCase& c);
    Outcome (*post)(PostingEnv& env, cr::LinkLine& line, const PosterCase& c);
};

// Failure messages name the processor, not the table entry's bytes.
void PrintTo(const Processor& processor, std::ostream* os) {
    *os << processor.name;
}

const Processor kProcessors[] = {
    {"Ces", Service::kCes, 5, ScriptAnsweredLines, PostCes},
    {"Ndc", Service::kNdc, 4, ScriptAnsweredLines, PostNdc},
    {"Nova", Service::kNova, 5, ScriptAcknowledgedBlocks, PostNova},
};

class CesNdcNovaPosterRows : public PosterSite, public ::testing::WithParamInterface<Processor> {};

TEST_P(CesNdcNovaPosterRows, EveryRow) {
    const Processor& processor = GetParam();
    // 21 March 2005, noon: the rows' archive names and duplicate search.
    clock.set(platform::make_local_time(2005, 3, 21, 12, 0, 0));
    int rows_run = 0;
    for (const PosterCase& c : oracle::post::kPosterCases) {
        if (c.service != processor.service) continue;
        SCOPED_TRACE(c.name);
        ++rows_run;
        std::filesystem::remove(log.file());
        std::filesystem::remove_all(env.archive_dir);
        if (c.duplicate_name != nullptr) Archive(c.duplicate_name, c.file);
        WriteDeposit(c.file);
        cr::testing::ScriptedLine line;
        processor.script_host(line, c);

        const Outcome outcome = processor.post(env, line, c);
        EXPECT_EQ(outcome.result, c.exit_code);
        EXPECT_EQ(outcome.dialled, c.dialled);
        EXPECT_EQ(LogLines(), std::vector<std::string>{c.after_stamp});
        EXPECT_EQ(line.writes().empty(), !c.dialled);
        if (c.dialled) {
            EXPECT_TRUE(line.script_done());
        }
        if (!c.file_after.empty()) {
            EXPECT_EQ(testsupport::read_file(env.deposit_file), DepositBytes(c.file_after));
        }
    }
    EXPECT_EQ(rows_run, processor.rows);
}

INSTANTIATE_TEST_SUITE_P(Processors, CesNdcNovaPosterRows, ::testing::ValuesIn(kProcessors),
                         [](const ::testing::TestParamInfo<Processor>& info) { return info.param.name; });

}  // namespace ces_ndc_nova_rows
}  // namespace pos::batch::poster_test
