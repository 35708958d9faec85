// Direct key reading on a counter terminal whose entry screen is its preset page (no check
// service), as the demo site's terminal 4 runs: item codes typed digit by digit and Enter, and a
// quantity typed before an item's preset key, with and without the at sign. The main loop runs
// on key scripts through the scripted bridge; the order-open screen ends it after one order.
#include <algorithm>
#include <string>
#include <vector>

#include "terminal/engine/loop/main_loop.h"
#include "terminal/engine/testsupport/item_fixture.h"
#include "terminal/engine/loop/loop_seams.h"

namespace pos::engine {
namespace {

class DirectKeyEntryTest : public ItemRoadTest {
  protected:
    DirectKeyEntryTest() {
        engine.state.facility.check_service_level = 0;
        engine.state.facility.loaded.own_preset_set = 1;
        engine.state.presets.half = 0;
        bridge.stop_after_empty_reads(4);
        set_message(34, "Improper data entry ");
        loop_seams(engine).open_order_screen = [this](Engine& e, std::int16_t, std::uint16_t& stop) {
            if (++orders_opened > 1) stop = 1;
            (void)e;
        };
        loop_seams(engine).handle_order_key = [](Engine& e, std::int16_t, std::int16_t) {
            e.state.loop.order_key_result = 0;
        };
        // The demo menu's shape: a header per group, items of the group's digit, "10" and a number.
        add_item({"100", "&Burgers", 0});
        add_item({"11001", "CLASSIC", 895}, 1);
        add_item({"11005", "CHICKEN", 925}, 2);
        add_item({"200", "&Pizza", 0});
        add_item({"21001", "MARGHER", 1100});
        add_item({"21003", "HAWAIIAN", 1250});
        add_item({"21008", "MUSHPIZ", 1150}, 3);
        add_item({"31001", "CAESAR", 850});
        add_item({"41001", "FRIES", 350});
        add_item({"51012", "SHAKE", 495});
        add_item({"61008", "FRUITCUP", 395}, 4);
    }

    // Runs one order on the keys; the window side closes once they are read.
    void run(const std::string& keys) {
        engine.state.check.line_count = 0;
        orders_opened = 0;
        bridge.clear_calls();
        bridge.type(keys);
        EXPECT_THROW(run_main_loop(engine), shell::engine_abort);
    }

    std::vector<std::string> line_codes() {
        std::vector<std::string> codes;
        for (int n = 1; n <= line_count(); ++n) codes.push_back(columns(n, 31, 35));
        return codes;
    }
    std::vector<std::string> prompts() {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_3)) out.push_back(c.raw.substr(0, 30));
        return out;
    }
    std::string quantity(int n) { return columns(n, 61, 68); }
    std::string amount(int n) { return columns(n, 70, 77); }

    int orders_opened = 0;
};

// A preset key rung first leaves its code where item entry keeps the code being typed (as the
// preset loaders of the program load do): each code typed after it rings exactly that item, and
// the prompt line shows the digits as they are typed.
TEST_F(DirectKeyEntryTest, ATypedCodeOfAnyGroupRingsExactlyThatItemAndEchoesItsDigits) {
    const std::string codes[] = {"11001", "11005", "21001", "21003", "31001", "41001", "51012", "61008"};
    for (const std::string& code : codes) {
        SCOPED_TRACE(code);
        run(preset(4) + code + "\r");
        EXPECT_EQ(line_codes(), (std::vector<std::string>{"61008", code}));
        // The prompt line from the first digit until the item is found: the digits so far
        // over the code's mask, each step in turn, and nothing else.
        const std::vector<std::string> shown = prompts();
        auto form = [&](const std::string& p) {
            for (std::size_t n = 1; n <= 5; ++n)
                if (p.compare(0, 5, code.substr(0, n) + std::string(5 - n, 'x')) == 0) return n;
            return std::size_t{0};
        };
        std::size_t next = 1;
        for (const std::string& p : shown) {
            if (next == 1 && form(p) != 1) continue;  // before the first digit
            if (next == 6) break;                     // the item is found
            ASSERT_NE(form(p), 0u) << "the prompt showed \"" << p << "\"";
            if (form(p) == next) ++next;
        }
        EXPECT_EQ(next, 6u) << "not every typed digit was shown";
    }
}

// Codes of four and six digits are no item of the menu: the four-digit code is looked up and not
// found, the six-digit one is refused; neither rings the item its first five digits would name.
TEST_F(DirectKeyEntryTest, CodesOfFourAndSixDigitsRingNoOtherItem) {
    const std::string codes[] = {"2100", "2100\r", "210011", "110011"};
    for (const std::string& typed : codes) {
        SCOPED_TRACE(typed);
        run(preset(4) + typed + (typed.back() == '\r' ? "" : "\r"));
        EXPECT_EQ(line_codes(), std::vector<std::string>{"61008"});
        // The refusal stays on line 1 while the next entry is read.
        const auto line1 = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1);
        ASSERT_FALSE(line1.empty());
        EXPECT_EQ(line1.back().raw.substr(0, 20), "PLUcode not in table");
    }
}

// Digits typed before a preset key are its quantity, with or without the at sign between them;
// after the at sign the item may also be typed by its code.
TEST_F(DirectKeyEntryTest, AQuantityTypedBeforeAnItemRingsThatQuantity) {
    struct Case {
        std::string keys;
        const char* code;
        const char* quantity;
        const char* amount;
    } cases[] = {
        {"2" + preset(1), "11001", "    2.00", "   17.90"},
        {"3@" + preset(2), "11005", "    3.00", "   27.75"},
        {"12" + preset(2), "11005", "   12.00", "  111.00"},
        // The at sign first asks for the quantity: typed with Enter, it is the next item's.
        {"@3\r" + preset(2), "11005", "    3.00", "   27.75"},
        {"4@21003\r", "21003", "    4.00", "   50.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        run(c.keys);
        ASSERT_EQ(line_count(), 1);
        EXPECT_EQ(columns(1, 31, 35), c.code);
        EXPECT_EQ(quantity(1), c.quantity);
        EXPECT_EQ(amount(1), c.amount);
    }
    // The next item after a quantity line is one again.
    run("2" + preset(1) + preset(2));
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(quantity(2), "    1.00");
    // The at sign's quantity prompt after an item: the next item takes its quantity.
    run(preset(1) + "@3\r" + preset(2));
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(quantity(2), "    3.00");
}

// CLEAR takes back the digits typed of an item: the prompt comes again without them, and the item
// touched next is rung once, not with the digits as its quantity. CLEAR used to bring the same
// digits back, so that they could not be cleared at all.
TEST_F(DirectKeyEntryTest, ClearTakesBackTheDigitsTyped) {
    for (const std::string typed : {"2", "21"}) {
        SCOPED_TRACE(typed);
        run(typed + "\x14" + preset(1));
        ASSERT_EQ(line_count(), 1);
        EXPECT_EQ(columns(1, 31, 35), "11001");
        EXPECT_EQ(quantity(1), "    1.00");
        const std::vector<std::string> shown = prompts();
        const auto digits = std::find_if(shown.begin(), shown.end(),
                                         [&](const std::string& p) { return p.rfind(typed, 0) == 0; });
        ASSERT_NE(digits, shown.end());
        EXPECT_NE(std::find_if(digits, shown.end(),
                               [](const std::string& p) { return p.rfind("xxxxx Item Entry", 0) == 0; }),
                  shown.end());
    }
}

}  // namespace
}  // namespace pos::engine
