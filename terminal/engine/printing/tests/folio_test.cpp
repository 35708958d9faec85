// The folio on the pre-printed invoice form: the account question of the *Mxc key, the form's
// header, its item lines (at most 29, the rest as one line), the net and tax split and the total.
#include "terminal/engine/printing/folio.h"

#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/server_layouts.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/items/special_functions.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace folio_test {

using namespace tape_bytes;

// Closes the line of words that ESC SI opens: the pair switches condensed print off and on.
const std::string DC2 = "\x12";

// One check line for a test, by default a plain HAMBURG at 10.00. The cases name just the fields
// they change, and designated initializers must follow the order of declaration, so a new field
// has to be placed with those lists in mind.
struct Line {
    const char* description = "HAMBURG";
    const char* amount = "   10.00";
    char quantity = '1';     // column 29
    char state = ' ';        // column 30
    char item = '1';         // column 31
    char type = ' ';         // column 80
    char void_digit = ' ';   // column 108
    const char* text = "";   // from column 45
    const char* units = "";  // columns 64-66
};

// Lays the fields out in a 128-character check line. The replacements of fixed length must get
// exactly that many characters: an amount of 7 instead of 8 would shorten the string and shift the
// type and the void digit one column to the left.
std::string check_line(const Line& x) {
    std::string l(128, ' ');
    l[8] = '1';
    l[26] = '1';
    l[28] = x.quantity;
    l[29] = x.state;
    l.replace(30, 5, "10001");
    // Overwrites the first digit of the "10001" just placed, so it must follow that replacement;
    // with '9' the number becomes "90001".
    l[30] = x.item;
    l.replace(36, std::strlen(x.description), x.description);
    l.replace(44, std::strlen(x.text), x.text);
    l.replace(63, std::strlen(x.units), x.units);
    l.replace(69, 8, x.amount);
    l[79] = x.type;
    l[107] = x.void_digit;
    return l;
}

// Fills up to n characters with blanks; a longer text is cut to n.
std::string padded(const std::string& s, std::size_t n) {
    std::string t = s;
    t.resize(n, ' ');
    return t;
}

// An amount line of the totals: the amount in columns 32-40.
std::string amount_line(const char* nine) {
    return CRLF + std::string(31, ' ') + nine;
}

// Sets up a check, prints its folio and reads the tape back. A test either goes through
// press_folio_key, with the account question on the way, or calls print_folio_check or
// print_folio_header directly.
class FolioTest : public EngineTest {
  protected:
    FolioTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        // The order line's message whole, as a message file holds it.
        set_message(493, "======== Order# ~~~NNNNNN~~~ ========ttt");
        load_print_templates(engine);
        engine.state.facility.loaded.printer_type = 13;
        engine.state.receipt.settings.words_switch = 2;
        // Rates are in hundredths of a percent: 1500 is 15 %, a divisor of 1.15 for an amount that
        // includes its tax.
        engine.state.facility.totals.TaxRates[0] = 1500;
        char* h = engine.state.order.header;
        std::memset(h, ' ', kOrderHeaderSize);
        // Three fields of the form come from here: "AB12" ends the order line, "1305" is the time
        // 13:05, and "121426" is the date, printed as 12/14/26 and as "14  12  26" at the top of
        // the form.
        std::memcpy(h, "AB121305 121426", 15);
        std::memcpy(h + 20, "000123 02000777", 15);
        std::memcpy(h + 90, "0042", 4);
        std::uint8_t client[server_record::kSize];
        std::memset(client, ' ', sizeof client);
        std::memcpy(client, "16", 2);
        // The four client texts start 24 columns apart (22, 46, 70, 94), and the form prints each
        // at that full width.
        std::memcpy(client + 22, "CLIENTE UNO", 11);
        std::memcpy(client + 46, "AV. REFORMA 100", 15);
        std::memcpy(client + 70, "MEXICO DF", 9);
        std::memcpy(client + 94, "RFC XAXX010101", 14);
        engine.state.tables.write_bytes(Role::kClientRecord, 0, server_record::kSize, client);
        // Stands in for the operator's choice of account. It logs the mode it was asked with and
        // reads account_answer at the time of the call, so a test can change the answer between
        // two runs.
        order_seams(engine).select_charge_account = [this](Engine& e, std::int16_t mode,
                                                           std::int16_t& result) {
            e.seams.log.record("select_charge_account", {mode});
            result = account_answer;
        };
    }

    // Stores the lines as records 1 to n and sets the count. Records left by a longer earlier case
    // stay in the table beyond the count. The subtotal is not added up from the lines: the caller
    // passes it, and may let it differ from their sum.
    void set_lines(const std::vector<Line>& lines, double subtotal, double tax = 0) {
        std::int16_t n = 0;
        for (const Line& x : lines) engine.state.tables.write(Role::kCheckLines, ++n, check_line(x).data());
        engine.state.check.line_count = n;
        engine.state.check_totals.split[0].sub_total = subtotal;
        engine.state.check_totals.split[0].tax = tax;
    }

    // The *Mxc key as the special functions run it.
    void press_folio_key() {
        std::memcpy(engine.state.item.digits + 6, "*Mxc    ", 8);
        double out = 0;
        std::int16_t result = 0;
        dispatch_special_function(engine, 5, 0, out, result);
    }

    // The lines between the order line and the words (each without its CR LF).
    std::vector<std::string> body_lines() {
        const std::string t = print_tape(bridge);
        // The string is built with its length because the command ends in a zero byte, where a
        // plain literal would stop. The "AB12" comes from the header, so this search fails if the
        // folio number takes its place on the order line.
        const std::string order_end = ESC + std::string("!\0", 2) + " =======AB12";
        std::size_t at = t.find(order_end);
        const std::size_t words = t.find(ESC + SI);
        std::vector<std::string> lines;
        // Without both marks the result is empty, which fails the comparison with the expected
        // lines instead of reading past the tape.
        if (at == std::string::npos || words == std::string::npos) return lines;
        at += order_end.size();
        while (at < words) {
            // The search starts behind the CR LF at the current position, otherwise it would find
            // that same break again. The last line has no break of its own before ESC SI, so it
            // ends at the words.
            const std::size_t next = t.find(CRLF, at + 2);
            const std::size_t end = next == std::string::npos || next > words ? words : next;
            lines.push_back(t.substr(at + 2, end - at - 2));
            at = end;
        }
        return lines;
    }

    // What the account question answers: with 0 the folio prints, with 1 nothing does.
    std::int16_t account_answer = 0;
};

// An item line: the quantity in columns 1-2, the text from column 4 to 31, the amount in 32-39.
std::string item_text(const char* quantity, const std::string& text, const char* amount) {
    // The parts add up to the 40 columns of the form: 2 + 1 + 28 + 8 + 1.
    return std::string(quantity) + " " + padded(text, 28) + amount + " ";
}

// A quantity of one prints as blanks, not as " 1".
const std::string kHamburg = item_text("  ", "HAMBURG", "   10.00");

// Compares the whole tape byte by byte, so any change to the form's feeds, columns or printer
// commands shows here. The amounts 10.00 + 10.00 + 11.50 make the subtotal of 31.50.
TEST_F(FolioTest, AThreeItemCheckPrintsTheWholeForm) {
    set_lines({Line{}, Line{.description = "PAPAS", .quantity = '2'},
               Line{.description = "REFRESCO", .amount = "   11.50"}},
              31.50);
    press_folio_key();
    const std::string feed4 = CRLF + "\r\n\n\n";
    std::string expected = ESC + "P" + feed4;
    expected += CRLF + std::string(30, ' ') + "14  12  26" + CRLF + "\r\n";
    // Each client line is 7 + 24 + 9 = 40 columns wide.
    for (const char* client : {"CLIENTE UNO", "AV. REFORMA 100", "MEXICO DF", "RFC XAXX010101"})
        expected += CRLF + std::string(7, ' ') + padded(client, 24) + std::string(9, ' ');
    expected += CRLF + "\r\n\n\n\n";
    expected += CRLF + " 000777 0042  Ck#1 Gs02  12/14/26  13:05";
    // The order number replaces the 12 characters "~~~NNNNNN~~~" of message 493: its 6 digits in
    // double width take the same 12 columns. "AB12" takes four columns at the end, the three of
    // "ttt" and the last '=', which leaves seven of the eight.
    expected +=
        CRLF + "======== Order# " + ESC + "! " + "000123" + ESC + std::string("!\0", 2) + " =======AB12";
    expected += CRLF + kHamburg;
    expected += CRLF + item_text(" 2", "PAPAS", "   10.00");
    expected += CRLF + item_text("  ", "REFRESCO", "   11.50");
    // The body has 30 lines, and blank ones make up for the missing items: 30 - 3 = 27.
    for (int i = 0; i < 27; ++i) expected += CRLF + " ";
    // The whole pesos of the 31.50 total are spelled out and the cents follow as a fraction of
    // 100.
    expected += ESC + SI + CRLF + padded(" TREINTA Y UNO PESOS 50/100", 60) + DC2;
    expected += CRLF + " ";
    // 31.50 / 1.15 = 27.39 net and 4.11 tax.
    expected += amount_line("    27.39") + amount_line("     4.11") + amount_line("    31.50");
    expected += CRLF + "\r\n\n\n\n\n\n\n\n" + feed4;
    const std::string t = print_tape(bridge);
    EXPECT_EQ(t, expected) << decode_tape(t) << "\n----\n" << decode_tape(expected);
    EXPECT_EQ(engine.seams.log.count("select_charge_account"), 1);
    for (const SeamCall& c : engine.seams.log.calls())
        if (c.name == "select_charge_account") {
            // The question is asked in mode 1.
            EXPECT_EQ(c.args, (std::vector<long>{1}));
        }
    EXPECT_EQ(engine.state.receipt.settings.print_mode, 4);
    // The order's time became the time of the form.
    EXPECT_EQ(std::string(engine.state.clock.hour, 2) + std::string(engine.state.clock.minute, 2), "1305");
}

// An account answer of 1 stops the form before its first byte. With an answer of 0, a check
// without lines gets as far as the opening ESC P and no further.
TEST_F(FolioTest, TheAccountQuestionDecidesWhetherAnythingPrints) {
    struct Case {
        std::int16_t answer;
        int lines;
        std::string tape_start;  // "" nothing printed
    } cases[] = {
        {1, 3, ""},
        {0, 0, ESC + "P"},
        {0, 3, ESC + "P" + CRLF + "\r\n\n\n"},
    };
    for (const Case& c : cases) {
        bridge.clear_calls();
        account_answer = c.answer;
        set_lines(std::vector<Line>(static_cast<std::size_t>(c.lines)), 10.0 * c.lines);
        press_folio_key();
        const std::string t = print_tape(bridge);
        // The two short texts are the complete output of their cases and are compared whole; the
        // longer one is just the start of a form.
        if (c.tape_start.size() <= 2) {
            EXPECT_EQ(t, c.tape_start) << c.answer << " " << c.lines << "\n" << decode_tape(t);
        } else {
            EXPECT_EQ(t.substr(0, c.tape_start.size()), c.tape_start) << decode_tape(t);
        }
    }
}

// The line for the rest is what the check comes to less what the item lines printed: 35 lines with
// a tax of 52.50 give 350.00 + 52.50 - 290.00 = 112.50. It appears from 29 lines on, even when
// nothing is left over, and takes the thirtieth line of the body.
TEST_F(FolioTest, TwentyNineLinesFitTheFormAndTheRestPrintsAsOneLine) {
    // 15 characters and 16 blanks fill columns 1-31, so the amount falls into the same columns as
    // on the item lines.
    const std::string others = " OTROS CONSUMOS" + std::string(16, ' ');
    struct Case {
        int lines;
        double tax;
        int items_printed;
        int blank_lines;
        std::string others_amount;  // "" no such line
    } cases[] = {
        {3, 0, 3, 27, ""},
        {28, 0, 28, 2, ""},
        // Nothing left over: the engine's amount edit leaves an amount of exactly 0 blank.
        {29, 0, 29, 0, "        "},
        {30, 0, 29, 0, "   10.00"},
        {35, 0, 29, 0, "   60.00"},
        {35, 52.50, 29, 0, "  112.50"},
    };
    for (const Case& c : cases) {
        bridge.clear_calls();
        set_lines(std::vector<Line>(static_cast<std::size_t>(c.lines)), 10.0 * c.lines, c.tax);
        item_seams(engine).print_folio_check(engine);
        std::vector<std::string> expected(static_cast<std::size_t>(c.items_printed), kHamburg);
        if (!c.others_amount.empty()) expected.push_back(others + c.others_amount + " ");
        for (int i = 0; i < c.blank_lines; ++i) expected.push_back(" ");
        EXPECT_EQ(body_lines(), expected) << c.lines << " lines";
    }
}

// The digits before the point in column 66 win over the one in column 29: "12." prints as 12
// although column 29 holds '1'. A modifier's text is indented by four columns and its amount of
// 0.00 stays blank.
TEST_F(FolioTest, ItemLinesShowQuantityTextAndSkipVoidAndSpecialLines) {
    struct Case {
        const char* what;
        Line line;
        std::string printed;  // "" not printed
    } cases[] = {
        {"one", Line{}, kHamburg},
        {"three at column 29", Line{.quantity = '3'}, item_text(" 3", "HAMBURG", "   10.00")},
        {"twelve by the point", Line{.units = "12."}, item_text("12", "HAMBURG", "   10.00")},
        {"void line", Line{.state = 'V'}, ""},
        {"special item", Line{.item = '9'}, ""},
        {"seat line", Line{.type = 'S', .text = " ||||||| Seat# 002 ||||||"},
         item_text("  ", "||||||| Seat# 002 ||||||", "   10.00")},
        {"modifier", Line{.amount = "    0.00", .type = 'm', .text = "XTRA QUESO"},
         item_text("  ", "    XTRA QUESO", "        ")},
    };
    for (const Case& c : cases) {
        bridge.clear_calls();
        set_lines({c.line}, 10.0);
        item_seams(engine).print_folio_check(engine);
        // The line when printed, then the 29 blank lines of a one-line check.
        std::vector<std::string> expected(29, " ");
        // The blank lines are counted from the lines of the check, not from those printed: a
        // skipped line is not replaced, and the body is then 29 lines long instead of 30.
        if (!c.printed.empty()) expected.insert(expected.begin(), c.printed);
        EXPECT_EQ(body_lines(), expected) << c.what;
    }
}

TEST_F(FolioTest, AVoidedAmountComesOffThePrintedTotal) {
    // 29 lines of 10.00, the fifth voided by digit: the rest is 290.00 - 270.00.
    std::vector<Line> lines(29);
    // The void digit turns the amount around instead of leaving it out: 28 x 10.00 - 10.00 =
    // 270.00.
    lines[4].void_digit = '1';
    set_lines(lines, 290.00);
    item_seams(engine).print_folio_check(engine);
    const std::vector<std::string> body = body_lines();
    ASSERT_EQ(body.size(), 30u);
    EXPECT_EQ(body[29], " OTROS CONSUMOS" + std::string(16, ' ') + "   20.00 ");
}

// With no tax on the check the subtotal is taken to include it: 57.35 / 1.15 = 49.87 net, and
// 57.35 - 49.87 = 7.48 tax, so the two printed amounts add up to the total. With a tax, the
// subtotal is the net and the total is their sum, 10.00 + 1.50.
TEST_F(FolioTest, WithoutTaxTheRateSplitsTheSubtotal) {
    struct Case {
        double subtotal;
        double tax;
        std::int16_t rate;
        const char* net;
        const char* tax_text;
        const char* total;
    } cases[] = {
        {11.50, 0, 1500, "    10.00", "     1.50", "    11.50"},
        {100.00, 0, 1500, "    86.96", "    13.04", "   100.00"},
        {57.35, 0, 1500, "    49.87", "     7.48", "    57.35"},
        {11.50, 0, 1600, "     9.91", "     1.59", "    11.50"},
        {57.35, 0, 1600, "    49.44", "     7.91", "    57.35"},
        {10.00, 1.50, 1500, "    10.00", "     1.50", "    11.50"},
    };
    for (const Case& c : cases) {
        bridge.clear_calls();
        engine.state.facility.totals.TaxRates[0] = c.rate;
        set_lines({Line{}}, c.subtotal, c.tax);
        item_seams(engine).print_folio_check(engine);
        const std::string t = print_tape(bridge);
        const std::string tail = CRLF + " " + amount_line(c.net) + amount_line(c.tax_text) +
                                 amount_line(c.total) + CRLF + "\r\n\n\n\n\n\n\n\n" + CRLF + "\r\n\n\n";
        // A tape shorter than the tail would make the subtraction below wrap around and substr
        // throw.
        ASSERT_GE(t.size(), tail.size());
        EXPECT_EQ(t.substr(t.size() - tail.size()), tail) << c.subtotal << " " << c.rate << "\n"
                                                          << decode_tape(t);
    }
}

// The folio's four characters are digits to the base 40, counted from '0', so ':' is 10: "1000" is
// 40 x 40 x 40 = 64000 and "0:0:" is 10 x 1600 + 10 = 16010. Blanks leave the order line's usual
// end in place, as the switch at 0 does.
TEST_F(FolioTest, TheOrderLineCarriesTheFolioNumberWhenTheSwitchIsOn) {
    struct Case {
        std::int16_t folio_switch;
        const char* folio;
        std::string tail;
    } cases[] = {
        {0, "0001", " =======AB12"}, {1, "0001", " Folio     1"}, {1, "1000", " Folio 64000"},
        {1, "0:0:", " Folio 16010"}, {1, "    ", " =======AB12"},
    };
    set_lines({Line{}}, 10.0);
    for (const Case& c : cases) {
        bridge.clear_calls();
        engine.state.receipt.settings.folio_switch = c.folio_switch;
        std::memcpy(engine.state.order.header + 94, c.folio, 4);
        // Both start at values other than 0 so that the checks below prove the header resets them.
        std::int16_t flag = 7;
        double printed = 5;
        print_folio_header(engine, flag, printed);
        const std::string t = print_tape(bridge);
        EXPECT_EQ(t.substr(t.size() - 12), c.tail) << c.folio << "\n" << decode_tape(t);
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(printed, 0);
    }
}

}  // namespace folio_test
}  // namespace pos::engine
