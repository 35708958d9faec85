// The suggested gratuity block on the receipt tape.
#include <string>

#include "terminal/engine/printing/suggested_gratuity.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace {

using namespace tape_bytes;

// A test sets the switch, then print() runs the block for one subtotal and returns its tape, empty
// if nothing was printed.
class SuggestedGratuityTest : public EngineTest {
  protected:
    void set_switch(std::int16_t value) {
        // The switch offset counts from the start of the parameter record, the array from its own
        // first entry; subtracting the array's offset gives the index.
        engine.state.facility.loaded
            .digit_options[kGratuitySwitchOffset - static_cast<int>(parameter_record::kDigitOptions)] = value;
    }
    std::string print(double subtotal) {
        engine.state.check_totals.totals.SubTotal = subtotal;
        // Clearing first keeps the tape to this one call, which the tests that print in a loop
        // depend on.
        bridge.clear_calls();
        print_suggested_gratuity(engine);
        return print_tape(bridge);
    }
};

TEST_F(SuggestedGratuityTest, ThreeRatesOfTheSubtotalUnderADoubleSizeCaption) {
    set_switch(2);
    // The zero byte that ends the double size is built as std::string(1, '\0'), because a "\0"
    // literal would be appended as an empty string and the byte would be lost. Amounts round to
    // the nearest cent: 14.8086 gives 14.81 and 16.454 gives 16.45.
    const std::string expected = CRLF + " " + ESC + "!" + "\x31" +                     //
                                 CRLF + " Suggested Gratuity " + ESC + "!" + std::string(1, '\0') +
                                 CRLF + "        15 % Gratuity  12.34            " +  // 82.27 x 0.15
                                 CRLF + "        18 % Gratuity  14.81            " +  // 14.8086
                                 CRLF + "        20 % Gratuity  16.45            " +  // 16.454
                                 CRLF + " ";
    const std::string tape = print(82.27);
    EXPECT_EQ(tape, expected) << decode_tape(tape) << "\n---\n" << decode_tape(expected);
}

// Each amount with 2 decimals in "xxx.xx" at column 23, its leading zeros blank; from 1000.00 on
// an amount needs more: the three amounts widen alike to the right, their points in line, and
// keep every digit (20 % of 5000.00 printed as "000.00").
TEST_F(SuggestedGratuityTest, EachRateOfTheSubtotalKeepsEveryDigit) {
    set_switch(2);
    auto rates = [](const std::string& a15, const std::string& a18, const std::string& a20) {
        // A line is 40 characters: 22 up to the amount, then 18 for the amount and the blanks
        // after it. A wider amount uses up trailing blanks, so "185.18" leaves 12 and "1499999.85"
        // leaves 8.
        const auto line = [](const char* rate, const std::string& amount) {
            return CRLF + "        " + rate + " % Gratuity " + amount + std::string(18 - amount.size(), ' ');
        };
        return line("15", a15) + line("18", a18) + line("20", a20);
    };
    // The 20 % amount is the largest and sets the width for all three. For 5000.00 it is
    // "1000.00", 7 characters, so 750.00 gets one leading blank; for 60000.00 it is 8 wide and
    // 9000.00 gets one.
    struct Case {
        double subtotal;
        std::string lines;
    } cases[] = {
        {10.00, rates("  1.50", "  1.80", "  2.00")},
        {50.00, rates("  7.50", "  9.00", " 10.00")},
        {100.00, rates(" 15.00", " 18.00", " 20.00")},
        {1234.56, rates("185.18", "222.22", "246.91")},  // 185.184, 222.2208, 246.912
        // 20 % of 4999.95 is 999.99: the field as it stands.
        {4999.95, rates("749.99", "899.99", "999.99")},
        {10000.00, rates("1500.00", "1800.00", "2000.00")},
        {5000.00, rates(" 750.00", " 900.00", "1000.00")},
        {7000.00, rates("1050.00", "1260.00", "1400.00")},
        {60000.00, rates(" 9000.00", "10800.00", "12000.00")},
        {9999999.00, rates("1499999.85", "1799999.82", "1999999.80")},
    };
    for (const Case& c : cases) {
        const std::string tape = print(c.subtotal);
        const std::string expected = CRLF + " " + ESC + "!" + "\x31" + CRLF + " Suggested Gratuity " + ESC +
                                     "!" + std::string(1, '\0') + c.lines + CRLF + " ";
        EXPECT_EQ(tape, expected) << c.subtotal << "\n"
                                  << decode_tape(tape) << "\n---\n"
                                  << decode_tape(expected);
    }
}

TEST_F(SuggestedGratuityTest, NothingWithoutTheSwitchOrAPositiveSubtotal) {
    struct Case {
        std::int16_t gratuity_switch;
        double subtotal;
    };
    // Each case breaks one condition alone: switch values on both sides of 2 with a good subtotal,
    // then switch 2 with a zero and a negative subtotal.
    for (const Case c : {Case{0, 82.27}, Case{1, 82.27}, Case{3, 82.27}, Case{2, 0.0}, Case{2, -10.0}}) {
        set_switch(c.gratuity_switch);
        // The tape must be wholly empty, without even the caption or a line feed.
        EXPECT_EQ(print(c.subtotal), "") << "switch " << c.gratuity_switch << " subtotal " << c.subtotal;
    }
}

}  // namespace
}  // namespace pos::engine
