// The two lines of a customer display of kind 4, as the display steps compose them through the
// engine's hook: an item with its amount, its quantity at its price or "*VOID*" below it; the
// callers' texts by their line codes; a pole message; nothing for other kinds of display and for
// the lines the display skips. (No device is driven by these lines: the engine keeps them.)
#include <cstring>
#include <string>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace customer_display_test {

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

class CustomerDisplayTest : public EngineTest {
  protected:
    CustomerDisplayTest() {
        load_messages_1_300(engine);
        engine.state.facility.customer_display_kind = 4;
    }
    // The working check line: 37-44 description, 61-68 quantity, 70-77 amount; column 30 the
    // void mark, 45 the unit-price mark, 75 its point, 80 the line type.
    void working(const char* description, const char* quantity, const char* amount, char mark30 = ' ',
                 char type = ' ', char unit = ' ') {
        char* l = engine.state.check.working_line;
        std::memset(l, ' ', 128);
        l[8] = '1';
        l[26] = '1';
        std::memcpy(l + 30, "10001", 5);
        std::memcpy(l + 36, description, std::strlen(description));
        std::memcpy(l + 60, quantity, 8);
        std::memcpy(l + 69, amount, 8);
        l[29] = mark30;
        l[44] = unit;
        l[79] = type;
    }
    std::string shown() const { return std::string(engine.state.pole.customer_copy, 40); }
};

TEST_F(CustomerDisplayTest, EachLineCodeComposesItsLines) {
    const std::string before(40, '#');
    struct Case {
        const char* name;
        std::int16_t kind;  // the customer display's kind (terminal record offset 86)
        std::int16_t code;
        std::string text;
        const char* quantity;
        const char* amount;
        char mark30, type, unit;
        std::string expected;
    } cases[] = {
        {"an item of one", 4, 1, "BURGER          6.50", "        ", "    6.50", ' ', ' ', ' ',
         "BURGER          6.50" + blanks(20)},
        {"three sodas at 1.25", 4, 1, "SODA            3.75", "    3.00", "    3.75", ' ', ' ', ' ',
         "SODA            3.75" + blanks(12) + "3 @ 1.25"},
        {"a void line", 4, 1, "BURGER          6.50", "        ", "    6.50", 'V', ' ', ' ',
         "BURGER          6.50*VOID*" + blanks(14)},
        {"only 8 characters of the description", 4, 1, "CHEESEBURGER    7.25", "        ", "    7.25", ' ',
         ' ', ' ', "CHEESEBU        7.25" + blanks(20)},
        {"a line of type M: nothing", 4, 1, "NOTE            0.00", "        ", "        ", ' ', 'M', ' ', before},
        {"a unit-priced line without its point: nothing", 4, 1, "BULK            0.00", "        ",
         "        ", ' ', ' ', 'U', before},
        {"a pole message on the unit-priced line", 4, 3, "FRESH COFFEE ALL DAYASK FOR OUR PIE     ",
         "        ", "        ", ' ', ' ', 'U', "FRESH COFFEE ALL DAYASK FOR OUR PIE     "},
        {"code 2: line 1", 4, 2, "Cash           20.00" + blanks(20), "        ", "   20.00", ' ', ' ', ' ',
         "Cash           20.00" + before.substr(20)},
        {"code 4: line 1 on blanks", 4, 4, "Balance Due     5.80", "        ", "        ", ' ', ' ', ' ',
         "Balance Due     5.80" + blanks(20)},
        {"code 5: line 2", 4, 5, "Subtotal       10.00", "        ", "        ", ' ', ' ', ' ',
         before.substr(20) + "Subtotal       10.00"},
        {"code 6: line 2", 4, 6, "      PAID      5.00", "        ", "        ", ' ', ' ', ' ',
         before.substr(20) + "      PAID      5.00"},
        {"code 7: line 1", 4, 7, "Balance Due     5.80", "        ", "        ", ' ', ' ', ' ',
         "Balance Due     5.80" + before.substr(20)},
        {"a pole display (kind 3): nothing", 3, 1, "BURGER          6.50", "        ", "    6.50", ' ', ' ',
         ' ', before},
        {"no customer display: nothing", 0, 3, "FRESH COFFEE ALL DAYASK FOR OUR PIE     ", "        ",
         "        ", ' ', ' ', ' ', before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.facility.customer_display_kind = c.kind;
        working("ITEM", c.quantity, c.amount, c.mark30, c.type, c.unit);
        std::memcpy(engine.state.pole.customer_copy, before.data(), 40);
        std::string text = c.text + blanks(40);
        compose_customer_display_text(engine, c.code, text.data());
        EXPECT_EQ(shown(), c.expected);
    }
}

// The receipt's own quantity text is not disturbed by the display's.
TEST_F(CustomerDisplayTest, TheReceiptsQuantityTextIsKept) {
    std::memcpy(engine.state.receipt.state.quantity_text, "           2 @ 4.00", 19);
    engine.state.receipt.state.quantity_present = 1;
    working("SODA", "    3.00", "    3.75");
    compose_customer_display_text(engine, 1, "SODA            3.75");
    EXPECT_EQ(shown().substr(20), blanks(12) + "3 @ 1.25");
    EXPECT_EQ(std::string(engine.state.receipt.state.quantity_text, 19), "           2 @ 4.00");
    EXPECT_EQ(engine.state.receipt.state.quantity_present, 1);
}

}  // namespace customer_display_test
}  // namespace pos::engine
