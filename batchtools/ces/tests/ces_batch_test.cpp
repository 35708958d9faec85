// Credit.Dat of a CES site, compared byte for byte with lines written out from the message layout:
// type, bitmap, code and the fields the bitmap names, FS between them. Each bitmap character is
// '@' (0x40) plus the bits of its fields: character k holds fields 8k+3 (0x20) to 8k+8 (0x01).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batchtools/ces/tests/ces_test_support.h"

namespace pos::batch::ces_test {
namespace {

const std::string kHeaderE = "E.000123456789000042" + F + "@@@@" + F + "98";
const std::string kHeaderT = "T.000123456789000042" + F + "@@@@" + F + "98";

// "B.99", bitmap "@@A`" (field 24: character 2, 0x01 -> "A"; field 27: character 3, 0x20 -> 0x60).
std::string Trailer(const std::string& count, const std::string& net) {
    return "B.99" + F + "@@A`" + F + "99" + F + count + F + net;
}

const std::string kVisaTrack = "4111111111111111=2712101000001230000";
const std::string kMcTrack = "5500000000000004=2712";
// The host's authorization data (piece 4): "A014", indicator "Y" (4), transaction id (5-19),
// validation code (20-23), "C" (24), then 25 more characters: 50 in all, so field 21 ends in "A".
const std::string kAuthData = "A014Y123456789012345AB12C" + std::string(25, '0');

struct FileCase {
    const char* name;
    bool multi_trans;
    bool retail;
    int overage;
    int amex_split_deposit;
    std::vector<Rec> records;
    std::vector<std::string> lines;  // between header and trailer
    std::string trailer;
    int count;
    long amex_sales_total = 0;
};

std::vector<FileCase> Cases() {
    return {
        // Fields 3, 4, 7, 22, 23: "r" = 0x40 + 0x20 (3) + 0x10 (4) + 0x02 (7); "F" = 0x40 + 0x04 (22)
        // + 0x02 (23).
        {"E. header, retail: a swiped sale answered, field 4 from its request, no piece 4",
         false,
         true,
         0,
         0,
         Records({{QueueHeader()},
                  Journal('1', SwipedRequest("1250", kVisaTrack, true)),
                  Journal('2', Answer("123456")),
                  {Charge(kVisa, "   12.50", "    2.00", "123456")}}),
         {"B.95" + F + "r@F@" + F + "11" + F + "1250" + F + kVisaTrack + F + "0314" + F + "123456" + F + "1"},
         Trailer("1", "1250"),
         1},
        // Fields 3, 4, 7 "r"; 11, 12, 13: 0x20 + 0x10 + 0x08 = "x"; 21, 22, 23: 0x08 + 0x04 + 0x02 = "N".
        // T 2000, S 300: authorized 1700 (no overage percentage).
        {"T. header, food: piece 4 gives field 21; the second amount, code and reference",
         true,
         false,
         0,
         0,
         Records({{QueueHeader()},
                  Journal('1', SwipedRequest("2000", kMcTrack, false)),
                  Journal('2', Answer("654321", "REF", kAuthData)),
                  {Charge(kMc, "   20.00", "    3.00", "654321")}}),
         {"B.95" + F + "rxN@" + F + "11" + F + "2000" + F + kMcTrack + F + "0314" + F + "300" + F + "042" +
          F + "004217" + F + "S014" + "Y" + "123456789012345" + "AB12" + "C" + "A" + "000000001700" +
          "000000002000" + F + "654321" + F + "1"},
         Trailer("1", "2000"),
         1},
        // A keyed request of 148 characters: two journal records. Fields 3, 5, 6, 7: 0x20 + 0x08 +
        // 0x04 + 0x02 = "n". The request's expiry 1228 wins over the charge's 1227.
        // T 1200, S 200, 20 %: O = 1000 x 20 / 100 = 200, authorized 1000 + 200 = 1200.
        {"food, 20 % overage on a keyed request continued in a second record",
         false,
         false,
         20,
         0,
         Records({{QueueHeader()},
                  Journal('1', KeyedVisaRequest("1200", kVisa, "1228")),
                  Journal('2', Answer("777777", "REF", kAuthData)),
                  {Charge(kVisa, "   12.00", "    2.00", "777777")}}),
         {"B.95" + F + "nxN@" + F + "11" + F + "1200" + F + kVisa + F + "1228" + F + "0314" + F + "200" + F +
          "042" + F + "004217" + F + "S014" + "Y" + "123456789012345" + "AB12" + "C" + "A" + "000000001200" +
          "000000001200" + F + "777777" + F + "1"},
         Trailer("1", "1200"),
         1},
        // Retail: no overage and no fields 11-13 ("@"). T 1200, S 200: authorized 1000.
        {"retail: the same exchange without overage",
         false,
         true,
         20,
         0,
         Records({{QueueHeader()},
                  Journal('1', KeyedVisaRequest("1200", kVisa, "1228")),
                  Journal('2', Answer("777777", "REF", kAuthData)),
                  {Charge(kVisa, "   12.00", "    2.00", "777777")}}),
         {"B.95" + F + "n@N@" + F + "11" + F + "1200" + F + kVisa + F + "1228" + F + "0314" + F + "S014" +
          "Y" + "123456789012345" + "AB12" + "C" + "A" + "000000001000" + "000000001200" + F + "777777" + F +
          "1"},
         Trailer("1", "1200"),
         1},
        // Piece 4 "A014Y12" (7 characters): the indicator, then blanks for the parts it is too short
        // for, and no "A".
        {"a short piece 4",
         false,
         true,
         0,
         0,
         Records({{QueueHeader()},
                  Journal('1', SwipedRequest("1250", kVisaTrack, true)),
                  Journal('2', Answer("123456", "REF", "A014Y12") + F + "END"),
                  {Charge(kVisa, "   12.50", "    2.00", "123456")}}),
         {"B.95" + F + "r@N@" + F + "11" + F + "1250" + F + kVisaTrack + F + "0314" + F + "S014" + "Y" +
          std::string(15, ' ') + "    " + " " + "000000001050" + "000000001250" + F + "123456" + F + "1"},
         Trailer("1", "1250"),
         1},
        // No journal: fields 5 and 6 from the charge. Fields 3, 5, 6, 7, 8: 0x20 + 0x08 + 0x04 + 0x02
        // + 0x01 = "o"; 11-13 "x"; 22, 23 "F"; a credit has no 22: 23 alone 0x02 = "B".
        // Sales 5 + 5 cents, credits 500: net |10 - 500| = 490.
        {"food: Amex B-MY-GST and FOOD-BEV, amounts 0.05 and 5, a credit, code 21",
         false,
         false,
         0,
         0,
         {QueueHeader(), Charge(kAmex, "    0.05", "    0.00", "111111").at(30, "92999").at(106, "1"),
          Charge(kAmex, "       5", "    0.00", "222222"), Charge(kMc, "   -5.00", "    1.00", "333333")},
         {"B.95" + F + "oxF@" + F + "21" + F + "005" + F + kAmex + F + "1227" + F + "0314" + F + "B-MY-GST" +
              F + "0" + F + "042" + F + "004217" + F + "111111" + F + "1",
          "B.95" + F + "oxF@" + F + "11" + F + "05" + F + kAmex + F + "1227" + F + "0314" + F + "FOOD-BEV" +
              F + "0" + F + "042" + F + "004217" + F + "222222" + F + "2",
          "B.95" + F + "nxB@" + F + "16" + F + "500" + F + kMc + F + "1227" + F + "0314" + F + "100" + F +
              "042" + F + "004217" + F + "3"},
         Trailer("3", "490"),
         3},
        // A charge of 0 gets a detail and counts; fields 3, 5, 6, 7 "n", 22, 23 "F".
        {"retail: a charge of 0.00 is deposited and counted",
         false,
         true,
         0,
         0,
         {QueueHeader(), Charge(kMc, "    0.00", "    0.00", "444444")},
         {"B.95" + F + "n@F@" + F + "11" + F + "000" + F + kMc + F + "1227" + F + "0314" + F + "444444" + F +
          "1"},
         Trailer("1", "0"),
         1},
        {"no qualifying charge: voided, RRRRRR, not \"6\", no point at 66",
         false,
         true,
         0,
         0,
         {QueueHeader(), Charge(kMc, "   12.50", "    0.00", "123456").at(29, "V"),
          Charge(kMc, "   12.50", "    0.00", "RRRRRR"),
          Charge(kMc, "   12.50", "    0.00", "123456").at(79, "5"),
          Charge(kMc, "   12.50", "     200", "123456")},
         {},
         Trailer("0", "0"),
         0},
        {"Amex split deposit: the Amex card in no line and no total",
         false,
         true,
         0,
         1,
         {QueueHeader(), Charge(kAmex, "   30.00", "    0.00", "111111"),
          Charge(kMc, "   12.50", "    2.00", "123456").at(106, "1")},
         {"B.95" + F + "n@F@" + F + "21" + F + "1250" + F + kMc + F + "1227" + F + "0314" + F + "123456" + F +
          "1"},
         Trailer("1", "1250"),
         1,
         3000},
        {"a record with 0x1A at byte 1 ends the data; credits above sales",
         false,
         true,
         0,
         0,
         {QueueHeader(), Charge(kMc, "   12.50", "    0.00", "123456"),
          Charge(kMc, "  -20.00", "    0.00", "777777"),
          Charge(kMc, "   -7.00", "    0.00", "777777").at(1, "\x1a"),
          Charge(kMc, "   -5.00", "    0.00", "777777")},
         {"B.95" + F + "n@F@" + F + "11" + F + "1250" + F + kMc + F + "1227" + F + "0314" + F + "123456" + F +
              "1",
          "B.95" + F + "n@B@" + F + "16" + F + "2000" + F + kMc + F + "1227" + F + "0314" + F + "2"},
         Trailer("2", "750"),
         2},
    };
}

TEST(CesDepositFile, EqualsTheLinesOfTheMessageLayout) {
    for (const FileCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        WriterRun w;
        if (c.retail) w.Retail();
        w.run.config.ces.multi_trans = c.multi_trans;
        w.run.config.ces.overage_percentage = c.overage;
        w.run.config.amex_split_deposit = c.amex_split_deposit;
        w.WriteCharges(Bytes(c.records));

        EXPECT_EQ(w.Write(), c.count);
        EXPECT_EQ(w.run.transaction_count, c.count);
        std::vector<std::string> lines{c.multi_trans ? kHeaderT : kHeaderE};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.push_back(c.trailer);
        EXPECT_EQ(w.Deposit(), CrLfLines(lines));
        EXPECT_EQ(w.run.amex_sales_total, c.amex_sales_total);
    }
}

// The trailer of an empty batch is 16 characters, the shortest the poster takes for one.
TEST(CesDepositFile, EmptyBatchIsHeaderAndSixteenCharacterTrailer) {
    WriterRun w;
    w.WriteCharges(Bytes({QueueHeader()}));
    ASSERT_EQ(w.Write(), 0);
    const std::string trailer =
        std::string("B.99") + '\x1c' + "@@A`" + '\x1c' + "99" + '\x1c' + "0" + '\x1c' + "0";
    ASSERT_EQ(trailer.size(), 16u);
    EXPECT_EQ(w.Deposit(), CrLfLines({kHeaderE, trailer}));
}

// The sequence number of field 23 runs 1 to 999 and starts again at 1.
TEST(CesDepositFile, SequenceNumberWrapsAfter999) {
    WriterRun w;
    w.Retail();
    std::vector<Rec> records{QueueHeader()};
    for (int i = 0; i < 1001; ++i)
        records.push_back(Charge(kMc, "    1.00", "    0.00", "123456").at(106, "1"));
    w.WriteCharges(Bytes(records));
    ASSERT_EQ(w.Write(), 1001);
    const std::string file = w.Deposit();
    auto detail = [](const std::string& seq) {
        return "B.95" + F + "n@F@" + F + "21" + F + "100" + F + kMc + F + "1227" + F + "0314" + F + "123456" +
               F + seq + "\r\n";
    };
    EXPECT_NE(file.find(detail("999") + detail("1") + detail("2") + "B.99"), std::string::npos);
    EXPECT_NE(file.find(Trailer("1001", "100100")), std::string::npos);
}

TEST(CesDepositFile, UnreadableChargeFileLeavesNoDepositFile) {
    WriterRun w;  // no charge file written
    EXPECT_EQ(w.Write(), -1);
    EXPECT_EQ(w.run.transaction_count, -1);
    EXPECT_FALSE(w.DepositExists());
}

}  // namespace
}  // namespace pos::batch::ces_test
