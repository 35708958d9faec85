// The suggested gratuity block on the receipt tape.
#include <string>

#include "terminal/engine/printing/suggested_gratuity.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace {

using namespace tape_bytes;

class SuggestedGratuityTest : public EngineTest {
  protected:
    void set_switch(std::int16_t value) {
        engine.state.facility.loaded
            .digit_options[kGratuitySwitchOffset - static_cast<int>(parameter_record::kDigitOptions)] = value;
    }
    std::string print(double subtotal) {
        engine.state.check_totals.totals.SubTotal = subtotal;
        bridge.clear_calls();
        print_suggested_gratuity(engine);
        return print_tape(bridge);
    }
};

TEST_F(SuggestedGratuityTest, ThreeRatesOfTheSubtotalUnderADoubleSizeCaption) {
    set_switch(2);
    const std::string expected = CRLF + " " + ESC + "!" + "\x31" +                     //
                                 CRLF + " Suggested Gratuity " + ESC + "!" + std::string(1, '\0') +
                                 CRLF + "        15 % Gratuity  12.34            " +  // 82.27 x 0.15
                                 CRLF + "        18 % Gratuity  14.81            " +  // 14.8086
                                 CRLF + "        20 % Gratuity  16.45            " +  // 16.454
                                 CRLF + " ";
    const std::string tape = print(82.27);
    EXPECT_EQ(tape, expected) << decode_tape(tape) << "\n---\n" << decode_tape(expected);
}

TEST_F(SuggestedGratuityTest, NothingWithoutTheSwitchOrAPositiveSubtotal) {
    struct Case {
        std::int16_t gratuity_switch;
        double subtotal;
    };
    for (const Case c : {Case{0, 82.27}, Case{1, 82.27}, Case{3, 82.27}, Case{2, 0.0}, Case{2, -10.0}}) {
        set_switch(c.gratuity_switch);
        EXPECT_EQ(print(c.subtotal), "") << "switch " << c.gratuity_switch << " subtotal " << c.subtotal;
    }
}

}  // namespace
}  // namespace pos::engine
