// Credit.Dat of the Paymentech service, compared byte for byte with files written out by hand
// from the header, detail and trailer layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batchtools/paymentech/tests/pmt_test_records.h"
#include "platform/testsupport/fault_fs.h"

namespace pos::batch::pmt_test {
namespace {

struct FileCase {
    const char* name;
    std::vector<std::string> records;
    Settings settings;
    std::string expected;  // the whole file
};

// The Visa response whose characters are text position 104 ("7") and bytes 21-22 of the record
// after it ("89", a continuation of the response).
std::vector<std::string> VisaExchange(const std::string& card) {
    Rec response = Response("123456", "VI");
    response.at(125, "7");
    Rec continuation;
    continuation.at(8, "5").at(18, "2").at(19, "1").at(21, "89");
    return {Request(card).b, response.b, continuation.b};
}

std::vector<std::string> With(std::vector<std::string> records, const std::vector<std::string>& more) {
    records.insert(records.end(), more.begin(), more.end());
    return records;
}

std::vector<FileCase> FileCases() {
    const std::string head = QueueHeaderRecord();
    const std::string fill = FillRecord();
    std::vector<FileCase> cases;

    cases.push_back({"EmptyBatch", {head, fill}, {}, UnframedFile("     0", "0000000.00", {}, "001")});

    cases.push_back({"RestaurantSaleWithVisaResponse",
                     With(With({head}, VisaExchange(kVisa)), {Charge(kVisa, "   12.50").b, fill}),
                     {},
                     UnframedFile("     1", "0000012.50", {VisaSaleLine("01", "789")}, "002")});

    {
        Settings retail;
        retail.industry = "004";
        const std::string line = "000  1F0000000001A02" + kVisa + FS + "1226" + "00012.50" + FS + FS + FS +
                                 FS +
                                 "121524"
                                 "1230"
                                 "00"
                                 "123456"
                                 "VI"
                                 "789" +
                                 FS + FS + "004" + "REF042" + "00000000000000000000" + FS + RS;
        cases.push_back({"RetailSale",
                         With(With({head}, VisaExchange(kVisa)), {Charge(kVisa, "   12.50").b, fill}), retail,
                         UnframedFile("     1", "0000012.50", {line}, "002")});
    }

    {
        // A tip of 2.00 sets "C" at 17 and goes into the addendum; code "02" at 88-89 makes the
        // entry "03"; byte 107 "2" gives "03" at 18-19. The MasterCard response's characters are
        // its bytes 106-108, a blank third one written "0".
        Rec charge = Charge(kMaster, "   14.00", "123456", "    2.00");
        charge.at(88, "02").at(107, "2");
        Rec response = Response("123456", "MC");
        response.at(106, "K7 ");
        const std::string line = "000  1F0000000003C03" + kMaster + FS + "1226" + "00014.00" + FS + FS + FS +
                                 FS +
                                 "121524"
                                 "1230"
                                 "00"
                                 "123456"
                                 "MC"
                                 "K70" +
                                 FS + FS + Restaurant("001", "00002.00");
        cases.push_back({"TipEntryCodeAndMasterCardResponse",
                         {head, Request(kMaster).b, response.b, charge.b, fill},
                         {},
                         UnframedFile("     1", "0000014.00", {line}, "002")});
    }

    {
        // A credit: entry "06", no journal search ("00" and "0"), the tip still read ("C").
        const std::string line = "000  1F0000000006C02" + kVisa + FS + "1226" + "00005.00" + FS + FS + FS +
                                 FS +
                                 "121524"
                                 "1230"
                                 "00"
                                 "123456"
                                 "VI"
                                 "000" +
                                 FS + FS + Restaurant("001", "00002.00");
        cases.push_back({"CreditWithTip",
                         With(With({head}, VisaExchange(kVisa)),
                              {Charge(kVisa, "   -5.00", "123456", "    2.00").b, fill}),
                         {},
                         UnframedFile("     1", "-000005.00", {line}, "002")});
    }

    {
        // Byte 106 "1": never searched, marked as having no response: entry "03".
        cases.push_back(
            {"NoSearchMark",
             With(With({head}, VisaExchange(kVisa)), {WithByte(Charge(kVisa, "   12.50"), 106, "1").b, fill}),
             {},
             UnframedFile("     1", "0000012.50", {VisaSaleLine("03", "000")}, "002")});
    }

    {
        // A check ("C" at 44) and a 0.00 charge get no line and count nowhere.
        const std::string c_charge = WithByte(Charge(kVisa, "   20.00"), 44, "C").b;
        const std::string zero = Charge(kVisa, "    0.00").b;
        cases.push_back({"ExcludedChargeAndZeroAmount",
                         {head, c_charge, zero, Charge(kVisa, "   12.50").b, fill},
                         {},
                         UnframedFile("     1", "0000012.50", {VisaSaleLine("01", "000")}, "002")});
    }

    {
        Settings apart;
        apart.split_deposit = 1;
        cases.push_back({"AmexSplitDeposit",
                         {head, Charge(kAmex, "   30.00").b, Charge(kVisa, "   12.50").b, fill},
                         apart,
                         UnframedFile("     1", "0000012.50", {VisaSaleLine("01", "000")}, "002")});
    }

    {
        // With split dial an American Express sale is not looked for, though its exchange is there.
        Settings dial;
        dial.split_dial = 1;
        Rec response = Response("123456", "AE");
        response.at(29, "\\X\\QRS");
        const std::string line = "000  1F0000000001A02" + kAmex + FS + "1226" + "00030.00" + FS + FS + FS +
                                 FS +
                                 "121524"
                                 "1230"
                                 "00"
                                 "123456"
                                 "AX"
                                 "000" +
                                 FS + FS + Restaurant("001", "00000.00");
        cases.push_back({"AmexSplitDial",
                         {head, Request(kAmex).b, response.b, Charge(kAmex, "   30.00").b, fill},
                         dial,
                         UnframedFile("     1", "0000030.00", {line}, "002")});
        // Without it the response is taken: the three characters after its second backslash.
        const std::string searched = "000  1F0000000001A02" + kAmex + FS + "1226" + "00030.00" + FS + FS +
                                     FS + FS +
                                     "121524"
                                     "1230"
                                     "00"
                                     "123456"
                                     "AX"
                                     "QRS" +
                                     FS + FS + Restaurant("001", "00000.00");
        cases.push_back({"AmexResponseCharacters",
                         {head, Request(kAmex).b, response.b, Charge(kAmex, "   30.00").b, fill},
                         {},
                         UnframedFile("     1", "0000030.00", {searched}, "002")});
    }

    {
        // Debit: the response's text positions 63-70 and the 20 characters at 72 (bytes 93-112):
        // "AB", "C", the first amount from position 3 to two places after its point, and the
        // second amount from five places after that point.
        const std::string card = "6011000000000004";
        Rec charge = WithByte(Charge(card, "   12.50"), 35, "d");
        Rec response = Response("123456", "DB");
        response.at(84, "TRACE001").at(93, "ABC0025.00##0005.00 ");
        const std::string line =
            "000001F00000000"
            "00"
            "A"
            "02" +
            card + FS + "1226" + "12.50" + FS + "TRACE001" + FS + FS + "0005.00" + FS +
            "121524"
            "1230"
            "00"
            "123456"
            "DB"
            "AB"
            "C"
            "0025.00" +
            FS + FS + RS;
        cases.push_back({"DebitSaleWithResponse",
                         {head, Request(card).b, response.b, charge.b, fill},
                         {},
                         UnframedFile("     1", "0000012.50", {line}, "002")});

        // A debit refund is not searched: blank response text, "0.00" amounts; its minus blanked.
        Rec refund = WithByte(Charge(card, "  -12.50"), 35, "d");
        const std::string refund_line =
            "000001F00000000"
            "00"
            "A"
            "02" +
            card + FS + "1226" + "12.50" + FS + "        " + FS + FS + "0.00" + FS +
            "121524"
            "1230"
            "00"
            "123456"
            "DB" +
            "   " + "0.00" + FS + FS + RS;
        Settings no_layout;
        no_layout.industry = "000";  // debit lines carry no industry addendum
        cases.push_back({"DebitRefundUnderAnyIndustry",
                         {head, refund.b, fill},
                         no_layout,
                         UnframedFile("     1", "-000012.50", {refund_line}, "002")});
    }

    {
        // Stored value: no point at 66 and no "6" at 79 needed; 44-62, 82-89 and 63-68 copied.
        Rec charge = Charge("6006491234567890", "   15.00");
        charge.at(35, "g").at(44, "7").at(61, "  001500").at(79, "0");
        const std::string line =
            "000001F000000007"
            " "
            "A"
            "02"
            "76006491234567890  " +
            FS + "1226" + "15.00" + FS + "12345600" + FS + FS + FS + "121524" + "123000" + "001500" +
            "SV31 " + FS + FS + FS + FS + FS + FS + FS + RS;
        cases.push_back(
            {"StoredValue", {head, charge.b, fill}, {}, UnframedFile("     1", "0000015.00", {line}, "002")});
    }

    {
        Settings framed;
        framed.framing = 1;
        const std::string h51 = HeaderLine("51", "     1", "0000012.50");
        const std::string h54 = HeaderLine("54", "     1", "0000012.50");
        cases.push_back({"Framed",
                         {head, Charge(kVisa, "   12.50").b, fill},
                         framed,
                         STX + h51 + CRLF + ETX + STX + h54 + CRLF + ETX + STX + VisaSaleLine("01", "000") +
                             ETX + CRLF + STX + "000002F0000000055" + CRLF + ETX});
    }

    {
        // A charge behind the fill record is not part of the batch.
        cases.push_back({"NothingAfterFill",
                         {head, Charge(kVisa, "   12.50").b, fill, Charge(kVisa, "   99.00").b},
                         {},
                         UnframedFile("     1", "0000012.50", {VisaSaleLine("01", "000")}, "002")});
    }
    return cases;
}

class PaymentechFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(PaymentechFileTest, WritesTheFileOfTheLayouts) {
    const FileCase& c = GetParam();
    WriterRun writer;
    const Outcome o = writer.Run(c.records, c.settings);
    EXPECT_EQ(o.deposit, c.expected);
    // The trailer's sequence number is the answer: every case here holds at most one line.
    const int trailer_seq = c.expected.find("000002F0000000055") != std::string::npos ? 2 : 1;
    EXPECT_EQ(o.returned, trailer_seq);
    EXPECT_EQ(o.transaction_count, trailer_seq);
}

INSTANTIATE_TEST_SUITE_P(Cases, PaymentechFileTest, ::testing::ValuesIn(FileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pos::batch::pmt_test
