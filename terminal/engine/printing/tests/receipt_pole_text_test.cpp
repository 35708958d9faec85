// What the customer's pole shows for a receipt line just printed: the printed line, or in
// alternate-mark mode the pole's own words for returns, refunds, voids, members and cards.
#include <cstring>
#include <string>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/printing/receipt_lines.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace receipt_pole_test {

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The test drives the real printing call: line() fills the engine's working line, a case marks
// some bytes of it, and pole() reads back what went to the display.
class ReceiptPoleTextTest : public EngineTest {
  protected:
    ReceiptPoleTextTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        engine.state.facility.customer_display_kind = 3;
        engine.state.facility.display_scanner_port = 2;
        engine.state.receipt.state.receipt_state = 1;
        engine.state.receipt.settings.description_mode = 2;
        // These texts go in after the built-in loads, so the expected strings rest on the test's
        // own words. The three status words are 8 characters wide, while 853 and 899 fill the
        // whole 40: 6 + 34 and 4 + 36.
        set_message(895, "RETURN  ");
        set_message(896, "REFUND  ");
        set_message(897, "VOIDED  ");
        set_message(853, "MEMBER" + blanks(34));
        set_message(899, "CARD" + blanks(36));
    }
    // The check line in the working copy: 37-44 description, 70-77 amount.
    char* line(const char* description, const char* amount, char type = ' ') {
        // The line is built in the engine's own buffer and its pointer handed back, so marks made
        // through it are what gets printed. Blanking all 128 bytes first wipes the marks of the
        // case before. The amount must have 8 characters, since 8 are copied whatever its length.
        char* l = engine.state.check.working_line;
        std::memset(l, ' ', 128);
        l[8] = '1';
        l[26] = '1';
        std::memcpy(l + 30, "10001", 5);
        std::memcpy(l + 36, description, std::strlen(description));
        std::memcpy(l + 69, amount, 8);
        l[79] = type;
        return l;
    }
    // Keeps the text of the last display call, then empties the bridge so the next print starts
    // from nothing. With no call the result is empty and fails the caller's check for 40
    // characters.
    std::string pole() {
        std::string out;
        for (const auto& c : bridge.calls_of(shell::REQ_POLE_DISPLAY_TEXT)) out = c.text;
        bridge.clear_calls();
        return out;
    }
};

TEST_F(ReceiptPoleTextTest, AlternateMarkModeShowsThePolesOwnWords) {
    struct Case {
        const char* what;
        void (*mark)(char* l);
        std::string alternate;  // the pole in alternate-mark mode
    };
    // The pole is 40 wide: 10 + 21 + 9. A status word falls inside the 21 blanks, as 5 blanks, the
    // 8 of the word and 8 blanks.
    const std::string item = "   BURGER " + blanks(21) + "    5.00 ";
    const Case cases[] = {
        {"an ordinary line", [](char*) {}, item},
        {"a return", [](char* l) { l[105] = 'R'; }, "   BURGER      RETURN  " + blanks(8) + "    5.00 "},
        {"a refund", [](char* l) { l[106] = 'R'; }, "   BURGER      REFUND  " + blanks(8) + "    5.00 "},
        {"a void digit", [](char* l) { l[107] = '2'; }, "   BURGER      VOIDED  " + blanks(8) + "    5.00-"},
        {"a member line",
         [](char* l) {
             // The type byte makes this a member line; the ten characters from offset 50 appear at
             // pole offset 26, after 6 + 20.
             l[79] = 'A';
             std::memcpy(l + 50, "0012345678", 10);
         },
         "MEMBER" + blanks(20) + "0012345678" + blanks(4)},
        {"a card line",
         [](char* l) {
             l[79] = 'C';
             // The pole joins these 8 characters and the 4 from offset 102 without a gap: 4 + 16 +
             // 8 + 4 + 8 = 40.
             std::memcpy(l + 82, "M/C  Pur", 8);
             std::memcpy(l + 102, "1111", 4);
         },
         "CARD" + blanks(16) + "M/C  Pur1111" + "    5.00"},
    };
    for (const Case& c : cases) {
        for (const std::int16_t alternate : {0, 1}) {
            engine.state.receipt.settings.alternate_mark = alternate;
            c.mark(line("BURGER", "    5.00"));
            print_receipt_line(engine, 1);
            const std::string shown = pole();
            ASSERT_EQ(shown.size(), 40u) << c.what;
            if (alternate == 1) {
                EXPECT_EQ(shown, c.alternate) << c.what;
            } else {
                // The printed line itself ("*RETURN*" of the printed status words, not the pole's).
                for (const char* word : {"RETURN  ", "REFUND  ", "VOIDED", "MEMBER", "CARD"})
                    EXPECT_EQ(shown.find(word), std::string::npos) << c.what << ": " << shown;
                // With the mode off, the type byte of a member or card line leaves the description
                // in front.
                EXPECT_EQ(shown.substr(0, 10), "   BURGER ") << c.what;
            }
        }
    }
}

}  // namespace receipt_pole_test
}  // namespace pos::engine
