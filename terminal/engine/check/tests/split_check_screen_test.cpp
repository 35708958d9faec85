// The split-check screens as the menu after an order's lines reaches them: the line screen moves
// lines between split checks by digit keys, the grouped view lists the lines check by check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/check/split_check_screen.h"
#include "terminal/engine/server/server_seams.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace split_screen_test {

struct Row {
    const char* text = "BURGER  ";    // 37-44
    const char* amount = "    9.50";  // 70-77
    char check = '1';                 // 27
    char mark = ' ';                  // 30: 'V' void, 'H' held
    char type = ' ';                  // 80: 'm' modifier
    char shown = '1';                 // 9: '1' in the grouped view
};

std::string make_line(const Row& r) {
    std::string l(128, ' ');
    l[8] = r.shown;
    l[26] = r.check;
    l[29] = r.mark;
    l.replace(30, 5, "11001");
    l.replace(36, 8, r.text);
    if (r.type == 'm') l.replace(45, 16, "NO ONION        ");
    l.replace(69, 8, r.amount);
    l[79] = r.type;
    return l;
}

// A list row as the screen sends it: the digit in column 1, the mark in 3, the 20-character text
// from column 3(d-1)+1.
std::string row(char digit, char mark, int column, const std::string& text, bool void_mark = false) {
    std::string r(75, ' ');
    r.replace(static_cast<std::size_t>(column - 1), 20, text + std::string(20 - text.size(), ' '));
    r[0] = digit;
    r[2] = mark;
    if (void_mark) r[70] = 'V';
    return r;
}

class SplitCheckScreenTest : public EngineTest {
  protected:
    SplitCheckScreenTest() {
        set_message(34, "Improper data entry ");
        set_message(137, "Split Checks        ");
        set_message(295, "*VOID*              ");
        std::memset(engine.state.order.header, ' ', kOrderHeaderSize);
        engine.state.order.header[26] = '3';
        bridge.stop_after_empty_reads(50);
        // Message 34 sounds the alarm and drops the keys typed ahead: the operator types the
        // next keys once the refusal stands on line 1.
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_TOP_FIELD_TEXT_1 && c.text.rfind("Improper data entry", 0) == 0 &&
                !after_refusal.empty()) {
                b.type(after_refusal.front());
                after_refusal.erase(after_refusal.begin());
            }
        };
    }
    std::vector<std::string> after_refusal;
    void add(const Row& r) {
        const std::string l = make_line(r);
        engine.state.tables.write(Role::kCheckLines, ++engine.state.check.line_count, l.data());
    }
    std::string line(int n) {
        char l[128];
        engine.state.tables.read(Role::kCheckLines, n, l);
        return std::string(l, 128);
    }
    // The line screen as the menu's choice runs it, with the keys of the script.
    void edit(const char* keys) {
        bridge.type(keys);
        try {
            server_seams(engine).edit_split_checks(engine);
        } catch (const shell::engine_abort&) {
            ADD_FAILURE() << "the screen waited for a key after the script: " << keys << " keys left "
                          << bridge.keys_left();
        }
    }
    std::vector<std::string> rows_of(shell::RequestCode code) const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(code)) out.push_back(c.text);
        return out;
    }
    int line1_shows(const std::string& text) const {
        int n = 0;
        for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1))
            if (c.text.rfind(text, 0) == 0) ++n;
        return n;
    }
};

TEST_F(SplitCheckScreenTest, DigitsMoveALineUpToTheCountOfSplitChecks) {
    struct Case {
        const char* what;
        char count;                     // header column 27
        std::vector<std::string> keys;  // the first, then one piece after each refusal
        char digit_after;
        int refusals;
    } cases[] = {
        {"three checks: 3 taken", '3', {"3\x14"}, '3', 0},
        {"three checks: 4 refused, then 3", '3', {"4", "3\x14"}, '3', 1},
        {"no count: every digit refused", ' ', {"1", "2", "3", "4", "5", "6", "7", "8", "9", "\x14"}, '1', 9},
        {"one check: 2 refused", '1', {"2", "\x14"}, '1', 1},
    };
    for (const Case& c : cases) {
        engine.state.check.line_count = 0;
        bridge.clear_calls();
        add({});
        add({.text = "FRIES   ", .amount = "    3.00"});
        engine.state.order.header[26] = c.count;
        after_refusal.assign(c.keys.begin() + 1, c.keys.end());
        edit(c.keys[0].c_str());
        EXPECT_EQ(line(1)[26], c.digit_after) << c.what;
        EXPECT_EQ(line1_shows("Improper data entry"), c.refusals) << c.what;
        // The second line was never reached: nothing written there.
        EXPECT_EQ(line(2)[81], ' ') << c.what;
    }
}

TEST_F(SplitCheckScreenTest, AMovedLinesRowStandsSixColumnsRightOfACheckOneRow) {
    add({});
    add({.text = "FRIES   ", .amount = "    3.00"});
    edit("\n3\x14");
    EXPECT_EQ(line(2)[26], '3');
    EXPECT_EQ(line(1)[81], '1');  // kept by key 10
    EXPECT_EQ(line(2)[81], '1');
    const std::vector<std::string> listed = rows_of(shell::REQ_LIST_ADD_LINE);
    ASSERT_GE(listed.size(), 2u);
    EXPECT_EQ(listed[0], row('1', ' ', 1, "   BURGER       9.50"));
    EXPECT_EQ(listed[1], row('1', ' ', 1, "   FRIES        3.00"));
    // The rows rebuilt in place: line 1 as it was, line 2 under check 3.
    const std::vector<std::string> replaced = rows_of(shell::REQ_LIST_REPLACE_LINE);
    ASSERT_EQ(replaced.size(), 2u);
    EXPECT_EQ(replaced[0], row('1', ' ', 1, "   BURGER       9.50"));
    EXPECT_EQ(replaced[1], row('3', ' ', 7, "   FRIES        3.00"));
}

TEST_F(SplitCheckScreenTest, AVoidLineKeepsItsDigitAndShowsVoid) {
    add({.mark = 'V'});
    edit("2\x14");
    const std::string l = line(1);
    EXPECT_EQ(l[26], '1');
    EXPECT_EQ(l[81], '1');
    EXPECT_EQ(line1_shows("Improper data entry"), 0);
    EXPECT_NE(texts_of(shell::REQ_TOP_FIELD_TEXT_3).find("[*VOID*                Ck# 1   ]"),
              std::string::npos)
        << texts_of(shell::REQ_TOP_FIELD_TEXT_3);
    const std::vector<std::string> replaced = rows_of(shell::REQ_LIST_REPLACE_LINE);
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0], row('1', 'V', 1, "   BURGER       9.50", true));
}

TEST_F(SplitCheckScreenTest, KeysStepBackFromTheFirstLineAndListAgainAfterTheLast) {
    // Key 24 on the first line: still line 1, which the 2 then moves.
    add({});
    add({.text = "FRIES   "});
    edit(
        "\x18"
        "2\x14");
    EXPECT_EQ(line(1)[26], '2');
    EXPECT_EQ(line(2)[26], '1');
    // One listing, and the check's own lines listed again at the finish.
    EXPECT_EQ(bridge.count(shell::REQ_LIST_CLEAR), 2);

    // Key 10 on the last line: a new listing, and the walk begins at line 1 again.
    bridge.clear_calls();
    edit("\n\n2\x14");
    EXPECT_EQ(bridge.count(shell::REQ_LIST_CLEAR), 3);
    const std::vector<std::string> listed = rows_of(shell::REQ_LIST_ADD_LINE);
    ASSERT_GE(listed.size(), 4u);
    EXPECT_EQ(listed[2], listed[0]);
    EXPECT_EQ(listed[3], row('1', ' ', 1, "   FRIES        9.50"));
    EXPECT_EQ(line(1)[26], '2');
    // Another key goes on without keeping the line.
    EXPECT_EQ(line(2)[81], '1');
}

TEST_F(SplitCheckScreenTest, ModifierLinesAreListedButNeverCurrent) {
    add({});
    add({.text = "        ", .amount = "        ", .type = 'm'});
    add({.text = "FRIES   ", .amount = "    3.00"});
    edit("\n2\x14");
    EXPECT_EQ(line(2)[26], '1');
    EXPECT_EQ(line(2)[81], ' ');
    EXPECT_EQ(line(3)[26], '2');
    const std::vector<std::string> listed = rows_of(shell::REQ_LIST_ADD_LINE);
    ASSERT_GE(listed.size(), 3u);
    EXPECT_EQ(listed[1], row('1', ' ', 1, "    NO ONION"));
    // Line 3 is the row selected after line 1.
    const auto selected = bridge.calls_of(shell::REQ_LIST_HIGHLIGHT_LINE);
    ASSERT_GE(selected.size(), 2u);
    EXPECT_EQ(selected[0].text.substr(0, 3), "001");
    EXPECT_EQ(selected[1].text.substr(0, 3), "003");
}

TEST_F(SplitCheckScreenTest, TheGroupedViewListsCheckByCheckAndOnlyMarkedLines) {
    add({.text = "BURGER  ", .check = '2'});
    // A modifier takes its item's check before the passes list it.
    add({.text = "        ", .amount = "        ", .check = '1', .type = 'm'});
    add({.text = "FRIES   ", .check = '1'});
    add({.text = "SODA    ", .check = '3', .shown = '0'});
    add({.text = "SHAKE   ", .check = '3'});
    add({.text = "PIE     ", .check = ' '});
    add({.text = "TEA     ", .check = '1', .mark = 'V'});
    bridge.type("\n");
    server_seams(engine).print_split_check(engine);
    EXPECT_EQ(rows_of(shell::REQ_LIST_ADD_LINE),
              (std::vector<std::string>{row('1', ' ', 1, "   FRIES        9.50"), row('1', ' ', 1, "   PIE          9.50"),
                                        row('1', 'V', 1, "   TEA          9.50", true),
                                        row('2', ' ', 4, "   BURGER       9.50"), row('2', ' ', 4, "    NO ONION"),
                                        row('3', ' ', 7, "   SHAKE        9.50")}));
    EXPECT_EQ(line(2)[26], '2');
    // Nothing printed after the key, and the preset panel is back.
    EXPECT_EQ(bridge.count(shell::REQ_PRINT), 0);
    EXPECT_EQ(engine.seams.log.count("show_preset_panel"), 1);
    EXPECT_EQ(engine.state.loop.check_edit, 0);
}

// The rows of single lines, as the line screen lists them (no line current: appended).
TEST_F(SplitCheckScreenTest, ARowsTextMovesThreeColumnsPerCheck) {
    struct Case {
        Row line;
        std::string expected;
    } cases[] = {
        {{.text = "HAMBURG ", .amount = "   10.00"}, row('1', ' ', 1, "   HAMBURG     10.00")},
        {{.text = "HAMBURG ", .amount = "   10.00", .check = '2'}, row('2', ' ', 4, "   HAMBURG     10.00")},
        {{.text = "HAMBURG ", .amount = "   10.00", .check = '9'}, row('9', ' ', 25, "   HAMBURG     10.00")},
        {{.check = '3', .type = 'm'}, row('3', ' ', 7, "    NO ONION")},
        {{.text = "SODA    ", .amount = "    2.50", .check = '2', .mark = 'V'},
         row('2', 'V', 4, "   SODA         2.50", true)},
        {{.text = "FRIES   ", .amount = "    3.25", .mark = 'H'}, row('1', 'H', 1, "   FRIES        3.25")},
        {{.text = "HAMBURG ", .amount = "   10.00", .check = 'A'}, row('1', ' ', 1, "   HAMBURG     10.00")},
    };
    for (const Case& c : cases) {
        bridge.clear_calls();
        const std::string l = make_line(c.line);
        std::memcpy(engine.state.check.working_line, l.data(), 128);
        engine.state.display.pending_list_row = -1;
        add_split_line_row(engine);
        EXPECT_EQ(rows_of(shell::REQ_LIST_ADD_LINE), std::vector<std::string>{c.expected}) << c.expected;
    }
}

}  // namespace split_screen_test
}  // namespace pos::engine
