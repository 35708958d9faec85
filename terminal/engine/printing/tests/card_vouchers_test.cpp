// The card purchase vouchers and the bank voucher on the type 13 receipt printer: whole tapes
// written by hand from the vouchers' layout and the printer's control bytes.
#include "terminal/engine/printing/card_vouchers.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/printing/card_paperwork.h"
#include "terminal/engine/printing/check_slips.h"
#include "terminal/engine/printing/receipt_lines.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/printing/tests/demo_receipt.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"
#include "terminal/engine/testsupport/site_host.h"

namespace pos::engine {
namespace card_vouchers_test {

using namespace tape_bytes;

// The decoded tape kept for a person to read, under test-artifacts/tapes.
void keep_tape(const std::string& name, const std::string& decoded) {
    // Writes under "tapes", apart from the card slips' own directory. The caller passes text that
    // is already decoded.
    keep_decoded_tape("tapes", name, decoded);
}

std::string sp(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}
// The argument byte can be 0, as in esc('!', 0). It is added as a counted one-character string,
// since a C string would end at that byte and lose it.
std::string esc(char c, int arg) {
    return ESC + c + std::string(1, static_cast<char>(arg));
}
// A line of the tape: a new line and its text.
std::string ln(const std::string& text) {
    // Adds no padding, so the text must carry its own trailing blanks up to the width the printer
    // code sends. Most of the helpers below therefore end in blanks.
    return CRLF + text;
}
const std::string BL = CRLF + " ";
const std::string STARS(40, '*');

// A card tender line: column 9 '1', 27 check 1, 5-8 time 13:05, 10-15 date 12/14/26,
// 37-44 "VISA", 46-61 the card number, 70-77 the amount, 80 '6', 83-89 the authorization,
// 91-94 waiter 0042, 103-106 expiry 12/28, 123-124 card type "VI".
std::string card_line(const char* number = "4111111111111111", const char* amount = "   28.95",
                      const char* authorization = "123456 ") {
    // Amount and authorization must be exactly 8 and 7 characters, or the columns after them
    // shift. The number is laid over its field by its own length, so it may be shorter than 16 but
    // not longer.
    std::string l(128, ' ');
    l.replace(4, 4, "1305");
    l[8] = '1';
    l.replace(9, 6, "121426");
    l[26] = '1';
    l.replace(30, 5, "91006");
    l.replace(36, 4, "VISA");
    l.replace(45, std::strlen(number), number);
    l.replace(69, 8, amount);
    l[79] = '6';
    l.replace(82, 7, authorization);
    l.replace(90, 4, "0042");
    l.replace(102, 4, "1228");
    l.replace(122, 2, "VI");
    return l;
}
std::string item_line() {
    std::string l(128, ' ');
    l[8] = '1';
    l[26] = '1';
    l.replace(30, 5, "10001");
    l.replace(36, 6, "BURGER");
    l.replace(69, 8, "    5.00");
    return l;
}

// The type 13 header of order 000123; the first of the run resets the printer; copy kind 2
// adds the guest banner.
std::string header(bool reset, bool guest = false) {
    // Only the first header of a run starts with the three printer resets, so a tape with several
    // vouchers uses header(true) once and header(false) after that. The order number is set in a
    // wider print mode and switched back before the terminal number.
    return (reset ? ESC + "@" + ESC + "@" + ESC + "@" + CRLF + " " : std::string()) +  //
           ESC + "R" + std::string(1, 8) + esc('t', 1) + esc('!', 0x30) + "THE DEMO KITCHEN   " +
           esc('!', 0) + esc('!', 0) + esc('!', 0) +                      //
           CRLF + " " + CRLF + sp(7) + "WELCOME" + sp(26) + CRLF + " " +  //
           CRLF + SI + "A1B2C3 1001  Ck#1 Gs02  03/01/24  10:00" +        //
           CRLF + "======== Order# " + esc('!', 0x20) + "000123" + esc('!', 0) + " =======T004" +
           (guest ? BL + ln(STARS) + ln(" ********* G U E S T  Receipt **********") + ln(STARS)
                  : std::string());
}
// The cut of this printer type, which differs from the one the card slip tests expect.
std::string cut() {
    return ESC + "d" + std::string(1, 5) + ESC + "m";
}
// The trailer: the four trailer texts at column 9 (the first "THANK YOU"), then the cut.
std::string trailer() {
    // All four trailer lines print even when their texts are empty. Each is 8 blanks and a
    // 24-character text, so "THANK YOU" is followed by 15 blanks and the other three lines are 32
    // blanks.
    return ln(sp(8) + "THANK YOU" + sp(15)) + ln(sp(32)) + ln(sp(32)) + ln(sp(32)) + cut();
}
// The amount must be the 8-character field of the card line, which brings the line to 40 columns.
std::string title(const std::string& amount) {
    return ln(" CARD PURCHASE Vouchr          " + amount + " ");
}
std::string tip_lines() {
    return ln(sp(20) + "Tip   _____________ ") + BL + ln(sp(20) + "TOTAL _____________ ") + BL;
}
// Twelve 'x' whatever the length of the card number, so a 15-digit number prints at the same width
// as a 16-digit one.
std::string account(const std::string& last_four) {
    return ln(" Account # xxxxxxxxxxxx" + last_four + sp(13));
}
// Takes a 7-character code and a 4-character expiry. A suppressed expiry is passed as four blanks,
// because the word "Exp" and the line width stay.
std::string authorization(const std::string& code, const std::string& expiry) {
    return ln(" Authorization # " + code + sp(6) + " Exp " + expiry + " ");
}
std::string agreement() {
    return BL + ln(" I agree to pay above total AMOUNT      ") +
           ln(" according to card issuer agreement.    ") + BL;
}
std::string sign() {
    return ln("  Sign      _________________________   ");
}
// The voucher of the standard card line with this last four, authorization and expiry.
std::string voucher(const std::string& last_four = "1111", const std::string& code = "123456 ",
                    const std::string& expiry = "1228", bool tips = true) {
    // With tips false only the tip lines and the spacers that belong to them drop out; the leading
    // spacer line stays.
    return BL + (tips ? tip_lines() : std::string()) + ln("VI Visa Card        ") + account(last_four) +
           authorization(code, expiry) + agreement() + sign() + BL;
}

// Sets up the type 13 printer with a demo receipt and a base state in which a card tender prints a
// complete voucher. Tests store check lines, name the card tenders in the slip item list by line
// number, and compare the decoded tape.
class CardVouchersTest : public EngineTest {
  protected:
    CardVouchersTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        // Both messages are set after the tables are loaded, so the loaded texts cannot replace
        // them. They supply the stars of the guest banner and the order line of the header.
        set_message(247, STARS);
        set_message(493, "======== Order# ~~~NNNNNN~~~ ========ttt");
        set_up_demo_receipt(engine);
        engine.state.facility.loaded.printer_type = 13;
        ReceiptSettings& s = settings();
        s.print_mode = 2;
        s.customer_banner = 1;
        s.masking_mode = 0;
        std::memcpy(s.trailer_texts[0], "THANK YOU", 9);
        engine.state.check_totals.totals.AmountDue = -1.05;  // change given: the tip lines print
    }

    ReceiptSettings& settings() { return engine.state.receipt.settings; }
    ReceiptState& state() { return engine.state.receipt.state; }
    // Lines are stored from number 1 upwards, and these are the numbers that list() takes: after
    // {item, card} the card is entry 2.
    void set_lines(const std::vector<std::string>& lines) {
        std::int16_t n = 0;
        for (const std::string& l : lines) engine.state.tables.write(Role::kCheckLines, ++n, l.data());
        engine.state.check.line_count = n;
    }
    // Replaces the whole slip item list. Negative numbers, 0 and numbers past the last line can be
    // entered as well, and the tests use them for entries that should be passed over.
    void list(std::initializer_list<std::int16_t> entries) {
        state().slip_count = 0;
        for (std::int16_t n : entries) state().slip_lines[state().slip_count++] = n;
    }
    std::string tape() const { return decode_tape(print_tape(bridge)); }
};

// One card tender after the closing block: the voucher follows the check directly, then the
// closing block's own trailer; the tip lines mark the order for the delivery charge slip.
TEST_F(CardVouchersTest, OneCardTenderFollowsTheCheckWithNoTitleAndNoTrailer) {
    set_lines({item_line(), card_line()});
    list({2});
    // The trailer in this tape is the closing block's own. The direct call below prints the same
    // voucher without it.
    print_tip_and_total_lines(engine);
    EXPECT_EQ(tape(), decode_tape(voucher() + trailer()));
    keep_tape("card_voucher_one_tender", tape());

    bridge.clear_calls();
    state().delivery_slip = 0;
    std::memset(engine.state.check.working_line, 'W', 128);
    print_card_purchase_voucher(engine);
    EXPECT_EQ(tape(), decode_tape(voucher()));
    EXPECT_EQ(state().delivery_slip, 1);
    EXPECT_EQ(std::string(engine.state.check.working_line, 128), std::string(128, 'W'))
        << "the caller's working copy is back";
}

// Two card tenders: the trailer before the first and between them, each voucher with its own
// header and title.
TEST_F(CardVouchersTest, TwoCardTendersGetTheTrailerBetweenThemEachWithHeaderAndTitle) {
    set_lines({item_line(), card_line(), card_line("5111222233334444", "    0.07", "654321 ")});
    list({2, 3});
    print_card_purchase_voucher(engine);
    // The leading trailer closes the check, and the one in the middle closes the first voucher.
    // None follows the last voucher, because the closing block that normally makes this call adds
    // its own.
    const std::string expected = trailer() +                                                        //
                                 BL + header(true) + BL + title("   28.95") + voucher() +           //
                                 trailer() +                                                        //
                                 BL + header(false) + BL + title("    0.07") +                      //
                                 BL + tip_lines() + ln("VI Visa Card        ") + account("4444") +  //
                                 authorization("654321 ", "1228") + agreement() + sign() + BL;
    EXPECT_EQ(tape(), decode_tape(expected));
    keep_tape("card_voucher_two_tenders", tape());
}

// Which entries of the slip item list get a voucher, and where the trailers go.
TEST_F(CardVouchersTest, TheListsEntriesDecideTheVouchersAndTheirTrailers) {
    // Further lines for the list: 5 is a card-style line turned into a check tender by the 'C' in
    // column 45, and 4 has a '1' in column 80 where a card tender has '6'.
    std::string check = card_line();
    check[44] = 'C';  // a check tender (line kind '6')
    std::string no_card = item_line();
    no_card[79] = '1';
    struct Case {
        const char* what;
        std::int16_t voucher_mode, document_mode, tender_code;
        std::vector<std::int16_t> entries;
        std::string expected;
    };
    // The tape when the list has two entries but only the first gets a voucher. The number of
    // entries alone brings in the header, the title and both trailers, even though no second
    // voucher is printed.
    const std::string first = trailer() + BL + header(true) + BL + title("   28.95") + voucher() + trailer();
    // Voucher modes 0 and 3 print, while 1, 2 and 5 leave the purchase voucher out. A first entry
    // that is no card line stops the whole print, even with a good second entry, as {4, 2} shows;
    // a bad second entry only costs its own voucher. The check tender's expiry 1214 is the start
    // of its date 121426.
    const Case cases[] = {
        {"empty list", 0, 0, 0, {}, ""},
        {"voucher mode 1", 1, 0, 0, {2}, ""},
        {"voucher mode 2", 2, 0, 0, {2}, ""},
        {"voucher mode 5", 5, 0, 0, {2}, ""},
        {"voucher mode 3", 3, 0, 0, {2}, voucher()},
        {"a negative entry alone", 0, 0, 0, {-2}, ""},
        {"a negative second entry", 0, 0, 0, {2, -3}, first},
        {"a second entry that is no card line", 0, 0, 0, {2, 4}, first},
        {"a second entry of 0", 0, 0, 0, {2, 0}, first},
        {"a second entry past the lines", 0, 0, 0, {2, 9}, first},
        {"a first entry that is no card line", 0, 0, 0, {4, 2}, ""},
        // In document mode: no titles, no leading trailer, the negative entry's voucher too,
        // and no tip lines.
        {"document mode, a negative entry", 0, 1, 0, {-2}, voucher("1111", "123456 ", "1228", false)},
        {"document mode, two entries",
         0,
         1,
         0,
         {2, 3},
         voucher("1111", "123456 ", "1228", false) + trailer() + voucher("1111", "123456 ", "1228", false)},
        // The configured tender code -9 works as document mode does, tip lines and all.
        {"tender code -9, two entries",
         0,
         0,
         -9,
         {-2, 3},
         voucher("1111", "123456 ", "1228", false) + trailer() + voucher("1111", "123456 ", "1228", false)},
        // A check tender's voucher is its authorization line alone, with the line's month and day.
        {"a check tender", 0, 0, 0, {5}, BL + ln(" Authorization # 123456        Exp 1214 ") + BL},
    };
    for (const Case& c : cases) {
        set_lines({item_line(), card_line(), card_line(), no_card, check});
        bridge.clear_calls();
        // A fresh state makes every case the first header of a run, which is why the expected
        // tapes can use header(true) each time. The settings are kept apart from it and are set
        // again below.
        engine.state.receipt.state = ReceiptState{};
        settings().voucher_mode = c.voucher_mode;
        settings().document_mode = c.document_mode;
        settings().card_setting = c.tender_code;
        state().slip_count = 0;
        for (std::int16_t n : c.entries) state().slip_lines[state().slip_count++] = n;
        print_card_purchase_voucher(engine);
        EXPECT_EQ(tape(), decode_tape(c.expected)) << c.what;
    }
}

// The lines of one voucher by the card line, the totals and the settings.
TEST_F(CardVouchersTest, TheVoucherLinesFollowTheCardLine) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything. Each
        // changes the engine or the card line before the line is stored.
        void (*change)(Engine&, std::string&);
        std::string present;  // in the tape
        std::string absent;   // not in the tape
    };
    // The three service charge cases belong together: the tip lines are missing only when there
    // are charges and no change. Charges of 4.00 with an amount due of 0 drop them, the same
    // charges with -1.05 keep them, and so does an amount of 0 without charges.
    const Case cases[] = {
        {"authorization 000000 blanks the first 30 and keeps the expiry",
         [](Engine&, std::string& l) { l.replace(82, 7, "000000 "); }, ln(sp(31) + "Exp 1228 "), "000000"},
        {"masking 0 and the banner printed: no expiry",
         [](Engine& e, std::string&) { e.state.receipt.state.banner_printed = 1; },
         ln(" Authorization # 123456        Exp      "), "1228"},
        {"masking 1 keeps the expiry under the banner",
         [](Engine& e, std::string&) {
             // Shows that it takes both conditions to hide the expiry: the banner alone is not
             // enough when masking is 1.
             e.state.receipt.state.banner_printed = 1;
             e.state.receipt.settings.masking_mode = 1;
         },
         authorization("123456 ", "1228"), "4111111111111111"},
        {"masking 1 still shows only the last four",
         [](Engine& e, std::string&) { e.state.receipt.settings.masking_mode = 1; }, account("1111"),
         "411111"},
        {"a 15-digit number right-justified",
         [](Engine&, std::string& l) { l.replace(45, 16, "378282246310005 "); }, account("0005"), "3782"},
        {"card type MC", [](Engine&, std::string& l) { l.replace(122, 2, "MC"); }, ln("MC Master Card Gp   "),
         "VI Visa"},
        {"card type DN", [](Engine&, std::string& l) { l.replace(122, 2, "DN"); }, ln("DN Dinners Club     "),
         "VI Visa"},
        {"an unknown card type prints none", [](Engine&, std::string& l) { l.replace(122, 2, "ZZ"); },
         BL + account("1111"), "Card"},
        {"no signature wanted", [](Engine&, std::string& l) { l[35] = 'x'; },
         agreement() + ln("OMIT Signature      ") + BL, "Sign   "},
        {"a keyed card", [](Engine&, std::string& l) { l[107] = '1'; },
         ln("VI Visa Card        ") + ln(sp(19) + "Manual") + account("1111"), ""},
        {"a track-1 swipe prints the holder's name only",
         [](Engine& e, std::string&) {
             const char swipe[] = "%B4111111111111111^PEREZ/JUAN^2812101";
             // sizeof counts the terminating zero of the literal, so one is taken off both here
             // and in the length below.
             std::memcpy(e.state.keys.card_text, swipe, sizeof swipe - 1);
             e.state.keys.card_text_count = sizeof swipe - 1;
         },
         ln("VI Visa Card        ") + ln(" PEREZ/JUAN" + sp(29)) + account("1111"), "4111111111111111"},
        {"a track-2 swipe (no '^') prints no swipe line",
         [](Engine& e, std::string&) {
             // This swipe holds only the number and what follows the '=', with no name in it, so
             // there is nothing to print between the card type and the account line.
             const char swipe[] = ";4111111111111111=2812101?";
             std::memcpy(e.state.keys.card_text, swipe, sizeof swipe - 1);
             e.state.keys.card_text_count = sizeof swipe - 1;
         },
         ln("VI Visa Card        ") + account("1111"), "4111111111111111"},
        {"header column 27 above '1': no swipe and no Manual line",
         [](Engine& e, std::string& l) {
             const char swipe[] = "%B4111111111111111^PEREZ/JUAN^2812101";
             std::memcpy(e.state.keys.card_text, swipe, sizeof swipe - 1);
             e.state.keys.card_text_count = sizeof swipe - 1;
             // Column 27 of the header overrides both sources of an extra line. The swipe and the
             // keyed mark are set together so that the case covers the name and the "Manual" line
             // at once.
             e.state.order.header[26] = '2';
             l[107] = '1';
         },
         ln("VI Visa Card        ") + account("1111"), "PEREZ"},
        {"a line not signed for ('.' in 67) in document mode: no tip lines",
         [](Engine& e, std::string& l) {
             // Offset 66 is column 67. The case switches on document mode as well, since the rule
             // it tests needs the two together.
             l[66] = '.';
             e.state.receipt.settings.document_mode = 1;
         },
         BL + ln("VI Visa Card        "), "Tip"},
        {"service charges without change: no tip lines",
         [](Engine& e, std::string&) {
             e.state.check_totals.totals.AmountDue = 0;
             e.state.check_totals.totals.ChargeTotal = 4.00;
         },
         BL + ln("VI Visa Card        "), "Tip"},
        {"service charges with change: tip lines",
         [](Engine& e, std::string&) { e.state.check_totals.totals.ChargeTotal = 4.00; }, BL + tip_lines(),
         ""},
        {"no service charges, no change: tip lines",
         [](Engine& e, std::string&) { e.state.check_totals.totals.AmountDue = 0; }, BL + tip_lines(), ""},
    };
    for (const Case& c : cases) {
        bridge.clear_calls();
        // Everything a case may change is put back before its change runs: the state with the
        // banner mark, masking, document mode, totals, the swipe length and header column 27. A
        // new case that touches another setting has to add it here.
        engine.state.receipt.state = ReceiptState{};
        settings().masking_mode = 0;
        settings().document_mode = 0;
        engine.state.check_totals.totals.AmountDue = -1.05;
        engine.state.check_totals.totals.ChargeTotal = 0;
        engine.state.keys.card_text_count = 0;
        engine.state.order.header[26] = ' ';
        std::string l = card_line();
        c.change(engine, l);
        set_lines({item_line(), l});
        list({2});
        print_card_purchase_voucher(engine);
        const std::string t = tape();
        // The expected part is decoded like the tape. The absent text is searched for as it
        // stands, so it must be plain printable text without control bytes.
        EXPECT_NE(t.find(decode_tape(c.present)), std::string::npos) << c.what << "\n" << t;
        // An empty text would be found at position 0 and fail the check, so cases with nothing to
        // exclude are skipped.
        if (!c.absent.empty()) {
            EXPECT_EQ(t.find(c.absent), std::string::npos) << c.what << "\n" << t;
        }
    }
    EXPECT_EQ(engine.state.keys.card_text_count, 0) << "the swipe's length is cleared under column 27 '2'";
}

// Voucher mode 5: one voucher per card tender and copy, each followed by the trailer; the
// second copy's header has the guest banner, after which the expiry is not printed.
TEST_F(CardVouchersTest, VoucherModeFivePrintsOneVoucherPerCardTenderAndCopy) {
    std::string debit = card_line("6011000011112222", "   10.00", "777777 ");
    debit[79] = '4';
    debit[29] = 'V';  // a void debit line is taken all the same
    std::string voided = card_line("4111111111119999");
    voided[29] = 'V';
    std::string unsigned_line = card_line("4111111111118888");
    unsigned_line[66] = '.';
    set_lines({item_line(), card_line(), voided, unsigned_line, debit});
    settings().voucher_mode = 5;
    // An arbitrary value other than the copy numbers, so the check at the end can tell a restored
    // copy kind from one the loop left behind.
    state().copy_kind = 7;
    // The debit card's voucher, with the expiry as its only variable: it is printed on the first
    // copy and blank on the second.
    auto debit_voucher = [](const std::string& expiry) {
        return BL + tip_lines() + ln("VI Visa Card        ") + account("2222") +
               authorization("777777 ", expiry) + agreement() + sign() + BL;
    };
    print_voucher_copies(engine);
    // The order is by copy and then by tender, so both cards print for copy 1 before the first
    // comes again for copy 2. The expiry vanishes in copy 2 because masking is 0 and its header
    // has just printed the guest banner.
    const std::string expected =
        BL + header(true) + BL + title("   28.95") + voucher() + trailer() +                      // copy 1
        BL + header(false) + BL + title("   10.00") + debit_voucher("1228") + trailer() +         //
        BL + header(false, true) + BL + title("   28.95") + voucher("1111", "123456 ", "    ") +  // copy 2
        trailer() + BL + header(false, true) + BL + title("   10.00") + debit_voucher("    ") + trailer();
    EXPECT_EQ(tape(), decode_tape(expected));
    keep_tape("card_voucher_copies_mode_5", tape());
    EXPECT_EQ(state().copy_kind, 7) << "the copy kind is restored";

    // In document mode a voucher has no header or title of its own, and no tip lines.
    bridge.clear_calls();
    settings().document_mode = 1;
    // The second copy above left the banner mark set. With masking 0 that would blank the expiry
    // expected below.
    state().banner_printed = 0;
    // With 1 as the second argument each card tender is printed once, so the tape holds two
    // vouchers and not four.
    print_voucher_copies(engine, 1);
    EXPECT_EQ(tape(), decode_tape(voucher("1111", "123456 ", "1228", false) + trailer() + BL +
                                  ln("VI Visa Card        ") + account("2222") +
                                  authorization("777777 ", "1228") + agreement() + sign() + BL + trailer()));

    bridge.clear_calls();
    settings().voucher_mode = 0;
    print_voucher_copies(engine, 1);
    EXPECT_EQ(tape(), "") << "nothing outside voucher mode 5";
}

// Where the program prints them: the slip dispatch of a settled check in voucher mode 5 prints
// the vouchers for copies 1 and 2, and the store copy prints them again.
TEST_F(CardVouchersTest, TheSlipDispatchPrintsTheVouchersOfBothCopies) {
    // A single card tender, so the number of titles on the tape equals the number of voucher
    // copies printed.
    set_lines({item_line(), card_line()});
    settings().voucher_mode = 5;
    list({2});
    engine.state.check.current_check = 1;
    print_check_slips(engine, 0);
    auto count = [](const std::string& t, const std::string& what) {
        int n = 0;
        for (std::size_t at = t.find(what); at != std::string::npos; at = t.find(what, at + 1)) ++n;
        return n;
    };
    // The title prints the amount as an 8-character field, which puts 13 blanks between "Vouchr"
    // and 28.95. Counting the title is enough, as every voucher of this mode has one.
    EXPECT_EQ(count(tape(), "CARD PURCHASE Vouchr             28.95"), 2) << tape();

    // Every tender kind, charges (code 2) included, gets them once per dispatch.
    for (const char* kind : {"34", "36", "37", "38"}) {
        // Bytes 88 and 89 of the header hold the tender kind. They are blanked again after the
        // loop so that the store copy check runs without one.
        std::memcpy(engine.state.order.header + 88, kind, 2);
        bridge.clear_calls();
        list({2});
        print_check_slips(engine, 0);
        EXPECT_EQ(count(tape(), "CARD PURCHASE Vouchr             28.95"), 2) << "kind " << kind << "\n"
                                                                              << tape();
    }
    std::memcpy(engine.state.order.header + 88, "  ", 2);

    bridge.clear_calls();
    // The store copy prints the vouchers for both copies once more: two from the dispatch and two
    // from the store copy make four.
    settings().copies = 1;
    list({2});
    print_check_slips(engine, 0);
    EXPECT_EQ(count(tape(), "CARD PURCHASE Vouchr             28.95"), 4) << "with the store copy\n"
                                                                          << tape();
}

// The bank voucher.
class BankVoucherTest : public CardVouchersTest {
  protected:
    BankVoucherTest() {
        bridge.set_host(&server);
        settings().voucher_mode = 2;
    }
    // Merchant record data: fields at record bytes counted from 1, the bank word at 223-224.
    static std::string merchant(std::initializer_list<std::pair<int, std::string>> fields, int bank = 0) {
        std::string data(236, ' ');
        for (const auto& [byte, text] : fields)
            data.replace(static_cast<std::size_t>(byte - 23), text.size(), text);
        data[223 - 23] = static_cast<char>(bank);
        data[224 - 23] = 0;
        return data;
    }
    // Two records share the header. The first supplies the top line (byte 71) and the bottom line
    // (byte 23), the second the two lines between them (bytes 47 and 71). Only the second one's
    // bank word can be chosen here.
    void merchants(int bank_of_second = 0) {
        server.put("179981        00      ",
                   merchant({{23, "MERCHANT 001"}, {71, "LA CASA DEL TACO        "}}), 41);
        server.put(
            "179984        00      ",
            merchant({{47, "AV. REFORMA 100         "}, {71, "MEXICO, D.F.            "}}, bank_of_second),
            42);
    }
    void print(const std::string& line) {
        std::memcpy(engine.state.check.working_line, line.data(), 128);
        print_bank_voucher(engine);
    }
    // The whole voucher for the standard card line. The amount 28.95, waiter 0042, expiry 12/28
    // and approval 123456 are fixed in the text, so a test that changes one of these must not
    // compare with it. The brand must be 10 characters and ex at most 40, since it is padded here
    // to the line width.
    static std::string bank_voucher(const std::string& bank, const std::string (&head)[4],
                                    const std::string& date, const std::string& last_four,
                                    const std::string& brand, bool tips = true,
                                    const std::string& ex = "   EX D@1         0000            ") {
        return SO + ln(bank) + SI + BL +                                                      //
               ln(head[0]) + ln(head[1]) + ln(head[2]) + ln(head[3]) +                        //
               ln(date) + BL +                                                                //
               SO + ln(" xxxxxxxxxxxx" + last_four) + SI +                                    //
               ln("   VENC  12/28" + sp(15) + brand + " ") + BL +                             //
               ln("   VENTA            ") + ln("   CONSUMO" + sp(19) + "N$   28.95 ") + BL +  //
               (tips ? ln("   PROPINA                   ---------- ") + BL +                  //
                           ln("   TOTAL M.N.                ---------- ") + BL
                     : std::string()) +  //
               ln("   MESERO: 0042     ") +
               ln(ex + sp(40 - static_cast<int>(ex.size()))) +        //
               ln("   APROBACION: 123456") + BL + BL + BL +           //
               ln("   FIRMA  ------------------------------") + BL +  //
               ln("   PAGARE NEGOCIABLE UNICAMENTE CON     ") +
               ln("      INSTITUCIONES DE CREDITO          ") + cut();
    }
    testing::RecordServer server;
};

// The standard line's date 121426 and time 1305: day first, then a four-character month name and
// the year.
const std::string kDate = "   FECHA 14 Dmbr 26          HORA 13:05 ";

TEST_F(BankVoucherTest, TheMerchantRecordsFillTheHeaderAndTheCardShowsItsLastFour) {
    merchants();
    std::string l = card_line();
    // Fills columns 21-26 and 17-18, which are blank in the standard line. They appear on the EX
    // line on either side of the 0000.
    l.replace(20, 6, "ABCDEF");
    l.replace(16, 2, "GH");
    print(l);
    const std::string head[4] = {
        sp(8) + "LA CASA DEL TACO        " + sp(8), sp(8) + "AV. REFORMA 100         " + sp(8),
        sp(8) + "MEXICO, D.F.            " + sp(8), sp(13) + "MERCHANT 001" + sp(15)};
    EXPECT_EQ(tape(), decode_tape(bank_voucher("   BANCOMER, S.A. ", head, kDate, "1111", "VISA      ", true,
                                               "   EX D@1  ABCDEF 0000GH")));
    keep_tape("bank_voucher", tape());
    EXPECT_EQ(engine.state.check.working_line[44], ' ') << "column 45 of the working copy is blanked";
}

TEST_F(BankVoucherTest, MissingMerchantRecordsLeaveTheHeaderBlankAndTheBankWordNamesTheBank) {
    // Without records the four header lines still print, as 40 blanks each, so the voucher keeps
    // its length.
    const std::string blank[4] = {sp(40), sp(40), sp(40), sp(40)};
    print(card_line());
    EXPECT_EQ(tape(), decode_tape(bank_voucher("   BANCOMER, S.A. ", blank, kDate, "1111", "VISA      ")));

    // The bank word of the second record, the last read, names the other bank.
    merchants(1);
    bridge.clear_calls();
    print(card_line());
    EXPECT_NE(tape().find(decode_tape(SO + ln("   BANAMEX,  S.A. ") + SI)), std::string::npos) << tape();

    // Only the first record: its lines alone, and its bank word.
    testing::RecordServer first_only;
    // With no second record to follow it, the first one's bank word 1 stands. The two middle
    // header lines stay blank because only the second record would fill them.
    first_only.put("179981        00      ",
                   merchant({{23, "MERCHANT 001"}, {71, "LA CASA DEL TACO        "}}, 1), 41);
    bridge.set_host(&first_only);
    bridge.clear_calls();
    print(card_line());
    const std::string head[4] = {sp(8) + "LA CASA DEL TACO        " + sp(8), sp(40), sp(40),
                                 sp(13) + "MERCHANT 001" + sp(15)};
    EXPECT_EQ(tape(), decode_tape(bank_voucher("   BANAMEX,  S.A. ", head, kDate, "1111", "VISA      ")));
}

TEST_F(BankVoucherTest, TheBrandFollowsTheCardNumbersFirstFourDigits) {
    struct Case {
        const char* number;
        const char* brand;
    };
    // All four digits count: 4555 is BANCOMER and 4556 is CARNET. A number that matches no listed
    // prefix is VISA if it starts with 4, as 4000 does, and MASTERCARD otherwise, which takes in
    // 3782 and 6011 too.
    for (const Case c : {Case{"4111111111111111", "VISA      "}, Case{"5111111111111111", "MASTERCARD"},
                         Case{"4555111111111111", "BANCOMER  "}, Case{"4520111111111111", "BANCOMER  "},
                         Case{"8548111111111111", "BANAMEX   "}, Case{"4540111111111111", "BANAMEX   "},
                         Case{"5290111111111111", "BANAMEX   "}, Case{"4556111111111111", "CARNET    "},
                         Case{"4938111111111111", "CARNET    "}, Case{"5205111111111111", "CARNET    "},
                         Case{"5887111111111111", "CARNET    "}, Case{"4000111111111111", "VISA      "},
                         Case{"3782822463100050", "MASTERCARD"}, Case{"6011111111111111", "MASTERCARD"}}) {
        bridge.clear_calls();
        print(card_line(c.number));
        const std::string expiry = ln("   VENC  12/28" + sp(15) + c.brand + " ");
        EXPECT_NE(tape().find(decode_tape(expiry)), std::string::npos) << c.number << "\n" << tape();
        // The first six digits must not appear anywhere on the voucher, which shows only the last
        // four of the number.
        EXPECT_EQ(tape().find(std::string(c.number, 6)), std::string::npos) << c.number;
    }
}

TEST_F(BankVoucherTest, ModeOneHasNoTipLinesAndAKeyedCardGetsT) {
    // Mode 1 leaves out the PROPINA and TOTAL lines that mode 2 prints. The '1' in column 108
    // separately turns the D of the EX line into a T.
    settings().voucher_mode = 1;
    std::string l = card_line();
    l[107] = '1';
    print(l);
    const std::string blank[4] = {sp(40), sp(40), sp(40), sp(40)};
    EXPECT_EQ(tape(), decode_tape(bank_voucher("   BANCOMER, S.A. ", blank, kDate, "1111", "VISA      ",
                                               false, "   EX T@1         0000")));
}

TEST_F(BankVoucherTest, TheDateLineNamesTheMonthAndBlanksOneOutsideOneToTwelve) {
    struct Case {
        const char* month;
        std::string name;
    };
    // Names are cut or padded to four characters, as in "May ". Months 13, 00 and blank give four
    // blanks, so the year and time keep their columns.
    for (const Case& c : {Case{"01", "Janu"}, Case{"05", "May "}, Case{"09", "Sept"}, Case{"12", "Dmbr"},
                          Case{"13", sp(4)}, Case{"00", sp(4)}, Case{"  ", sp(4)}}) {
        std::string l = card_line();
        l.replace(9, 2, c.month);
        bridge.clear_calls();
        print(l);
        const std::string date = ln("   FECHA 14 " + c.name + " 26          HORA 13:05 ");
        EXPECT_NE(tape().find(decode_tape(date)), std::string::npos) << c.month << "\n" << tape();
    }
}

// The closing block prints the bank voucher after its trailer in voucher modes 1 and 2 only.
TEST_F(BankVoucherTest, TheClosingBlockPrintsItAfterTheTrailerInModesOneAndTwo) {
    for (std::int16_t mode : {0, 1, 2, 3, 5}) {
        settings().voucher_mode = mode;
        std::memcpy(engine.state.check.working_line, card_line().data(), 128);
        // The check has no card tender and the slip item list is empty, so no purchase voucher can
        // come before the trailer in any of the modes.
        set_lines({item_line()});
        state().slip_count = 0;
        bridge.clear_calls();
        print_tip_and_total_lines(engine);
        const bool bank = mode == 1 || mode == 2;
        const std::string expected = trailer() + (bank ? SO + ln("   BANCOMER, S.A. ") + SI : std::string());
        // Compares the start of the tape only. In modes 0, 3 and 5 this would still pass if a bank
        // voucher followed the trailer, so the next check looks for its approval line.
        EXPECT_EQ(tape().substr(0, decode_tape(expected).size()), decode_tape(expected)) << "mode " << mode;
        EXPECT_EQ(tape().find("APROBACION") != std::string::npos, bank) << "mode " << mode;
    }
}

// The voucher mode is the terminal record's digit at offset 89.
class VoucherModeLoadTest : public EngineTest {
  protected:
    // Runs the real program load against a simulated site. The terminal number 5 leads to the
    // terminal record 17005 stored by the test, and the replaced order screen sets stop at once,
    // so run_engine returns after loading.
    VoucherModeLoadTest() {
        bridge.set_host(&site);
        bridge.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 5);
        site.put("001601", "DEMO BISTRO", 2);
        loop_seams(engine).open_order_screen = [](Engine&, std::int16_t, std::uint16_t& stop) { stop = 1; };
    }
    testing::SiteHost site;
};

TEST_F(VoucherModeLoadTest, TheTerminalRecordsDigitEightyNineIsTheVoucherMode) {
    for (const char digit : {'5', '1', '0', '2'}) {
        std::string data(234, '\0');
        // The record data begins at offset 22, so offset 82 is index 60. The twelve zeros cover
        // offsets 82-93 and with them the digit at 89, so the digit has to be written afterwards.
        data.replace(82 - 22, 12, "000000000000");
        data[89 - 22] = digit;
        site.put("17005", data, 3);
        site.item_file = testing::build_item_file({});
        run_engine(engine);
        // The same engine loads four times. The '0' after the '1' shows that a zero replaces the
        // earlier mode and does not leave it standing.
        EXPECT_EQ(engine.state.receipt.settings.voucher_mode, digit - '0') << digit;
    }
}

}  // namespace card_vouchers_test
}  // namespace pos::engine
