// A settled check's slips on the type 13 receipt printer: whole tapes written by hand from the
// printer's control bytes and the slip's layout.
#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/printing/check_slips.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/printing/tests/demo_receipt.h"
#include "terminal/engine/tender/tender_seams.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace slip_body_test {

using namespace tape_bytes;

std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string esc(char c, int arg) { return ESC + c + std::string(1, static_cast<char>(arg)); }

// Check line: column 9 status '1', 27 the check digit, 31-35 item, 37-44 description, 61-68
// quantity, 70-77 amount, 78 tax mark, 80 type.
std::string slip_line(char check, const char* item, const char* description, const char* quantity,
                      const char* amount, char type = ' ', char tax = ' ') {
    std::string l(128, ' ');
    l[8] = '1';
    l[26] = check;
    l.replace(30, 5, item);
    l.replace(36, std::strlen(description), description);
    l.replace(60, 8, quantity);
    l.replace(69, 8, amount);
    l[77] = tax;
    l[79] = type;
    return l;
}

// The type 13 header of order 000123 for check `check`; `reset`: the first header of the run
// resets the printer.
std::string header(char check, bool reset) {
    const std::string store = std::string("A1B2C3 1001  Ck#") + check + " Gs02  03/01/24  10:00";
    return (reset ? ESC + "@" + ESC + "@" + ESC + "@" + CRLF + " " : std::string()) +  //
           ESC + "R" + std::string(1, 8) + esc('t', 1) + esc('!', 0x30) + "THE DEMO KITCHEN   " +
           esc('!', 0) + esc('!', 0) + esc('!', 0) +                                  //
           CRLF + " " + CRLF + sp(7) + "WELCOME" + sp(26) + CRLF + " " +             //
           CRLF + SI + store +                                                        //
           CRLF + "======== Order# " + esc('!', 0x20) + "000123" + esc('!', 0) + " =======T004";
}
// A message-and-amount line: the caption at 15, the amount at 32-39.
std::string amount_line(const std::string& caption, const std::string& amount) {
    return CRLF + sp(14) + caption + sp(12 - static_cast<int>(caption.size())) + sp(5) + amount + " ";
}
std::string rule() { return CRLF + sp(33) + "------ "; }
// A payment line printed double size on type 13, then the end byte.
std::string payment(const std::string& text) {
    return esc('!', 0x30) + CRLF + text + esc('!', 0) + CRLF + SI;
}
std::string cut() { return ESC + "d" + std::string(1, 5) + ESC + "m"; }

class CheckSlipBodyTest : public EngineTest {
  protected:
    CheckSlipBodyTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        set_message(141, "Subtotal");
        set_message(142, "Tax");
        set_message(242, sp(33) + "------ ");
        set_message(493, "======== Order# ~~~NNNNNN~~~ ========ttt");
        set_up_demo_receipt(engine);
        engine.state.facility.loaded.printer_type = 13;
        engine.state.receipt.settings.description_mode = 2;
        engine.state.receipt.settings.customer_banner = 1;
    }

    void set_lines(const std::vector<std::string>& lines) {
        std::int16_t n = 0;
        for (const std::string& l : lines) engine.state.tables.write(Role::kCheckLines, ++n, l.data());
        engine.state.check.line_count = n;
    }
    void check_totals(int check, double sub_total, double tax, double paid) {
        SplitCheckTotals& s = engine.state.check_totals.split[check - 1];
        s = SplitCheckTotals{sub_total, tax, paid, sub_total + tax - paid, 0};
    }
    std::string tape() const { return decode_tape(print_tape(bridge)); }
};

TEST_F(CheckSlipBodyTest, OneItemPaidInCash) {
    set_lines({slip_line('1', "10001", "BURGER", "    1.00", "    5.00", ' ', '1'),
               slip_line('1', "91001", "CASH", "        ", "   20.00", '0')});
    check_totals(1, 5.00, 0.40, 20.00);
    CheckTotals& whole = engine.state.check_totals.totals;
    whole.SubTotal = 99;
    whole.AmountDue = -14.60;
    engine.state.check.current_check = 1;
    print_check_slips(engine, 0);
    const std::string expected = header('1', true) +                                  //
                                 CRLF + "t  BURGER  " + sp(20) + "    5.00" + " " +     //
                                 amount_line("Subtotal", "    5.00") +                 //
                                 amount_line("Tax", "     .40") +                      //
                                 amount_line("   TOTAL", "    5.40") +                 //
                                 CRLF + " " +                                          //
                                 CRLF + "   CASH    " + sp(20) + "   20.00" + "-" +     // paid: '-'
                                 rule() + payment("Cash CHANGE    14.60") + cut();
    EXPECT_EQ(tape(), decode_tape(expected));
    EXPECT_EQ(whole.SubTotal, 99) << "the whole check's totals are the tender's";
    EXPECT_EQ(engine.state.receipt.state.header_pending, 1) << "the next slip starts with its header";
}

// A weighed line (1.25 lb, the scale's '#' after its quantity) prints its weight at its price a
// pound before its amount, as the cashier works it out: 9.99 / 1.25 = 7.992, 7.99; a whole count
// keeps its place in columns 1-2 only (the transfer case's 2 COLA).
TEST_F(CheckSlipBodyTest, AWeighedLinePrintsItsWeightAtItsPricePerPound) {
    std::string salad = slip_line('1', "31009", "SALADBAR", "    1.25", "    9.99", ' ', '1');
    salad[68] = '#';
    set_lines({salad, slip_line('1', "91001", "CASH", "        ", "   20.00", '0')});
    check_totals(1, 9.99, 0.82, 20.00);
    engine.state.check_totals.totals.AmountDue = -9.19;
    engine.state.check.current_check = 1;
    print_check_slips(engine, 0);
    // The name at column 4, the quantity text ending at 31 ("1.25#@ 7.99"), the amount at 32-39.
    const std::string line = "t  SALADBAR" + sp(9) + "1.25#@ 7.99" + "    9.99 ";
    EXPECT_NE(tape().find(line), std::string::npos) << tape();
}

// Two checks of a split order (code 4): a slip each, in check order, each with its own lines,
// totals and tender; the second header does not reset the printer again.
TEST_F(CheckSlipBodyTest, SplitChecksPrintOneSlipEachInCheckOrder) {
    set_lines({slip_line('2', "10002", "FRIES", "    2.00", "    6.00"),
               slip_line('1', "10001", "BURGER", "    1.00", "    5.00", ' ', '1'),
               slip_line('1', "91001", "CASH", "        ", "    5.40", '0'),
               slip_line('2', "91001", "CASH", "        ", "   10.00", '0')});
    check_totals(1, 5.00, 0.40, 5.40);
    check_totals(2, 6.00, 0.00, 10.00);
    print_check_slips(engine, 4);
    const std::string first = header('1', true) +                                      //
                              CRLF + "t  BURGER  " + sp(20) + "    5.00" + " " +         //
                              amount_line("Subtotal", "    5.00") +                     //
                              amount_line("Tax", "     .40") +                          //
                              amount_line("   TOTAL", "    5.40") + CRLF + " " +        //
                              CRLF + "   CASH    " + sp(20) + "    5.40" + "-" +         //
                              rule() + payment("Paid in full     -0-") + cut();
    const std::string second = header('2', false) +                                    //
                               CRLF + " 2 FRIES   " + sp(20) + "    6.00" + " " +        // quantity 2 at 1-2
                               amount_line("Subtotal", "    6.00") +                    //
                               amount_line("Tax", sp(8)) +                         //
                               amount_line("   TOTAL", "    6.00") + CRLF + " " +       //
                               CRLF + "   CASH    " + sp(20) + "   10.00" + "-" +        //
                               rule() + payment("Cash CHANGE     4.00") + cut();
    EXPECT_EQ(tape(), decode_tape(first + second));
}

// A card tender line shows only the last four digits of the number, and its detail line never
// the card's expiry: not on the customer's copy, not on the store's, whatever the masking mode.
TEST_F(CheckSlipBodyTest, CardLineMaskedWithItsDetailLine) {
    std::string visa = slip_line('1', "91002", "VISA", "        ", "    5.40", '6');
    visa.replace(45, 16, "4111111111111111");
    visa.replace(61, 8, "AB123456");   // 62-69: the authorization
    visa.replace(82, 8, "M/C  Pur");  // 83-90
    visa.replace(102, 4, "1227");     // 103-106: the expiry
    set_lines({slip_line('1', "10001", "BURGER", "    1.00", "    5.00", ' ', '1'), visa});
    check_totals(1, 5.00, 0.40, 0);
    engine.state.check_totals.split[0].due = 0;
    engine.state.check.current_check = 1;
    struct Case {
        std::int16_t copy_kind;
        std::int16_t masking;
        std::string expiry;
    };
    for (const Case& c : {Case{1, 2, "    "}, Case{2, 2, "    "}, Case{2, 1, "    "}, Case{1, 1, "    "},
                          Case{1, 0, "    "}}) {
        bridge.clear_calls();
        engine.state.receipt.state.copy_kind = c.copy_kind;
        engine.state.receipt.settings.masking_mode = c.masking;
        engine.state.receipt.state.check_digit = '1';
        print_check_slip_body(engine, 0);
        // Amount moved to 28-35 (no '.' in column 67), the number as 12 'x' and its last four in
        // columns 13-28.
        const std::string card = CRLF + "   VISA     " + "xxxxxxxxxxxx1111" + sp(3) + "5.40" + sp(4) + "-";
        const std::string detail = CRLF + sp(9) + "M/C  P" + sp(1) + c.expiry + sp(1) + "AB123456" + sp(11);
        const std::string t = tape();
        EXPECT_NE(t.find(decode_tape(card + detail)), std::string::npos)
            << "copy " << c.copy_kind << " masking " << c.masking << "\n" << t;
        EXPECT_EQ(t.find("4111111111111111"), std::string::npos);
        EXPECT_EQ(t.find("1227"), std::string::npos);
    }
    // A gift line keeps the gift card request's value there, no expiry: on the first copy only.
    std::string gift = slip_line('1', "91005", "GIFT", "        ", "    5.40", '4');
    gift[35] = 'g';
    gift.replace(82, 8, "GIFTKEY1");
    gift.replace(102, 4, "GC12");
    set_lines({slip_line('1', "10001", "BURGER", "    1.00", "    5.00", ' ', '1'), gift});
    for (const std::int16_t copy : {1, 2}) {
        bridge.clear_calls();
        engine.state.receipt.state.copy_kind = copy;
        engine.state.receipt.settings.masking_mode = 2;
        engine.state.receipt.state.check_digit = '1';
        print_check_slip_body(engine, 0);
        const std::string detail = CRLF + sp(9) + "GIFTKE" + sp(1) + (copy == 1 ? "GC12" : sp(4)) + sp(20);
        EXPECT_NE(tape().find(decode_tape(detail)), std::string::npos) << "copy " << copy << "\n" << tape();
    }
}

// Printing by check (the order keys' print-by-check): every line not yet printed, whatever its
// check, without amounts, then the cut; the lines are marked so that the next slip leaves them.
TEST_F(CheckSlipBodyTest, PrintByCheckPrintsEachLineOnceWithoutAmounts) {
    set_lines({slip_line('1', "10001", "BURGER", "    1.00", "    5.00", ' ', '1'),
               slip_line('2', "10002", "FRIES", "    2.00", "    6.00"),
               slip_line('1', "91001", "CASH", "        ", "   20.00", '0')});
    engine.state.receipt.state.print_by_check = 1;
    engine.state.receipt.state.header_pending = 1;
    engine.state.receipt.state.check_digit = '1';
    print_check_slip_body(engine, 0);
    EXPECT_EQ(tape(), decode_tape(header('1', true) + CRLF + "t  BURGER" + sp(31) + CRLF + " 2 FRIES" + sp(32) + cut()));
    char l[128];
    for (std::int16_t n : {1, 2}) {
        engine.state.tables.read(Role::kCheckLines, n, l);
        EXPECT_EQ(l[78], '1') << "line " << n << " is marked printed";
    }
    engine.state.tables.read(Role::kCheckLines, 3, l);
    EXPECT_EQ(l[78], ' ') << "a tender line is no body line";

    bridge.clear_calls();
    print_check_slip_body(engine, 0);
    EXPECT_EQ(tape(), decode_tape(cut())) << "nothing printed twice";
}

// What a tender line's type adds below it: a debit card's reference, charges, cash back and fee;
// a gift card's references and authorization code; an account line's account text.
TEST_F(CheckSlipBodyTest, TenderLinesCarryTheirCardDetails) {
    SlipCardDetails& d = engine.state.receipt.state.card_details;
    std::memcpy(d.debit_reference, "12345678", 8);
    std::memcpy(d.trace_number, "87654321", 8);
    std::memcpy(d.fee, "    1.00", 8);
    std::memcpy(d.cash_back, "   10.00", 8);
    std::memcpy(d.account_text, "ACCT-0042       ", 16);
    d.gift_count = 1;
    std::memcpy(d.gift_keys[0], "GIFTKEY1", 8);
    std::memcpy(d.gift_references[0][0], "REFONE01", 8);
    std::memcpy(d.gift_references[0][1], "REFTWO02", 8);

    std::string debit = slip_line('1', "91004", "DEBIT", "        ", "   30.00", '4');
    debit[35] = 'd';
    std::string gift = slip_line('1', "91005", "GIFT", "        ", "   20.00", '4');
    gift[35] = 'g';
    gift.replace(63, 6, "AUTH12");    // 64-69
    gift.replace(82, 8, "GIFTKEY1");  // 83-90
    std::string account = slip_line('1', "91006", "ROOM 12", "        ", "    5.00", '5');
    account.replace(44, 17, "XGUEST LEDGER    ");  // 45-61: columns 37-61 go to 1-25, 45 blanked
    struct Case {
        const char* what;
        std::string line;
        std::string printed;  // from the tender's lines on, as they follow each other
    };
    const Case cases[] = {
        {"a debit card", debit,
         CRLF + "   Ref#12345678  Trace#87654321         " +     //
             CRLF + "      Charges     19.00" +                  // the slip's total less the fee
             CRLF + "      Cash Back   10.00" + CRLF + "      Fee          1.00" +  //
             CRLF + "   DEBIT   " + sp(19) + "30.00" + sp(4) + "-" +             // the amount at 28-35
             CRLF + sp(40)},
        {"a gift card", gift,
         CRLF + "   GIFT    " + sp(19) + "20.00" + sp(4) + "-" +                  //
             CRLF + sp(9) + "GIFTKE" + sp(8) + "AUTH12" + sp(11) +              // 83-88 at 10, 62-69 at 22
             CRLF + "   Ref#REFTWO02  Trace#REFONE01         " +                //
             CRLF + "   Authurization Code    AUTH12         "},
        {"an account line", account,
         // 37-61 at 1 with column 9 blank; 26-30 keep the end of the account text, which is no
         // card number and is not masked.
         CRLF + "ROOM 12  GUEST LEDGER    " + "EDGER" + " " + "    5.00" + "-" +
             CRLF + sp(12) + "ACCT-0042       " + sp(12)},
    };
    for (const Case& c : cases) {
        bridge.clear_calls();
        set_lines({slip_line('1', "10001", "BURGER", "    1.00", "   20.00"), c.line});
        check_totals(1, 20.00, 0, 0);
        engine.state.receipt.state.check_digit = '1';
        engine.state.receipt.state.copy_kind = 2;
        print_check_slip_body(engine, 0);
        const std::string t = tape();
        EXPECT_NE(t.find(decode_tape(amount_line("   TOTAL", "   20.00") + CRLF + " " + c.printed)), std::string::npos)
            << c.what << "\n" << t;
    }
}

// A voided tender paid nothing: the slip leaves it out, and prints the one 10.00 that was paid on
// the 4.50 check with its change of 10.00 - 4.50 = 5.50. (It printed "CASH 20.00-" above it.)
TEST_F(CheckSlipBodyTest, AVoidedTenderIsNoPayment) {
    std::string voided = slip_line('1', "91001", "CASH", "        ", "   20.00", '0');
    voided[29] = 'V';
    set_lines({slip_line('1', "10001", "BURGER", "    1.00", "    4.50"), voided,
               slip_line('1', "91001", "CASH", "        ", "   10.00", '0')});
    check_totals(1, 4.50, 0, 10.00);
    engine.state.check.current_check = 1;
    print_check_slips(engine, 0);
    const std::string expected = header('1', true) +                                  //
                                 CRLF + "   BURGER  " + sp(20) + "    4.50" + " " +     //
                                 amount_line("Subtotal", "    4.50") +                 //
                                 amount_line("Tax", sp(8)) +                           //
                                 amount_line("   TOTAL", "    4.50") +                 //
                                 CRLF + " " +                                          //
                                 CRLF + "   CASH    " + sp(20) + "   10.00" + "-" +     //
                                 rule() + payment("Cash CHANGE     5.50") + cut();
    EXPECT_EQ(tape(), decode_tape(expected));
}

// The automatic gratuity is a charge: 15.00 on a 100.00 check prints as the slip's charged tips
// and in its total of 115.00, which the cash pays in full; it is no payment line of its own.
TEST_F(CheckSlipBodyTest, TheGratuityPrintsAsAChargeNotAsAPayment) {
    set_lines({slip_line('1', "99998", "Gratuity", "    0.00", "   15.00", 'g'),
               slip_line('1', "10001", "BURGER", "    1.00", "  100.00"),
               slip_line('1', "91001", "CASH", "        ", "  115.00", '0')});
    refresh_check_totals(engine, 0);
    bridge.clear_calls();
    engine.state.check.current_check = 1;
    print_check_slips(engine, 0);
    const std::string expected = header('1', true) +                                  //
                                 CRLF + "   BURGER  " + sp(20) + "  100.00" + " " +     //
                                 amount_line("Subtotal", "  100.00") +                 //
                                 amount_line("Tax", sp(8)) +                           //
                                 amount_line("Charged Tips", "   15.00") +             //
                                 amount_line("   TOTAL", "  115.00") +                 //
                                 CRLF + " " +                                          //
                                 CRLF + "   CASH    " + sp(20) + "  115.00" + "-" +     //
                                 rule() + payment("Paid in full     -0-") + cut();
    EXPECT_EQ(tape(), decode_tape(expected));
}

// The order of CLASSIC BURGER 8.95, FRENCH FRIES 3.50 and two COLA 4.50 whose FRIES was voided,
// then moved by a transfer into another order and paid there with 20.00 in cash: the moved lines
// carry their first order's number in columns 103-108 and 'A' in 122. They print as the live
// lines they are (long descriptions at 4, the COLA's quantity 2 in columns 1-2), whatever digit
// that number ends in, and the voided FRIES stays off the slip. 8.95 + 4.50 = 13.45; tax 8.25 %,
// 1.109625 -> 1.11; 14.56; 20.00 leaves 5.44.
TEST_F(CheckSlipBodyTest, LinesATransferMovedInPrintAsWhatTheyAre) {
    struct Record {
        std::int16_t number;
        const char* text;
        const char* item;
    };
    for (const Record& r : {Record{1, "CLASSIC BURGER", "11001"}, Record{2, "FRENCH FRIES", "41001"},
                            Record{3, "COLA", "51001"}}) {
        char record[85];
        std::memset(record, ' ', sizeof record);
        std::memcpy(record, r.text, std::strlen(r.text));
        std::memcpy(record + 24, r.item, 5);
        engine.state.tables.write(Role::kItems, r.number, record);
    }
    for (const char* from : {"000016", "000021", "000010"}) {
        SCOPED_TRACE(from);
        auto moved = [&](std::string l, const char* record) {
            l.replace(102, 6, from);
            l[121] = 'A';
            l.replace(122, 4, record);
            return l;
        };
        std::string fries = moved(slip_line('1', "41001", "FRIES", "    1.00", "    3.50", ' ', '1'), "0002");
        fries[29] = 'V';
        set_lines({moved(slip_line('1', "11001", "CLASSIC", "    1.00", "    8.95", ' ', '1'), "0001"), fries,
                   moved(slip_line('1', "51001", "COLA", "    2.00", "    4.50", ' ', '1'), "0003"),
                   slip_line('1', "91001", "Cash", "        ", "   20.00", '0')});
        check_totals(1, 13.45, 1.11, 20.00);
        engine.state.check_totals.totals.AmountDue = -5.44;
        engine.state.check.current_check = 1;
        bridge.clear_calls();
        print_check_slips(engine, 0);
        const std::string printed = CRLF + "t  CLASSIC BURGER" + sp(14) + "    8.95" + " " +  //
                                    CRLF + " 2 COLA" + sp(24) + "    4.50" + " " +            //
                                    amount_line("Subtotal", "   13.45") +                     //
                                    amount_line("Tax", "    1.11") +                          //
                                    amount_line("   TOTAL", "   14.56") +                     //
                                    CRLF + " " +                                              //
                                    CRLF + "   Cash    " + sp(20) + "   20.00" + "-" +        //
                                    rule() + payment("Cash CHANGE     5.44") + cut();
        const std::string t = tape();
        const std::size_t body = t.find(decode_tape(CRLF + "t  CLASSIC"));
        ASSERT_NE(body, std::string::npos) << t;
        EXPECT_EQ(t.substr(body), decode_tape(printed));
    }
}

// Modifier lines of FISH SANDWICH (long description record 7 of its item 11009) as the check-line
// writer makes them: its item number and record, type 'm', the name and price at 46. In the
// description modes that print them as ordinary lines (below 2) each prints its own text at
// 12-31, the item's long description only the item's line (with its quantity line below).
TEST_F(CheckSlipBodyTest, ModifierLinesPrintTheirOwnTextNotTheirItemsName) {
    char record[85];
    std::memset(record, ' ', sizeof record);
    std::memcpy(record, "FISH SANDWICH", 13);
    std::memcpy(record + 24, "11009", 5);
    engine.state.tables.write(Role::kItems, 7, record);
    auto with_record = [](std::string l) {
        l.replace(122, 4, "0007");
        return l;
    };
    auto modifier = [&](const char* text) {
        std::string l = with_record(slip_line('1', "11009", "", "        ", "        ", 'm', '0'));
        l.replace(45, std::strlen(text), text);
        return l;
    };
    for (std::int16_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        engine.state.receipt.settings.description_mode = mode;
        set_lines({with_record(slip_line('1', "11009", "FISH", "    1.00", "   11.70", ' ', '1')),
                   modifier("BACON     1.00$"), modifier("CHEESE     .75$"),
                   slip_line('1', "91001", "CASH", "        ", "   20.00", '0')});
        check_totals(1, 11.70, 0, 20.00);
        engine.state.check.current_check = 1;
        bridge.clear_calls();
        print_check_slips(engine, 0);
        const std::string body = CRLF + "t  FISH SANDWICH" + sp(15) + "   11.70" + " " +          //
                                 CRLF + sp(11) + "1.00" + sp(25) +                              //
                                 CRLF + sp(12) + "BACON     1.00$" + sp(4) + sp(8) + " " +      //
                                 CRLF + sp(12) + "CHEESE     .75$" + sp(4) + sp(8) + " " +      //
                                 amount_line("Subtotal", "   11.70");
        // The body follows the header, up to the subtotal.
        EXPECT_NE(tape().find(decode_tape(body)), std::string::npos) << tape();
    }
}

}  // namespace slip_body_test
}  // namespace pos::engine

namespace pos::engine {
namespace slip_body_test {

// A card line still waiting for its amount and tip (no '.' in column 67) has its amount moved
// left, but never against the card number: a blank always stands after the last four digits.
TEST_F(CheckSlipBodyTest, AMovedCardAmountKeepsABlankAfterTheCardNumber) {
    struct Case {
        const char* amount;
        std::string printed;  // columns 13-39
    };
    const Case cases[] = {
        {"   23.22", "xxxxxxxxxxxx1111" + sp(2) + "23.22" + sp(4)},
        {" 1234.56", "xxxxxxxxxxxx1111" + sp(1) + "1234.56" + sp(3)},
        {"12345.67", "xxxxxxxxxxxx1111" + sp(1) + "12345.67" + sp(2)},
    };
    for (const Case& c : cases) {
        std::string visa = slip_line('1', "91002", "VISA", "        ", c.amount, '6');
        visa.replace(45, 16, "4111111111111111");
        set_lines({slip_line('1', "10001", "BURGER", "    1.00", "    5.00", ' ', '1'), visa});
        check_totals(1, 5.00, 0.40, 0);
        engine.state.check.current_check = 1;
        bridge.clear_calls();
        engine.state.receipt.state.copy_kind = 1;
        engine.state.receipt.state.check_digit = '1';
        print_check_slip_body(engine, 0);
        const std::string card = CRLF + "   VISA     " + c.printed + "-";
        EXPECT_NE(tape().find(decode_tape(card)), std::string::npos) << c.amount << "\n" << tape();
    }
}

}  // namespace slip_body_test
}  // namespace pos::engine
