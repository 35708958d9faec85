// The chit of a check line on the receipt printer: as a slip of its own (the check header, the
// line as a void with its quantity at its price, the cut) on a terminal that does not print the
// order's receipt as it goes, the order's print state left as it was; on the running receipt
// otherwise.
#include <cstring>
#include <string>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/printing/line_chit.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace {

using namespace tape_bytes;

std::string chit_blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Two FRIES at 6.00 as the line editor hands a voided line to its chit: '1' in column 108, no
// void mark.
std::string fries_chit() {
    std::string l(128, ' ');
    l[8] = '1';
    l[26] = '1';
    l.replace(30, 5, "12001");
    l.replace(36, 5, "FRIES");
    l.replace(60, 8, "    2.00");
    l.replace(69, 8, "    6.00");
    l[77] = '0';
    l[107] = '1';
    return l;
}

// The body of that chit: the quantity at its price, "*VOID*" twice and the amount taken off.
std::string fries_body() {
    return CRLF + "   FRIES   " + chit_blanks(4) + "*VOID*  " + "2 @ 3.00" + "    6.00" + "-" +  //
           CRLF + " *VOID*  " + chit_blanks(31);
}

class LineChitTest : public EngineTest {
  protected:
    LineChitTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        load_print_templates(engine);
        std::memset(engine.state.order.header, ' ', kOrderHeaderSize);
        std::memcpy(engine.state.order.header + receipt_header::kOrderNumber, "000012", 6);
        std::memcpy(engine.state.order.header + receipt_header::kServer, "1001", 4);
        engine.state.receipt.settings.description_mode = 2;
    }
};

TEST_F(LineChitTest, AChitIsASlipOfItsOwnAndLeavesTheOrdersPrintStateAsItWas) {
    ReceiptState& st = engine.state.receipt.state;
    st.header_counter = 1;
    st.printed_sum = 12.5;
    // The header the chit prints is the order's header as the receipt would print it now (the
    // receipt's templates, check 1).
    engine.state.receipt.settings.print_mode = 2;
    st.check_digit = '1';
    const ReceiptState before = st;
    print_check_header(engine);
    const std::string header = print_tape(bridge);
    ASSERT_FALSE(header.empty());
    st = before;
    st.printer_reset_done = 1;
    bridge.clear_calls();
    char working[128];
    std::memset(working, 'w', sizeof working);
    std::memcpy(engine.state.check.working_line, working, sizeof working);

    const std::string chit = fries_chit();
    print_line_chit_run(engine, chit.data());
    const std::string tape = print_tape(bridge);
    EXPECT_EQ(decode_tape(tape), decode_tape(header + fries_body() + CRLF + CRLF + ESC + "8"));
    // The order's receipt prints later as if no chit had been printed.
    EXPECT_EQ(st.receipt_state, 0);
    EXPECT_EQ(st.header_counter, 1);
    EXPECT_EQ(st.header_pending, 0);
    EXPECT_DOUBLE_EQ(st.printed_sum, 12.5);
    EXPECT_EQ(std::string(engine.state.check.working_line, 128), std::string(working, 128));
}

TEST_F(LineChitTest, OnTheRunningReceiptTheChitIsItsNextLine) {
    ReceiptState& st = engine.state.receipt.state;
    st.receipt_state = 1;
    st.header_pending = 0;
    st.printed_sum = 20.0;
    const std::string chit = fries_chit();
    print_line_chit_run(engine, chit.data());
    EXPECT_EQ(decode_tape(print_tape(bridge)), decode_tape(fries_body()));
    EXPECT_EQ(st.receipt_state, 1);
    // The running receipt's printed sum takes the void off (its balance forward stays right).
    EXPECT_DOUBLE_EQ(st.printed_sum, 14.0);
}

}  // namespace
}  // namespace pos::engine
