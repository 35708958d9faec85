// The duplicate of an order: *Dup after the send, and the main loop's print again.
#include <cstring>
#include <string>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/items/special_functions.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"
#include "terminal/engine/items/item_seams.h"

namespace pos::engine {
namespace {

using namespace tape_bytes;

// Each replace swaps in as many characters as it takes out, which keeps the line at 128 and the
// later columns in place. That needs an item of exactly 5 characters and an amount of exactly 8.
std::string item_line(const char* item, const char* description, const char* amount) {
    std::string l(128, ' ');
    l[8] = '1';
    l[26] = '1';
    l.replace(30, 5, item);
    l.replace(36, std::strlen(description), description);
    l.replace(60, 8, "    1.00");
    l.replace(69, 8, amount);
    return l;
}

// Holds a finished order 000777 and a new order 000778 whose headers differ in the number alone,
// so a test can tell which header was printed and which one the engine is left with.
class ReprintOrderTest : public EngineTest {
  protected:
    ReprintOrderTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        // Set after the built-in messages are loaded, so that these texts are the ones in force;
        // both are 40 characters wide.
        set_message(247, std::string(40, '*'));
        set_message(493, "======== Order# ~~~NNNNNN~~~ ========ttt");
        load_print_templates(engine);
        engine.state.facility.loaded.printer_type = 13;
        engine.state.receipt.state.printer_reset_done = 1;
        engine.state.receipt.settings.description_mode = 2;
        std::int16_t n = 0;
        // The three lines go to rows 1 to 3 of the check table. No count is set here; each test
        // decides whether they belong to the open check or to the previous order.
        for (const auto& l : {item_line("10001", "BURGER", "    5.00"), item_line("10002", "FRIES", "    3.00"),
                              item_line("10003", "SODA", "    1.50")})
            engine.state.tables.write(Role::kCheckLines, ++n, l.data());
        std::memset(previous, ' ', sizeof previous);
        std::memcpy(previous + 20, "000777", 6);
        std::memset(current, ' ', sizeof current);
        std::memcpy(current + 20, "000778", 6);
    }
    // As the send leaves things: the previous order's header in 799 and its line count.
    void after_send() {
        engine.state.tables.write(Role::kSavedHeaders, 4, previous);
        // The rows themselves stay in the check table. Only the counts say that they belong to the
        // order already sent: 3 previous lines, 0 on the new check.
        engine.state.receipt.state.previous_line_count = 3;
        engine.state.check.line_count = 0;
        std::memcpy(engine.state.order.header, current, kOrderHeaderSize);
    }
    char previous[kOrderHeaderSize];
    char current[kOrderHeaderSize];
};

// For the duplicate the engine has to take up the old header and lines, print them and then put
// the new order back, so the test checks both the tape and the state left behind.
TEST_F(ReprintOrderTest, DupPrintsThePreviousOrderAndGivesTheNewOrderBack) {
    after_send();
    engine.state.functions.reprint_word = 1;
    std::int16_t result = 0;
    item_seams(engine).reprint_previous_order(engine, 2, result);
    const std::string t = print_tape(bridge);
    EXPECT_EQ(result, 1);
    // The previous order's header with the duplicate banner, its three lines, the cut.
    EXPECT_NE(t.find("000777"), std::string::npos) << decode_tape(t);
    EXPECT_NE(t.find(" ********* DUPLICATE   Receipt001****** "), std::string::npos) << decode_tape(t);
    for (const char* text : {"   BURGER                          5.00 ", "   FRIES                           3.00 ",
                             "   SODA                            1.50 "})
        EXPECT_NE(t.find(CRLF + text), std::string::npos) << text << "\n" << decode_tape(t);
    // The cut has to be the last thing on the tape, with nothing printed while the new order is
    // restored.
    EXPECT_EQ(t.substr(t.size() - 5), ESC + "d\x05" + ESC + "m");
    // The new order comes back empty, marked as not to be saved over 799.
    EXPECT_EQ(engine.state.check.line_count, 0);
    // The number is the new order's again although 000777 was printed; the two bytes checked next
    // were blank in the header before the call.
    EXPECT_EQ(std::string(engine.state.order.header + 20, 6), "000778");
    EXPECT_EQ(engine.state.order.header[39], '1');
    EXPECT_EQ(engine.state.order.header[44], '8');
}

// The key *Dup as item entry hands it to the special functions.
TEST_F(ReprintOrderTest, TheDupKeyPrintsThePreviousOrder) {
    after_send();
    engine.state.functions.previous_order = 1;
    // The key name is padded to 8 characters and sits at offset 6 of the entered digits. Unlike
    // the test above, this one goes through the dispatcher, so it also covers the recognition of
    // the name.
    std::memcpy(engine.state.item.digits + 6, "*Dup    ", 8);
    double amount_out = 0;
    std::int16_t result = 0;
    dispatch_special_function(engine, 5, 0, amount_out, result);
    const std::string t = print_tape(bridge);
    EXPECT_NE(t.find(" ********* DUPLICATE   Receipt001****** "), std::string::npos) << decode_tape(t);
    EXPECT_NE(t.find("   SODA                            1.50 "), std::string::npos) << decode_tape(t);
    EXPECT_EQ(t.substr(t.size() - 5), ESC + "d\x05" + ESC + "m");
    EXPECT_EQ(engine.state.check.line_count, 0);
}

// Two modes share this table. Mode 2 refuses with 0 when the check has lines or no previous order
// exists. Mode 1 gives 0 when the header is already printed in transaction mode 4, and 1 in modes
// 6 and 2.
TEST_F(ReprintOrderTest, NothingToReprint) {
    struct Case {
        const char* name;
        std::int16_t mode, lines, previous_lines, transaction_mode, header_counter;
        std::int16_t result;
    };
    const Case cases[] = {
        {"*Dup with lines on the check", 2, 3, 3, 0, 0, 0},
        {"*Dup without a previous order", 2, 0, 0, 0, 0, 0},
        {"header printed, no card lines", 1, 3, 3, 4, 1, 0},
        {"already printed", 1, 3, 3, 6, 0, 1},
        {"other transaction mode", 1, 3, 3, 2, 0, 1},
    };
    for (const Case& c : cases) {
        bridge.clear_calls();
        engine.state.check.line_count = c.lines;
        engine.state.receipt.state.previous_line_count = c.previous_lines;
        engine.state.receipt.state.header_counter = c.header_counter;
        // The table's transaction mode is held in order_key_result, the field a successful print
        // in mode 1 moves from 4 to 6.
        engine.state.loop.order_key_result = c.transaction_mode;
        std::memcpy(engine.state.order.header, current, kOrderHeaderSize);
        // Starts at 5, which no case expects, so a call that leaves the result unset fails.
        std::int16_t result = 5;
        item_seams(engine).reprint_previous_order(engine, c.mode, result);
        EXPECT_EQ(print_tape(bridge), "") << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        // A refused reprint must leave the whole header alone, unlike a successful *Dup, which
        // marks offsets 39 and 44.
        EXPECT_EQ(std::string(engine.state.order.header, kOrderHeaderSize), std::string(current, kOrderHeaderSize))
            << c.name;
    }
}

// In mode 1 the open check itself is printed, so its lines and header must survive unchanged for
// the send that follows.
TEST_F(ReprintOrderTest, PrintAgainFromTheLoopKeepsTheLinesForTheSend) {
    engine.state.check.line_count = 3;
    std::memcpy(engine.state.order.header, current, kOrderHeaderSize);
    engine.state.loop.order_key_result = 4;
    std::int16_t result = 0;
    item_seams(engine).reprint_previous_order(engine, 1, result);
    const std::string t = print_tape(bridge);
    EXPECT_NE(t.find("   FRIES                           3.00 "), std::string::npos) << decode_tape(t);
    EXPECT_EQ(engine.state.check.line_count, 3);
    // 6 is the mode of the "already printed" case above, so a further call in this state prints
    // nothing and gives 1.
    EXPECT_EQ(engine.state.loop.order_key_result, 6);
    EXPECT_EQ(std::string(engine.state.order.header, kOrderHeaderSize), std::string(current, kOrderHeaderSize));
}

}  // namespace
}  // namespace pos::engine
