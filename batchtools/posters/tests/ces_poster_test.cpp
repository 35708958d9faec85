// The CES poster against a scripted host: which lines it takes as header and trailer, the file
// checks before dialling, every message answered, and the result line each outcome leaves.

#include <gtest/gtest.h>

#include "batchtools/ces/ces_journal_fields.h"
#include "batchtools/ces/ces_records.h"
#include "batchtools/posters/ces_deposit_records.h"
#include "batchtools/posters/deposit_posters.h"
#include "batchtools/posters/tests/poster_site.h"
#include "batchtools/settings/batch_config.h"

namespace pos::batch::poster_test {
namespace ces_cases {

// Kept as a separate string and joined with +, because a hex escape swallows any hex digits after
// it: "\x1c98" in one literal would be a single oversized escape, not FS followed by "98".
const std::string F = "\x1c";

// "E." merchant "123456789012", terminal "654321"; FS, "@@@@", FS, "98": 28 characters.
std::string Header(const std::string& type = "E.") {
    return type + "123456789012654321" + F + "@@@@" + F + "98";
}
// A sale of 12.50 on a keyed Visa card (fields 3, 5, 6, 7, 22, 23).
std::string Detail(int sequence) {
    return "B.95" + F + "n@F@" + F + "21" + F + "1250" + F + "4111111111111111" + F + "1228" + F + "1215" +
           F + "654321" + F + std::to_string(sequence);
}
// Count and net are passed as text so that a case can pad or lengthen them. The line is 14
// characters plus both fields: "0" and "0" give 16, "3" and "3750" give 19.
std::string Trailer(const std::string& count, const std::string& net) {
    return "B.99" + F + "@@A`" + F + "99" + F + count + F + net;
}
// Header, three sales, trailer: 5 records, 3 transactions, 37.50.
std::vector<std::string> GoodBatch() {
    // The poster takes its totals from the trailer, so the trailer's 3 and 3750 have to agree with
    // the three sales of 1250 for the batch to be a consistent one.
    return {Header(), Detail(1), Detail(2), Detail(3), Trailer("3", "3750")};
}
// Count and amount as they follow the fixed marks in a log line: the count right-aligned in 6
// columns, then the amount in 11, with the trailer's 3750 cents written as 37.50.
const std::string kFields = "****     3      37.50 ************ ";

// Answers as the host frames them: STX, "A", FS, status, FS, text, ETX, check byte.
const std::string kOk =
    "\x02"
    "A\x1cOK\x1c"
    "ACCEPTED\x03\x47";
// The length noted beside each trailer answer runs from the status to the character before ETX:
// "OK" is 2, FS 1 and "BATCH ACCEPTED" 14, which makes 17. The check byte is the XOR of everything
// after STX up to and including ETX.
const std::string kTrailerOk =
    "\x02"
    "A\x1cOK\x1c"
    "BATCH ACCEPTED\x03\x3b";  // text of 17
const std::string kTrailer12 =
    "\x02"
    "A\x1cOK\x1c"
    "RECEIVED.\x03\x67";  // text of 12
const std::string kTrailer13 =
    "\x02"
    "A\x1cOK\x1c"
    "ALL GOOD!!\x03\x24";  // text of 13
// The shortest of these answers that is taken as complete: "OK", FS and 11 characters make 14. One
// character fewer, as in kTrailer13, turns a finished posting into result 2.
const std::string kTrailer14 =
    "\x02"
    "A\x1cOK\x1c"
    "ALL GOOD!!!\x03\x05";  // text of 14
const std::string kRefused =
    "\x02"
    "A\x1cNG\x1c"
    "BAD CARD NBR\x03\x46";
const std::string kTrailerRefused =
    "\x02"
    "A\x1cRB\x1c"
    "BATCH REJECTED\x03\x20";
// An X stands where the first FS belongs, but the check byte is right for these bytes, so the
// answer is turned down for its form and not as damaged. Of the last two bytes the first is ETX
// and the second the check byte, which happens to have the same value.
const std::string kNoFs =
    "\x02"
    "AXOK\x1c"
    "ACCEPTED\x03\x03";  // no FS at position 2

// Runs the poster in the order it is meant to be used, the checks first and the call after them,
// on whatever deposit and archive the test has written beforehand.
class CesPoster : public PosterSite {
  protected:
    // Failures of the checks come back with 100 added, because PostBatch can return the same small
    // numbers. A duplicate found by ValidateBatch is 104, while a plain 4 would mean that
    // PostBatch itself had ended with it.
    int Post(cr::testing::ScriptedLine& line) {
        CPostCesBatch poster(env);
        const int checked = poster.ValidateBatch();
        if (checked != 0) return 100 + checked;
        return poster.PostBatch(line);
    }
};

TEST(CesRecords, TrailerTestTakesSixteenToThirtyFiveCharacters) {
    // The upper limit: 19 characters up to the net amount, an FS, and 15 of reserved text make 35.
    // The row that adds one more digit must fail.
    const std::string longest = "B.99" + F + "@@A`" + F + "99" + F + "3" + F + "3750" + F + "RESERVED FIELD1";
    const struct {
        std::string line;
        bool trailer;
    } cases[] = {
        {"B.99" + F + "@@A`" + F + "99" + F + "0" + F, false},       // 15
        {"B.99" + F + "@@A`" + F + "99" + F + "0" + F + "0", true},  // 16: the writer's empty batch
        {longest, true},                                             // 35
        {longest + "2", false},                                      // 36
        {"\x02"
         "B.99" +
             F + "@@A`" + F + "99" + F + "3" + F + "3750",
         true},  // its own STX
        {"b.99" + F + "@@A`" + F + "99" + F + "3" + F + "3750", false},
        {"B.99" + F + "@@A@" + F + "99" + F + "3" + F + "3750", false},
        {"B.99" + F + "@@A`" + F + "98" + F + "3" + F + "3750", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.size());
        EXPECT_EQ(ces::IsBatchTrailer(c.line), c.trailer);
    }
    // On the line the trailer carries its frame; it is still the same trailer.
    EXPECT_TRUE(ces::IsFramedBatchTrailer("\x02" + longest + "\x03" + "Z"));
    // The frame's three bytes are not counted against the limit: 35 characters inside it pass and
    // 36 do not. The 'Z' in the check byte's place does not match the text, so recognising a
    // trailer does not depend on that byte.
    EXPECT_FALSE(ces::IsFramedBatchTrailer("\x02" + longest + "2" + "\x03" + "Z"));
}

// The "B." row differs from a good header in its type alone. The last three rows keep a good type
// and break the rest: one "@" short, a wrong final field, and a final field cut to one digit.
TEST(CesRecords, HeaderTestIgnoresCase) {
    const struct {
        std::string line;
        bool header;
    } cases[] = {
        {Header("E."), true},
        {Header("T."), true},
        {Header("e."), true},
        {Header("t."), true},
        {Header("B."), false},
        {"E.123456789012654321" + F + "@@@" + F + "98", false},
        {"E.123456789012654321" + F + "@@@@" + F + "99", false},
        {"E.123456789012654321" + F + "@@@@" + F + "9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ces::IsBatchHeader(c.line), c.header);
    }
}

// The fields come back as text without their leading blanks, so " 12" gives "12". In a framed line
// the amount has to stop at ETX, or the 'Z' after it would be read as part of "99".
TEST(CesRecords, TrailerFieldsSkipBlanksAndEndAtFsOrEtx) {
    const struct {
        std::string line;
        std::string count, amount;
    } cases[] = {
        {Trailer("3", "3750"), "3", "3750"},
        {Trailer(" 12", "  3750"), "12", "3750"},
        {Trailer("0", "0"), "0", "0"},
        {"\x02" + Trailer("7", "99") + "\x03" + "Z", "7", "99"},
        {Trailer("3", "3750") + F + "EXTRA", "3", "3750"},
        // A batch of 1 000 transactions or more: the count is read whole, up to its separator.
        {Trailer("1000", "1250000"), "1000", "1250000"},
        {Trailer("12345", "15431250"), "12345", "15431250"},
        {"\x02" + Trailer("1000", "99") + "\x03" + "Z", "1000", "99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ces::TrailerFields t = ces::ParseBatchTrailer(c.line);
        EXPECT_EQ(t.transaction_count, c.count);
        EXPECT_EQ(t.amount, c.amount);
    }
}

TEST_F(CesPoster, FileChecksBeforeDialling) {
    // 19 characters, an FS and 16 more make 36, one over the limit. The line is then no trailer at
    // all, so its row expects the same message and the same zero totals as a file that has none.
    const std::string trailer36 = Trailer("3", "3750") + F + "RESERVED FIELD12";
    const struct {
        const char* name;
        std::vector<std::string> lines;
        // 1 stands both for a failed check and for an empty deposit, which is logged as DEPOSIT
        // OK. The log line is what tells the two apart.
        int result;
        std::vector<std::string> log;
    } cases[] = {
        {"no header",
         {Detail(1), Detail(2), Detail(3), Trailer("3", "3750")},
         1,
         {"DEPOSIT FAILED " + kFields + "Missing Batch Header Record"}},
        {"no trailer",
         {Header(), Detail(1), Detail(2), Detail(3)},
         1,
         {"DEPOSIT FAILED ****     0       0.00 ************ Missing Batch Trailer Record"}},
        {"trailer of 36 characters",
         {Header(), Detail(1), Detail(2), Detail(3), trailer36},
         1,
         {"DEPOSIT FAILED ****     0       0.00 ************ Missing Batch Trailer Record"}},
        {"header and trailer alone",
         {Header(), Trailer("0", "0")},
         1,
         {"DEPOSIT OK     ****     0       0.00 ************ Empty Deposit File"}},
        {"header, one sale, trailer", {Header(), Detail(1), Trailer("1", "1250")}, 0, {}},
        {"header in lower case",
         {Header("e."), Detail(1), Detail(2), Detail(3), Trailer("3", "3750")},
         0,
         {}},
        {"only the first trailer counts",
         {Header(), Detail(1), Trailer("1", "1250"), Trailer("9", "99999")},
         0,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(log.file());
        WriteDeposit(c.lines);
        CPostCesBatch poster(env);
        EXPECT_EQ(poster.ValidateBatch(), c.result);
        // A batch that passes the checks writes nothing, so the log file may not exist after the
        // cases with result 0.
        EXPECT_EQ(std::filesystem::exists(log.file()) ? LogLines() : std::vector<std::string>{}, c.log);
    }
    // Reads the deposit left by the last case, so that case has to stay last. Count and amount
    // come from its first trailer, "1" and "1250", but the second trailer still counts as a
    // record: header, sale and two trailers make 4.
    CPostCesBatch poster(env);
    ASSERT_EQ(poster.ValidateBatch(), 0);
    EXPECT_EQ(poster.transaction_count(), "1");
    EXPECT_EQ(poster.amount(), "1250");
    EXPECT_EQ(poster.record_count(), 4);

    std::filesystem::remove(log.file());
    std::filesystem::remove(env.deposit_file);
    // The same poster object is used again on purpose. It still held 1 transaction and 12.50 from
    // the check before, and the zeros in the expected line show that a new check clears them even
    // when the file cannot be opened.
    EXPECT_EQ(poster.ValidateBatch(), 1);
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{
                  "DEPOSIT FAILED ****     0       0.00 ************ Error Opening: Credit.Dat "});
}

TEST_F(CesPoster, BlankLinesAreNeitherCountedNorSent) {
    std::vector<std::string> lines = GoodBatch();
    lines.insert(lines.begin() + 1, "    ");
    // The first insertion has already moved the sales down by one, so this empty line lands
    // between sale 1 and sale 2. The host is scripted for five messages, and a blank line sent as
    // a record would be a sixth.
    lines.insert(lines.begin() + 3, "");
    WriteDeposit(lines);
    ScriptAnsweredMessages(host, {kOk, kOk, kOk, kOk, kTrailerOk}, true);
    EXPECT_EQ(Post(host), 0);
    EXPECT_EQ(host.writes().size(), 11u);  // five messages, five ACKs, DLE EOT
}

TEST_F(CesPoster, ArchivedDepositOfTenDaysAgoIsADuplicateOneOf31DaysIsNot) {
    WriteDeposit(GoodBatch());
    Archive("C240213.001", GoodBatch());                                  // 31 days before 15 March 2024
    // Count and amount must both agree before an archived file is a duplicate: here 3750 matches,
    // but the count is 1 against 3.
    Archive("C240305.002", {Header(), Detail(1), Trailer("1", "3750")});  // same amount, other count
    ScriptAnsweredMessages(host, {kOk, kOk, kOk, kOk, kTrailerOk}, true);
    EXPECT_EQ(Post(host), 0);

    // The successful posting left its own line in the log and the deposit in place. The line has
    // to go for the exact comparison below, and the second run reads the same deposit again.
    std::filesystem::remove(log.file());
    Archive("C240305.003", GoodBatch());  // 10 days before
    // A fresh line, since the first one already holds the writes of the good posting. Its staying
    // empty proves that the duplicate was found before anything was sent.
    cr::testing::ScriptedLine untouched;
    EXPECT_EQ(Post(untouched), 104);
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{"DEPOSIT FAILED " + kFields + "Duplicate Amt In: C240305.003"});
    EXPECT_TRUE(untouched.writes().empty());
}

TEST_F(CesPoster, BatchesOfAThousandAreTellApartByTheirAmounts) {
    // A day of 1 000 sales of 12.50 (12 500.00) and, archived ten days before, a day of 1 000 sales
    // of 9.99 (9 990.00): other amounts, so not a duplicate. The same 1 000 sales of 12.50 is one.
    auto thousand_sales = [](const std::string& net) {
        std::vector<std::string> lines{Header()};
        for (int i = 1; i <= 1000; ++i) lines.push_back(Detail(i % 1000 == 0 ? 1000 : i));
        lines.push_back(Trailer("1000", net));
        return lines;
    };
    WriteDeposit(thousand_sales("1250000"));
    // The counts are equal, so the amount alone decides: 999000 against 1250000. A count cut to
    // its first digits, or an amount read from the wrong place, would show up here.
    Archive("C240305.001", thousand_sales("999000"));
    {
        CPostCesBatch poster(env);
        EXPECT_EQ(poster.ValidateBatch(), 0);
        EXPECT_EQ(poster.transaction_count(), "1000");
        EXPECT_EQ(poster.amount(), "1250000");
        EXPECT_FALSE(std::filesystem::exists(log.file()));
    }
    // Nine days old, so inside the search period. The file of the other amount is still in the
    // archive, and the log must name this one.
    Archive("C240306.002", thousand_sales("1250000"));
    CPostCesBatch poster(env);
    EXPECT_EQ(poster.ValidateBatch(), 4);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"DEPOSIT FAILED ****  1000   12500.00 ************ "
                                                   "Duplicate Amt In: C240306.002"});
}

// An answer whose check byte is wrong is never judged: it is NAKed, and when the host does not
// send it again the posting is judged on the answers taken before it. A damaged refusal of the
// header is thus a line failure (exit 2) rather than the refusal its text reads as (exit 5), and
// the batch goes again whole once the line is good.
TEST_F(CesPoster, ADamagedAnswerIsNeverJudged) {
    auto damaged = [](std::string answer) {
        // Flips the lowest bit of the check byte, 0x47 to 0x46 for kOk, and leaves the text whole.
        // A poster that skipped the check would therefore read a perfectly good answer or refusal.
        answer.back() = static_cast<char>(answer.back() ^ 0x01);
        return answer;
    };
    const struct {
        const char* name;
        std::vector<std::string> answers;
        // With no answer taken the result is 2. Once at least one record has been taken it is 5,
        // and the line tells how many: two good answers before the damaged one give "2 of 5".
        int result;
        std::string line;
    } cases[] = {
        {"damaged answer to the header", {damaged(kOk)}, 2, "Communications Error"},
        {"damaged refusal of the header", {damaged(kRefused)}, 2, "Communications Error"},
        {"damaged answer after two taken", {kOk, kOk, damaged(kRefused)}, 5, "2 of 5 Records Sent"},
        {"damaged answer to the trailer", {kOk, kOk, kOk, kOk, damaged(kTrailerOk)}, 5, "4 of 5 Records Sent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(log.file());
        WriteDeposit(GoodBatch());
        cr::testing::ScriptedLine line;
        ScriptAnsweredMessages(line, c.answers, false);
        EXPECT_EQ(Post(line), c.result);
        EXPECT_EQ(LogLines(), std::vector<std::string>{"DEPOSIT FAILED " + kFields + c.line});
    }
}

TEST_F(CesPoster, EveryLineGoesWithEtxAndEveryAnswerIsAcknowledged) {
    WriteDeposit(GoodBatch());
    ScriptAnsweredMessages(host, {kOk, kOk, kOk, kOk, kTrailerOk}, true);
    ASSERT_EQ(Post(host), 0);

    const std::vector<std::string> lines = GoodBatch();
    // Stops the test here if the number is wrong, because the indexes below reach up to 10.
    // Messages stand at the even places 0 to 8, each followed by its ACK, and the hang-up comes
    // last.
    ASSERT_EQ(host.writes().size(), 11u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string body = kStxByte + lines[i] + kEtxByte;
        EXPECT_EQ(host.writes()[2 * i], body + static_cast<char>(cr::ComputeLrc(body)));
        EXPECT_EQ(host.writes()[2 * i + 1], kAck);
    }
    EXPECT_EQ(host.writes()[10], kDleEot);
}

TEST_F(CesPoster, EachWayThePostingEndsGivesItsResultAndLine) {
    const struct {
        const char* name;
        std::vector<std::string> answers;
        bool eot;
        // The number alone does not name the cause: 5 is a refusal as well as a line lost after
        // accepted records, and 2 covers an unusable answer as well as a host that never answered.
        // The log line is compared for that reason.
        int result;
        std::string line;
        // Each answered message costs two writes, itself and the ACK of its answer, and a refusal
        // is acknowledged too. Five messages and the closing DLE EOT make 11, the refused third
        // detail 4 x 2 = 8, and two answers followed by a third message left hanging 5.
        std::size_t writes;
    } cases[] = {
        {"trailer answered OK",
         {kOk, kOk, kOk, kOk, kTrailerOk},
         true,
         0,
         "DEPOSIT OK     " + kFields + "OK BATCH ACCEPTED",
         11},
        {"trailer text of 14",
         {kOk, kOk, kOk, kOk, kTrailer14},
         true,
         0,
         "DEPOSIT OK     " + kFields + "OK ALL GOOD!!!",
         11},
        {"trailer text of 13",
         {kOk, kOk, kOk, kOk, kTrailer13},
         true,
         2,
         "DEPOSIT FAILED " + kFields + "Incomplete Batch Trailer Response Msg",
         11},
        {"trailer text of 12",
         {kOk, kOk, kOk, kOk, kTrailer12},
         true,
         2,
         "DEPOSIT FAILED " + kFields + "Incomplete Batch Trailer Response Msg",
         11},
        {"trailer refused",
         {kOk, kOk, kOk, kOk, kTrailerRefused},
         true,
         5,
         "DEPOSIT FAILED " + kFields + "RB BATCH REJECTED",
         11},
        // Header and details 1-2 taken: the refusal of detail 3 stops the posting there.
        {"third detail refused",
         {kOk, kOk, kOk, kRefused},
         false,
         5,
         "DEPOSIT FAILED " + kFields + "NG BAD CARD NBR",
         8},
        {"answer without FS",
         {kOk, kNoFs},
         false,
         2,
         "DEPOSIT FAILED " + kFields + "Bad Batch Rsp Msg Received",
         4},
        // The host falls silent after taking two records: ACK time-out on the third.
        {"line broken after accepted records",
         {kOk, kOk},
         false,
         5,
         "DEPOSIT FAILED " + kFields + "2 of 5 Records Sent",
         5},
        {"nothing ever answered", {}, false, 2, "DEPOSIT FAILED " + kFields + "Communications Error", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(log.file());
        WriteDeposit(GoodBatch());
        cr::testing::ScriptedLine line;
        // The host asks once and then stays silent, so the header is the single write expected.
        if (c.answers.empty()) {
            line.Send(kEnq);
        } else {
            ScriptAnsweredMessages(line, c.answers, c.eot);
            if (!c.eot) line.Reply(kEnq);  // asks for the next message, then never acknowledges it
        }
        EXPECT_EQ(Post(line), c.result);
        EXPECT_EQ(LogLines(), std::vector<std::string>{c.line});
        EXPECT_EQ(line.writes().size(), c.writes);
    }
}

// PostBatch on an unchecked file returns the check's own result, 1 or 4, and leaves two lines: the
// one the check wrote and then its own about the batch not being validated.
TEST_F(CesPoster, PostingAnUncheckedFileChecksItFirst) {
    WriteDeposit({Header(), Trailer("0", "0")});
    CPostCesBatch empty(env);
    EXPECT_EQ(empty.PostBatch(host), 1);
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{
                  "DEPOSIT OK     ****     0       0.00 ************ Empty Deposit File",
                  "DEPOSIT FAILED ****     0       0.00 ************ Internal Error, Un-Validated Batch"}));

    std::filesystem::remove(log.file());
    WriteDeposit(GoodBatch());
    Archive("C240305.002", GoodBatch());
    CPostCesBatch duplicate(env);
    EXPECT_EQ(duplicate.PostBatch(host), 4);
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"DEPOSIT FAILED " + kFields + "Duplicate Amt In: C240305.002",
                                        "DEPOSIT FAILED " + kFields + "Internal Error, Un-Validated Batch"}));
    // Both posters were given the same host, so this one look covers the empty deposit and the
    // duplicate.
    EXPECT_TRUE(host.writes().empty());
}

// A keyed sale of 12.50 as the charge file holds it.
std::string Charge() {
    // A record of fixed width. Each text replaces exactly as many blanks as it is long, so the
    // length stays 128 and later offsets do not shift: the 8 characters put at 69 fill 69 to 76.
    std::string c(128, ' ');
    const auto at = [&c](std::size_t offset, const std::string& text) {
        c.replace(offset, text.size(), text);
    };
    at(8, "1");
    at(9, "031524");
    at(45, "4111111111111111");
    at(69, "   12.50");
    at(79, "6");
    at(82, "654321");
    at(102, "1228");
    at(106, "0");
    return c;
}

// Ties the poster to the code that writes the deposit: if the writer's header or trailer changes
// its form, the poster's checks fail here and not first on a real batch.
TEST_F(CesPoster, TheWritersFilePassesTheCheck) {
    CBatchConfig config;
    config.ces.merchant_nbr = "123456789012";
    config.ces.terminal_nbr = "654321";
    CCesRequestFields request;
    CCesResponseFields response;
    const std::string charge = Charge();
    CesDetailInput sale;
    // The input holds bare pointers to the charge, request and response, so these locals have to
    // live until BuildCesDetail has run.
    sale.charge = charge.c_str();
    sale.request = &request;
    sale.response = &response;
    sale.sequence = 1;
    // The trailer is given its net in cents, so 1250 has to agree with the "   12.50" of the
    // charge. The poster must read the same figures back as "1" and "1250".
    WriteDeposit({BuildCesHeader(config), BuildCesDetail(config, sale), BuildCesTrailer(1, 1250)});
    CPostCesBatch poster(env);
    EXPECT_EQ(poster.ValidateBatch(), 0);
    EXPECT_EQ(poster.transaction_count(), "1");
    EXPECT_EQ(poster.amount(), "1250");

    // Its file without transactions is the empty deposit, not a missing trailer.
    WriteDeposit({BuildCesHeader(config), BuildCesTrailer(0, 0)});
    CPostCesBatch empty(env);
    EXPECT_EQ(empty.ValidateBatch(), 1);
    // The good file before it logged nothing, so the empty deposit's line is the only one, without
    // the log being removed in between.
    EXPECT_EQ(LogLines(), std::vector<std::string>{
                              "DEPOSIT OK     ****     0       0.00 ************ Empty Deposit File"});
}

}  // namespace ces_cases
}  // namespace pos::batch::poster_test
