// Credit.Dat of the NOVA service, compared byte for byte with files written out by hand from the
// header, detail and trailer layouts and the transaction record table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batchtools/nova/tests/nova_test_records.h"
#include "platform/testsupport/fault_fs.h"

namespace pos::batch::nova_test {
namespace {

const std::string kVisa = "4111111111111111";
const std::string kMaster = "5500000000000004";
const std::string kAmex = "378282246310005";

// The line prefix of this site ("ZK", "R", "123456") with `terminal`, for the line kind given.
std::string Prefix(const std::string& kind, const std::string& terminal) {
    return "@ENV0000" + kind + "0NBZKVRT 123456" + terminal + FS;
}

struct FileCase {
    const char* name;
    std::vector<std::string> records;
    // Header: record count, net, second amounts; trailer: record count, sum, net (date 0315).
    std::string count, net, seconds, sum;
    std::vector<std::string> details;  // the records after the detail prefix, one entry a line
    int transactions;
    std::string terminal = "0001";
    int amex_split_deposit = 0;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

std::string ExpectedFile(const FileCase& c) {
    std::vector<std::string> lines = {Prefix("92", c.terminal) + FS + c.count + FS + c.net + FS + c.seconds};
    for (const std::string& d : c.details) lines.push_back(Prefix("94", c.terminal) + d);
    lines.push_back(Prefix("96", c.terminal) + FS + "0315" + FS + c.count + FS + c.sum + FS + c.net);
    return CrLfLines(lines);
}

// A swiped Visa sale of 12.50 with a tip of 2.00, authorized for 14.50, and its answer.
const std::string kVisaRequest = RequestText("00", kVisa + "=2612101123456789", "1450");
const std::string kVisaAnswer = AnswerText("654321", 'X', 'M', "K7", "XYZ~");
const std::string kVisaMatched = Tx({"5", "0314", "1402", "0", "X", "M", " ", "@", kVisa + "=2612=XYZ", "1",
                                     "654321", "  1200000000", "1250", "1450", "K7"});
// The same sale from the charge alone: no journal answer, so N14 is N13.
const std::string kVisaUnmatched = Tx(
    {"5", "0314", "1402", "0", "9", " ", " ", "@", kVisa + "=1226", "1", "654321", "", "1250", "1250", ""});

std::vector<FileCase> Cases() {
    const std::string head = QueueHeaderRecord(), fill = FillRecord();
    const std::string visa_sale = Charge(kVisa, "   12.50", "    2.00").b;
    std::vector<FileCase> cases;

    cases.push_back({"NoQualifyingCharge", {head, fill}, "2", "0", "0", "0", {}, 0});

    // A voided charge, one marked "C" at 44, a refused one, one without "6" at 79 and one
    // without the point at 66 are no part of the job.
    cases.push_back(
        {"ChargesLeftOut",
         {head, WithByte(Charge(kVisa, "   12.50"), 29, "V").b,
          WithByte(Charge(kVisa, "   12.50"), 44, "C").b, Charge(kVisa, "   12.50", "    0.00", "RRRRRR").b,
          WithByte(Charge(kVisa, "   12.50"), 79, "5").b, WithByte(Charge(kVisa, "   12.50"), 66, "0").b,
          fill},
         "2",
         "0",
         "0",
         "0",
         {},
         0});

    // A credit of 5.00 (never searched) carries no second amount: N14 is its whole amount. Its
    // tip still counts in the header's second amounts.
    cases.push_back({"Credit",
                     {head, WithByte(Charge(kVisa, "   -5.00", "    1.00"), 106, "1").b, fill},
                     "3",
                     "-500",
                     "100",
                     "500",
                     {Tx({"6", "0314", "1402", "0", "9", " ", " ", "@", kVisa + "=1226", "1", "654321", "",
                          "500", "500", ""})},
                     1});

    cases.push_back({"SaleWithoutJournalMatch",
                     {head, visa_sale, fill},
                     "3",
                     "1250",
                     "200",
                     "1250",
                     {kVisaUnmatched},
                     1});

    // Byte 106 "1": no search; N5 "E" and N14 the amount less the tip.
    cases.push_back({"SaleNeverSearched",
                     {head, Request(kVisaRequest), Response(kVisaAnswer),
                      WithByte(Charge(kVisa, "   12.50", "    2.00"), 106, "1").b, fill},
                     "3",
                     "1250",
                     "200",
                     "1250",
                     {Tx({"5", "0314", "1402", "0", "E", " ", " ", "@", kVisa + "=1226", "1", "654321", "",
                          "1250", "1050", ""})},
                     1});

    cases.push_back({"JournalMatch",
                     {head, Request(kVisaRequest), Response(kVisaAnswer), visa_sale, fill},
                     "3",
                     "1250",
                     "200",
                     "1250",
                     {kVisaMatched},
                     1});

    // The exchange may stand behind the charge: the search goes on forward.
    cases.push_back({"JournalMatchAfterTheCharge",
                     {head, visa_sale, Request(kVisaRequest), Response(kVisaAnswer), fill},
                     "3",
                     "1250",
                     "200",
                     "1250",
                     {kVisaMatched},
                     1});

    // Keyed (107 "2"): N4 "2", and the answer's text after its fourth backslash stays out of N9.
    cases.push_back({"KeyedSale",
                     {head, Request(RequestText("01", kVisa + "=1226", "1250")), Response(kVisaAnswer),
                      WithByte(Charge(kVisa, "   12.50"), 107, "2").b, fill},
                     "3",
                     "1250",
                     "0",
                     "1250",
                     {Tx({"5", "0314", "1402", "2", "X", "M", " ", "@", kVisa + "=1226", "1", "654321",
                          "  1200000000", "1250", "1250", "K7"})},
                     1});

    // The nearest request is another card's and is passed over, as is that card's answer.
    cases.push_back({"OtherCardsRequestPassedOver",
                     {head, Request(kVisaRequest), Request(RequestText("00", kMaster + "=2612101", "900")),
                      Response(AnswerText("222222", 'Q', 'Q', "Q1", "QQ~")), Response(kVisaAnswer),
                      Request(RequestText("00", kMaster + "=2612101", "900")), visa_sale, fill},
                     "3",
                     "1250",
                     "200",
                     "1250",
                     {kVisaMatched},
                     1});

    // A void's request (code "02") for the same card is no candidate.
    cases.push_back({"RequestCodeNotDeposited",
                     {head, Request(kVisaRequest), Response(kVisaAnswer),
                      Request(RequestText("02", kVisa + "=2612101", "1250")),
                      Response(AnswerText("654321", 'Q', 'Q', "Q1", "QQ~")), visa_sale, fill},
                     "3",
                     "1250",
                     "200",
                     "1250",
                     {kVisaMatched},
                     1});

    // The nearest request for the card has no answer with the charge's approval code: the
    // charge's own data, though an older exchange would have matched.
    cases.push_back({"FirstMatchingRequestDecides",
                     {head, Request(kVisaRequest), Response(kVisaAnswer), Request(kVisaRequest),
                      Response(AnswerText("999999", 'X', 'M', "K7", "XYZ~")), visa_sale, fill},
                     "3",
                     "1250",
                     "200",
                     "1250",
                     {kVisaUnmatched},
                     1});

    // An American Express card deposited apart and a charge of 0.00 get no detail and are not
    // in the header's count, but are transactions of the job.
    {
        FileCase c{
            "AmexApartAndZeroAmount",
            {head, Charge(kAmex, "   30.00", "    5.00").b, Charge(kMaster, "    0.00").b, visa_sale, fill},
            "3",
            "1250",
            "200",
            "1250",
            {kVisaUnmatched},
            3,
            "0001",
            1};
        cases.push_back(c);
    }

    // Five sales of 58 characters: a fourth would make the first line 262 long.
    {
        std::vector<std::string> records = {head};
        std::string r[6];
        for (int i = 1; i <= 5; ++i) {
            records.push_back(Charge(kVisa, "   12.50").b);
            r[i] = Tx({"5", "0314", "1402", "0", "9", " ", " ", "@", kVisa + "=1226", std::to_string(i),
                       "654321", "", "1250", "1250", ""});
        }
        records.push_back(fill);
        cases.push_back(
            {"FiveSalesOnTwoLines", records, "7", "6250", "0", "6250", {r[1] + r[2] + r[3], r[4] + r[5]}, 5});
    }

    // A 12-character terminal number makes the prefix 38 long and three sales of 10000.00 (64
    // characters each) fill a line to exactly 230: the end allows it, a fourth sale does not.
    {
        std::string r[5];
        std::vector<std::string> three = {head}, four = {head};
        for (int i = 1; i <= 4; ++i) {
            r[i] = Tx({"5", "0314", "1402", "0", "9", " ", " ", "@", kVisa + "=1226", std::to_string(i),
                       "654321", "", "1000000", "1000000", ""});
            if (i <= 3) three.push_back(Charge(kVisa, "10000.00").b);
            four.push_back(Charge(kVisa, "10000.00").b);
        }
        three.push_back(fill);
        four.push_back(fill);
        cases.push_back({"LastLineOf230",
                         three,
                         "5",
                         "3000000",
                         "0",
                         "3000000",
                         {r[1] + r[2] + r[3]},
                         3,
                         "000000000001"});
        cases.push_back({"LineReaching230StartsANewLine",
                         four,
                         "6",
                         "4000000",
                         "0",
                         "4000000",
                         {r[1] + r[2], r[3] + r[4]},
                         4,
                         "000000000001"});
    }

    // A request longer than one journal record: its further data runs into the continuation
    // piece, which follows a record of another kind.
    {
        const std::string text = "*ANV0000000NBZKVRT 1234560000000000000001\\" + kVisa +
                                 "=26121011234567890123456\\1234567\\000\\  1200000000\\~0~";
        // 111 characters: the further data's last two "00" and what follows are piece 1.
        const std::string piece0 = text.substr(0, 105), piece1 = text.substr(105);
        cases.push_back({"RequestWithContinuation",
                         {head, Journal('1', '0', piece0).b, WithByte(Charge(kMaster, "    1.00"), 29, "V").b,
                          Journal('1', '1', piece1).b, Response(kVisaAnswer), visa_sale, fill},
                         "3",
                         "1250",
                         "200",
                         "1250",
                         {Tx({"5", "0314", "1402", "0", "X", "M", " ", "@", kVisa + "=2612=XYZ", "1",
                              "654321", "  1200000000", "1250", "1234567", "K7"})},
                         1,
                         "0000000000000001"});
    }
    return cases;
}

class NovaFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(NovaFile, EqualsTheLinesWrittenOut) {
    const FileCase& c = GetParam();
    WriterRun w;
    w.run.config.nova.terminal_nbr = c.terminal;
    w.run.config.amex_split_deposit = c.amex_split_deposit;
    w.WriteCharges(c.records);
    EXPECT_EQ(w.Write(), c.transactions);
    EXPECT_EQ(w.run.transaction_count, c.transactions);
    EXPECT_EQ(w.Deposit(), ExpectedFile(c));
}

INSTANTIATE_TEST_SUITE_P(Rows, NovaFile, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NovaFileFrame, HeaderTakesSettingsAtTheirWidths) {
    // A one-character vendor and a four-digit bank are right-aligned with blanks; only the
    // segment's first character and the whole terminal number go out.
    WriterRun w;
    w.run.config.nova.vendor_id = "Z";
    w.run.config.nova.bank_id = "1234";
    w.run.config.nova.market_segment = "G - Grocery";
    w.run.config.nova.terminal_nbr = "77";
    w.WriteCharges({QueueHeaderRecord(), FillRecord()});
    ASSERT_EQ(w.Write(), 0);
    EXPECT_EQ(w.Deposit().substr(0, 28), "@ENV0000920NB ZVGT   123477\x1c");
}

TEST(NovaFileFrame, PackingRowsFillTheirLines) {
    // The two rows above only test the limit when three of their records and the prefix make
    // exactly 230 characters.
    const std::string record = Tx({"5", "0314", "1402", "0", "9", " ", " ", "@", kVisa + "=1226", "1",
                                   "654321", "", "1000000", "1000000", ""});
    EXPECT_EQ(Prefix("94", "000000000001").size() + 3 * record.size(), 230u);
}

TEST(NovaFileFrame, EndsAtTheLastWholeRecordWithoutFill) {
    WriterRun w;
    w.WriteCharges(
        {QueueHeaderRecord(), Charge(kVisa, "   12.50").b, Charge(kVisa, "   12.50").b.substr(0, 100)});
    EXPECT_EQ(w.Write(), 1);
}

TEST(NovaFileFrame, MissingChargeFileFailsWithoutDepositFile) {
    WriterRun w;
    EXPECT_EQ(w.Write(), -1);
    EXPECT_EQ(w.run.transaction_count, -1);
    EXPECT_FALSE(w.DepositExists());
}

TEST(NovaFileFrame, FailedWriteLeavesNoDepositFile) {
    testsupport::FaultFileSystem fs;
    WriterRun w(fs);
    w.WriteCharges({QueueHeaderRecord(), Charge(kVisa, "   12.50").b, FillRecord()});
    fs.only_names("Credit");
    fs.fail_rename(true);
    EXPECT_EQ(w.Write(), -1);
    EXPECT_EQ(w.run.transaction_count, -1);
    EXPECT_FALSE(w.DepositExists());
}

}  // namespace
}  // namespace pos::batch::nova_test
