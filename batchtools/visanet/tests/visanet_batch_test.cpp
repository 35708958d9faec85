// Credit.Dat of a VisaNet site, compared byte for byte with lines written out from the record
// tables: header, parameter, details and trailer, each field at its positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batchtools/visanet/tests/visanet_test_support.h"

namespace pos::batch::visanet_test {
namespace {

// Acquirer BIN, agent, chain, merchant, store, terminal, device, industry, currency, "00", time
// zone, today "0315", batch "007", "0".
const std::string kHeaderR = J("K1.ZH@@@@", "400123", "000456", "000789", "700000001234", "0012", "0034", "D",
                               "R", "840", "00", "705", "0315", "007", "0");
// Differs from kHeaderR only at position 48, the industry letter. The writer must put out this
// letter as configured and also let it choose the detail form, so both headers are needed.
const std::string kHeaderF = J("K1.ZH@@@@", "400123", "000456", "000789", "700000001234", "0012", "0034", "D",
                               "F", "840", "00", "705", "0315", "007", "0");
// Country, ZIP (9), category, name (25), city (13), state, location, terminal ID.
const std::string kParameter = J("K1.ZP@@@@", "840", "55401    ", "5812", "BLUE HERON CAFE          ",
                                 "SPRINGFIELD  ", "MN", "00001", "12345678");

// Detail fields in table order: type, code, "@", entry, card (13-28), six blanks, "Y", auth source,
// ACI, sequence, response code, approval, month-day, time, seconds, AVS, first text (61-75),
// second text (76-79), blank, "00", "0", amount (84-95), amount less second (96-107)[, second].

// Trailer: type, date, batch, record count (9), sales + credits (16), sixteen "0", |net| (16).
std::string Trailer(const std::string& count, const std::string& gross, const std::string& net) {
    // Pads nothing, so a caller passes each number at its full width: 9 + 4 + 3 + 9 + 16 + 16 + 16
    // = 73. The record count takes in the header, the parameter line and the trailer itself, thus
    // details + 3. For a sale of 12.50 and a credit of 5.00 the count is 5, gross 1250 + 500 =
    // 1750 and net 1250 - 500 = 750.
    return J("K1.ZT@@@@", "0315", "007") + count + gross + "0000000000000000" + net;
}

// Sixteen digits fill positions 13-28 completely.
const std::string kCardA = "4111111111111111";
// Its requests carry "=2512" directly behind the number. A comparison over all 16 characters would
// set the three blanks against "=25" and miss the request, so the search has to stop at the end of
// the number.
const std::string kCardB = "4222222222222";  // 13 digits: three blanks behind it in the record
// Used for the credits, so their lines can be told from the kCardA sales beside them.
const std::string kCardC = "5500000000000004";
// Fifteen digits, so one blank follows it in the detail. Whether it is deposited at all depends on
// amex_split_deposit.
const std::string kAmex = "371449635398431";

// One charge file with the settings it runs under and the complete result expected from it. The
// header and parameter lines are not stored here, because the test adds them.
struct FileCase {
    const char* name;
    // "F" asks for the 120-character detail, which ends in the second amount at 108-119; "R" stops
    // at 108.
    const char* industry;
    int amex_split_deposit;
    // Order matters: the first entry is file record 1, and the journal search depends on whether a
    // request stands before or after its charge.
    std::vector<Rec> records;
    // Without line ends, in the order of the charges they come from. Empty when no charge
    // qualifies.
    std::vector<std::string> details;
    std::string trailer;
    // Detail lines written, credits included; the trailer's own count is this plus 3.
    int count;
    // In cents: 30.00 gives 3000. It stays 0 when the Amex card is deposited like the others, so
    // just the split deposit case sets it.
    long amex_sales_total = 0;
};

// The values show where a detail came from. A matched sale has "SA" at 36-37, the response's
// "0316", "1403", "27", and the amount less the second: 1250 - 200 = 1050. An unmatched sale has
// "NE", the charge's own "0314" and "1402", and zeros at 96-107 even when it has a second amount.
// A credit has "CR", "N9" and a blank approval code, and its second amount counts as 0.
std::vector<FileCase> Cases() {
    // NoSearch keeps the journal out of cases that test something else. In the case without a
    // qualifying charge, each record breaks a single condition, so dropping any one of those
    // checks in the writer would add a detail line and fail the comparison.
    return {
        {"retail sale answered by the request before it",
         "R",
         0,
         {QueueHeader(), Request(kCardA), Response("123456", "ABC123\\77\\"),
          Charge(kCardA, "   12.50", "    2.00", "123456")},
         {J("K1.ZD@@@@", "54", "@", "D", "4111111111111111", "      ", "Y", "S", "A", "   1", "00", "123456",
            "0316", "1403", "27", "Y", "ABC123000000000", "77  ", " ", "00", "0", "000000001250",
            "000000001050")},
         Trailer("        4", "0000000000001250", "0000000000001250"),
         1},
        // A tip above the sale: the difference keeps its sign within the field's 12 characters.
        {"second amount above the sale",
         "R",
         0,
         {QueueHeader(), Request(kCardA), Response("123456", "ABC123\\77\\"),
          Charge(kCardA, "    1.00", "    2.00", "123456")},
         {J("K1.ZD@@@@", "54", "@", "D", "4111111111111111", "      ", "Y", "S", "A", "   1", "00", "123456",
            "0316", "1403", "27", "Y", "ABC123000000000", "77  ", " ", "00", "0", "000000000100",
            "-00000000100")},
         Trailer("        4", "0000000000000100", "0000000000000100"),
         1},
        {"food sale answered, then a credit",
         "F",
         0,
         {QueueHeader(), Request(kCardA), Response("123456", "ABC123\\77\\"),
          Charge(kCardA, "   12.50", "    2.00", "123456"), Charge(kCardC, "   -5.00", "    1.00", "777777")},
         {J("K1.ZD@@@B", "54", "@", "D", "4111111111111111", "      ", "Y", "S", "A", "   1", "00", "123456",
            "0316", "1403", "27", "Y", "ABC123000000000", "77  ", " ", "00", "0", "000000001250",
            "000000001050", "         200"),
          J("K1.ZD@@@B", "CR", "@", "D", "5500000000000004", "      ", "Y", "N", "9", "   2", "  ", "      ",
            "0314", "1402", "00", "0", "000000000000000", "    ", " ", "00", "0", "000000000500",
            "000000000000", "           0")},
         Trailer("        5", "0000000000001750", "0000000000000750"),
         2},
        {"byte 106 \"1\": no search although an answer is on file; keyed entry",
         "F",
         0,
         {QueueHeader(), Request(kCardA), Response("123456", "ABC123\\77\\"),
          NoSearch(Charge(kCardA, "    7.25", "    1.00", "123456")).at(107, "1")},
         {J("K1.ZD@@@B", "54", "@", "T", "4111111111111111", "      ", "Y", "N", "E", "   1", "  ", "123456",
            "0314", "1402", "00", "0", "000000000000000", "    ", " ", "00", "0", "000000000725",
            "000000000000", "         100")},
         Trailer("        4", "0000000000000725", "0000000000000725"),
         1},
        {"the response carries another approval code: no match",
         "R",
         0,
         {QueueHeader(), Request(kCardB + "=2512"), Response("999999", "ABC123\\77\\"),
          Charge(kCardB, "   20.00", "    0.00", "654321")},
         {J("K1.ZD@@@@", "54", "@", "D", "4222222222222   ", "      ", "Y", "N", "E", "   1", "  ", "654321",
            "0314", "1402", "00", "0", "000000000000000", "    ", " ", "00", "0", "000000002000",
            "000000000000")},
         Trailer("        4", "0000000000002000", "0000000000002000"),
         1},
        {"a short card number finds its request after the charge",
         "R",
         0,
         {QueueHeader(), Charge(kCardB, "   20.00", "    0.00", "654321"), Request(kCardB + "=2512"),
          Response("654321", "\\12\\")},
         {J("K1.ZD@@@@", "54", "@", "D", "4222222222222   ", "      ", "Y", "S", "A", "   1", "00", "654321",
            "0316", "1403", "27", "Y", "000000000000000", "12  ", " ", "00", "0", "000000002000",
            "000000002000")},
         Trailer("        4", "0000000000002000", "0000000000002000"),
         1},
        {"the request before the charge decides over one after it",
         "R",
         0,
         {QueueHeader(), Request(kCardA), Response("999999", "ABC123\\77\\"),
          Charge(kCardA, "   12.50", "    2.00", "123456"), Request(kCardA),
          Response("123456", "ABC123\\77\\")},
         {J("K1.ZD@@@@", "54", "@", "D", "4111111111111111", "      ", "Y", "N", "E", "   1", "  ", "123456",
            "0314", "1402", "00", "0", "000000000000000", "    ", " ", "00", "0", "000000001250",
            "000000000000")},
         Trailer("        4", "0000000000001250", "0000000000001250"),
         1},
        {"the nearest request decides; an older one with the right answer is not tried",
         "R",
         0,
         {QueueHeader(), Request(kCardA), Response("123456", "ABC123\\77\\"), Request(kCardA),
          Response("999999", "ABC123\\77\\"), Charge(kCardA, "   12.50", "    2.00", "123456")},
         {J("K1.ZD@@@@", "54", "@", "D", "4111111111111111", "      ", "Y", "N", "E", "   1", "  ", "123456",
            "0314", "1402", "00", "0", "000000000000000", "    ", " ", "00", "0", "000000001250",
            "000000000000")},
         Trailer("        4", "0000000000001250", "0000000000001250"),
         1},
        {"a request in record 1 is not searched",
         "R",
         0,
         {Request(kCardA), Response("123456", "ABC123\\77\\"),
          Charge(kCardA, "   12.50", "    2.00", "123456")},
         {J("K1.ZD@@@@", "54", "@", "D", "4111111111111111", "      ", "Y", "N", "E", "   1", "  ", "123456",
            "0314", "1402", "00", "0", "000000000000000", "    ", " ", "00", "0", "000000001250",
            "000000000000")},
         Trailer("        4", "0000000000001250", "0000000000001250"),
         1},
        {"no qualifying charge: 0.00, voided, a check, RRRRRR, not \"6\", no point at 66",
         "R",
         0,
         {QueueHeader(), NoSearch(Charge(kCardA, "    0.00", "    0.00", "123456")),
          NoSearch(Charge(kCardA, "   12.50", "    0.00", "123456")).at(29, "V"),
          NoSearch(Charge(kCardA, "   12.50", "    0.00", "123456")).at(44, "C"),
          NoSearch(Charge(kCardA, "   12.50", "    0.00", "RRRRRR")),
          NoSearch(Charge(kCardA, "   12.50", "    0.00", "123456")).at(79, "5"),
          NoSearch(Charge(kCardA, "   12.50", "     200", "123456"))},
         {},
         Trailer("        3", "0000000000000000", "0000000000000000"),
         0},
        {"Amex split deposit: the Amex card in no line and no total",
         "R",
         1,
         {QueueHeader(), NoSearch(Charge(kAmex, "   30.00", "    0.00", "111111")),
          NoSearch(Charge(kCardA, "   12.50", "    2.00", "123456"))},
         {J("K1.ZD@@@@", "54", "@", "D", "4111111111111111", "      ", "Y", "N", "E", "   1", "  ", "123456",
            "0314", "1402", "00", "0", "000000000000000", "    ", " ", "00", "0", "000000001250",
            "000000000000")},
         Trailer("        4", "0000000000001250", "0000000000001250"),
         1,
         3000},
        {"without split deposit the Amex card is deposited",
         "R",
         0,
         {QueueHeader(), NoSearch(Charge(kAmex, "   30.00", "    0.00", "111111")),
          NoSearch(Charge(kCardA, "   12.50", "    2.00", "123456"))},
         {J("K1.ZD@@@@", "54", "@", "D", "371449635398431 ", "      ", "Y", "N", "E", "   1", "  ", "111111",
            "0314", "1402", "00", "0", "000000000000000", "    ", " ", "00", "0", "000000003000",
            "000000000000"),
          J("K1.ZD@@@@", "54", "@", "D", "4111111111111111", "      ", "Y", "N", "E", "   2", "  ", "123456",
            "0314", "1402", "00", "0", "000000000000000", "    ", " ", "00", "0", "000000001250",
            "000000000000")},
         Trailer("        5", "0000000000004250", "0000000000004250"),
         2},
        {"a record with 0x1A at byte 1 ends the data, itself a charge otherwise; credits above sales",
         "R",
         0,
         {QueueHeader(), NoSearch(Charge(kCardA, "   12.50", "    0.00", "123456")),
          Charge(kCardC, "  -20.00", "    0.00", "777777"),
          NoSearch(Charge(kCardC, "   -7.00", "    0.00", "777777")).at(1, "\x1a"),
          Charge(kCardC, "   -5.00", "    0.00", "777777")},
         {J("K1.ZD@@@@", "54", "@", "D", "4111111111111111", "      ", "Y", "N", "E", "   1", "  ", "123456",
            "0314", "1402", "00", "0", "000000000000000", "    ", " ", "00", "0", "000000001250",
            "000000000000"),
          J("K1.ZD@@@@", "CR", "@", "D", "5500000000000004", "      ", "Y", "N", "9", "   2", "  ", "      ",
            "0314", "1402", "00", "0", "000000000000000", "    ", " ", "00", "0", "000000002000",
            "000000000000")},
         Trailer("        5", "0000000000003250", "0000000000000750"),
         2},
    };
}

// Compares the whole file as one string, so a wrong order, a missing line end or an extra line
// fails as surely as a wrong field.
TEST(VisaNetDepositFile, EqualsTheLinesOfTheLayoutTables) {
    // The temporary vector lives until the loop ends, so the reference to each case stays valid.
    for (const FileCase& c : Cases()) {
        // All cases share the checks below; without the trace a failure would not say which case
        // it belongs to.
        SCOPED_TRACE(c.name);
        // The expected lines themselves: each as long as its table says.
        for (const std::string& d : c.details)
            ASSERT_EQ(d.size(), std::string(c.industry) == "F" ? 120u : 108u);
        // A mistyped expected line stops the test here instead of looking like a fault of the
        // writer.
        ASSERT_EQ(c.trailer.size(), 73u);
        // A new run for each case, so that counts and totals of the case before cannot leak into
        // this one.
        WriterRun w;
        w.run.config.visanet = Settings(c.industry);
        w.run.config.amex_split_deposit = c.amex_split_deposit;
        // The charge file has to be in place before Write is called.
        w.WriteCharges(Bytes(c.records));

        // EXPECT rather than ASSERT: a wrong count still lets the file comparison below show which
        // line caused it.
        EXPECT_EQ(w.Write(), c.count);
        EXPECT_EQ(w.run.transaction_count, c.count);
        std::vector<std::string> lines{std::string(c.industry) == "F" ? kHeaderF : kHeaderR, kParameter};
        // With no details this inserts nothing, leaving the three lines that the trailer counts as
        // 3.
        lines.insert(lines.end(), c.details.begin(), c.details.end());
        lines.push_back(c.trailer);
        EXPECT_EQ(w.Deposit(), CrLfLines(lines));
        // Checked in every case, so a total that is filled without split deposit is caught too.
        EXPECT_EQ(w.run.amex_sales_total, c.amex_sales_total);
    }
}

TEST(VisaNetDepositFile, HeaderAndParameterFillTheirFields) {
    // Guards the hand-written lines first; the details' offset in ResponseTextFields also relies
    // on these two lengths.
    ASSERT_EQ(kHeaderR.size(), 65u);
    ASSERT_EQ(kParameter.size(), 78u);
    // Texts longer than their fields are cut at the field's width.
    WriterRun w;
    // 33 characters for a field of 25; the cut falls right after "CAFE", leaving no blank before
    // the city.
    w.run.config.visanet.merchant_name = "THE GREAT BLUE HERON CAFE AND BAR";
    // 19 characters for a field of 13, which keeps "SPRINGFIELD H".
    w.run.config.visanet.merchant_city = "SPRINGFIELD HEIGHTS";
    // A queue header alone has no charge, yet header, parameter and trailer are still written.
    w.WriteCharges(Bytes({QueueHeader()}));
    ASSERT_EQ(w.Write(), 0);
    // State, location and terminal ID keep their positions, which proves that the long texts are
    // cut and do not push the later fields along.
    const std::string parameter = J("K1.ZP@@@@", "840", "55401    ", "5812", "THE GREAT BLUE HERON CAFE",
                                    "SPRINGFIELD H", "MN", "00001", "12345678");
    EXPECT_EQ(w.Deposit(),
              CrLfLines({kHeaderR, parameter, Trailer("        3", "0000000000000000", "0000000000000000")}));
}

// The response's text fields (from byte 88, each ended by a backslash) in detail positions 61-79.
TEST(VisaNetDepositFile, ResponseTextFields) {
    // The first field needs its backslash within 20 characters, is cut at 15 and filled with "0";
    // without that backslash both fields keep their fill. The second needs its backslash within 5
    // characters, so it holds 4 at most, and is filled with blanks.
    struct TextCase {
        const char* text;
        // 15 + 4 = 19 characters: "ABC123" plus nine "0", then "77" plus two blanks.
        std::string positions_61_79;
    } cases[] = {
        {"ABC123\\77\\", J("ABC123000000000", "77  ")},
        {"\\1234\\", J("000000000000000", "1234")},
        {"ABCDEFGHIJKLMNOPQ\\12\\", J("ABCDEFGHIJKLMNO", "12  ")},     // first field cut at 15
        {"ABCDEFGHIJKLMNOPQRST\\12\\", J("000000000000000", "    ")},  // no backslash within 20
        {"ABC\\\\", J("ABC000000000000", "    ")},                     // empty second field
        {"ABC\\12345\\", J("ABC000000000000", "    ")},                // no backslash within 5
        {"ABC\\", J("ABC000000000000", "    ")},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        WriterRun w;
        // The approval code equals the charge's in every case, so the text is all that varies.
        w.WriteCharges(Bytes({QueueHeader(), Request(kCardA), Response("123456", c.text),
                              Charge(kCardA, "   12.50", "    2.00", "123456")}));
        // Stops here when no detail was written, since the substr calls below need one.
        ASSERT_EQ(w.Write(), 1);
        const std::string file = w.Deposit();
        // Skips header and parameter with their CR LF: 65 + 2 + 78 + 2 = 147. The length 108 is
        // the short form, without the second amount at the end.
        const std::string detail = file.substr(65 + 2 + 78 + 2, 108);
        EXPECT_EQ(detail.substr(61, 19), c.positions_61_79);
        // These two come from the response; a miss would give "NE". Text that cannot be used
        // therefore leaves its fields at their fill but does not undo the match.
        EXPECT_EQ(detail.substr(36, 2), "SA");  // matched all the same
    }
}

}  // namespace
}  // namespace pos::batch::visanet_test
