// The NDC poster against files written by hand from the batch header and block layouts, and a
// host scripted on virtual seconds whose answers are framed by hand (STX, text, ETX, check byte).
#include "batchtools/posters/ndc_poster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batchtools/posters/tests/poster_site.h"

namespace pos::batch::poster_test::ndc_poster {
namespace {

const std::string FS = "\x1c";

// The batch header: "*02", bank and merchant, terminal type "SN2" and "A70001", two empty
// fields, industry, sender, the counts and totals (fields 7-10), four empty fields, the
// transaction count (15) and the file's batch number (16).
std::string Header(const std::string& sales, const std::string& sales_total, const std::string& credits,
                   const std::string& credit_total, const std::string& count,
                   const std::string& mark = "A7") {
    return "*02" + FS + "0950002929" + FS + "SN2" + mark + "0001" + FS + FS + FS + "6F******" + FS +
           "TKV_CR" + FS + sales + FS + sales_total + FS + credits + FS + credit_total + FS + FS + FS + FS +
           FS + count + FS + "0007";
}
// Sales 3 for 39.75, one credit of 5.00: four transactions, net 34.75.
const std::string kHeader = Header("3", "3975", "1", "500", "4");

const std::string kTx =
    "183040,200100200000,4111111111111111,1228,1250,00,1250,0000,0000,000,654321,"
    "261215143000,261215,,,,,,,,";

// A detail line: block mark ("A80001", or "A80000" on the last line), sequence, three slots.
std::string Block(const std::string& mark, const std::string& sequence, int transactions) {
    std::string line = "*02" + FS + "0950002929" + FS + "SN2" + mark + FS + sequence;
    for (int slot = 0; slot < 3; ++slot) line += FS + (slot < transactions ? kTx : "");
    return line;
}

// Header answers: field 1 the code, blanks to position 15, the text; field 2 the batch number.
const std::string kHeaderOpen =
    "\x02H\x1c"
    "000            BATCH OPEN\x1c"
    "0042\x03\x15";
const std::string kHeaderRefused =
    "\x02H\x1c"
    "905            DUP BATCH\x1c"
    "0043\x03\x4d";
// Detail answers: field 1 the text, field 2 the code, field 3 the identifier.
const std::string kLine1 =
    "\x02"
    "D\x1cLINE ACCEPTED\x1c"
    "000\x1cID0001\x03\x48";
const std::string kLine3 =
    "\x02"
    "D\x1cLINE ACCEPTED\x1c"
    "000\x1cID0003\x03\x4a";
const std::string kFinal =
    "\x02"
    "D\x1c"
    "BATCH ACCEPTED\x1c"
    "000\x1cID0002\x03\x19";
const std::string k051 =
    "\x02"
    "D\x1cINVALID ACCOUNT\x1c"
    "051\x1cID0001\x03\x53";
const std::string kTwoDigitCode =
    "\x02"
    "D\x1c"
    "BAD BATCH\x1c"
    "05\x1cID0009\x03\x61";

std::string Framed(const std::string& line) {
    const std::string body = kStxByte + line + kEtxByte;
    return body + static_cast<char>(cr::ComputeLrc(body));
}

class NdcPoster : public PosterSite {
  protected:
    int Check() {
        CPostNdcBatch poster(env);
        return poster.ValidateBatch();
    }
    int Post() {
        CPostNdcBatch poster(env);
        const int checked = poster.ValidateBatch();
        return checked != 0 ? 100 + checked : poster.PostBatch(host);
    }
};

TEST_F(NdcPoster, AcceptedBatchCarriesTheHostsBatchNumberAndLastIdentifier) {
    const std::vector<std::string> file = {kHeader, Block("A80001", "1", 3), Block("A80000", "2", 1)};
    WriteDeposit(file);
    ScriptAnsweredMessages(host, {kHeaderOpen, kLine1, kFinal}, true);
    EXPECT_EQ(Post(), 0);
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{"DEPOSIT OK     0042     4      34.75       ID0002 BATCH ACCEPTED"});
    // Each line framed with ETX, each answer acknowledged, DLE EOT after the host's EOT.
    EXPECT_EQ(host.writes(), (std::vector<std::string>{Framed(file[0]), kAck, Framed(file[1]), kAck,
                                                       Framed(file[2]), kAck, kDleEot}));
    EXPECT_TRUE(host.script_done());
}

TEST_F(NdcPoster, RefusedOrUnfinishedBatches) {
    struct Case {
        const char* name;
        std::vector<std::string> file;
        std::vector<std::string> answers;
        bool final_answered;
        int result;
        std::string line;
        std::size_t writes;  // lines and ACKs the poster wrote before it stopped
    };
    const std::string d1 = Block("A80001", "1", 3), d2 = Block("A80001", "2", 3),
                      d3 = Block("A80001", "3", 3);
    const std::string last = Block("A80000", "4", 1);
    const std::vector<Case> cases = {
        // The third detail refused: its text, 2; the last line never goes out.
        {"third detail 051",
         {kHeader, d1, d2, d3, last},
         {kHeaderOpen, kLine1, kFinal, k051},
         false,
         2,
         "DEPOSIT FAILED 0042     4      34.75       ID0001 INVALID ACCOUNT",
         8},
        {"header refused",
         {kHeader, d1, last},
         {kHeaderRefused},
         false,
         2,
         "DEPOSIT FAILED 0043     4      34.75 ************ DUP BATCH",
         2},
        // A code field of two characters gives no code: refused with the answer's text.
        {"two-digit code",
         {kHeader, d1, last},
         {kHeaderOpen, kTwoDigitCode},
         false,
         2,
         "DEPOSIT FAILED 0042     4      34.75       ID0009 BAD BATCH",
         4},
        // The last line lacks the final mark: all accepted, the call not closed.
        {"no final block",
         {kHeader, d1, d2},
         {kHeaderOpen, kLine1, kLine3},
         false,
         5,
         "DEPOSIT FAILED 0042     4      34.75       ID0003 3 of 3 Records Sent",
         6},
        // The final block refused: the call is closed all the same.
        {"final block refused",
         {kHeader, d1, last},
         {kHeaderOpen, kLine1, k051},
         true,
         2,
         "DEPOSIT FAILED 0042     4      34.75       ID0001 INVALID ACCOUNT",
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(log.file());
        WriteDeposit(c.file);
        cr::testing::ScriptedLine line;
        ScriptAnsweredMessages(line, c.answers, c.final_answered);
        CPostNdcBatch poster(env);
        ASSERT_EQ(poster.ValidateBatch(), 0);
        EXPECT_EQ(poster.PostBatch(line), c.result);
        EXPECT_EQ(LogLines(), std::vector<std::string>{c.line});
        EXPECT_EQ(line.writes().size(), c.writes);
    }
}

TEST_F(NdcPoster, ExchangeBreakingOff) {
    const std::vector<std::string> file = {kHeader, Block("A80001", "1", 3), Block("A80000", "2", 1)};
    struct Case {
        const char* name;
        void (*script)(cr::testing::ScriptedLine&);
        int result;
        std::string line;
    };
    const std::vector<Case> cases = {
        // No answer was ever judged: the batch number of the file's header stays unread.
        {"host never asks", [](cr::testing::ScriptedLine&) {}, 2,
         "DEPOSIT FAILED ****     4      34.75 ************ Communications Error"},
        // The header was taken, then the host hung up instead of asking for the next line.
        {"EOT after the header",
         [](cr::testing::ScriptedLine& h) { h.Send(kEnq).Reply(kAck).Send(kHeaderOpen).Reply(kEot); }, 5,
         "DEPOSIT FAILED 0042     4      34.75 ************ 1 of 3 Records Sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(log.file());
        WriteDeposit(file);
        cr::testing::ScriptedLine line;
        c.script(line);
        CPostNdcBatch poster(env);
        ASSERT_EQ(poster.ValidateBatch(), 0);
        EXPECT_EQ(poster.PostBatch(line), c.result);
        EXPECT_EQ(LogLines(), std::vector<std::string>{c.line});
    }
}

TEST_F(NdcPoster, FileChecksBeforeDialling) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int result;
        std::string line;  // empty: nothing logged
    };
    const std::string empty_final = Block("A80000", "1", 0);
    const std::vector<Case> cases = {
        {"no A7 mark",
         {Header("3", "3975", "1", "500", "4", "A6"), Block("A80000", "1", 3)},
         1,
         "DEPOSIT FAILED ****     0       0.00 ************ Missing Batch Header Record"},
        {"header alone",
         {kHeader},
         1,
         "DEPOSIT OK     ****     4      34.75 ************ Empty Deposit File"},
        // The batch program's file for no transactions: the header and an empty final block.
        {"header and empty final block",
         {Header("", "", "", "", "0"), empty_final},
         1,
         "DEPOSIT OK     ****     0       0.00 ************ Empty Deposit File"},
        {"empty final block with trailing blanks",
         {Header("", "", "", "", "0"), empty_final + "   "},
         1,
         "DEPOSIT OK     ****     0       0.00 ************ Empty Deposit File"},
        // A block that is not the final one, or one that holds a transaction, is sent.
        {"empty block not final", {kHeader, Block("A80001", "1", 0)}, 0, ""},
        {"final block with a transaction", {kHeader, Block("A80000", "1", 1)}, 0, ""},
        // The mark is read without regard to case; a line before the header is still counted.
        {"lower-case header mark",
         {Block("A80001", "1", 3), Header("3", "3975", "1", "500", "4", "a7")},
         0,
         ""},
        // The count missing: field 16 gives the batch number.
        {"header without count",
         {Header("3", "3975", "1", "500", "")},
         1,
         "DEPOSIT OK     0007     0      34.75 ************ Empty Deposit File"},
        {"credits only",
         {Header("", "", "2", "1234", "2")},
         1,
         "DEPOSIT OK     ****     2     -12.34 ************ Empty Deposit File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(log.file());
        WriteDeposit(c.lines);
        EXPECT_EQ(Check(), c.result);
        EXPECT_EQ(LogLines(), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    }
}

TEST_F(NdcPoster, ArchivedDepositOfTheLast30DaysIsADuplicate) {
    const std::vector<std::string> file = {kHeader, Block("A80000", "1", 3)};
    struct Case {
        const char* name;
        std::string archive_name;  // the run is on 15 March 2024
        std::string archived_header;
        int result;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"same counts and totals", "C240310.001", kHeader, 4,
         "DEPOSIT FAILED ****     4      34.75 ************ Duplicate Amt In: C240310.001"},
        {"older than 30 days", "C240210.001", kHeader, 0, ""},
        {"another credit total", "C240310.001", Header("3", "3975", "1", "501", "4"), 0, ""},
        {"another transaction count", "C240310.001", Header("3", "3975", "1", "500", "5"), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(log.file());
        std::filesystem::remove_all(env.archive_dir);
        Archive(c.archive_name, {c.archived_header, Block("A80000", "1", 3)});
        WriteDeposit(file);
        EXPECT_EQ(Check(), c.result);
        EXPECT_EQ(LogLines(), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    }
}

TEST_F(NdcPoster, PostingWithoutACheckChecksFirst) {
    WriteDeposit({Header("3", "3975", "1", "500", "4", "A6"), Block("A80000", "1", 3)});
    CPostNdcBatch refused(env);
    EXPECT_EQ(refused.PostBatch(host), 1);
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{
                  "DEPOSIT FAILED ****     0       0.00 ************ Missing Batch Header Record",
                  "DEPOSIT FAILED ****     0       0.00 ************ Internal Error, Un-Validated Batch"}));
    EXPECT_TRUE(host.writes().empty());

    std::filesystem::remove(log.file());
    WriteDeposit({kHeader, Block("A80000", "1", 3)});
    cr::testing::ScriptedLine line;
    ScriptAnsweredMessages(line, {kHeaderOpen, kFinal}, true);
    CPostNdcBatch unchecked(env);
    EXPECT_EQ(unchecked.PostBatch(line), 0);
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{"DEPOSIT OK     0042     4      34.75       ID0002 BATCH ACCEPTED"});
}

TEST_F(NdcPoster, AnswerTests) {
    CPostNdcBatch poster(env);
    std::string code, text;
    EXPECT_EQ(poster.ValidateHeaderResponseMsg(kHeaderOpen, code, text), 1);
    EXPECT_EQ(code, "000");
    EXPECT_EQ(text, "BATCH OPEN");
    EXPECT_EQ(poster.batch_number(), "0042");

    // Field 1 of 15 characters holds no text.
    EXPECT_EQ(poster.ValidateHeaderResponseMsg("\x02H\x1c"
                                               "000            \x1c"
                                               "0044\x03\x7b",
                                               code, text),
              1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(poster.batch_number(), "0044");

    EXPECT_EQ(poster.ValidateDetailResponseMsg(k051, code, text), 0);
    EXPECT_EQ(code, "051");
    EXPECT_EQ(text, "INVALID ACCOUNT");
    EXPECT_EQ(poster.identifier(), "ID0001");

    EXPECT_EQ(poster.ValidateDetailResponseMsg(kTwoDigitCode, code, text), 0);
    EXPECT_EQ(code, "");
    EXPECT_EQ(poster.identifier(), "ID0009");
}

}  // namespace
}  // namespace pos::batch::poster_test::ndc_poster
