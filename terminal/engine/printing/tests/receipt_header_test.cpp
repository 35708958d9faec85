// The check header, the trailer and the paper cut as bytes on the receipt tape, written by hand
// from the printer's control-byte tables.
#include <cstring>
#include <string>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/print_line.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/printing/tests/demo_receipt.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace {

using namespace tape_bytes;

// A receipt line is 40 columns wide, so this fills one whole line. The banner tests below expect
// it above and below each banner text.
const std::string STARS(40, '*');

// n must not be negative: the cast would turn it into a huge size and the string constructor would
// throw.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
// Builds control bytes from numbers so that a 0 can be part of a sequence. In a string literal a
// zero byte would end the text, and ESC ! 0 would lose its last byte.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

// Fixture for one demo check printed on a chosen printer type. Engine state lives through a whole
// test, while bridge.clear_calls() empties the tape alone, so a second print shows what the first
// one left behind in the receipt state.
class ReceiptHeaderTest : public EngineTest {
  protected:
    ReceiptHeaderTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        // Set after the loaders, so that a loader covering this number cannot replace the stars.
        set_message(247, STARS);
        // The loaders stop at 493, so its second half comes with the server's messages.
        set_message(493, "======== Order# ~~~NNNNNN~~~ ========ttt");
        set_up_demo_receipt(engine);
        // Mode 2 prints; the trailer test switches to mode 1 to show that nothing reaches the
        // tape.
        engine.state.receipt.settings.print_mode = 2;
    }

    // Changes the type and nothing else. The reset flag and the header counter stay as they were,
    // so a test that changes printers must clear or set them itself where they matter.
    void printer(int type) { engine.state.facility.loaded.printer_type = static_cast<std::int16_t>(type); }
    std::string tape() const { return print_tape(bridge); }

    // The header texts' block: the flagged blank line, the text at column 8, a closing blank line.
    static std::string header_texts() {
        // The text line is 7 + 7 + 17 + 9 = 40 columns.
        return CRLF + " " + CRLF + blanks(7) + "WELCOME" + blanks(17) + blanks(9) + CRLF + " ";
    }
};

// The order line comes from message 493. Each three-character ~~~ gives way to a three-byte ESC !
// sequence, and NNNNNN to the six digits 000123, so the bytes behind them keep their places. T004
// is one character longer than ttt and takes the last of the eight equal signs, which keeps the
// line at 40 bytes.
TEST_F(ReceiptHeaderTest, Type13HeaderResetsThePrinterOnceAndPrintsTheOrderLine) {
    printer(13);
    print_check_header(engine);
    // These are 39 characters; with the SI in front the line is 40 bytes.
    const std::string store = "A1B2C3 1001  Ck#1 Gs02  03/01/24  10:00";
    const std::string first = ESC + "@" + ESC + "@" + ESC + "@" + CRLF + " " +  //
                              ESC + "R" + bytes({8}) + ESC + "t" + bytes({1}) + ESC + "!" + bytes({0x30}) +
                              "THE DEMO KITCHEN   " + ESC + "!" + bytes({0}) + ESC + "!" + bytes({0}) + ESC + "!" +
                              bytes({0}) + header_texts() +  //
                              CRLF + SI + store +            //
                              CRLF + "======== Order# " + ESC + "!" + bytes({0x20}) + "000123" + ESC + "!" +
                              bytes({0}) + " =======T004";
    EXPECT_EQ(decode_tape(tape()), decode_tape(first));

    // The state is kept here on purpose: the second header must start at ESC R, without the three
    // ESC @ resets and the blank line that follow from a printer not yet reset.
    bridge.clear_calls();
    print_check_header(engine);
    EXPECT_EQ(tape(), first.substr(first.find(ESC + "R")));
    EXPECT_EQ(engine.state.receipt.state.header_counter, 2);
}

TEST_F(ReceiptHeaderTest, Type16PrintsTheType13HeaderAndType14AddsTheFsSequences) {
    printer(13);
    print_check_header(engine);
    const std::string type13 = tape();
    bridge.clear_calls();
    // A fresh state brings the reset sequence back. Without it the type 16 tape would lack the
    // opening ESC @ bytes and could not equal the type 13 tape.
    engine.state.receipt.state = ReceiptState{};
    printer(16);
    print_check_header(engine);
    EXPECT_EQ(tape(), type13);

    bridge.clear_calls();
    printer(14);
    print_check_header(engine);
    const std::string t14 = tape();
    // The literals are split after \x1c because C is a hexadecimal digit: written together, the
    // compiler would read it as part of the escape.
    EXPECT_NE(t14.find(ESC + "t" + bytes({1}) + "\x1c" "C" + bytes({1}) + ESC + "!" + bytes({0x30}) + "\x1c" "!" +
                       bytes({0x0c})),
              std::string::npos)
        << decode_tape(t14);
    EXPECT_NE(t14.find(ESC + "!" + bytes({0}) + "\x1c" "!" + bytes({0})), std::string::npos) << decode_tape(t14);
}

TEST_F(ReceiptHeaderTest, Type6HeaderFromTheReceiptTemplates) {
    printer(6);
    print_check_header(engine);
    // The counts are bytes, control bytes included: SO, SO, 20 characters and SI make 23, and SO,
    // 19 characters and a blank make 21. A template's first character is its attribute and does
    // not go on paper.
    const std::string expected = CRLF + SO + SO + "THE DEMO KITCHEN    " + SI +  // record 1, count 23
                                 header_texts() +                                  //
                                 " " +                                             // record 2's attribute 1
                                 "2002 A1B2C3 Guests 02 " +                        // three parts, no line break
                                 "03/01/24       10:00  " +                        //
                                 CRLF + SO + "--Check#1  000123--" + " " +         // count 21
                                 CRLF + SI + "======== Order# " + SO + "000123" + SI + " ======T004" +  //
                                 SO + " ";
    EXPECT_EQ(decode_tape(tape()), decode_tape(expected));
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// The closing of the header: duplicate, guest, training, customer and copy banners.
TEST_F(ReceiptHeaderTest, BannersCloseTheHeader) {
    // With the reset marked as done the header starts without it; the checks here look at the end
    // of the tape.
    printer(13);
    engine.state.receipt.state.printer_reset_done = 1;
    const std::string dup1 = CRLF + STARS + CRLF + " ********* DUPLICATE   Receipt001****** " + CRLF + STARS;
    const std::string dup2 = CRLF + STARS + CRLF + " ********* DUPLICATE   Receipt002****** " + CRLF + STARS;
    const std::string guest = CRLF + " " + CRLF + STARS + CRLF + " ********* G U E S T  Receipt **********" + CRLF + STARS;
    // 11 stars, 20 characters of text and 9 stars make the 40 columns.
    const std::string training = CRLF + STARS + CRLF + std::string(11, '*') + "TRAINING Mode Active" + std::string(9, '*') +
                                 CRLF + STARS;
    // The size is tested first because the subtraction would wrap around on a shorter tape and
    // compare would throw.
    auto ends_with = [](const std::string& t, const std::string& end) {
        return t.size() >= end.size() && t.compare(t.size() - end.size(), end.size(), end) == 0;
    };

    // The word stays 1 over both prints, and the number in the banner goes from 001 to 002.
    engine.state.functions.reprint_word = 1;
    print_check_header(engine);
    EXPECT_TRUE(ends_with(tape(), dup1)) << decode_tape(tape());
    bridge.clear_calls();
    print_check_header(engine);
    EXPECT_TRUE(ends_with(tape(), dup2)) << decode_tape(tape());

    bridge.clear_calls();
    // With the word back at 0 no duplicate banner may come between the order line and the training
    // banner. The expected end includes T004 to prove that, and it also fixes the order: training
    // first, then guest with its own blank line before it.
    engine.state.functions.reprint_word = 0;
    engine.state.receipt.state.copy_kind = 2;
    engine.state.receipt.settings.training = '9';
    print_check_header(engine);
    EXPECT_TRUE(ends_with(tape(), " =======T004" + training + guest)) << decode_tape(tape());
    EXPECT_EQ(engine.state.receipt.state.banner_printed, 1);
}

TEST_F(ReceiptHeaderTest, DocumentModeCustomerBannerOnTheSecondHeaderAndCopyLabels) {
    printer(13);
    engine.state.receipt.state.printer_reset_done = 1;
    engine.state.receipt.settings.document_mode = 1;
    engine.state.receipt.settings.copy_label = 1;
    engine.state.receipt.settings.server_number_switch = 1;
    // The store and lane numbers are fixed-width fields of 3 and 2 characters, copied without a
    // terminating zero.
    std::memcpy(engine.state.receipt.settings.store_number, "012", 3);
    std::memcpy(engine.state.receipt.settings.lane_number, "04", 2);
    const std::string customer = CRLF + STARS + CRLF + " ****** C U S T O M E R   Receipt ******" + CRLF + STARS;
    print_check_header(engine);
    EXPECT_EQ(tape().find("C U S T O M E R"), std::string::npos);
    bridge.clear_calls();
    // Both the copy kind and the header count differ from the first print, which had no customer
    // banner.
    engine.state.receipt.state.copy_kind = 3;
    engine.state.receipt.state.settlement = 1;
    print_check_header(engine);
    // The order is fixed: customer banner, blank line, copy label, settlement line.
    const std::string end = customer + CRLF + " " + CRLF + SO + "   Main OFFICE Copy" + SI + CRLF + SO +
                            "  *** SETTLEMENT **" + SI;
    const std::string t = tape();
    // Must stop the test here, since substr below would throw if the tape were shorter than the
    // expected end.
    ASSERT_GE(t.size(), end.size());
    EXPECT_EQ(decode_tape(t.substr(t.size() - end.size())), decode_tape(end));
    // In document mode the store line carries the store and lane numbers.
    EXPECT_NE(t.find(SI + "A1B2C3  Store#012 L#04  03/01/24  10:00"), std::string::npos) << decode_tape(t);
}

TEST_F(ReceiptHeaderTest, FolioNumberByPrinterType) {
    // "0" "0" "=" "I" in base 40: 0*64000 + 0*1600 + 13*40 + 25 = 545; "zzzz" runs past 999 999.
    engine.state.receipt.settings.folio_switch = 1;
    std::memcpy(engine.state.order.header + 94, "00=I", 4);
    struct Case {
        int type;
        std::string part;
    };
    // The number is six wide. Types 11 and 12 fill it with zeros, types 9, 13 and 0 with blanks;
    // 13 and 0 label it Folio instead of Inv#.
    const Case cases[] = {
        {9, ESC + "!" + bytes({0x31}) + "000123" + ESC + "!" + bytes({0}) + ESC + "M" + " ==Inv#   545"},
        {11, "Inv#000545"},
        {12, "Inv#000545"},
        {13, "Folio   545"},
        {0, "Folio   545"},
    };
    // The state runs on from type to type, so the test searches for the number's part instead of
    // comparing whole headers.
    for (const Case& c : cases) {
        bridge.clear_calls();
        printer(c.type);
        engine.state.receipt.state.printer_reset_done = 1;
        print_check_header(engine);
        EXPECT_NE(tape().find(c.part), std::string::npos) << c.type << "\n" << decode_tape(tape());
    }
    std::int32_t n = 0;
    // Characters beyond the 40 digit values are not refused: z counts as 122 - 48 = 74, which
    // gives 4 857 434. The decoder returns the full value; the cut to six digits happens in
    // printing.
    decode_base40_number(n, "zzzz");
    EXPECT_EQ(n, 74 * 64000 + 74 * 1600 + 74 * 40 + 74);
    bridge.clear_calls();
    printer(9);
    std::memcpy(engine.state.order.header + 94, "F000", 4);  // 22 * 64000 = 1 408 000 is cut to 408000
    print_check_header(engine);
    EXPECT_NE(tape().find("Inv#408000"), std::string::npos) << decode_tape(tape());
}

TEST_F(ReceiptHeaderTest, Types11And12OpenWithTheirOwnSequences) {
    printer(11);
    print_check_header(engine);
    std::string t = tape();
    // The length is one three-byte sequence, 20 characters of name and another three-byte
    // sequence.
    EXPECT_EQ(t.substr(0, 3 + 20 + 3), ESC + "!" + bytes({0x31}) + " THE DEMO KITCHEN   " + ESC + "!" + bytes({1}))
        << decode_tape(t);
    // The 2002 covers the blank and the first three letters of Store#, which leaves re#.
    EXPECT_NE(t.find(ESC + "F" + SI + CRLF + SI + "A1B2C3 2002re#    L#    03/01/24  10:00"), std::string::npos)
        << decode_tape(t);
    // Unlike type 13, all eight equal signs stay and T004 follows them, so this line is one
    // character longer.
    EXPECT_NE(t.find("======== Order# " + ESC + "!" + bytes({0x21}) + "000123" + ESC + "!" + bytes({1}) +
                     " ========T004"),
              std::string::npos)
        << decode_tape(t);

    bridge.clear_calls();
    printer(12);
    print_check_header(engine);
    t = tape();
    // Three sequences of three bytes and four of two bytes make 17. The 0 after the fourth ESC is
    // the character, not a zero byte.
    EXPECT_EQ(t.substr(0, 17), ESC + "u" + bytes({0}) + ESC + "I" + bytes({1}) + ESC + "n" + bytes({0x12}) + ESC +
                                   "0" + ESC + "E" + ESC + "G" + ESC + "f")
        << decode_tape(t);
    // Type 12 ends the order line with a line break first: count 13.
    EXPECT_EQ(t.substr(t.size() - 15), CRLF + " ========T004") << decode_tape(t);
}

// There are two ways to cut: the automatic one after a receipt and the one on the *CUT key,
// reached through the item seams. They differ for types 13 to 16, so a change to one must not be
// carried over to the other unchecked.
TEST_F(ReceiptHeaderTest, PaperCutByPrinterType) {
    const std::string c = CRLF;
    struct Case {
        int type;
        int voucher_mode;
        std::string automatic;
        std::string on_key;
    };
    const std::string esc8 = CRLF + CRLF + ESC + "8";
    // ESC d 5 feeds the paper before ESC m cuts it; on the key, types 13 and 14 send a single line
    // feed instead.
    const std::string epson = ESC + "d" + bytes({5}) + ESC + "m";
    // Type 6 has no cut command in its bytes, just carriage returns, and stands here twice because
    // the voucher mode sets their number: 16 in mode 3, 4 in mode 4.
    const Case cases[] = {
        {0, 0, esc8, esc8},
        {1, 0, esc8, esc8},
        {2, 0, CRLF + CRLF, CRLF + CRLF},
        {3, 0, CRLF + CRLF, CRLF + CRLF},
        {4, 0, "\n" + ESC + "F" + bytes({1}) + "\f" + ESC + "q", "\n" + ESC + "F" + bytes({1}) + "\f" + ESC + "q"},
        {5, 0, CRLF + ESC + "a" + bytes({8}), CRLF + ESC + "a" + bytes({8})},
        {6, 3, CRLF + std::string(16, '\r'), CRLF + std::string(16, '\r')},
        {6, 4, CRLF + std::string(4, '\r'), CRLF + std::string(4, '\r')},
        {7, 0, CRLF + ESC + "a" + bytes({8}), CRLF + ESC + "a" + bytes({8})},
        {8, 0, CRLF + CRLF + ESC + "8" + ESC + "7", CRLF + CRLF + ESC + "8" + ESC + "7"},
        {9, 0, "\n" + ESC + "h" + bytes({1}) + "\f" + ESC + "q", "\n" + ESC + "h" + bytes({1}) + "\f" + ESC + "q"},
        {10, 0, CRLF + ESC + "d" + bytes({11}), CRLF + ESC + "d" + bytes({11})},
        {11, 0, CRLF + ESC + "d" + bytes({11}), CRLF + ESC + "d" + bytes({11})},
        {12, 0, "\r" + ESC + "v" + ESC + "z", "\r" + ESC + "v" + ESC + "z"},
        {13, 0, epson, "\n" + ESC + "m"},
        {14, 0, epson, "\n" + ESC + "m"},
        {15, 0, "\n" + ESC + "d" + bytes({9}) + "\n" + ESC + "m", "\n" + ESC + "m"},
        {16, 0, epson, esc8},
        {17, 0, esc8, esc8},
    };
    for (const Case& k : cases) {
        printer(k.type);
        engine.state.receipt.settings.voucher_mode = static_cast<std::int16_t>(k.voucher_mode);
        bridge.clear_calls();
        cut_receipt_paper(engine);
        EXPECT_EQ(decode_tape(tape()), decode_tape(k.automatic)) << "type " << k.type;
        // Emptied between the two cuts so that each tape holds one of them.
        bridge.clear_calls();
        item_seams(engine).cut_paper_on_key(engine);
        EXPECT_EQ(decode_tape(tape()), decode_tape(k.on_key)) << "*CUT, type " << k.type;
    }
}

TEST_F(ReceiptHeaderTest, TrailerTextsAndTheReceiptMessage) {
    printer(13);
    ReceiptSettings& s = engine.state.receipt.settings;
    std::memcpy(s.trailer_texts[0], "THANK YOU", 9);
    // The count at an index is the number of blank lines before the text of the same index: one
    // before the first text, two before the third. An empty text still prints as a line of 32
    // blanks.
    s.trailer_blank_lines[0] = 1;
    s.trailer_blank_lines[2] = 2;
    // A message line ends at its carriage return, and the line feed after it is skipped. The last
    // piece has no carriage return and is therefore left out.
    const std::string message = std::string(45, 'A') + "\r\n" + "COME AGAIN\r" + "NOT PRINTED";
    std::memcpy(engine.state.documents.trailer.data(), message.data(), message.size());
    // The length bounds the message; the copied bytes carry no terminating zero.
    engine.state.documents.trailer_length = static_cast<std::int16_t>(message.size());
    print_receipt_trailer(engine);
    const std::string expected = CRLF + " " + CRLF + blanks(8) + "THANK YOU" + blanks(15) +  //
                                 CRLF + blanks(32) +                                         //
                                 CRLF + " " + CRLF + " " + CRLF + blanks(32) +               //
                                 CRLF + blanks(32) +                                         //
                                 CRLF + std::string(39, 'A') + "\r" +                        // 45 characters keep 39
                                 CRLF + "COME AGAIN\r" +                                     //
                                 ESC + "d" + bytes({5}) + ESC + "m";
    EXPECT_EQ(decode_tape(tape()), decode_tape(expected));

    bridge.clear_calls();
    // Mode 1 suppresses the cut as well as the texts.
    s.print_mode = 1;
    print_receipt_trailer(engine);
    EXPECT_EQ(tape(), "");
}

// A line is noted when its type is 4 or 6, column 36 holds no C, its split is that of the current
// check and its status is 1. A point in column 67 also needs card setting -9 or document mode, and
// the line number is then stored negative.
TEST_F(ReceiptHeaderTest, SlipItemListTakesCardLinesOfTheCurrentCheck) {
    engine.state.check.line_count = 30;
    char* l = engine.state.check.working_line;
    // Blanks the whole line before setting its fields, so nothing of the previous case remains.
    // Indexes count from 0: l[26] is column 27.
    auto card_line = [&](char type, char mark36, char col67) {
        std::memset(l, ' ', 128);
        l[8] = '1';
        l[26] = '1';
        l[45] = '4';
        l[79] = type;
        l[35] = mark36;
        l[66] = col67;
    };
    struct Case {
        char type, mark36, col67, split, status;
        int card_setting, document;
        bool added;
    };
    const Case cases[] = {
        {'6', ' ', ' ', '1', '1', 0, 0, true},   {'4', ' ', ' ', '1', '1', 0, 0, true},
        {'6', 'C', ' ', '1', '1', 0, 0, false},  {'5', ' ', ' ', '1', '1', 0, 0, false},
        {'6', ' ', ' ', '2', '1', 0, 0, false},  {'6', ' ', ' ', '1', ' ', 0, 0, false},
        {'6', ' ', '.', '1', '1', 0, 0, false},  {'6', ' ', '.', '1', '1', -9, 0, true},
        {'6', ' ', '.', '1', '1', 0, 1, true},
    };
    for (const Case& c : cases) {
        // The count must start at 0 for each case, or an earlier added line would hide a refusal.
        engine.state.receipt.state = ReceiptState{};
        engine.state.receipt.settings.card_setting = static_cast<std::int16_t>(c.card_setting);
        engine.state.receipt.settings.document_mode = static_cast<std::int16_t>(c.document);
        card_line(c.type, c.mark36, c.col67);
        // Must come after card_line, which sets split and status to 1.
        l[26] = c.split;
        l[8] = c.status;
        note_slip_item_line(engine, 7);
        EXPECT_EQ(engine.state.receipt.state.slip_count, c.added ? 1 : 0) << c.type << c.mark36 << c.col67 << c.split;
        if (c.added) {
            EXPECT_EQ(engine.state.receipt.state.slip_lines[0], c.col67 == '.' ? -7 : 7);
        }
    }
    engine.state.receipt.state = ReceiptState{};
    engine.state.receipt.settings.document_mode = 0;
    card_line('6', ' ', ' ');
    for (int n = 1; n <= 20; ++n) note_slip_item_line(engine, static_cast<std::int16_t>(n));
    EXPECT_EQ(engine.state.receipt.state.slip_count, 19);
    EXPECT_EQ(engine.state.receipt.state.slip_lines[18], 19);
}

TEST_F(ReceiptHeaderTest, ProgramLoadFillsTheTemplates) {
    // Template records are 40 bytes without a terminating zero, hence the explicit length when the
    // strings are built.
    char line[40];
    engine.state.tables.read(Role::kPrintTemplates, 3, line);
    EXPECT_EQ(std::string(line, 40), "0======== Order# " + SO + "NnNnNn" + SI + " ==============");
    engine.state.tables.read(Role::kPrintTemplates, 19, line);
    EXPECT_EQ(std::string(line, 40), blanks(40));
    std::int32_t n = 0;
    // The two ends of the number fix the weights: the last character counts 1, the first 40 * 40 *
    // 40 = 64000.
    decode_base40_number(n, "0001");
    EXPECT_EQ(n, 1);
    decode_base40_number(n, "1000");
    EXPECT_EQ(n, 64000);
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// The message loaders stop at 493, so message 494 (493's second half) may never be written:
// those bytes read as 0 and go on paper as blanks.
TEST_F(ReceiptHeaderTest, AnUnwrittenMessageHalfPrintsBlanksNotNulBytes) {
    printer(13);
    engine.state.receipt.state.printer_reset_done = 1;
    const char nul[20] = {};
    // Overwrites the half the fixture has set; a message record is 20 bytes.
    engine.state.tables.write(Role::kMessages, 494, nul);
    print_check_header(engine);
    const std::string t = tape();
    // The last 12 columns would read as a blank, seven equal signs and T004. With the half
    // unwritten, the first eight are blanks, and T004 is still there because it is filled in at
    // print time.
    EXPECT_EQ(t.substr(t.size() - 12), std::string(8, ' ') + "T004") << decode_tape(t);
}

}  // namespace
}  // namespace pos::engine
