// A whole check on the receipt tape: body lines, closing block, tender lines and the cut.
#include <cstring>
#include <string>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/printing/card_slip_line.h"
#include "terminal/engine/printing/receipt_lines.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace {

using namespace tape_bytes;


std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// A check line: columns 9 status, 27 split, 31-35 item, 37-44 description, 61-68 quantity,
// 70-77 amount, 78 tax mark, 80 type.
std::string check_line(const char* item, const char* description, const char* quantity, const char* amount,
                       char type = ' ') {
    std::string l(128, ' ');
    l[8] = '1';
    l[26] = '1';
    l.replace(30, 5, item);
    l.replace(36, std::strlen(description), description);
    l.replace(60, 8, quantity);
    l.replace(69, 8, amount);
    l[79] = type;
    return l;
}

class ReceiptLinesTest : public EngineTest {
  protected:
    ReceiptLinesTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        // The server's messages ("Subtotal" and "Tax" of the closing block are the program's own).
        set_message(226, "Balance FWD");
        set_message(242, sp(33) + "------ ");
        load_print_templates(engine);
        std::memset(engine.state.order.header, ' ', kOrderHeaderSize);
        engine.state.receipt.state.receipt_state = 1;
        engine.state.receipt.settings.description_mode = 2;
        CheckTotals& t = engine.state.check_totals.totals;
        t.SubTotal = 10.50;
        t.TaxTotal = 0.84;
    }

    void set_lines(const std::vector<std::string>& lines) {
        std::int16_t n = 0;
        for (const std::string& l : lines) engine.state.tables.write(Role::kCheckLines, ++n, l.data());
        engine.state.check.line_count = n;
    }

    // As the reprint prints a check: each line with its quantity text rebuilt, then the closing.
    std::string print_check() {
        bridge.clear_calls();
        for (std::int16_t n = 1; n <= engine.state.check.line_count; ++n) {
            engine.state.tables.read(Role::kCheckLines, n, engine.state.check.working_line);
            engine.state.receipt.state.quantity_present = 0;
            format_quantity_at_price(engine, engine.state.check.working_line + 26);
            print_receipt_line(engine, 1);
        }
        print_receipt_line(engine, 0);
        return print_tape(bridge);
    }

    std::vector<std::string> items() {
        std::string burger = check_line("10001", "BURGER", "    1.00", "    5.00");
        burger[77] = '1';
        std::string soda = check_line("10003", "SODA", "    1.00", "    1.50");
        soda[77] = '1';
        std::string coffee = check_line("10004", "COFFEE", "    1.00", "    2.00");
        coffee[107] = '1';
        std::string house = check_line("10005", "HOUSE WINE12", "    1.00", "    3.00", 'h');
        house[27] = 'h';
        std::string salad = check_line("10006", "SALAD", "    1.00", "    4.00");
        salad[29] = 'V';
        return {burger, check_line("10002", "FRIES", "    2.00", "    6.00"), soda, coffee, house, salad};
    }
    static std::string visa() {
        std::string l = check_line("91002", "VISA", "        ", "    5.00", '6');
        l.replace(45, 16, "4111111111111111");
        return l;
    }

    // The body of items(): quantity text for 2, *VOID* twice for a void digit, 'A' for the house line.
    static std::string body() {
        return CRLF + "t  BURGER  " + sp(20) + "    5.00" + " " +                     //
               CRLF + "   FRIES   " + sp(12) + "2 @ 3.00" + "    6.00" + " " +         //
               CRLF + "t  SODA    " + sp(20) + "    1.50" + " " +                     //
               CRLF + "   COFFEE  " + sp(4) + "*VOID*  " + sp(8) + "    2.00" + "-" + //
               CRLF + " *VOID*  " + sp(31) +                                          //
               CRLF + "   HOUSE WINE12" + sp(16) + "    3.00" + "A";
    }
    // Subtotal (13.50 with the house line) differs from the total (14.34): both print.
    static std::string totals() {
        return CRLF + sp(14) + "Subtotal    " + sp(5) + "   13.50" + " " +  //
               CRLF + sp(14) + "Tax         " + sp(5) + "     .84" + " " +  //
               CRLF + sp(14) + "   TOTAL    " + sp(5) + "   14.34" + " " +  //
               CRLF + " ";
    }
    static std::string cut() { return CRLF + CRLF + "\x1b" "8"; }
    // The card purchase voucher of the VISA line (no card type, authorization or expiry of its
    // own): tip lines, the account's last four, the agreement and the signature line.
    static std::string voucher() {
        const std::string blank = CRLF + " ";
        return blank + CRLF + sp(20) + "Tip   _____________ " + blank + CRLF + sp(20) +
               "TOTAL _____________ " + blank + CRLF + " Account # xxxxxxxxxxxx1111" + sp(13) +  //
               CRLF + " Authorization # " + sp(13) + " Exp " + sp(4) + " " + blank +             //
               CRLF + " I agree to pay above total AMOUNT      " +                               //
               CRLF + " according to card issuer agreement.    " + blank +                       //
               CRLF + "  Sign      _________________________   " + blank;
    }
};

TEST_F(ReceiptLinesTest, OneTenderNoPaymentsLine) {
    auto lines = items();
    lines.push_back(check_line("91001", "CASH", "        ", "   20.00", '0'));
    set_lines(lines);
    engine.state.check_totals.totals.AmountDue = -5.66;
    const std::string expected = body() + totals() +                                 //
                                 CRLF + "   CASH    " + sp(20) + "   20.00" + "-" +   // sign reversed
                                 CRLF + sp(33) + "------ " +                          //
                                 CRLF + SO + "Cash CHANGE     5.66" + SI + CRLF + SI + cut();
    EXPECT_EQ(decode_tape(print_check()), decode_tape(expected));
    EXPECT_EQ(engine.state.receipt.state.house_sum, 3.00);
    EXPECT_EQ(engine.state.receipt.state.printed_sum, 13.50);
    // The promotions are computed for the receipt; a cash tender gets no charge slip (the tape
    // above ends in the cut).
    EXPECT_EQ(engine.seams.log.count("compute_coupon_savings"), 2);
}

// A comp tender (order tender kind 35) ends the closing block with the comp slip, then the cut.
TEST_F(ReceiptLinesTest, ACompTenderEndsWithTheCompSlip) {
    auto lines = items();
    lines.push_back(check_line("93105", "COMP", "        ", "   14.34", '0'));
    set_lines(lines);
    std::memcpy(engine.state.order.header + 88, "35", 2);
    std::memcpy(engine.state.order.header + 36, "A12", 3);
    std::memcpy(engine.state.order.header + 79, "34567", 5);
    const std::string slip = CRLF + " " + CRLF + "Comp Slip# A1234567" + sp(21) +  //
                             CRLF + " " + CRLF + "  Sign      _________________________   " + CRLF + " ";
    const std::string tape = print_check();
    const std::size_t at = tape.find(slip);
    ASSERT_NE(at, std::string::npos) << decode_tape(tape);
    EXPECT_TRUE(tape.ends_with(cut())) << decode_tape(tape);
    EXPECT_EQ(tape.find("Comp Slip#", at + slip.size()), std::string::npos);
}

TEST_F(ReceiptLinesTest, TwoTendersPrintThePaymentsLineAndTheCardMasked) {
    auto lines = items();
    lines.push_back(check_line("91001", "CASH", "        ", "   10.00", '0'));
    lines.push_back(visa());
    lines.push_back(check_line("91001", "REFUND", "        ", "   -1.00", '0'));
    set_lines(lines);
    engine.state.check_totals.totals.AmountDue = 0.34;
    const std::string expected = body() + totals() +                                                      //
                                 CRLF + "   CASH    " + sp(20) + "   10.00" + "-" +                       //
                                 CRLF + "   VISA    " + " xxxxxxxxxxxx1111" + sp(3) + "    5.00" + "-" +  //
                                 CRLF + "   REFUND  " + sp(20) + "    1.00" + "+" +                       //
                                 CRLF + sp(14) + "   PAYMENTS      " + "    3.34" + "-" +                 //
                                 CRLF + sp(33) + "------ " +                                              //
                                 CRLF + SO + "Balance Due      .34" + SI + CRLF + SI + voucher() + cut();
    EXPECT_EQ(decode_tape(print_check()), decode_tape(expected));
}

// The automatic gratuity is a charge: 15.00 on 100.00 prints as the service charges and in the
// total of 115.00, which the cash pays in full; it is no tender line of its own.
TEST_F(ReceiptLinesTest, TheGratuityPrintsAsAServiceChargeNotAsATender) {
    set_lines({check_line("99998", "Gratuity", "    0.00", "   15.00", 'g'),
               check_line("10001", "BURGER", "    1.00", "  100.00"),
               check_line("91001", "CASH", "        ", "  115.00", '0')});
    CheckTotals& t = engine.state.check_totals.totals;
    t.SubTotal = 100.00;
    t.TaxTotal = 0;
    t.ChargeTotal = 15.00;
    t.AmountDue = 0;
    const std::string expected = CRLF + "   BURGER  " + sp(20) + "  100.00" + " " +           //
                                 CRLF + sp(14) + "Subtotal    " + sp(5) + "  100.00" + " " +  //
                                 CRLF + sp(14) + "Service Chgs" + sp(5) + "   15.00" + " " +  //
                                 CRLF + sp(14) + "   TOTAL    " + sp(5) + "  115.00" + " " +  //
                                 CRLF + " " +                                                  //
                                 CRLF + "   CASH    " + sp(20) + "  115.00" + "-" +            //
                                 CRLF + sp(33) + "------ " +                                   //
                                 CRLF + SO + "Paid in full     -0-" + SI + CRLF + SI + cut();
    EXPECT_EQ(decode_tape(print_check()), decode_tape(expected));
}

TEST_F(ReceiptLinesTest, CardAndGiftNumbersShowOnlyTheirLastFourOnEveryCopy) {
    std::string gift = check_line("91003", "GIFT", "        ", "    5.00", '4');
    gift[35] = 'g';
    gift.replace(45, 16, "6035710012345678");
    struct Case {
        std::string line;
        std::string field;
    };
    const Case cases[] = {{visa(), "xxxxxxxxxxxx1111"}, {gift, "xxxxxxxxxxxx5678"}};
    for (const Case& c : cases) {
        for (int masking : {0, 1, 2}) {
            for (int copy : {1, 2}) {
                engine.state.receipt.settings.masking_mode = static_cast<std::int16_t>(masking);
                engine.state.receipt.state.copy_kind = static_cast<std::int16_t>(copy);
                std::memcpy(engine.state.check.working_line, c.line.data(), 128);
                char receipt[40];
                std::memset(receipt, ' ', sizeof receipt);
                format_card_slip_line(engine, receipt);
                EXPECT_EQ(std::string(receipt + 12, 16), c.field) << masking << " " << copy;
            }
        }
    }
}

TEST_F(ReceiptLinesTest, NothingWithoutTheReceiptStateAndQuantityTexts) {
    set_lines(items());
    engine.state.receipt.state.receipt_state = 0;
    EXPECT_EQ(print_check(), "");

    struct Case {
        const char* quantity;
        const char* amount;
        int document;
        std::string text;  // right-justified in 19; empty: no text
    };
    const Case cases[] = {
        {"    1.00", "    5.00", 0, ""},
        {"    0.00", "    5.00", 0, ""},
        {"    3.00", "    4.50", 0, "3 @ 1.50"},
        {"    1.50", "    3.00", 0, "1.50 @ 2.00"},
        {"    1.00", "    5.00", 1, "1 @ 5.00"},
    };
    for (const Case& c : cases) {
        engine.state.receipt.settings.document_mode = static_cast<std::int16_t>(c.document);
        engine.state.receipt.state.quantity_present = 0;
        const std::string l = check_line("10001", "BURGER", c.quantity, c.amount);
        format_quantity_at_price(engine, l.data() + 26);
        if (c.text.empty()) {
            EXPECT_EQ(engine.state.receipt.state.quantity_present, 0) << c.quantity;
        } else {
            EXPECT_EQ(std::string(engine.state.receipt.state.quantity_text, 19), sp(19 - static_cast<int>(c.text.size())) + c.text)
                << c.quantity;
        }
    }
}

// A line a transfer moved in carries the order it came from in columns 103-108 and 'A' in 122;
// the number's last digit is no void digit: the line prints as sold, and its amount counts in the
// printed sum. A line of this order with a void digit still prints as void beside it.
TEST_F(ReceiptLinesTest, ALineATransferMovedInPrintsAsSoldWhateverItsFirstOrdersNumber) {
    for (const char* from : {"000016", "000021", "000009"}) {
        SCOPED_TRACE(from);
        std::string moved = check_line("10001", "BURGER", "    1.00", "    5.00");
        moved.replace(102, 6, from);
        moved[121] = 'A';
        std::string voided = check_line("10004", "COFFEE", "    1.00", "    2.00");
        voided[107] = '1';
        engine.state.receipt.state.printed_sum = 0;
        set_lines({moved, voided});
        const std::string expected = CRLF + "   BURGER  " + sp(20) + "    5.00" + " " +                    //
                                     CRLF + "   COFFEE  " + sp(4) + "*VOID*  " + sp(8) + "    2.00" + "-" +  //
                                     CRLF + " *VOID*  " + sp(31);
        const std::string tape = decode_tape(print_check());
        EXPECT_EQ(tape.substr(0, decode_tape(expected).size()), decode_tape(expected));
        EXPECT_EQ(engine.state.receipt.state.printed_sum, 5.00 - 2.00);
    }
}

}  // namespace
}  // namespace pos::engine
