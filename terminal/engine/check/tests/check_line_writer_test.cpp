#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/testsupport/item_fixture.h"
#include "terminal/engine/check/check_seams.h"

namespace pos::engine {
namespace {

class CheckLineWriterTest : public ItemRoadTest {
  protected:
    CheckLineWriterTest() { add_item({"11001", "BURGER", 495}, 1); }

    // Table 8 line: a name or text, and a price of 6 characters.
    void modifier(int n, const std::string& text, const std::string& price6 = "      ", bool note = false) {
        char m[40];
        std::memset(m, ' ', sizeof m);
        std::memcpy(m, text.data(), text.size());
        std::memcpy(m + 24, price6.data(), 6);
        if (note) m[38] = m[39] = '\0';
        engine.state.tables.write(Role::kModifierLines, n, m);
    }

    // The modifier loop leaves `count` lines for the writer.
    void modifier_loop_leaves(int count) {
        check_seams(engine).enter_items_by_seat = [count](Engine& e) { e.state.item.modifier_lines = static_cast<std::int16_t>(count); };
    }

    // Menu numbers from 9 show their message on line 1.
    int menus_shown(std::int16_t number) {
        char text[20];
        get_message_text(engine, menu_message_number(number), sizeof text, text);
        int n = 0;
        for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1))
            if (c.raw.compare(0, sizeof text, text, sizeof text) == 0) ++n;
        return n;
    }
};

TEST_F(CheckLineWriterTest, TheLineIsTheEntryWithTheWritersFieldsAroundIt) {
    clock.advance_ms(7000);  // 10:00:07 on 03/01/24
    engine.state.facility.order_stream_option = 1;
    engine.state.orders.feed.started = true;  // its first poll's record went out at the start
    // The order's owner stands at header bytes 90-93 (its number at 20-25, from the fixture).
    std::memcpy(engine.state.order.header + 90, "1045", 4);
    ring(preset(1));
    ASSERT_EQ(line_count(), 1);
    std::string expected = std::string(4, ' ')  // 1-4
                           + "1000"              // 5-8 time
                           + "1"                 // 9 status
                           + "0301" + "07"       // 10-15 date, the seconds over the year on item lines
                           + " " + "04" + "  "   // 16, 17-18 terminal, 19-20
                           + "000777"            // 21-26 order number
                           // 27-90: the entry record
                           + "1" + " " + "1" + " " + "11001" + " " + "BURGER  " + std::string(16, ' ') +
                           "    1.00" + " " + "    4.95" + "1" + " " + " " + "  " + "    4.95" +
                           // 91-128: the owner, the operator who rang it
                           "1045" + "0123" + "0001" + "     " + "0" + "  " + "0" + std::string(6, ' ') + "    " + " " +
                           "0001" + "\r\n";
    ASSERT_EQ(expected.size(), 128u);
    EXPECT_EQ(check_line(1), expected);
    char mark = 0;
    engine.state.tables.read(Role::kLineMarks, 1, &mark);
    EXPECT_EQ(mark, '1');
    EXPECT_EQ(line_tax_code(engine, 1, 0), 1);
    EXPECT_EQ(line_tax_code(engine, 1, 1), 1);
    // Shown in the list once, with the order stream told.
    EXPECT_EQ(engine.seams.log.count("show_check_line"), 1);
    // The order stream's item record (the first after start: "9111111111" in columns 0-9).
    ASSERT_EQ(bridge.count(shell::REQ_SEND_FEED_TEXT), 1);
    const std::string record = bridge.calls_of(shell::REQ_SEND_FEED_TEXT)[0].text;
    ASSERT_EQ(record.size(), 66u);
    EXPECT_EQ(record.substr(0, 10), "9111111111");
    EXPECT_EQ(record.substr(10, 16), "0:00:00040111001");  // minute, terminal, quantity, item
    EXPECT_EQ(record[65], '<');
}

TEST_F(CheckLineWriterTest, A791stLineIsRefusedWithTheFullCheckMenu) {
    engine.state.check.line_count = 790;
    ItemStep step = ring(preset(1));
    EXPECT_TRUE(step.committed);
    EXPECT_EQ(step.written, kLineRefused);
    EXPECT_EQ(line_count(), 790);
    EXPECT_EQ(menus_shown(kFullCheckMenu), 1);
    EXPECT_EQ(menu_message_number(kFullCheckMenu), 35);
    // Pending server lines count against the limit too.
    engine.state.check.line_count = 780;
    engine.state.check.pending_server_lines = 10;
    ring(preset(1));
    EXPECT_EQ(line_count(), 780);
    EXPECT_EQ(menus_shown(kFullCheckMenu), 2);
}

TEST_F(CheckLineWriterTest, ModifierLinesObeyTheLimitToo) {
    engine.state.check.line_count = 788;
    modifier(1, "ONIONS");
    modifier(2, "CHEESE", "   .50");
    modifier(3, "NO SALT");
    modifier_loop_leaves(3);
    ring(preset(1));
    // The item and its first modifier line fit; the second modifier line would be the 791st.
    EXPECT_EQ(line_count(), 790);
    EXPECT_EQ(columns(790, 46, 53), "ONIONS  ");
    EXPECT_EQ(menus_shown(kFullCheckMenu), 1);
    EXPECT_EQ(engine.state.item.modifier_lines, 0);
}

TEST_F(CheckLineWriterTest, ACorruptEntryIsNeverStored) {
    struct Case {
        const char* what;
        int column;
        char c;
        bool written;
    } cases[] = {
        {"a NUL in column 20", 20, '\0', false},
        {"a NUL in column 40", 40, '\0', false},
        {"a NUL in column 41", 41, '\0', true},
        {"'(' in column 12", 12, '(', false},
        {"'(' in column 60", 60, '(', false},
    };
    for (const auto& c : cases) {
        bridge.clear_calls();
        int before = line_count();
        char* entry = engine.state.item.entry;
        std::memset(entry, ' ', 64);
        std::memcpy(entry, "1 1 11001 BURGER  ", 18);
        std::memcpy(entry + 56, "    4.95", 8);
        entry[c.column - 1] = c.c;
        std::int16_t result = -1;
        add_check_line(engine, result);
        EXPECT_EQ(result, c.written ? kLineWritten : kLineRefused) << c.what;
        EXPECT_EQ(line_count(), before + (c.written ? 1 : 0)) << c.what;
        if (c.written) continue;
        ASSERT_EQ(boxes().size(), 1u) << c.what;
        EXPECT_EQ(boxes()[0], "IGNORE Corrupt Trans") << c.what;
    }
}

TEST_F(CheckLineWriterTest, ModifierLinesComeFromTheirTable) {
    modifier(1, "ONIONS");
    modifier(2, "PICKLES");
    modifier(3, "CHEESE", "   .50");
    modifier(4, "NO SALT");
    modifier(5, "EXTRA CRISPY PLEASE", "      ", true);
    modifier_loop_leaves(5);
    ring(preset(1));
    ASSERT_EQ(line_count(), 5);
    // Names without a price share a line, two to a line 10 columns apart; a priced modifier and
    // a note have a line of their own.
    struct Expected {
        const char* text;  // columns 46-69
    } lines[] = {
        {"ONIONS    PICKLES       "},
        {"CHEESE     .50$         "},
        {"NO SALT                 "},
        {"EXTRA CRISPY PLEASE     "},
    };
    for (int n = 2; n <= 5; ++n) {
        const std::string line = check_line(n);
        EXPECT_EQ(line.substr(45, 24), lines[n - 2].text) << n;
        EXPECT_EQ(line[79], 'm') << n;
        EXPECT_EQ(line[28], '0') << n;
        EXPECT_EQ(line.substr(30, 5), "11001") << n;
        EXPECT_EQ(line[26], '1') << n;
        EXPECT_EQ(line.substr(69, 8), std::string(8, ' ')) << n;
    }
    EXPECT_EQ(engine.state.item.modifier_lines, 0);
    // Modifier lines carry no amount of their own: the check is the item's.
    EXPECT_DOUBLE_EQ(totals().SubTotal, 4.95);
    EXPECT_EQ(engine.seams.log.count("show_check_line"), 5);
}

TEST_F(CheckLineWriterTest, TheOverrideTaxCodeTakesOverTheLinesStoredWithCodesOneToThree) {
    FacilityParameters& f = engine.state.facility;
    f.totals.tax_override_code = 4;
    f.totals.TaxRates[3] = 1000;
    TestItem water{"11002", "WATER", 100};
    water.tax_code = 4;
    add_item(water, 2);
    ring(preset(1));
    EXPECT_DOUBLE_EQ(totals().TaxTotal, 0.41);  // 4.95 at 8.25 %
    ring(preset(2));
    EXPECT_EQ(line_tax_code(engine, 1, 0), 1);
    EXPECT_EQ(line_tax_code(engine, 1, 1), 4);
    // Both lines are taxed at the override's 10 %, and the first is marked changed for sending.
    EXPECT_DOUBLE_EQ(totals().TaxTotal, 0.60);
    EXPECT_EQ(columns(1, 82, 82), "1");
    // The next check starts without the override: its burger is taxed at its own 8.25 %.
    engine.state.check.line_count = 0;
    ring(preset(1));
    EXPECT_EQ(line_tax_code(engine, 1, 1), 1);
    EXPECT_DOUBLE_EQ(totals().TaxTotal, 0.41);
}

}  // namespace
}  // namespace pos::engine
