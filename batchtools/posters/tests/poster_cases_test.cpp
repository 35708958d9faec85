// Deposit files, host answers and outcomes written from the record and answer layouts by someone
// who never saw the posters: each row goes through CPostVsnBatch or CPostPmtBatch against a
// scripted host. Whether the posted file is archived is the program's step, not the poster's, so
// the rows' archive column is left to the program's own tests.

#include "batchtools/posters/tests/poster_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batchtools/posters/deposit_posters.h"
#include "batchtools/posters/tests/poster_site.h"

namespace pos::batch::poster_test {
namespace poster_oracle {

using oracle::DepositService;

std::vector<std::string> Lines(const std::vector<std::string_view>& lines) {
    return {lines.begin(), lines.end()};
}

const std::vector<std::string> kVsnValid =
    Lines({oracle::kVsnHeader, oracle::kVsnParameter, oracle::kVsnDetail, oracle::kVsnTrailer});
const std::vector<std::string> kPmtValid =
    Lines({oracle::kPmtHeader1, oracle::kPmtHeader2, oracle::kPmtDetail, oracle::kPmtTrailer});

std::vector<std::string> Expected(const char* after_stamp) {
    if (after_stamp == nullptr) return {};
    return {after_stamp};
}

// ENQ before every block; the first three taken with ACK, BEL, ACK; the answer in place of the
// trailer's acknowledgement, EOT after the poster's ACK of it.
void ScriptVsnHost(cr::testing::ScriptedLine& host, std::string_view answer) {
    host.Send(kEnq).Reply(kAck).Send(kEnq).Reply(kBel).Send(kEnq).Reply(kAck);
    host.Send(kEnq).Reply(std::string(answer)).Reply(kEot);
}

// ENQ before every record. Header 1 answered (an empty answer: acknowledged); after a refused
// header the host expects nothing more. Header 2 and the detail acknowledged; the trailer answered
// and EOT after the poster's ACK of it, or (no answer) acknowledged and then silence.
void ScriptPmtHost(cr::testing::ScriptedLine& host, std::string_view header_answer,
                   std::string_view trailer_answer) {
    host.Send(kEnq).Reply(header_answer.empty() ? kAck : std::string(header_answer));
    const bool header_refused = !header_answer.empty() && header_answer != oracle::kPmtAnswerHeaderA901;
    if (header_refused) return;
    host.Send(kEnq).Reply(kAck).Send(kEnq).Reply(kAck);
    host.Send(kEnq).Reply(trailer_answer.empty() ? kAck : std::string(trailer_answer));
    if (!trailer_answer.empty()) host.Reply(kEot);
}

class PosterOracle : public PosterSite {
  protected:
    // A fresh run: no result log, "Next Batch Nbr" as given, the file written.
    void Prepare(const std::vector<std::string>& lines, const std::string& next_batch) {
        std::filesystem::remove(log.file());
        end_codes.clear();
        ASSERT_TRUE(registry.write_string(cr::kCreditAuthKey, "Next Batch Nbr", next_batch));
        WriteDeposit(lines);
    }

    int Check(DepositService service) {
        if (service == DepositService::kVisaNet) return CPostVsnBatch(env).ValidateBatch();
        return CPostPmtBatch(env).ValidateBatch();
    }

    // The check, then the posting when the check passes.
    int Run(DepositService service, cr::testing::ScriptedLine& host) {
        if (service == DepositService::kVisaNet) {
            CPostVsnBatch poster(env);
            const int checked = poster.ValidateBatch();
            return checked != 0 ? 100 + checked : poster.PostBatch(host);
        }
        CPostPmtBatch poster(env);
        const int checked = poster.ValidateBatch();
        return checked != 0 ? 100 + checked : poster.PostBatch(host);
    }
};

TEST_F(PosterOracle, VisaNetAnswers) {
    for (const oracle::VsnAnswerCase& c : oracle::kVsnAnswerCases) {
        SCOPED_TRACE(c.name);
        Prepare(kVsnValid, "12");
        cr::testing::ScriptedLine host;
        ScriptVsnHost(host, c.answer);
        EXPECT_EQ(Run(DepositService::kVisaNet, host), c.exit_code);
        EXPECT_EQ(LogLines(), Expected(c.after_stamp));
        EXPECT_EQ(NextBatchNbr(), c.next_batch_advanced ? "13" : "12");
        EXPECT_TRUE(end_codes.empty());
        EXPECT_TRUE(host.script_done());  // the poster stayed to the end of the call
    }
}

// The host takes the trailer block with BEL (the turn after the detail's ACK) and answers after.
TEST_F(PosterOracle, VisaNetAnswerAfterTheTrailerWasAcknowledged) {
    Prepare(kVsnValid, "12");
    cr::testing::ScriptedLine host;
    host.Send(kEnq).Reply(kAck).Send(kEnq).Reply(kBel).Send(kEnq).Reply(kAck);
    host.Send(kEnq).Reply(kBel).Send(std::string(oracle::kVsnAnswerGB)).Reply(kEot);
    EXPECT_EQ(Run(DepositService::kVisaNet, host), 0);
    EXPECT_EQ(LogLines(), Expected("DEPOSIT OK     0012     4     123.45           GB GOOD BATCH"));
    EXPECT_EQ(NextBatchNbr(), "13");
    EXPECT_TRUE(host.script_done());
}

// ACK after ACK: the header was taken, the parameter block was not.
TEST_F(PosterOracle, VisaNetSyncErrorCountsWhatWasSent) {
    Prepare(kVsnValid, "12");
    cr::testing::ScriptedLine host;
    host.Send(kEnq).Reply(kAck).Send(kEnq).Reply(kAck);
    EXPECT_EQ(Run(DepositService::kVisaNet, host), 2);
    EXPECT_EQ(LogLines(), Expected("DEPOSIT FAILED 0012     4     123.45 ************ 1 of 4 Records Sent"));
    EXPECT_EQ(host.writes().size(), 2u);  // the header and parameter blocks, nothing after
    EXPECT_EQ(NextBatchNbr(), "12");
}

TEST_F(PosterOracle, PaymentechAnswers) {
    for (const oracle::PmtAnswerCase& c : oracle::kPmtAnswerCases) {
        SCOPED_TRACE(c.name);
        Prepare(kPmtValid, "41");
        cr::testing::ScriptedLine host;
        ScriptPmtHost(host, c.header_answer, c.trailer_answer);
        EXPECT_EQ(Run(DepositService::kPaymentech, host), c.exit_code);
        EXPECT_EQ(LogLines(), Expected(c.after_stamp));
        EXPECT_EQ(NextBatchNbr(), c.next_batch_advanced ? "42" : "41");
        EXPECT_TRUE(end_codes.empty());
        EXPECT_TRUE(host.script_done());
    }
}

TEST_F(PosterOracle, FileChecksBeforeDialling) {
    for (const oracle::FileCheckCase& c : oracle::kFileCheckCases) {
        SCOPED_TRACE(c.name);
        Prepare(Lines(c.lines), "12");
        EXPECT_EQ(Check(c.service), c.check_result);
        EXPECT_EQ(LogLines(), Expected(c.after_stamp));
    }
}

TEST_F(PosterOracle, ArchivedDepositsOfTheLast30Days) {
    // 21 March 2005, noon.
    clock.set(platform::make_local_time(2005, 3, 21, 12, 0, 0));
    for (const oracle::DuplicateCase& c : oracle::kDuplicateCases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(env.archive_dir);
        Archive(c.archive_name, Lines(c.archived_lines));
        Prepare(c.service == DepositService::kVisaNet ? kVsnValid : kPmtValid, "12");
        EXPECT_EQ(Check(c.service), c.check_result);
        EXPECT_EQ(LogLines(), Expected(c.after_stamp));
    }
}

TEST_F(PosterOracle, NextBatchNumberAfterTheRun) {
    for (const oracle::NextBatchCase& c : oracle::kNextBatchCases) {
        SCOPED_TRACE(c.name);
        Prepare(Lines(c.lines), c.stored_before);
        env.increment_batch = !c.noinc;
        cr::testing::ScriptedLine host;
        if (c.service == DepositService::kVisaNet) {
            ScriptVsnHost(host, c.answer);
        } else {
            ScriptPmtHost(host, oracle::kPmtAnswerHeaderA901, c.answer);
        }
        EXPECT_EQ(Run(c.service, host), c.exit_code);
        EXPECT_EQ(NextBatchNbr(), c.stored_after);
    }
}

TEST_F(PosterOracle, AcceptedDepositWhoseNextBatchNumberCannotBeStored) {
    // The registry's folder is a file: the key can neither be opened nor made.
    platform::Registry broken(site.write("blocked", "not a folder"));
    PostingEnv run{log,  broken,         clock, "Credit.Dat", env.deposit_file, env.archive_dir,
                   true, env.end_program};
    struct Case {
        DepositService service;
        std::vector<std::string> lines;
        std::string_view header_answer, trailer_answer;
    };
    const std::vector<Case> cases = {
        {DepositService::kVisaNet, kVsnValid, {}, oracle::kVsnAnswerGB},
        {DepositService::kPaymentech, kPmtValid, oracle::kPmtAnswerHeaderA901, oracle::kPmtAnswerTrailerA000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service == DepositService::kVisaNet ? "VisaNet" : "Paymentech");
        std::filesystem::remove(log.file());
        end_codes.clear();
        WriteDeposit(c.lines);
        cr::testing::ScriptedLine host;
        int result = -1;
        if (c.service == DepositService::kVisaNet) {
            ScriptVsnHost(host, c.trailer_answer);
            CPostVsnBatch poster(run);
            ASSERT_EQ(poster.ValidateBatch(), 0);
            result = poster.PostBatch(host);
        } else {
            ScriptPmtHost(host, c.header_answer, c.trailer_answer);
            CPostPmtBatch poster(run);
            ASSERT_EQ(poster.ValidateBatch(), 0);
            result = poster.PostBatch(host);
        }
        EXPECT_EQ(result, 0);  // the processor took the deposit: the run's end code says the rest
        EXPECT_EQ(end_codes, std::vector<int>{oracle::kNextBatchStoreFailedExit});
        const std::vector<std::string> lines = LogLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].substr(0, 15), "DEPOSIT OK     ");
        EXPECT_EQ(lines[1].substr(0, 15), "ERROR          ");
        const std::string message = oracle::kNextBatchStoreFailedMessage;
        ASSERT_GE(lines[1].size(), message.size() + 1);
        EXPECT_EQ(lines[1].substr(lines[1].size() - message.size() - 1), " " + message);
    }
}

}  // namespace poster_oracle
}  // namespace pos::batch::poster_test
