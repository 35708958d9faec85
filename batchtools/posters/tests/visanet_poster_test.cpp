// The VisaNet poster against a scripted host: the file checks before dialling, the blocks on the
// line, every answer code and what it leaves in the result log and in "Next Batch Nbr".

#include <gtest/gtest.h>

#include "batchtools/posters/deposit_posters.h"
#include "batchtools/posters/tests/poster_site.h"
#include "batchtools/visanet/visanet_records.h"

namespace pos::batch::poster_test {
namespace visanet_cases {

// Header "H@@@@" at positions 5-9 after the record tag.
std::string Header(const std::string& mark = "H@@@@") {
    // Laid out as 65 zeros first, because Place overwrites in place: the line keeps its length
    // whatever mark is passed. A test passes "h@@@@" to get a line the check does not take for a
    // header.
    std::string line(65, '0');
    Place(line, 1, "K1.Z");
    Place(line, 5, mark);
    return line;
}
std::string Parameter() {
    std::string line(78, ' ');
    Place(line, 1, "K1.ZP@@@@840");
    return line;
}
// The card goes in from position 14 over zeros, so a short one such as "4111" fills 14-17 and
// leaves zeros behind it. That is enough for the file checks, where these short cards are used.
std::string Detail(const std::string& card) {
    std::string line(108, '0');
    Place(line, 1, "K1.ZD@@@@");
    Place(line, 14, card);
    return line;
}
// Trailer "T@@@@" at 5-9, batch at 14-16, count at 17-25, net amount in cents at 58-73.
std::string Trailer(const std::string& batch, const std::string& count, const std::string& amount) {
    // Each value must come at its full width, or the filler zeros become part of it: the count as
    // nine characters padded with blanks on the left ("        5"), the amount as sixteen digits
    // that end the 73-character line. A bare "5" at position 17 would leave "500000000" in the
    // field.
    std::string line(73, '0');
    Place(line, 1, "K1.Z");
    Place(line, 5, "T@@@@");
    Place(line, 10, "0315");
    Place(line, 14, batch);
    Place(line, 17, count);
    Place(line, 58, amount);
    return line;
}

// Two sales: 5 records, $123.45.
std::vector<std::string> GoodBatch(const std::string& batch = "007") {
    // The count covers all records, not just the sales: header, parameter, two details and the
    // trailer itself make 5.
    return {Header(), Parameter(), Detail("4111111111111111"), Detail("4012888888881881"),
            Trailer(batch, "        5", "0000000000012345")};
}

// The host's answer to the trailer: STX, fields up to 34, code at 35-36, text at 37-66, ETX, LRC.
std::string Answer(const std::string& code, const std::string& text) {
    // 34 filler characters, 2 of code and 30 of text put ETX at position 67 counted from STX as 0,
    // and the framed answer is 69 bytes long.
    return cr::FrameMessage(std::string(34, '0') + code + Padded(text, 30));
}

// ENQ before every block, ACK and BEL in turn for all but the trailer, `answer` to the trailer,
// then EOT after the poster's ACK.
void ScriptBatch(cr::testing::ScriptedLine& host, int blocks, const std::string& answer) {
    // With five blocks the turns are ACK, BEL, ACK, BEL, and the fifth gets the answer instead of
    // an acknowledgement.
    for (int i = 0; i + 1 < blocks; ++i) host.Send(kEnq).Reply(i % 2 == 0 ? kAck : kBel);
    host.Send(kEnq).Reply(answer).Reply(kEot);
}

class VisaNetPoster : public PosterSite {
  protected:
    // A failed check comes back as 100 plus its result, so that a check that ends in 4 (104 here)
    // can't be mistaken for a result of PostBatch.
    int Post() {
        CPostVsnBatch poster(env);
        const int checked = poster.ValidateBatch();
        if (checked != 0) return 100 + checked;
        return poster.PostBatch(host);
    }
};

struct AnswerCase {
    const char* name;
    std::string answer;
    int result;
    std::string line;  // after the stamp
    std::string next_batch;
};

TEST_F(VisaNetPoster, EachAnswerCodeGivesItsResultLineAndBatchNumber) {
    // Batch 007 is logged with four digits and the trailer's 12345 cents as 123.45.
    const std::string fields = "0007     5     123.45";
    // Only GB moves the stored number. GL also ends with 0 and DEPOSIT OK but leaves it at 5. The
    // last two rows break the layout instead of the code: 65 characters make a frame of 68 bytes,
    // one short, and 34 blanks of text push ETX from position 67 to 71.
    const std::vector<AnswerCase> cases = {
        {"GB", Answer("GB", "BATCH 007 OK"), 0, "DEPOSIT OK     " + fields + "           GB BATCH 007 OK",
         "8"},
        {"QD", Answer("QD", "DUP BATCH"), 3,
         "DEPOSIT FAILED " + fields + "           QD DUP BATCH Duplicate Batch Nbr", "5"},
        {"RB", Answer("RB", "REJECTED"), 5,
         "DEPOSIT FAILED " + fields + "           RB REJECTED Rejected Batch", "5"},
        {"RX", Answer("RX", "RESEND"), 2,
         "DEPOSIT FAILED " + fields + "           RX RESEND Retransmit Batch", "5"},
        {"GL", Answer("GL", "CALL CENTER"), 0,
         "DEPOSIT OK     " + fields + "           GL CALL CENTER GOOD BATCH, CALL.", "5"},
        {"unknown", Answer("ZZ", "WHAT"), 2,
         "DEPOSIT FAILED " + fields + "           ZZ WHAT Unknown Response Msg", "5"},
        {"68 bytes", cr::FrameMessage(std::string(65, '0')), 2,
         "DEPOSIT FAILED " + fields + " ************ 5 of 5 Records Sent", "5"},
        {"ETX late", cr::FrameMessage(std::string(34, '0') + "GB" + std::string(34, ' ')), 2,
         "DEPOSIT FAILED " + fields + " ************ Bad Batch Rsp Msg Received", "5"},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The log object is the fixture's and is not cleared between cases, so the comparison with
        // a single line below relies on its file lying on the fresh site.
        testsupport::TempSiteRoot fresh;  // each case on a site of its own
        std::filesystem::create_directories(platform::resolve_path("C:\\Pos"));
        platform::Registry reg(fresh.path() / "registry");
        // Stored as 5 while the file carries batch 007: the 8 expected after GB shows that the
        // next number comes from the deposit's own batch, not from adding one to the stored value.
        ASSERT_TRUE(reg.write_string(cr::kCreditAuthKey, "Next Batch Nbr", "5"));
        PostingEnv run{log,
                       reg,
                       clock,
                       "Credit.Dat",
                       fresh.path() / "Credit.Dat",
                       fresh.path() / "Deposits",
                       true,
                       [this](int code) { end_codes.push_back(code); }};
        std::string bytes;
        for (const std::string& l : GoodBatch()) bytes += l + "\r\n";
        fresh.write("Credit.Dat", bytes);
        cr::testing::ScriptedLine line;
        ScriptBatch(line, 5, c.answer);

        // One object does both steps, as ValidateBatch is what reads batch number, count and
        // amount from the file.
        CPostVsnBatch poster(run);
        ASSERT_EQ(poster.ValidateBatch(), 0);
        EXPECT_EQ(poster.PostBatch(line), c.result);

        std::vector<std::string> lines;
        std::istringstream in(testsupport::read_file(log.file()));
        // Drops the 17-character stamp, its blank and the closing CR (18 + 1 = 19). Unlike
        // LogLines it has no branch for short lines: substr throws on one of fewer than 18
        // characters.
        for (std::string l; std::getline(in, l);) lines.push_back(l.substr(18, l.size() - 19));
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
        EXPECT_EQ(reg.read_string(cr::kCreditAuthKey, "Next Batch Nbr").value_or(""), c.next_batch);
    }
    EXPECT_TRUE(end_codes.empty());
}

TEST_F(VisaNetPoster, SendsEveryLineAsABlockAndTheTrailerWithEtx) {
    WriteDeposit(GoodBatch());
    ScriptBatch(host, 5, Answer("GB", "OK"));
    ASSERT_EQ(Post(), 0);

    // Five blocks, the ACK of the answer, DLE EOT.
    const std::vector<std::string> lines = GoodBatch();
    // Must stop the test on a mismatch, since the writes are indexed up to 6 below.
    ASSERT_EQ(host.writes().size(), 7u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        // ETB tells the host that more blocks follow; ETX closes the last one.
        const std::string end = i + 1 == lines.size() ? kEtxByte : kEtbByte;
        const std::string body = kStxByte + lines[i] + end;
        EXPECT_EQ(host.writes()[i], body + static_cast<char>(cr::ComputeLrc(body)));
    }
    EXPECT_EQ(host.writes()[5], kAck);
    EXPECT_EQ(host.writes()[6], kDleEot);
}

TEST_F(VisaNetPoster, NextBatchNumberWrapsAfter998AndStaysWithNoInc) {
    struct Case {
        const char* batch;
        bool increment;
        std::string stored;
    };
    // 997 still gives 998, but 998 gives 1 and not 999. The third case leaves the 5 written before
    // each run untouched.
    for (const Case& c : {Case{"998", true, "1"}, Case{"997", true, "998"}, Case{"007", false, "5"}}) {
        SCOPED_TRACE(c.batch);
        ASSERT_TRUE(registry.write_string(cr::kCreditAuthKey, "Next Batch Nbr", "5"));
        env.increment_batch = c.increment;
        WriteDeposit(GoodBatch(c.batch));
        cr::testing::ScriptedLine line;
        ScriptBatch(line, 5, Answer("GB", "OK"));
        CPostVsnBatch poster(env);
        ASSERT_EQ(poster.ValidateBatch(), 0);
        EXPECT_EQ(poster.PostBatch(line), 0);
        EXPECT_EQ(NextBatchNbr(), c.stored);
    }
}

TEST_F(VisaNetPoster, SyncErrorStopsTheBatchWithTheCountSent) {
    WriteDeposit(GoodBatch());
    // The second block is due a BEL, so a second ACK means it was not taken. Two blocks are
    // written, yet the log counts 1 of 5.
    host.Send(kEnq).Reply(kAck).Send(kEnq).Reply(kAck);
    EXPECT_EQ(Post(), 2);
    EXPECT_EQ(LogLines(), std::vector<std::string>{
                              "DEPOSIT FAILED 0007     5     123.45 ************ 1 of 5 Records Sent"});
    EXPECT_EQ(host.writes().size(), 2u);
}

TEST_F(VisaNetPoster, FileChecksFailBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int result;
        std::string line;
    };
    const std::string trailer = Trailer("007", "        5", "0000000000012345");
    // Each file has one thing wrong: the two header cases keep five lines to agree with the
    // trailer's count, and the extra detail makes six against 5. Without a trailer there is no
    // batch, count or amount to log, hence the asterisks and zeros. The empty deposit is logged as
    // DEPOSIT OK but still returns 1, so it is not posted.
    const std::vector<Case> cases = {
        {"no header",
         {Parameter(), Detail("4111"), Detail("4012"), Detail("5500"), trailer},
         1,
         "DEPOSIT FAILED 0007     5     123.45 ************ Missing Batch Header Record"},
        {"lower-case mark",
         {Header("h@@@@"), Parameter(), Detail("4111"), Detail("4012"), trailer},
         1,
         "DEPOSIT FAILED 0007     5     123.45 ************ Missing Batch Header Record"},
        {"no trailer",
         {Header(), Parameter(), Detail("4111"), Detail("4012")},
         1,
         "DEPOSIT FAILED ****     0       0.00 ************ Missing Batch Trailer Record"},
        {"one line too many",
         {Header(), Parameter(), Detail("4111"), Detail("4012"), Detail("5500"), trailer},
         1,
         "DEPOSIT FAILED 0007     5     123.45 ************ Bad Trailer Tran Count"},
        {"no transactions",
         {Header(), Parameter(), Trailer("007", "        3", "0000000000000000")},
         1,
         "DEPOSIT OK     0007     3       0.00 ************ Empty Deposit File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects its own line alone in the log.
        std::filesystem::remove(log.file());
        WriteDeposit(c.lines);
        CPostVsnBatch poster(env);
        EXPECT_EQ(poster.ValidateBatch(), c.result);
        EXPECT_EQ(LogLines(), std::vector<std::string>{c.line});
    }
    std::filesystem::remove(log.file());
    std::filesystem::remove(env.deposit_file);
    CPostVsnBatch poster(env);
    EXPECT_EQ(poster.ValidateBatch(), 1);
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{
                  "DEPOSIT FAILED ****     0       0.00 ************ Error Opening: Credit.Dat "});
}

TEST_F(VisaNetPoster, BlankLinesAreNoRecords) {
    std::vector<std::string> lines = GoodBatch();
    lines.insert(lines.begin() + 2, "   ");
    // Index 4 allows for the line just inserted, so this one falls between the two sales. The file
    // now has seven lines, but the count of 5 still holds.
    lines.insert(lines.begin() + 4, "");
    WriteDeposit(lines);
    ScriptBatch(host, 5, Answer("GB", "OK"));
    EXPECT_EQ(Post(), 0);
    EXPECT_EQ(host.writes().size(), 7u);
}

TEST_F(VisaNetPoster, ADepositArchivedTenDaysAgoIsADuplicateOneOf31DaysIsNot) {
    WriteDeposit(GoodBatch("008"));
    // The archived batches carry other numbers than 008 but the same amount, so it is the amount
    // that makes a duplicate, as the log text says.
    Archive("C240213.001", GoodBatch("001"));  // 31 days before 15 March 2024
    ScriptBatch(host, 5, Answer("GB", "OK"));
    EXPECT_EQ(Post(), 0);

    std::filesystem::remove(log.file());
    Archive("C240305.002", GoodBatch("002"));  // 10 days before
    CPostVsnBatch poster(env);
    EXPECT_EQ(poster.ValidateBatch(), 4);
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{
                  "DEPOSIT FAILED 0008     5     123.45 ************ Duplicate Amt In: C240305.002"});
}

TEST_F(VisaNetPoster, PostingAnUncheckedFileChecksItFirst) {
    WriteDeposit({Header(), Parameter()});
    CPostVsnBatch poster(env);
    // PostBatch runs the check itself, which logs the missing trailer, then adds its own line and
    // returns 1 without touching the host.
    EXPECT_EQ(poster.PostBatch(host), 1);
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{
                  "DEPOSIT FAILED ****     0       0.00 ************ Missing Batch Trailer Record",
                  "DEPOSIT FAILED ****     0       0.00 ************ Internal Error, Un-Validated Batch"}));
    EXPECT_TRUE(host.writes().empty());
}

TEST_F(VisaNetPoster, TheWritersFilePassesTheCheck) {
    cr::CVisaNetSettings settings;
    settings.industry_code = "R";
    // Held in a named string because the detail input takes only a pointer, which must stay valid
    // until BuildDetail has run.
    const std::string charge(128, ' ');
    visanet::DetailInput sale;
    sale.charge = charge.c_str();
    sale.amount = 1234;
    sale.sequence = 1;
    WriteDeposit({visanet::BuildHeader(settings, "0315", "007"), visanet::BuildParameter(settings),
                  visanet::BuildDetail(sale), visanet::BuildTrailer("0315", "007", 1, 1234, 0)});
    CPostVsnBatch poster(env);
    EXPECT_EQ(poster.ValidateBatch(), 0);
    EXPECT_EQ(poster.batch_number(), "007");
    // One sale plus header, parameter and trailer gives 4, so writer and check agree that the
    // count is of records.
    EXPECT_EQ(poster.transaction_count(), "4");
    EXPECT_EQ(poster.amount(), "0000000000001234");
}

}  // namespace visanet_cases
}  // namespace pos::batch::poster_test
