// The payment lines and the savings section on the receipt tape.
#include <cstring>
#include <string>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/printing/payment_lines.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace {

using namespace tape_bytes;


// Runs the payment lines and the savings section against totals set by hand, with no check behind
// them, and compares the tape. Engine settings made in a test last until its end, so a later call
// in the same test still sees them.
class PaymentLinesTest : public EngineTest {
  protected:
    PaymentLinesTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        std::memset(engine.state.order.header, ' ', kOrderHeaderSize);
        std::memset(words, ' ', sizeof words);
        // SO and SI enclose the 20 columns for the payment text, columns 2-21 of the line.
        words[0] = SO[0];
        words[21] = SI[0];
    }
    // Clears the tape first, so the result holds the output of this one call. A negative amount
    // due is change owed to the guest. The other totals keep what the test last gave them.
    std::string payments(double due, double subtotal, std::int16_t no_tender = 0) {
        bridge.clear_calls();
        engine.state.check_totals.totals.AmountDue = due;
        engine.state.check_totals.totals.SubTotal = subtotal;
        print_payment_lines(engine, no_tender, words);
        return print_tape(bridge);
    }
    void check_line(const char* text) {
        std::memset(engine.state.check.working_line, ' ', 128);
        std::memcpy(engine.state.check.working_line, text, std::strlen(text));
    }
    // The caller's line buffer, passed to each print_payment_lines call and not reset between the
    // calls of a test.
    char words[40];
};

// The sign of the amount due picks the text, but less than half a cent either way counts as zero:
// 0.004 and -0.004 both print "-0-". At zero, no_tender decides between "Paid in full" and
// "CHANGE". With a subtotal of zero as well, the first line is left out.
TEST_F(PaymentLinesTest, FirstPaymentLineByAmountDue) {
    struct Case {
        double due, subtotal;
        std::int16_t no_tender;
        std::string first;  // columns 2-21 of the words line; empty: none printed
    };
    const Case cases[] = {
        {-3.25, 10.00, 0, "Cash CHANGE     3.25"},
        {4.10, 10.00, 0, "Balance Due     4.10"},
        {0.004, 10.00, 1, "Paid in full     -0-"},
        {0.004, 10.00, 0, "        CHANGE   -0-"},
        {-0.004, 10.00, 0, "        CHANGE   -0-"},
        {0.0, 0.0, 1, ""},
    };
    for (const Case& c : cases) {
        // The closing CR LF and SI come out even when there is no payment line.
        const std::string expected = (c.first.empty() ? "" : CRLF + SO + c.first + SI) + CRLF + SI;
        EXPECT_EQ(decode_tape(payments(c.due, c.subtotal, c.no_tender)), decode_tape(expected)) << c.due;
    }
}

// On these printer types ESC ! commands take the place of SO and SI around the text. In the mode
// byte 0x10 is double height and 0x20 double width, so 0x30 sets both and 0x21 has the width
// without the height. Type 14 also sends the matching FS ! command before and after the text.
TEST_F(PaymentLinesTest, DoubleSizeOnTheTypesThatHaveIt) {
    struct Case {
        int type;
        std::string expected;
    };
    const std::string text = "Cash CHANGE     3.25";
    // The zero bytes are built as strings of length 1, since a "\0" literal would add nothing to
    // the expected text. Type 11 is the one case here without the closing CR LF and SI.
    const Case cases[] = {
        {11, ESC + "!" + "\x21" + text + ESC + "!" + "\x01"},
        {13, ESC + "!" + "\x30" + text + ESC + "!" + std::string(1, '\0') + CRLF + SI},
        {16, ESC + "!" + "\x30" + text + ESC + "!" + std::string(1, '\0') + CRLF + SI},
        {15, ESC + "!" + "\x31" + text + ESC + "!" + "\x01" + CRLF + SI},
        {14, ESC + "!" + "\x30" + "\x1c!\x0c" + text + ESC + "!" + std::string(1, '\0') + "\x1c!" +
                 std::string(1, '\0') + CRLF + SI},
    };
    for (const Case& c : cases) {
        engine.state.facility.loaded.printer_type = static_cast<std::int16_t>(c.type);
        const std::string t = payments(-3.25, 10.00);
        // The payment text itself goes out with a line break first (count 20).
        std::string want = c.expected;
        // The break belongs between the size command and the text, so it is inserted where the
        // text starts, not at the front.
        want.insert(want.find(text), CRLF);
        EXPECT_EQ(decode_tape(t), decode_tape(want)) << c.type;
    }
}

// Looks for single lines within the tape instead of comparing all of it, as each step switches on
// other optional lines.
TEST_F(PaymentLinesTest, FoodStampChangeConvertedAmountAndServiceTotal) {
    engine.state.check_totals.totals.FoodStampChange = 1.25;
    std::string t = payments(10.00, 10.00);
    EXPECT_NE(t.find("FdSt CHANGE     1.25"), std::string::npos) << decode_tape(t);
    EXPECT_EQ(t.find("DLLS"), std::string::npos) << "no exchange rate, no converted line";

    // Takes the food stamp line out again before the converted amount and the service total are
    // tried.
    engine.state.check_totals.totals.FoodStampChange = 0;
    engine.state.facility.loaded.currency_divisor = 2000;  // 10.00 / 2000 x 100 = 0.50
    engine.state.check_totals.totals.ChargeTotal = 1.50;
    t = payments(10.00, 10.00);
    EXPECT_NE(t.find("   DLLS USA      .50"), std::string::npos) << decode_tape(t);
    EXPECT_NE(t.find(CRLF + " " + CRLF + SO), std::string::npos) << "a blank line before the service line";
    // The service line shows 10.00, not the charge of 1.50.
    EXPECT_NE(t.find("TOTAL          10.00"), std::string::npos) << decode_tape(t);

    // A recalled order has no service line.
    engine.state.receipt.state.recalled_order = 1;
    // The totals are the same as in the call before, so the missing line is due to recalled_order
    // alone.
    t = payments(10.00, 10.00);
    EXPECT_EQ(t.find("TOTAL          10.00"), std::string::npos) << decode_tape(t);
}

// The line is 40 columns wide: 14 + 12 + 5 + 8 + 1. In document mode the item count goes into the
// first 14, which are otherwise blank, so the label and the amount stay where they were.
TEST_F(PaymentLinesTest, MessageAmountLineWithTheItemCountInDocumentMode) {
    char line[40];
    bridge.clear_calls();
    print_message_amount_line(engine, 144, 12.5, line, 40);
    EXPECT_EQ(print_tape(bridge), CRLF + std::string(14, ' ') + "   TOTAL    " + "     " + "   12.50" + " ");
    bridge.clear_calls();
    engine.state.receipt.settings.document_mode = 1;
    engine.state.check_totals.ItemCount = 7;
    print_message_amount_line(engine, 144, 12.5, line, 40);
    EXPECT_EQ(print_tape(bridge), CRLF + "  Items 007" + std::string(3, ' ') + "   TOTAL    " + "     " + "   12.50" + " ");
}

// The cases fit one stamp for each 5.00, rounded to the nearest: 12.49 / 5 = 2.498 gives 2 and
// 7.50 / 5 = 1.5 gives 2. 2.499 counts as 2.50 and so earns the first stamp, while 2.49 does not.
// Zero and negative amounts earn none.
TEST_F(PaymentLinesTest, StampsEarned) {
    struct Case {
        double x;
        int stamps;
    };
    for (const Case& c : {Case{12.49, 2}, Case{2.49, 0}, Case{2.499, 1}, Case{7.5, 2}, Case{0, 0}, Case{-5, 0}})
        EXPECT_EQ(stamps_earned(c.x), c.stamps) << c.x;
}

// The section works in steps: step 1 collects from the working line, once for each check line, and
// steps 2 and 3 print what was collected.
TEST_F(PaymentLinesTest, SavingsSectionOfAReprintKeepsThePromotions) {
    char promotion[40];
    // A recognizable filling, so that the read after the collecting shows whether the stored
    // promotion was overwritten.
    std::memset(promotion, 'P', sizeof promotion);
    engine.state.tables.write(Role::kPromotions, 1, promotion);
    engine.state.functions.reprint_word = 1;
    engine.state.receipt.settings.stamps_option = 1;
    set_message(479, std::string(40, '#'));  // the server's message
    engine.state.check_totals.totals.SubTotal = 20.00;
    engine.state.check_totals.totals.TaxTotal = 1.00;
    // Columns: 9 '1', 30 'M', 37-44 description, 49-60 member, 61-68 quantity, 70-77 amount,
    // 80 type, 83-90 card text.
    auto line = [](char type, char state, const char* desc, const char* quantity, const char* amount) {
        std::string l(128, ' ');
        l[8] = '1';
        l[29] = state;
        l.replace(36, 8, desc);
        l.replace(60, 8, quantity);
        l.replace(69, 8, amount);
        l[79] = type;
        l.replace(82, 8, "SAVE1.00");
        return l;
    };
    // The member number prints without its leading zeros: "001234567890" becomes "1234567890".
    std::string member = line('A', ' ', "MEMBER  ", "        ", "        ");
    member.replace(48, 12, "001234567890");
    // The burger's 1.50 is the one saving that counts. The member line supplies just the number,
    // and the line of type 'h' is passed over despite its 'M' and its 9.00.
    const std::string lines[] = {line(' ', 'M', "BURGER  ", "    2.00", "    1.50"), member,
                                 line('h', 'M', "HOUSE   ", "    1.00", "    9.00")};
    std::int16_t n = 1;
    for (const std::string& l : lines) {
        std::memcpy(engine.state.check.working_line, l.data(), 128);
        print_savings_section(engine, 1, n++);
    }
    EXPECT_EQ(engine.state.receipt.state.savings_count, 1);
    EXPECT_DOUBLE_EQ(engine.state.receipt.state.coupon_savings, 1.50);
    EXPECT_EQ(engine.state.receipt.state.member_flag, 1);
    engine.state.tables.read(Role::kPromotions, 1, promotion);
    EXPECT_EQ(std::string(promotion, 40), std::string(40, 'P'));

    bridge.clear_calls();
    print_savings_section(engine, 2, 0);
    print_savings_section(engine, 3, 0);
    const std::string t = print_tape(bridge);
    // The unit saving is 1.50 / 2 = .75, printed without a leading zero. The total is 20.00 + 1.00
    // - 1.50 = 19.50. Message 479 prints between the savings and that total.
    const std::string expected =
        CRLF + "##Ruzevozed SAVINGS Member# 1234567890##" +  //
        CRLF + " BURGER   SAVE1.00    2 @ .75      1.50-" +  //
        CRLF + "            TOTAL   Ruzevozed      1.50-" +  //
        CRLF + std::string(40, '#') +
        CRLF + "                 TOTAL            19.50 " +
        CRLF + " " +                                        //
        CRLF + "### Ruzevozed S A V I N G S     1.50 ###" +  //
        CRLF + "### TOTAL     S A V I N G S     1.50 ###" +  //
        CRLF + " " +                                        //
        CRLF + "##### STAMPS Earned this ORDER 004 #####" + CRLF + " ";
    EXPECT_EQ(decode_tape(t), decode_tape(expected));

    // Outside a reprint nothing prints.
    bridge.clear_calls();
    // The collected count and sums are still there, so the empty tape below comes from the reprint
    // word alone.
    engine.state.functions.reprint_word = 0;
    print_savings_section(engine, 2, 0);
    print_savings_section(engine, 3, 0);
    EXPECT_EQ(print_tape(bridge), "");
}

// A reprinted check whose STEAK sold at 9.60 against its list price of 12.00 (a level discount):
// the savings section prints the discount's saving of 2.40 on the savings template.
TEST_F(PaymentLinesTest, AReprintShowsTheDiscountSavings) {
    set_message(662, " Discount  S A V I N G S ");
    engine.state.functions.reprint_word = 1;
    engine.state.check_totals.totals.SubTotal = 11.85;
    // The saving is given here as a finished total, matching 12.00 - 9.60 on the line below, so
    // the test covers how it prints and not how it is worked out.
    engine.state.check_totals.SavingsAtListPrice = 2.40;
    std::string steak(128, ' ');
    steak[8] = '1';
    steak.replace(30, 5, "10404");
    steak[35] = '3';
    steak.replace(36, 8, "STEAK   ");
    steak.replace(69, 8, "    9.60");
    steak.replace(82, 8, "   12.00");
    std::memcpy(engine.state.check.working_line, steak.data(), 128);
    print_savings_section(engine, 1, 1);
    // Drops whatever the collecting step may have sent, so the comparison covers the two printing
    // steps.
    bridge.clear_calls();
    print_savings_section(engine, 2, 0);
    print_savings_section(engine, 3, 0);
    const std::string expected = CRLF + "### Discount  S A V I N G S     2.40 ###" + CRLF + " ";
    EXPECT_EQ(decode_tape(print_tape(bridge)), decode_tape(expected));
}

}  // namespace
}  // namespace pos::engine
