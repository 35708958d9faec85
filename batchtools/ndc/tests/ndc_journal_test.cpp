// Which journaled authorization a transaction takes its values from, and what it takes: the
// requests and answers are written as the credit program journals them (FS as a backslash, 105
// characters a record), the transactions written out by hand from the value table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batchtools/ndc/tests/ndc_test_records.h"

namespace pos::batch::ndc_test {
namespace {

// The Visa sale of 12.34 approved "111111", searched (byte 106 "0"), swiped (byte 107 "2").
const std::string kSale = Charge(kVisa, "   12.34", "111111").b;
const std::string kSaleHeader = Header("1", "1234", "", "", "1");
const std::string kMatched =
    "003000,200100200000,4111111111111111,1226,1234,00,1234,R3,R2,000,111111,121524123059,241215,R10,a5,R6,"
    "A1,,,,"
    "R12";
const std::string kChargeAlone =
    "003000,200100200000,4111111111111111,1226,1234,00,1234,0000,0000,000,111111,241215123000,241215,,,,,,,,";

// A keyed Visa purchase with an address: the card, then its expiry "2612" (skipped), then the
// amount; 118 characters, so the request goes into a record and a continuation.
const std::string kKeyedRequest =
    "*02PURCHASE REQ\\000123987654321012\\001173000\\200100700000\\4111111111111111\\2612\\1234\\\\aY\\123 "
    "MAIN "
    "STREET 12345\\a5\\\\\\\\\\";

// A return of 3.00: after the amount six empty pieces, then "a5".
const std::string kReturnRequest =
    "*02RETURN "
    "REQ\\000123987654321012\\001203000\\200100200000\\5499999999999999=2612101\\300\\\\\\\\\\\\\\a5\\\\\\\\";

std::string Unsearched() {
    Rec r = Charge(kVisa, "   12.34", "111111");
    r.at(106, "1");
    return r.b;
}

struct JournalCase {
    const char* name;
    std::vector<std::string> records;  // between the queue header and the fill record
    std::string header;
    std::string transaction;
};

// Parameterized tests show a case by its name, not its bytes.
void PrintTo(const JournalCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<JournalCase> JournalCases() {
    const std::string request = SwipedPurchase(kVisa, "1234");
    std::vector<JournalCase> cases;
    cases.push_back({"ExchangeBeforeTheCharge",
                     Records({Exchange(request, Approval("111111", "1234")), {kSale}}), kSaleHeader,
                     kMatched});
    cases.push_back({"ExchangeAfterTheCharge",
                     Records({{kSale}, Exchange(request, Approval("111111", "1234"))}), kSaleHeader,
                     kMatched});
    cases.push_back({"AnswerApprovedAnotherCode",
                     Records({Exchange(request, Approval("999999", "1234")), {kSale}}), kSaleHeader,
                     kChargeAlone});
    cases.push_back({"AnswerForAnotherAmount",
                     Records({Exchange(request, Approval("111111", "1200")), {kSale}}), kSaleHeader,
                     kChargeAlone});
    cases.push_back(
        {"RequestWithoutAnswer", Records({Journal('1', request), {kSale}}), kSaleHeader, kChargeAlone});
    cases.push_back(
        {"ApprovalThatStartsTheChargesCode", Records({Exchange(request, Approval("1111", "1234")), {kSale}}),
         kSaleHeader,
         "003000,200100200000,4111111111111111,1226,1234,00,1234,R3,R2,000,1111,121524123059,241215,R10,"
         "a5,R6,A1,,,,R12"});
    // Only the nearest request is tried: its answers come after it, and the one before it
    // belongs to an older request.
    cases.push_back({"NearestRequestDecides",
                     Records({Exchange(request, Approval("111111", "1234")),
                              Journal('1', SwipedPurchase(kMaster, "1234", false)),
                              {kSale}}),
                     kSaleHeader, kChargeAlone});
    cases.push_back(
        {"MarkedNotToBeSearched", Records({Exchange(request, Approval("111111", "1234")), {Unsearched()}}),
         kSaleHeader,
         "183040,200100200000,4111111111111111,1226,1234,00,1234,0000,0000,000,111111,241215123000,"
         "241215,,,,,,,,"});
    {
        Rec keyed = Charge(kVisa, "   12.34", "555555");
        keyed.at(107, "1");
        cases.push_back(
            {"KeyedRequestWithContinuation",
             Records({Exchange(kKeyedRequest, Approval("555555", "1234")), {keyed.b}}), kSaleHeader,
             "173000,200100700000,4111111111111111,1226,1234,00,1234,R3,R2,000,555555,121524123059,"
             "241215,R10,a5,R6,A1,,,,R12"});
    }
    cases.push_back(
        {"ReturnExchange",
         Records({Exchange(kReturnRequest, Approval("333333", "300")),
                  {Charge(kMaster, "   -3.00", "333333").b}}),
         Header("", "", "1", "300", "1"),
         "203000,200100200000,5499999999999999,1226,300,00,300,R3,R2,000,333333,121524123059,241215,R10,,"
         "R6,A1,a5,,,R12"});
    return cases;
}

class NdcJournalSearch : public testing::TestWithParam<JournalCase> {};

TEST_P(NdcJournalSearch, FillsTheTransaction) {
    const JournalCase& c = GetParam();
    std::vector<std::string> records = {QueueHeaderRecord()};
    records.insert(records.end(), c.records.begin(), c.records.end());
    records.push_back(FillRecord());
    WriterRun writer;
    const Outcome o = writer.Run(records);
    EXPECT_EQ(o.returned, 1);
    EXPECT_EQ(o.deposit, File(c.header, {Block("A80000", "1", {c.transaction})}));
}

INSTANTIATE_TEST_SUITE_P(Cases, NdcJournalSearch, testing::ValuesIn(JournalCases()),
                         [](const testing::TestParamInfo<JournalCase>& i) { return i.param.name; });

TEST(NdcJournalRecords, AKeyedRequestTakesARecordAndItsContinuation) {
    const std::vector<std::string> records = Journal('1', kKeyedRequest);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].substr(18, 3), "111");
}

TEST(NdcJournalRecords, AnExchangeBehindTheEndOfTheDataIsNotRead) {
    std::vector<std::string> records = {QueueHeaderRecord(), kSale, FillRecord()};
    for (const std::string& r : Exchange(SwipedPurchase(kVisa, "1234"), Approval("111111", "1234")))
        records.push_back(r);
    WriterRun writer;
    EXPECT_EQ(writer.Run(records).deposit, File(kSaleHeader, {Block("A80000", "1", {kChargeAlone})}));
}

// Three American Express sales with long answers: 163 characters each, so that a line of 34
// characters of block header and two of them (362) cannot take the third (362 + 1 + 163 = 526).
TEST(NdcJournalRecords, LongTransactionsStartANewLine) {
    const std::string d(18, 'D'), e(18, 'E'), f(18, 'F');
    std::vector<std::string> records = {QueueHeaderRecord()};
    std::vector<std::string> slots;
    for (const std::string approval : {"111111", "222222", "333333"}) {
        const std::string answer =
            "A1\\APPROVED\\R2\\R3\\\\121524123059000\\" + d + "\\" + approval + "\\1234\\\\" + e + "\\\\" + f;
        ASSERT_EQ(answer.size(), 105u);  // one whole record
        for (const std::string& r : Exchange(SwipedPurchase(kAmex, "1234", false), answer))
            records.push_back(r);
        records.push_back(Charge(kAmex, "   12.34", approval).b);
        slots.push_back("003000,200100200000,371449635398431,1226,1234,00,1234,R3,R2,000," + approval +
                        ",121524123059,241215," + e + ",a5d001234," + d + ",A1,,,," + f);
        ASSERT_EQ(slots.back().size(), 163u);
    }
    records.push_back(FillRecord());
    WriterRun writer;
    const Outcome o = writer.Run(records);
    EXPECT_EQ(o.returned, 3);
    EXPECT_EQ(o.deposit, File(Header("3", "3702", "", "", "3"), {Block("A80001", "1", {slots[0], slots[1]}),
                                                                 Block("A80000", "2", {slots[2]})}));
}

}  // namespace
}  // namespace pos::batch::ndc_test
