// The NOVA poster against a scripted host: the file checks before dialling, the dial indicator
// written into the file, the blocks on the line, and what the trailer's answer leaves in the
// result log.

#include <gtest/gtest.h>

#include "batchtools/nova/nova_lines.h"
#include "batchtools/posters/deposit_posters.h"
#include "batchtools/posters/tests/poster_site.h"

namespace pos::batch::poster_test {
namespace nova_cases {

const std::string FS = "\x1c", RS = "\x1e";

// "@", "E", "NV", "000", "0", kind, "0", "N", "B", vendor "NB", "V", segment "R", "T", " ",
// bank "401205", terminal "99977776", FS.
std::string Prefix(const std::string& kind) {
    // The "0" after the two-character kind is at offset 10, the character SetDialIndicator
    // rewrites. Indicator 1 writes "0" there, so lines built here stay unchanged when posted with
    // Post()'s default.
    return "@ENV0000" + kind + "0NBNBVRT 40120599977776" + FS;
}
std::string Header(const std::string& count, const std::string& net) {
    // Prefix already ends in FS, so the next FS leaves field 1 empty: the count is field 2 and the
    // net amount in cents field 3. The count covers every line of the file, header and trailer
    // included, so one detail line makes 3.
    return Prefix("92") + FS + count + FS + net + FS + "200";
}
// One sale of 12.50 on 4111 1111 1111 1111.
std::string Detail() {
    return Prefix("94") + RS + "51215143029  @4111111111111111=1228" + FS + "1" + FS + "654321" + FS + FS +
           "1250" + FS + "1250" + FS + FS;
}
std::string Trailer(const std::string& count, const std::string& net) {
    return Prefix("96") + FS + "0315" + FS + count + FS + net + FS + net;
}
std::vector<std::string> GoodBatch() {
    // One sale of 1250 cents gives the net in header and trailer, and three lines give the count;
    // the result log shows them as 3 and 12.50.
    return {Header("3", "1250"), Detail(), Trailer("3", "1250")};
}

// The trailer's answer: field 1 the batch number, field 14 the text (13 FS between them).
std::string Answer(const std::string& field1, const std::string& text) {
    return cr::FrameMessage("A" + FS + field1 + std::string(13, '\x1c') + text);
}

// ENQ before every block; the blocks taken with ACK and BEL in turn; `answer` in place of the
// trailer's acknowledgement, then EOT.
void ScriptBatch(cr::testing::ScriptedLine& host, int blocks, const std::string& answer) {
    // ACK has to come first and BEL second, as an answer out of turn breaks the exchange off. For
    // three blocks this scripts ACK for the header and BEL for the detail, leaving the trailer to
    // the line below.
    for (int i = 0; i + 1 < blocks; ++i) host.Send(kEnq).Reply(i % 2 == 0 ? kAck : kBel);
    host.Send(kEnq).Reply(answer).Reply(kEot);
}

// Each test starts with a fresh fixture, but cases looped over inside one test share its folder
// and log, so they remove the log themselves before each run.
class NovaPoster : public PosterSite {
  protected:
    int Post(int indicator = 1) {
        CPostNovaBatch poster(env);
        const int checked = poster.ValidateBatch();
        // PostBatch can return 1 as well, so 100 is added to a failed check: 101 means
        // ValidateBatch refused the file and nothing was posted.
        if (checked != 0) return 100 + checked;
        poster.SetDialIndicator(indicator);
        return poster.PostBatch(host);
    }
    std::string DepositBytes() const { return testsupport::read_file(env.deposit_file); }
};

TEST_F(NovaPoster, TheTrailersAnswerDecidesTheResult) {
    struct Case {
        const char* name;
        std::string answer;
        int result;
        std::string line;
    };
    // Count, amount and the blank identifier are the same in each row, because the first two come
    // from the file's header and this host never gives an identifier.
    const std::string fields = "     3      12.50 ************ ";
    // Only a field 14 starting with exactly "GBOK" is accepted. The batch number comes from field
    // 1 whatever the verdict: "042X" is read up to the X and shown as 0042. In the "no field 14"
    // row "GBOK" stands in field 2, so it counts for nothing and the text becomes "Communications
    // Error", yet 0042 is still logged.
    const std::vector<Case> cases = {
        {"GBOK", Answer("042X", "GBOK BATCH 42"), 0, "DEPOSIT OK     0042" + fields + "GBOK BATCH 42"},
        {"another code", Answer("042", "QDUP DUPLICATE"), 2,
         "DEPOSIT FAILED 0042" + fields + "QDUP DUPLICATE"},
        {"the code is compared with case", Answer("042", "gbok batch"), 2,
         "DEPOSIT FAILED 0042" + fields + "gbok batch"},
        {"a text of three characters has no code", Answer("042", "GBO"), 2,
         "DEPOSIT FAILED 0042" + fields + "GBO"},
        {"no field 14", cr::FrameMessage("A" + FS + "042" + FS + "GBOK"), 2,
         "DEPOSIT FAILED 0042" + fields + "Communications Error"},
        {"fields after 14 are not read", Answer("042", "GBOK FINE" + FS + "XX"), 0,
         "DEPOSIT OK     0042" + fields + "GBOK FINE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(log.file());
        WriteDeposit(GoodBatch());
        cr::testing::ScriptedLine line;
        ScriptBatch(line, 3, c.answer);
        CPostNovaBatch poster(env);
        ASSERT_EQ(poster.ValidateBatch(), 0);
        EXPECT_EQ(poster.PostBatch(line), c.result);
        EXPECT_EQ(LogLines(), std::vector<std::string>{c.line});
    }
}

TEST_F(NovaPoster, SendsEveryLineAsABlockTheTrailerWithEtxAndLeavesTheHangingUpToTheHost) {
    WriteDeposit(GoodBatch());
    ScriptBatch(host, 3, Answer("042", "GBOK"));
    ASSERT_EQ(Post(), 0);
    const std::vector<std::string> lines = GoodBatch();
    // Three blocks and the ACK of the answer make four writes. The poster sends no DLE EOT of its
    // own after the host's EOT. The assertion also guards the indexing below.
    ASSERT_EQ(host.writes().size(), 4u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        // ETB says that more blocks follow; only the last line, the trailer, ends in ETX. The
        // check byte is computed over the block from STX through this end byte.
        const std::string end = i + 1 == lines.size() ? kEtxByte : kEtbByte;
        const std::string body = kStxByte + lines[i] + end;
        EXPECT_EQ(host.writes()[i], body + static_cast<char>(cr::ComputeLrc(body)));
    }
    EXPECT_EQ(host.writes()[3], kAck);
}

TEST_F(NovaPoster, ExchangeFailuresAndUnfinishedCalls) {
    // ACK after ACK: the header went, the detail is refused as out of step; nothing was answered.
    WriteDeposit(GoodBatch());
    // The second block needs BEL, so a repeated ACK does not count as taking it. With no answer
    // read there is no batch number, and the log shows asterisks.
    host.Send(kEnq).Reply(kAck).Send(kEnq).Reply(kAck);
    EXPECT_EQ(Post(), 2);
    EXPECT_EQ(LogLines(), std::vector<std::string>{
                              "DEPOSIT FAILED ****     3      12.50 ************ Communications Error"});

    // The trailer only acknowledged: the file ends without an answer.
    std::filesystem::remove(log.file());
    cr::testing::ScriptedLine acked;
    // ACK, BEL, ACK is in step for all three blocks, so only the missing answer to the trailer
    // makes this a failure.
    acked.Send(kEnq).Reply(kAck).Send(kEnq).Reply(kBel).Send(kEnq).Reply(kAck);
    CPostNovaBatch poster(env);
    ASSERT_EQ(poster.ValidateBatch(), 0);
    EXPECT_EQ(poster.PostBatch(acked), 2);
    EXPECT_EQ(LogLines(), std::vector<std::string>{
                              "DEPOSIT FAILED ****     3      12.50 ************ Communications Error"});

    // "GBOK" taken, but the ACK of it cannot be written: accepted by the host, not ended here.
    std::filesystem::remove(log.file());
    cr::testing::ScriptedLine no_ack;
    ScriptBatch(no_ack, 3, Answer("042", "GBOK BATCH 42"));
    // Writes are counted from 0: 0 to 2 are the blocks and 3 is the ACK of the answer. The result
    // is 5 rather than 2, and the log says FAILED but keeps the host's batch number and text.
    no_ack.FailWrite(3);
    CPostNovaBatch again(env);
    ASSERT_EQ(again.ValidateBatch(), 0);
    EXPECT_EQ(again.PostBatch(no_ack), 5);
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{"DEPOSIT FAILED 0042     3      12.50 ************ GBOK BATCH 42"});
}

TEST_F(NovaPoster, FileChecksFailBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int result;
        std::string line;
    };
    // An empty deposit and a broken one both return 1, so only the log line tells them apart:
    // "DEPOSIT OK" for the empty one. Count and amount appear once a header is found, even if the
    // trailer is then missing; without a header they stay 0 and 0.00. The trailer is looked for
    // after the header only.
    const std::vector<Case> cases = {
        {"no header",
         {Detail(), Trailer("3", "1250")},
         1,
         "DEPOSIT FAILED ****     0       0.00 ************ Missing Batch Header Record"},
        {"no trailer",
         {Header("3", "1250"), Detail()},
         1,
         "DEPOSIT FAILED ****     3      12.50 ************ Missing Batch Trailer Record"},
        {"a trailer before the header is none",
         {Trailer("3", "1250"), Header("3", "1250"), Detail()},
         1,
         "DEPOSIT FAILED ****     3      12.50 ************ Missing Batch Trailer Record"},
        {"header and trailer alone",
         {Header("2", "0"), Trailer("2", "0")},
         1,
         "DEPOSIT OK     ****     2       0.00 ************ Empty Deposit File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(log.file());
        WriteDeposit(c.lines);
        CPostNovaBatch poster(env);
        EXPECT_EQ(poster.ValidateBatch(), c.result);
        EXPECT_EQ(LogLines(), std::vector<std::string>{c.line});
    }
    std::filesystem::remove(log.file());
    std::filesystem::remove(env.deposit_file);
    CPostNovaBatch poster(env);
    EXPECT_EQ(poster.ValidateBatch(), 1);
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{
                  "DEPOSIT FAILED ****     0       0.00 ************ Error Opening: Credit.Dat "});
    EXPECT_TRUE(host.writes().empty());
}

TEST_F(NovaPoster, TheHeaderIsFoundAfterStxAndBlanksAndItsEmptyFieldsKeepTheirNumbers) {
    WriteDeposit({kStxByte + "  " + Header("3", "1250"), Detail(), Trailer("3", "1250")});
    CPostNovaBatch poster(env);
    EXPECT_EQ(poster.ValidateBatch(), 0);
    EXPECT_EQ(poster.transaction_count(), "3");
    EXPECT_EQ(poster.amount(), "1250");
    EXPECT_EQ(poster.record_count(), 3);

    // Field 2 empty: the count is empty, the amount still field 3.
    WriteDeposit({Prefix("92") + FS + FS + "1250" + FS + "0", Detail(), Trailer("3", "1250")});
    // The same poster checks a second file here, so the count "3" of the first check must be
    // replaced by the empty field and not kept.
    EXPECT_EQ(poster.ValidateBatch(), 0);
    EXPECT_EQ(poster.transaction_count(), "");
    EXPECT_EQ(poster.amount(), "1250");
}

TEST_F(NovaPoster, ADepositArchivedTenDaysAgoIsADuplicateOneOf31DaysIsNot) {
    WriteDeposit(GoodBatch());
    // From 13 February to 15 March 2024 is 16 days to the 29th and 15 more, one day past the
    // 30-day limit. The date is taken from the archive's name.
    Archive("C240213.001", GoodBatch());  // 31 days before 15 March 2024
    CPostNovaBatch fresh(env);
    EXPECT_EQ(fresh.ValidateBatch(), 0);
    EXPECT_TRUE(LogLines().empty());

    // Only the header's count and amount count: another trailer date changes nothing.
    Archive("C240305.002", {Header("3", "1250"), Detail(), Trailer("3", "9999")});
    CPostNovaBatch poster(env);
    EXPECT_EQ(poster.ValidateBatch(), 4);
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{
                  "DEPOSIT FAILED ****     3      12.50 ************ Duplicate Amt In: C240305.002"});
}

TEST_F(NovaPoster, PostingAnUncheckedFileChecksItFirst) {
    WriteDeposit({Header("3", "1250"), Detail()});
    CPostNovaBatch poster(env);
    // Two lines are logged: the check's own reason first, then the refusal to post. Both show the
    // header's count and amount, and the check's result 1 is returned.
    EXPECT_EQ(poster.PostBatch(host), 1);
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{
                  "DEPOSIT FAILED ****     3      12.50 ************ Missing Batch Trailer Record",
                  "DEPOSIT FAILED ****     3      12.50 ************ Internal Error, Un-Validated Batch"}));
    EXPECT_TRUE(host.writes().empty());
}

TEST_F(NovaPoster, TheDialIndicatorReplacesCharacterTenOfEveryLongerLine) {
    struct Case {
        const char* name;
        std::string before;
        int indicator;
        std::string after;
    };
    // Offset 10 is counted from 0 within each line, without its line end. "1234567890" has only
    // ten characters, so its CR at that offset must survive, while "12345678900" has eleven and
    // its last one changes. Indicator 0 writes '1' and indicator 1 writes '0'. Line ends stay as
    // they were, and none is added to a last line without one.
    const std::vector<Case> cases = {
        {"number #2: 1", "@ENV000092000\r\n1234567890\r\n12345678900\r\n", 0,
         "@ENV000092100\r\n1234567890\r\n12345678901\r\n"},
        {"number #1: 0", "@ENV000092100\r\n1234567890\r\nABCDEFGHIJK\r\n", 1,
         "@ENV000092000\r\n1234567890\r\nABCDEFGHIJ0\r\n"},
        {"LF alone, no end on the last line", "ABCDEFGHIJKL\nABCDEFGHIJKL", 0, "ABCDEFGHIJ1L\nABCDEFGHIJ1L"},
        {"empty and short lines", "\r\n\r\nABC\r\n", 0, "\r\n\r\nABC\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.write("Credit.Dat", c.before);
        CPostNovaBatch poster(env);
        // No check is needed first: the call rewrites the file on disk by itself.
        poster.SetDialIndicator(c.indicator);
        EXPECT_EQ(DepositBytes(), c.after);
    }
    std::filesystem::remove(env.deposit_file);
    CPostNovaBatch poster(env);
    // With no deposit file the call must do nothing; creating an empty one would leave a file
    // behind.
    poster.SetDialIndicator(0);
    EXPECT_FALSE(std::filesystem::exists(env.deposit_file));
}

TEST_F(NovaPoster, TheWritersFilePassesTheCheck) {
    cr::CNovaSettings settings;
    settings.bank_id = "401205";
    settings.terminal_nbr = "99977776";
    settings.vendor_id = "NB";
    settings.market_segment = "R";
    nova::NovaTotals totals;
    // The writer's record count includes header and trailer, so one detail line gives 3, and the
    // file without transactions below is written with 2. Sales of 1250 and no credits make the net
    // that the poster reads back as the amount.
    totals.record_count = 3;
    totals.sales = 1250;
    const std::vector<std::string> details = nova::PackDetailLines(
        nova::LinePrefix(settings, "94"), {RS + "51215143029  @4111111111111111=1228" + FS + "1" + FS});
    std::vector<std::string> lines = {nova::HeaderLine(settings, totals)};
    lines.insert(lines.end(), details.begin(), details.end());
    lines.push_back(nova::TrailerLine(settings, totals, "0315"));
    WriteDeposit(lines);
    CPostNovaBatch poster(env);
    EXPECT_EQ(poster.ValidateBatch(), 0);
    EXPECT_EQ(poster.transaction_count(), "3");
    EXPECT_EQ(poster.amount(), "1250");

    // Without transactions: header and trailer only.
    std::filesystem::remove(log.file());
    WriteDeposit(
        {nova::HeaderLine(settings, {2, 0, 0, 0}), nova::TrailerLine(settings, {2, 0, 0, 0}, "0315")});
    EXPECT_EQ(poster.ValidateBatch(), 1);
    EXPECT_EQ(LogLines(), std::vector<std::string>{
                              "DEPOSIT OK     ****     2       0.00 ************ Empty Deposit File"});
}

}  // namespace nova_cases
}  // namespace pos::batch::poster_test
