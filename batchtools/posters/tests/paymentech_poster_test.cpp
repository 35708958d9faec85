// The Paymentech poster against a scripted host: the file checks, the answers to the header and
// the trailer, and what each leaves in the result log and in "Next Batch Nbr".

#include <gtest/gtest.h>

#include "batchtools/paymentech/pmt_deposit_lines.h"
#include "batchtools/posters/deposit_posters.h"
#include "batchtools/posters/tests/poster_site.h"

namespace pos::batch::poster_test {
namespace paymentech_cases {

// 96-character records, type at 36-37; header 1 carries the batch at 38-43, the count at 48-53
// and the amount at 54-63.
std::string Record(const std::string& type) {
    // Starts as 96 blanks, so each builder fills only its own columns and a field left out reads
    // as blank. Positions count from 1 because STX takes 0 on the line: type position 36 is index
    // 35 of the string.
    std::string line(96, ' ');
    Place(line, 1, "K.A02000");
    Place(line, 36, type);
    return line;
}
std::string Header1(const std::string& batch, const std::string& count, const std::string& amount) {
    std::string line = Record("51");
    Place(line, 38, batch);
    Place(line, 48, count);
    Place(line, 54, amount);
    return line;
}
std::string Header2() {
    return Record("54");
}
std::string Detail() {
    return Record("  ");
}
// 17 characters, type "55" at 16-17.
std::string Trailer() {
    return "000004F0000000055";
}

// Five lines for a stated count of 2, because the count leaves out both headers and the trailer:
// lines must equal count + 3. A test that changes the number of details has to change the count
// too, or the check ends in "Bad Trailer Tran Count".
std::vector<std::string> GoodBatch(const std::string& batch = "000998") {
    return {Header1(batch, "     2", "    123.45"), Header2(), Detail(), Detail(), Trailer()};
}

// STX, the kind at 1, the code at 3-5, the text at 29-60, ETX, LRC.
std::string Answer(char kind, const std::string& code, const std::string& text) {
    // The 23 blanks cover positions 6-28, which puts the text at 29: STX 0, kind 1, blank 2, code
    // 3-5, blanks 6-28, text 29-60. The poster looks for "OK" at 29-30, so a shift here would turn
    // an acceptance into a refusal.
    return cr::FrameMessage(std::string(1, kind) + " " + code + std::string(23, ' ') + Padded(text, 32));
}

// Kind A, code 901 and a text that begins with "OK" belong together: an A 901 answer without "OK"
// counts as a refused header.
const std::string kHeaderOk = Answer('A', "901", "OK HEADER");

// Header 1 answered with `header_answer`, the other records acknowledged, the trailer answered
// with `trailer_answer` and the call ended with EOT.
void ScriptBatch(cr::testing::ScriptedLine& host, const std::string& header_answer,
                 const std::string& trailer_answer) {
    host.Send(kEnq).Reply(header_answer);
    // Three ACKs stand for header 2 and the two details of GoodBatch; a batch of another length
    // needs another number here.
    for (int i = 0; i < 3; ++i) host.Send(kEnq).Reply(kAck);
    host.Send(kEnq).Reply(trailer_answer).Reply(kEot);
}

class PaymentechPoster : public PosterSite {
  protected:
    // Runs the two steps in their required order. A failed check comes back as 100 + its code, so
    // a file that fails with 4 gives 104 and can't pass for a duplicate answer from the host,
    // which is a plain 4.
    int Post() {
        CPostPmtBatch poster(env);
        const int checked = poster.ValidateBatch();
        if (checked != 0) return 100 + checked;
        return poster.PostBatch(host);
    }
};

TEST_F(PaymentechPoster, TrailerAnswersGiveTheirResultsAndLines) {
    struct Case {
        std::string trailer;
        int result;
        std::string line;
    };
    // Batch "000998" shows its last four digits, the count is right-aligned in 5 columns and the
    // amount in 10. The 12 columns that follow hold the identifier, with asterisks when it is
    // empty.
    const std::string fields = "0998     2     123.45 ";
    // The identifier is the answer's code. Acceptance and refusals with a code other than 000
    // clear it, while E 000 keeps it and shows nine blanks and "000". Kind X is neither A nor E,
    // so it ends as a broken call with result 2, but the identifier was already taken and still
    // shows.
    const std::vector<Case> cases = {
        {Answer('A', "000", "OK BATCH TAKEN"), 0,
         "DEPOSIT OK     " + fields + "************ A 000 <OK BATCH TAKEN>"},
        {Answer('E', "902", "DUP"), 4,
         "DEPOSIT FAILED " + fields + "************ E 902 <DUP> (Duplicate Amount and Tran Count)"},
        {Answer('E', "903", "DUP"), 4,
         "DEPOSIT FAILED " + fields + "************ E 903 <DUP> (Duplicate Amount)"},
        {Answer('E', "904", "DUP"), 4,
         "DEPOSIT FAILED " + fields + "************ E 904 <DUP> (Duplicate Tran Count)"},
        {Answer('E', "000", "DUP"), 3,
         "DEPOSIT FAILED " + fields + "         000 E 000 <DUP> (Duplicate Batch Number)"},
        {Answer('E', "905", "DUP"), 3,
         "DEPOSIT FAILED " + fields + "************ E 905 <DUP> (Duplicate Batch Number)"},
        {Answer('E', "123", "BAD MERCHANT"), 5,
         "DEPOSIT FAILED " + fields + "************ E 123 <BAD MERCHANT>"},
        {Answer('X', "000", "OK"), 2, "DEPOSIT FAILED " + fields + "         000 5 of 5 Records Sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each round starts with no log and a stored number of 5. Otherwise lines would pile up
        // across cases, and the 1 stored by the accepted case would still be there when the
        // refused ones expect 5.
        std::filesystem::remove(log.file());
        ASSERT_TRUE(registry.write_string(cr::kCreditAuthKey, "Next Batch Nbr", "5"));
        WriteDeposit(GoodBatch());
        cr::testing::ScriptedLine line;
        ScriptBatch(line, kHeaderOk, c.trailer);
        CPostPmtBatch poster(env);
        ASSERT_EQ(poster.ValidateBatch(), 0);
        EXPECT_EQ(poster.PostBatch(line), c.result);
        EXPECT_EQ(LogLines(), std::vector<std::string>{c.line});
        // Batch 998 is followed by 1.
        EXPECT_EQ(NextBatchNbr(), c.result == 0 ? "1" : "5");
    }
    EXPECT_TRUE(end_codes.empty());
}

TEST_F(PaymentechPoster, SendsEveryRecordWithEtxAndEndsWithDleEot) {
    WriteDeposit(GoodBatch());
    ScriptBatch(host, kHeaderOk, Answer('A', "000", "OK"));
    ASSERT_EQ(Post(), 0);
    const std::vector<std::string> lines = GoodBatch();
    // Header 1, the ACK of its answer, header 2 and two details, the trailer, the ACK of its answer, DLE EOT.
    ASSERT_EQ(host.writes().size(), 8u);
    // Indexes of the five records among the eight writes; 1, 6 and 7 are the poster's own control
    // replies.
    const std::vector<std::size_t> at = {0, 2, 3, 4, 5};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string body = kStxByte + lines[i] + kEtxByte;
        EXPECT_EQ(host.writes()[at[i]], body + static_cast<char>(cr::ComputeLrc(body)));
    }
    EXPECT_EQ(host.writes()[1], kAck);
    EXPECT_EQ(host.writes()[6], kAck);
    EXPECT_EQ(host.writes()[7], kDleEot);
}

TEST_F(PaymentechPoster, ARefusedHeaderStopsTheBatchAsAPostedBatchNumber) {
    // The identifier is only read from the trailer's answer: a refused header always reads so.
    WriteDeposit(GoodBatch());
    // Code 902 in a trailer answer would give result 4; in the header's answer it gives 3, with
    // "(Duplicate Batch)" put before the text.
    host.Send(kEnq).Reply(Answer('E', "902", "HEADER REFUSED"));
    EXPECT_EQ(Post(), 3);
    EXPECT_EQ(host.writes().size(), 2u);  // header 1 and the ACK of its answer
    EXPECT_EQ(LogLines(), std::vector<std::string>{"DEPOSIT FAILED 0998     2     123.45 ************ "
                                                   "(Duplicate Batch) E 902 <HEADER REFUSED>"});
}

TEST_F(PaymentechPoster, AHostThatAnswersNothingIsABrokenCall) {
    WriteDeposit(GoodBatch());
    // All five records are acknowledged but no answer block follows, so the log can report 5 of 5
    // sent while the result is still 2.
    for (int i = 0; i < 5; ++i) host.Send(kEnq).Reply(kAck);
    EXPECT_EQ(Post(), 2);
    EXPECT_EQ(LogLines(), std::vector<std::string>{
                              "DEPOSIT FAILED 0998     2     123.45 ************ 5 of 5 Records Sent"});
    // This test stores no number beforehand, so "<missing>" shows that the failed call did not
    // create one.
    EXPECT_EQ(NextBatchNbr(), "<missing>");
}

TEST_F(PaymentechPoster, NoIncKeepsTheNextBatchNumber) {
    ASSERT_TRUE(registry.write_string(cr::kCreditAuthKey, "Next Batch Nbr", "5"));
    // With the increment on, accepted batch 41 would store 42.
    env.increment_batch = false;
    WriteDeposit(GoodBatch("000041"));
    ScriptBatch(host, kHeaderOk, Answer('A', "000", "OK"));
    EXPECT_EQ(Post(), 0);
    EXPECT_EQ(NextBatchNbr(), "5");
}

TEST_F(PaymentechPoster, FileChecksFailBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string line;
    };
    // The amount is nine characters in a ten-character field, so position 63 stays blank; "10.5"
    // is still read as 10 dollars 50 and logged as 10.50.
    const std::string h1 = Header1("000041", "     2", "     10.5");
    const std::string fields = "0041     2      10.50 ************ ";
    // Apart from the extra-line case, the line counts agree with the header, so the named fault
    // alone decides: five lines for count 2, three for count 0. Without header 1 there are no
    // fields to log, hence "****" and zeros. An empty deposit is logged as DEPOSIT OK but still
    // returns 1, which keeps it from being posted.
    const std::vector<Case> cases = {
        {"no header 1",
         {Header2(), Detail(), Detail(), Detail(), Trailer()},
         "DEPOSIT FAILED ****     0       0.00 ************ Missing Batch Header 1 Record"},
        {"no header 2",
         {h1, Detail(), Detail(), Detail(), Trailer()},
         "DEPOSIT FAILED " + fields + "Missing Batch Header 2 Record"},
        {"18-character trailer",
         {h1, Header2(), Detail(), Detail(), Trailer() + " "},
         "DEPOSIT FAILED " + fields + "Missing Batch Trailer Record"},
        {"one line too many",
         {h1, Header2(), Detail(), Detail(), Detail(), Trailer()},
         "DEPOSIT FAILED " + fields + "Bad Trailer Tran Count"},
        {"no transactions",
         {Header1("000041", "     0", "      0.00"), Header2(), Trailer()},
         "DEPOSIT OK     0041     0       0.00 ************ Empty Deposit File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(log.file());
        WriteDeposit(c.lines);
        CPostPmtBatch poster(env);
        EXPECT_EQ(poster.ValidateBatch(), 1);
        EXPECT_EQ(LogLines(), std::vector<std::string>{c.line});
    }
}

TEST_F(PaymentechPoster, ADepositArchivedTenDaysAgoIsADuplicate) {
    WriteDeposit(GoodBatch("000041"));
    // Both archived files carry the same count and amount as the deposit but other batch numbers,
    // so the match doesn't depend on the batch number. Only the name's date (C, then YYMMDD)
    // separates them, and the log must name the recent one.
    Archive("C240213.001", GoodBatch("000039"));  // 31 days old: not compared
    Archive("C240305.001", GoodBatch("000040"));
    CPostPmtBatch poster(env);
    EXPECT_EQ(poster.ValidateBatch(), 4);
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{
                  "DEPOSIT FAILED 0041     2     123.45 ************ Duplicate Amt In: C240305.001"});
}

TEST_F(PaymentechPoster, TheWritersFilePassesTheCheck) {
    pmt::PmtHeader header;
    header.client_nbr = "0001";
    header.merchant_nbr = "700000001234";
    header.terminal_nbr = "001";
    header.batch_number = 42;
    header.transaction_count = 1;
    header.net_cents = 1234;
    // A named string, so the pointer from c_str() stays valid until the detail line is built.
    const std::string charge(128, ' ');
    pmt::PmtDetail sale;
    sale.charge = charge.c_str();
    sale.sequence = 1;
    sale.amount_cents = 1234;
    // Ties the writer's layout to the poster's: one transaction makes four lines, 1 + 3. If either
    // side moves a column, this test fails.
    WriteDeposit({pmt::HeaderLine(header, "51"), pmt::HeaderLine(header, "54"),
                  pmt::CreditCardLine(sale, "002", 42), pmt::TrailerLine(2)});
    CPostPmtBatch poster(env);
    EXPECT_EQ(poster.ValidateBatch(), 0);
    EXPECT_EQ(poster.batch_number(), "000042");
    // The count comes back without its padding, while batch and amount keep their leading zeros:
    // 1234 cents reads "0000012.34".
    EXPECT_EQ(poster.transaction_count(), "1");
    EXPECT_EQ(poster.amount(), "0000012.34");
}

}  // namespace paymentech_cases
}  // namespace pos::batch::poster_test
