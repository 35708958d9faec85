// The rules of the Paymentech writer one at a time: which charges qualify, how the journal search
// finds a response and what it takes from it, the card type codes, the sequence numbers, and the
// failures that leave no deposit file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "batchtools/paymentech/pmt_card_type.h"
#include "batchtools/paymentech/tests/pmt_test_records.h"
#include "platform/testsupport/fault_fs.h"

namespace pos::batch::pmt_test {
namespace {

// With no charge let through, the header still goes out with count 0 and amount 0, and the trailer
// takes number 1, the detail count plus one.
const std::string kEmptyBatch = UnframedFile("     0", "0000000.00", {}, "001");

// One edit to an otherwise qualifying sale: `text` overwrites the record from byte `at`.
struct ExclusionCase {
    const char* name;
    std::size_t at;
    const char* text;
};

class FirstPassExclusion : public ::testing::TestWithParam<ExclusionCase> {};

// Each change alone makes the 12.50 sale fail the first pass: an empty batch, trailer 1.
TEST_P(FirstPassExclusion, LeavesAnEmptyBatch) {
    const ExclusionCase& c = GetParam();
    Rec charge = Charge(kVisa, "   12.50");
    charge.at(c.at, c.text);
    WriterRun writer;
    const Outcome o = writer.Run({QueueHeaderRecord(), charge.b, FillRecord()}, {});
    EXPECT_EQ(o.deposit, kEmptyBatch);
    // A return of 1 is no count of details: an empty batch gives it here, and 1000 charges give it
    // in WrapAfter999.
    EXPECT_EQ(o.returned, 1);
}

// `Charge` writes its second amount, four blanks and "0.00", from byte 61, so the point stands at
// 66 and a "0" there destroys it. "9g" covers two bytes: the "9" lands on 29 while byte 30, which
// had to be "9", becomes "g".
INSTANTIATE_TEST_SUITE_P(
    Rules, FirstPassExclusion,
    ::testing::Values(ExclusionCase{"NotACharge", 8, "5"}, ExclusionCase{"Voided", 29, "V"},
                      ExclusionCase{"OtherProcessor", 30, "8"}, ExclusionCase{"NoPointAt66", 66, "0"},
                      ExclusionCase{"NotAuthorized", 79, "5"}, ExclusionCase{"Refused", 82, "RRRRRR"},
                      ExclusionCase{"StoredValueMarkedNine", 29, "9g"}),
    [](const auto& info) { return std::string(info.param.name); });

// `entry` and `chars` are what the detail line must show: the entry code and the three response
// characters, "000" when no response matches.
struct JournalCase {
    const char* name;
    std::vector<std::string> before;  // records between the queue header and the sale
    std::vector<std::string> after;   // records between the sale and the fill
    std::string entry;
    std::string chars;
};

// The characters go to bytes 106-108, where a response of type "MC" carries them;
// ResponseCharacters covers the types that keep them elsewhere.
Rec McResponse(const std::string& approval, const std::string& chars) {
    Rec r = Response(approval, "MC");
    r.at(106, chars);
    return r;
}

// Together the rows fix the search as running backwards from the sale. It stops at a request with
// the sale's card and compares the approval of the response right behind it. On a mismatch it goes
// on to earlier requests: with 123456/AAA followed by 999999/BBB, the nearer pair is rejected and
// AAA is taken.
std::vector<JournalCase> JournalCases() {
    const std::string req = Request(kVisa).b;
    return {
        {"NearestMatchWins",
         {req, McResponse("123456", "AAA").b, req, McResponse("123456", "BBB").b},
         {},
         "01",
         "BBB"},
        {"OtherApprovalSendsTheSearchOn",
         {req, McResponse("123456", "AAA").b, req, McResponse("999999", "BBB").b},
         {},
         "01",
         "AAA"},
        {"OnlyTheFirstResponseAfterARequestIsCompared",
         {req, McResponse("999999", "BBB").b, McResponse("123456", "AAA").b},
         {},
         "01",
         "000"},
        {"ResponseBehindTheSaleIsNotRead", {req}, {McResponse("123456", "AAA").b}, "01", "000"},
        {"RequestOfAnotherCard", {Request(kMaster).b, McResponse("123456", "AAA").b}, {}, "01", "000"},
        {"BlankResponseCharactersBecomeZeros", {req, McResponse("123456", "   ").b}, {}, "01", "000"},
    };
}

class JournalSearch : public ::testing::TestWithParam<JournalCase> {};

TEST_P(JournalSearch, TakesTheMatchedResponsesCharacters) {
    const JournalCase& c = GetParam();
    // The queue header fills record 1, which the search leaves out, so the records in `before`
    // start at record 2 and can be found.
    std::vector<std::string> records = {QueueHeaderRecord()};
    records.insert(records.end(), c.before.begin(), c.before.end());
    records.push_back(Charge(kVisa, "   12.50").b);
    records.insert(records.end(), c.after.begin(), c.after.end());
    records.push_back(FillRecord());
    WriterRun writer;
    const Outcome o = writer.Run(records, {});
    // The sale is deposited whether or not a response matched; a failed search changes just the
    // three characters. One detail gives trailer number 002.
    EXPECT_EQ(o.deposit, UnframedFile("     1", "0000012.50", {VisaSaleLine(c.entry, c.chars)}, "002"));
}

INSTANTIATE_TEST_SUITE_P(Rules, JournalSearch, ::testing::ValuesIn(JournalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Record 1 is never searched: a request standing there is not found.
TEST(JournalSearchBounds, RecordOneIsNotSearched) {
    // The queue header is left out on purpose, which puts the request in record 1. Card and
    // approval both match the sale, so its position alone explains the "000".
    WriterRun writer;
    const Outcome o = writer.Run(
        {Request(kVisa).b, McResponse("123456", "AAA").b, Charge(kVisa, "   12.50").b, FillRecord()}, {});
    EXPECT_EQ(o.deposit, UnframedFile("     1", "0000012.50", {VisaSaleLine("01", "000")}, "002"));
}

struct ResponseTypeCase {
    const char* type;
    std::size_t at;  // where the characters stand in the response
    const char* chars;
};

class ResponseCharacters : public ::testing::TestWithParam<ResponseTypeCase> {};

// The sale stays a Visa and its line still says "VI", so the place read must follow the type in
// the response, not the card of the charge.
TEST_P(ResponseCharacters, ComeFromTheBytesOfTheResponsesCardType) {
    const ResponseTypeCase& c = GetParam();
    Rec response = Response("123456", c.type);
    response.at(c.at, c.chars);
    WriterRun writer;
    const Outcome o = writer.Run(
        {QueueHeaderRecord(), Request(kVisa).b, response.b, Charge(kVisa, "   12.50").b, FillRecord()}, {});
    EXPECT_EQ(o.deposit, UnframedFile("     1", "0000012.50", {VisaSaleLine("01", "K7Z")}, "002"));
}

// Two layouts are covered: DC, DB, JC and MC hold the characters at 106, DS and AX at 85. Reading
// the wrong place would miss "K7Z".
INSTANTIATE_TEST_SUITE_P(
    Rules, ResponseCharacters,
    ::testing::Values(ResponseTypeCase{"DC", 106, "K7Z"}, ResponseTypeCase{"DB", 106, "K7Z"},
                      ResponseTypeCase{"JC", 106, "K7Z"}, ResponseTypeCase{"MC", 106, "K7Z"},
                      ResponseTypeCase{"DS", 85, "K7Z"}, ResponseTypeCase{"AX", 85, "K7Z"}),
    [](const auto& info) { return std::string(info.param.type); });

// `kind` is written to byte 35 of the charge, where "d" and "g" outrank the card number.
struct CardTypeCase {
    const char* card;
    const char* kind;
    const char* code;
};

class CardType : public ::testing::TestWithParam<CardTypeCase> {};

// Calls the code lookup on the bare record, so no charge file or journal takes part.
TEST_P(CardType, FollowsThePrefixTable) {
    Rec charge = Charge(GetParam().card, "   12.50");
    charge.at(35, GetParam().kind);
    EXPECT_EQ(pmt::CardTypeCode(charge.b.data()), GetParam().code);
}

// Neighbouring prefixes mark the borders: 389 is CB but 388 is DC, and 353 is JC while 359 belongs
// to no range. A number outside the ranges yields its own first three digits, hence "359" and
// "500". The last two rows carry a Visa number, yet "d" makes it DB and "g" makes it SV.
INSTANTIATE_TEST_SUITE_P(
    Rules, CardType,
    ::testing::Values(
        CardTypeCase{"4000000000000002", " ", "VI"}, CardTypeCase{"4999999999999999", " ", "VI"},
        CardTypeCase{"5100000000000008", " ", "MC"}, CardTypeCase{"5999000000000001", " ", "MC"},
        CardTypeCase{"341111111111111", " ", "AX"}, CardTypeCase{"371449635398431", " ", "AX"},
        CardTypeCase{"38912345678901", " ", "CB"}, CardTypeCase{"6011000000000004", " ", "DS"},
        CardTypeCase{"30012345678901", " ", "DC"}, CardTypeCase{"36000000000008", " ", "DC"},
        CardTypeCase{"38812345678901", " ", "DC"}, CardTypeCase{"3088000000000017", " ", "JC"},
        CardTypeCase{"3530111333300000", " ", "JC"}, CardTypeCase{"3590000000000000", " ", "359"},
        CardTypeCase{"5000000000000000", " ", "500"}, CardTypeCase{"4111111111111111", "d", "DB"},
        CardTypeCase{"4111111111111111", "g", "SV"}));

// After 999 the detail sequence starts again at 1, and the trailer's number (count + 1) past 999
// is 1 as well; the header still counts every line.
TEST(SequenceNumbers, WrapAfter999) {
    // One more charge than the three-digit sequence can number: 1000 sales of 1.00 make count 1000
    // and amount 1000.00 in the header.
    std::vector<std::string> records = {QueueHeaderRecord()};
    for (int i = 0; i < 1000; ++i) records.push_back(Charge(kVisa, "    1.00").b);
    records.push_back(FillRecord());
    WriterRun writer;
    const Outcome o = writer.Run(records, {});
    EXPECT_EQ(o.returned, 1);
    EXPECT_EQ(o.transaction_count, 1);
    const std::string h = HeaderLine("51", "  1000", "0001000.00");
    EXPECT_EQ(o.deposit.substr(0, h.size()), h);
    // The detail's own sequence is blank filled ("  1"), while its addendum repeats the number
    // zero filled ("001"), so the two are looked for in different forms.
    const std::string line999 = "000999F0000000001A02" + kVisa + FS + "1226" + "00001.00";
    const std::string line1000 = "000  1F0000000001A02" + kVisa + FS + "1226" + "00001.00";
    // The leading CRLF ties the match to the start of a line.
    EXPECT_NE(o.deposit.find(CRLF + line999), std::string::npos);
    EXPECT_NE(o.deposit.find(CRLF + line1000), std::string::npos);
    EXPECT_NE(o.deposit.find("002"
                             "  7"
                             "999"
                             "02"),
              std::string::npos);
    // The trailer would be 1001. Wrapped the way the details are, that would be 2, but the
    // expected number is 001: past 999 the trailer restarts at 1 whatever the count.
    const std::string tail =
        "002"
        "  7"
        "001"
        "02"
        "00000.00"
        "00000012" +
        RS + CRLF + "000001F0000000055" + CRLF;
    // Stops the test on a short file, where the unsigned subtraction below would wrap and `substr`
    // would throw.
    ASSERT_GE(o.deposit.size(), tail.size());
    EXPECT_EQ(o.deposit.substr(o.deposit.size() - tail.size()), tail);
}

// Binary mode keeps the CRLF as written on every platform. The stream is a temporary, so the file
// is flushed and closed before the writer runs.
void WriteOlderBatch(const std::filesystem::path& path) {
    std::ofstream(path, std::ios::binary) << "older batch\r\n";
}

// A credit card line needs the "002" or "004" addendum; under another code the batch fails
// whole rather than leaving the charge out of the deposit.
TEST(Failures, CreditCardUnderAnIndustryWithoutLayout) {
    Settings other;
    other.industry = "000";
    WriterRun writer;
    WriteOlderBatch(writer.deposit_path());  // goes too
    const Outcome o = writer.Run({QueueHeaderRecord(), Charge(kVisa, "   12.50").b, FillRecord()}, other);
    EXPECT_EQ(o.returned, -1);
    EXPECT_EQ(o.transaction_count, -1);
    EXPECT_FALSE(o.deposit_exists);
}

// Calls the writer directly, since `Run` would first create the charge file this test needs
// absent.
TEST(Failures, ChargeFileMissing) {
    WriterRun writer;
    BatchRun run;
    run.input_name = (writer.site().path() / "NOSUCH.QUE").string();
    // An industry code with a layout, so the failure tested above cannot be the cause of this one.
    run.config.paymentech.industry_code = "002";
    // No charge file read, no deposit file touched: an older one stays as it was.
    WriteOlderBatch(writer.deposit_path());
    platform::FixedClock clock(1734264000);
    EXPECT_EQ(CreatePaymentechBatch(run, WriterEnv{platform::default_fs(), writer.deposit_path(), clock}),
              -1);
    EXPECT_EQ(run.transaction_count, -1);
    EXPECT_EQ(testsupport::read_file(writer.deposit_path()), "older batch\r\n");
}

// The first header line is 96 characters plus CRLF, 98 bytes, so a limit of 100 falls two bytes
// into the second header, when part of the deposit is already written.
TEST(Failures, WriteFailingMidFileLeavesNoDepositFile) {
    testsupport::FaultFileSystem fs;
    fs.only_names("Credit");
    fs.fail_after_bytes(100);
    WriterRun writer;
    const Outcome o = writer.Run({QueueHeaderRecord(), Charge(kVisa, "   12.50").b, FillRecord()}, {}, fs);
    EXPECT_EQ(o.returned, -1);
    EXPECT_EQ(o.transaction_count, -1);
    EXPECT_FALSE(o.deposit_exists);
    // Checking the deposit path alone would miss a partial file under another name, so nothing but
    // the charge file may remain in the directory.
    for (const auto& entry : std::filesystem::directory_iterator(writer.site().path())) {
        EXPECT_EQ(entry.path().filename(), "CHARGE.QUE") << "left behind: " << entry.path();
    }
}

}  // namespace
}  // namespace pos::batch::pmt_test
