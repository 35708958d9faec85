// Credit.Dat of the NDC service, compared byte for byte with files written out by hand from the
// batch header, block header and transaction layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batchtools/ndc/tests/ndc_test_records.h"
#include "platform/testsupport/fault_fs.h"

namespace pos::batch::ndc_test {
namespace {

// A sale of `amount` text whose byte 106 is "1": filled from the charge alone.
std::string UnsearchedSale(const std::string& card, const std::string& amount, const std::string& approval) {
    // With byte 106 at "1" the transaction type V1 comes out as "183040" and V8 to V10 as "0000",
    // "0000", "000". The amount text is padded to eight characters, as in "    1.00".
    return WithByte(Charge(card, amount, approval), 106, "1").b;
}

// One charge file and the whole deposit file it must give. The test compares the bytes in one
// piece, so a changed separator fails a case just as a wrong value does.
struct FileCase {
    const char* name;
    std::vector<std::string> records;
    Settings settings;
    // Transactions written, not charges read: a sale of 0.00 is left out of it. 0 is a successful
    // run with nothing to deposit, while a failed run gives -1.
    int count;
    std::string expected;
};

// Parameterized tests show a case by its name, not its bytes.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

// The cases put the queue header first and the fill record last. Records behind the fill record
// are not read, so the charges of a new case belong between the two.
std::vector<FileCase> FileCases() {
    const std::string head = QueueHeaderRecord();
    const std::string fill = FillRecord();
    std::vector<FileCase> cases;

    // A batch without transactions still gets its header, with empty counts and totals but a "0"
    // transaction count, and one final block line numbered 1.
    cases.push_back({"NoTransaction",
                     {head, fill},
                     {},
                     0,
                     File(Header("", "", "", "", "0"), {Block("A80000", "1", {})})});

    // The Visa sale finds its exchange; the MasterCard sale finds the same request, whose answer
    // approved another code, and keeps its own values; the credit has no exchange either.
    cases.push_back(
        {"TwoSalesAndACreditOnOneFinalLine",
         Records({{head},
                  Exchange(SwipedPurchase(kVisa, "1234"), Approval("111111", "1234")),
                  {Charge(kVisa, "   12.34", "111111").b, Charge(kMaster, "    5.00", "222222").b,
                   Charge(kMaster, "   -3.00", "333333").b, fill}}),
         {},
         3,
         File(
             Header("2", "1734", "1", "300", "3"),
             {Block("A80000", "1",
                    {"003000,200100200000,4111111111111111,1226,1234,00,1234,R3,R2,000,111111,121524123059,"
                     "241215,R10,a5,R6,A1,,,,R12",
                     "003000,200100200000,5499999999999999,1226,500,00,500,0000,0000,000,222222,241215123000,"
                     "241215,,,,,,,,",
                     "203040,200100200000,5499999999999999,1226,300,00,300,0000,0000,000,333333,241215123000,"
                     "241215,,,,,,,,"})})});

    {
        // Takes whole units only, since "00" is appended for the cents: "3" gives "300" in both V5
        // and V7. V12 and V13 run together as "241215123000". The eight closing commas cover V15
        // to V23, nine empty values, because V17 has no comma of its own.
        auto sale = [](const std::string& units) {
            return "183040,200100200000,4111111111111111,1226," + units + "00,00," + units +
                   "00,0000,0000,000,123456,241215123000,241215,,,,,,,,";
        };
        // A line has three slots, so the fourth sale opens block 2. The block header ends in 1
        // while another line follows and in 0 on the last. The sales total is 100 + 200 + 300 +
        // 400 = "1000".
        cases.push_back(
            {"FourTransactionsOnTwoLines",
             {head, UnsearchedSale(kVisa, "    1.00", "123456"), UnsearchedSale(kVisa, "    2.00", "123456"),
              UnsearchedSale(kVisa, "    3.00", "123456"), UnsearchedSale(kVisa, "    4.00", "123456"), fill},
             {},
             4,
             File(Header("4", "1000", "", "", "4"), {Block("A80001", "1", {sale("1"), sale("2"), sale("3")}),
                                                     Block("A80000", "2", {sale("4")})})});
    }

    // Amount 0.00 gets no transaction, and so counts in the header neither.
    cases.push_back({"ZeroAmountCountsNowhere",
                     {head, UnsearchedSale(kVisa, "    0.00", "123456"),
                      UnsearchedSale(kVisa, "    0.05", "123456"), fill},
                     {},
                     1,
                     File(Header("1", "5", "", "", "1"),
                          {Block("A80000", "1",
                                 {"183040,200100200000,4111111111111111,1226,05,00,05,0000,0000,000,123456,"
                                  "241215123000,241215,,,,,,,,"})})});

    // V17 is written as "d" and the invoice directly behind V16, without a comma. V16 is empty
    // here, so "d001234" seems to fill its place.
    cases.push_back(
        {"AmexInvoiceAfterV16",
         {head, UnsearchedSale(kAmex, "   25.00", "444444"), fill},
         {},
         1,
         File(Header("1", "2500", "", "", "1"),
              {Block("A80000", "1",
                     {"183040,200100200000,371449635398431,1226,2500,00,2500,0000,0000,000,444444,"
                      "241215123000,241215,,d001234,,,,,,"})})});

    {
        // With this setting the American Express sale is missing from the header too: one sale and
        // "750", not two and "3250".
        Settings split;
        split.split_deposit = 1;
        cases.push_back(
            {"AmexDepositedApart",
             {head, UnsearchedSale(kAmex, "   25.00", "444444"), UnsearchedSale(kVisa, "    7.50", "123456"),
              fill},
             split,
             1,
             File(Header("1", "750", "", "", "1"),
                  {Block("A80000", "1",
                         {"183040,200100200000,4111111111111111,1226,750,00,750,0000,0000,000,123456,"
                          "241215123000,241215,,,,,,,,"})})});
    }

    {
        // Authorized directly with American Express: the exchange beside it is not this one's.
        Settings dial;
        // The journaled exchange agrees with the charge in card, amount and approval code, so only
        // this setting keeps it from being used. Were it searched, V8 and V9 would be "R3" and
        // "R2" instead of "0000". Unlike with split_deposit, the sale stays in the file.
        dial.split_dial = 1;
        cases.push_back(
            {"AmexSplitDialIsNotSearched",
             Records({{head},
                      Exchange(SwipedPurchase(kAmex, "2500", false), Approval("444444", "2500")),
                      {Charge(kAmex, "   25.00", "444444").b, fill}}),
             dial, 1,
             File(Header("1", "2500", "", "", "1"),
                  {Block("A80000", "1",
                         {"003000,200100200000,371449635398431,1226,2500,00,2500,0000,0000,000,444444,"
                          "241215123000,241215,,d001234,,,,,,"})})});
    }

    {
        // Voided, marked "C" at 44, never deposited, not authorized, no point at 66, not a charge.
        const Rec sale = Charge(kVisa, "    9.00", "123456");
        // Each record departs from a good sale of 9.00 in a single field, so one rule alone must
        // reject it; a rule that stopped working would raise the count above 0. Byte 66 is the
        // decimal point of the second amount, whose eight characters start at 61.
        cases.push_back({"ChargesThatDoNotQualify",
                         {head, WithByte(sale, 29, "V").b, WithByte(sale, 44, "C").b,
                          Charge(kVisa, "    9.00", "RRRRRR").b, WithByte(sale, 79, "5").b,
                          WithByte(sale, 66, ",").b, WithByte(sale, 8, "2").b, fill},
                         {},
                         0,
                         File(Header("", "", "", "", "0"), {Block("A80000", "1", {})})});
    }
    return cases;
}

class NdcFile : public testing::TestWithParam<FileCase> {};

TEST_P(NdcFile, IsWrittenAsTheLayoutSays) {
    const FileCase& c = GetParam();
    WriterRun writer;
    const Outcome o = writer.Run(c.records, c.settings);
    // The count is reported twice, as the return value and in the run's transaction_count, and the
    // two must agree.
    EXPECT_EQ(o.returned, c.count);
    EXPECT_EQ(o.transaction_count, c.count);
    EXPECT_EQ(o.deposit, c.expected);
}

// The case names become part of the test names, so googletest needs them unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, NdcFile, testing::ValuesIn(FileCases()),
                         [](const testing::TestParamInfo<FileCase>& i) { return i.param.name; });

// Calls CreateNdcBatch directly, because the input name must point to a file that was never
// created. The result is -1 rather than 0, which keeps a missing charge file apart from an empty
// batch.
TEST(NdcFileFailure, WithoutChargeFileNothingIsWritten) {
    WriterRun writer;
    BatchRun run;
    run.input_name = (writer.site().path() / "NOQUEUE.QUE").string();
    platform::FixedClock clock(1734264000);
    const WriterEnv env{platform::default_fs(), writer.deposit_path(), clock};
    EXPECT_EQ(CreateNdcBatch(run, env), -1);
    EXPECT_EQ(run.transaction_count, -1);
    EXPECT_FALSE(std::filesystem::exists(writer.deposit_path()));
}

// The fault is limited to names with "Credit", so that it strikes the deposit file and not the
// charge file the test needs as input. It has to be set before Run. The sale would otherwise give
// a count of 1, so -1 and the absent file both come from the failed write.
TEST(NdcFileFailure, AFailedWriteLeavesNoDepositFile) {
    testsupport::FaultFileSystem fs;
    fs.only_names("Credit");
    fs.fail_after_writes(0);
    WriterRun writer;
    const Outcome o =
        writer.Run({QueueHeaderRecord(), UnsearchedSale(kVisa, "    1.00", "123456"), FillRecord()}, {}, fs);
    EXPECT_EQ(o.returned, -1);
    EXPECT_EQ(o.transaction_count, -1);
    EXPECT_FALSE(o.deposit_exists);
}

}  // namespace
}  // namespace pos::batch::ndc_test
