// The check line editors as the loop reaches them: keys step through the lines and hold, void,
// reverse, settle or move the line shown; what changed goes to the server on the next send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/engine/check/check_line_edits.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/order_send_list.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/main_loop.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

// A check line: item code, check digit, amount; the rest as the send leaves a sent line.
struct LineSpec {
    const char* item = "11001";
    char check = '1';
    const char* amount = "   10.00";
    char type = '1';                  // line type at 79
    char state = ' ';                 // payment state at 121
    char mark = ' ';                  // void / hold mark at 29
    const char* charge = "        ";  // 61-68: a payment's second amount ('.' at 66)
};

std::string make_line(const LineSpec& s) {
    std::string l(128, ' ');
    l.replace(4, 4, "1000");
    l[8] = '1';
    l.replace(20, 6, "000012");
    l[26] = s.check;
    l[29] = s.mark;
    l.replace(30, 5, s.item);
    l.replace(36, 8, "LINE    ");
    l.replace(61, 8, s.charge);
    l.replace(69, 8, s.amount);
    l[77] = '0';
    l[79] = s.type;
    l[80] = '1';
    l[81] = ' ';
    l.replace(94, 4, "1001");
    l.replace(111, 10, "0000300002");
    l[121] = s.state;
    l.replace(126, 2, "\r\n");
    return l;
}

class CheckLineEditTest : public EngineTest {
  protected:
    void SetUp() override {
        set_message(35, "Entry not acceptable");
        set_message(38, "See manager to void ");
        set_message(232, "House charge line   ");
        set_message(295, "  *Line is VOID*    ");
        std::memset(engine.state.order.header, ' ', sizeof engine.state.order.header);
        std::memcpy(engine.state.order.header + 20, "000012", 6);
        engine.state.order.header[26] = '3';
        std::memcpy(engine.state.order.employee_number, "1001", 4);
        // An editor that waits for a key the script does not give ends the test, not the run.
        bridge.stop_after_empty_reads(50);
        // A refusal's alarm drops the keys typed ahead; the operator reads the box and leaves.
        bridge.on_request = [](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_MESSAGE_BOX) b.type("!");
        };
    }

    void add(const LineSpec& s) {
        const std::string l = make_line(s);
        const std::int16_t n = ++engine.state.check.line_count;
        engine.state.tables.write(Role::kCheckLines, n, l.data());
        engine.state.tables.write(Role::kLineMarks, n, "1");
    }

    std::string line(int n) {
        char l[128];
        engine.state.tables.read(Role::kCheckLines, n, l);
        return std::string(l, 128);
    }

    void as_manager() { engine.state.orders.manager_mode = 9; }

    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_MESSAGE_BOX)) out.push_back(c.text);
        return out;
    }
};

// Each row: the lines of a check, who edits, the keys; then what line 1 (or the line named)
// holds and which message box the editor showed.
TEST_F(CheckLineEditTest, KeysOnTheLineShownChangeItOrAreRefused) {
    struct Row {
        const char* what;
        std::vector<LineSpec> lines;
        bool manager;
        const char* keys;
        int line;
        int column;
        char expected;
        const char* box;  // "" none
    } rows[] = {
        {"hold", {{}}, false, "H!", 1, 29, 'H', ""},
        {"hold twice releases", {{}}, false, "HH!", 1, 29, ' ', ""},
        {"hold of a void line refused", {{.mark = 'V'}}, false, "H", 1, 29, 'V', "Entry not acceptable"},
        {"hold of a payment refused", {{.item = "91101"}}, false, "H", 1, 29, ' ', "Entry not acceptable"},
        {"hold of a settled line refused", {{.state = 's'}}, false, "H", 1, 29, ' ', "Entry not acceptable"},
        {"void", {{}}, false, "V!", 1, 29, 'V', ""},
        {"void twice restores", {{}}, false, "VV!", 1, 29, ' ', ""},
        {"void of a settled line: operator refused",
         {{.state = 's'}},
         false,
         "V",
         1,
         29,
         ' ',
         "Entry not acceptable"},
        {"void of a settled line: manager", {{.state = 's'}}, true, "V!", 1, 29, 'V', ""},
        {"void of a reversed payment: manager refused",
         {{.item = "91101", .state = 'r'}},
         true,
         "V!",
         1,
         29,
         ' ',
         "Entry not acceptable"},
        {"Enter then void voids line 2", {{}, {}}, false, "\rV!", 2, 29, 'V', ""},
        {"key 24 from line 1 voids the last line", {{}, {}, {}}, false, "\x18V!", 3, 29, 'V', ""},
        {"to check 2", {{}, {}}, false, "\r2!", 2, 26, '2', ""},
        {"to check 4 of three refused", {{}, {}}, false, "\r4", 2, 26, '1', "Entry not acceptable"},
        {"a void line stays on its check", {{.mark = 'V'}}, false, "2", 1, 26, '1', "Entry not acceptable"},
        {"a house charge line is not moved", {{.type = 'h'}}, false, "2", 1, 26, '1', "House charge line   "},
        {"reverse: operator refused",
         {{.item = "91101", .charge = "   20.00"}},
         false,
         "R",
         1,
         121,
         ' ',
         "Entry not acceptable"},
        {"reverse without a second amount voids", {{.item = "91101"}}, true, "R", 1, 29, 'V', ""},
        {"reverse of an item refused", {{}}, true, "R", 1, 121, ' ', "Entry not acceptable"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        engine.state.check.line_count = 0;
        engine.state.orders.manager_mode = r.manager ? 9 : 0;
        bridge.clear_calls();
        for (const LineSpec& s : r.lines) add(s);
        bridge.type(r.keys);
        edit_check_lines(engine);
        EXPECT_EQ(bridge.keys_left(), 0u);
        EXPECT_EQ(line(r.line)[static_cast<std::size_t>(r.column)], r.expected);
        const auto shown = boxes();
        if (std::string(r.box).empty()) {
            EXPECT_TRUE(shown.empty()) << shown.front();
            // The change is marked to go to the server on the next send.
            if (r.expected != ' ' && r.expected != '1') {
                EXPECT_EQ(line(r.line)[81], '1');
            }
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].substr(0, 20), r.box);
        }
    }
}

TEST_F(CheckLineEditTest, TheLinePromptSaysHeldVoidOrTheCheck) {
    add({.check = '2'});
    bridge.type("HV!");
    edit_check_lines(engine);
    const auto prompts = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_3);
    std::string seen;
    for (const auto& p : prompts) seen += "[" + p.text + "]";
    const auto shown_at = [&](const std::string& text) { return seen.find("[" + text); };
    ASSERT_NE(shown_at("                      Ck# 2   ]"), std::string::npos) << seen;
    ASSERT_NE(shown_at("   *On HOLD*    "), std::string::npos) << seen;
    ASSERT_NE(shown_at("  *Line is VOID*    "), std::string::npos) << seen;
    EXPECT_LT(shown_at("                      Ck# 2   ]"), shown_at("   *On HOLD*    "));
    EXPECT_LT(shown_at("   *On HOLD*    "), shown_at("  *Line is VOID*    "));
    EXPECT_EQ(line(1)[29], 'V');
}

// The line's texts are the editor's own: when it ends (after a void, or at once) the prompt line
// shows what it showed before the editor, never a "*VOID*" left over from the void just done.
TEST_F(CheckLineEditTest, ThePromptBeforeTheEditorComesBackWhenItEnds) {
    for (const char* keys : {"V!", "!"}) {
        SCOPED_TRACE(keys);
        engine.state.check.line_count = 0;
        add({.check = '1'});
        const std::string before = "Item Entry                    ";
        show_prompt_text(engine, before.data(), 30);
        bridge.clear_calls();
        bridge.type(keys);
        edit_check_lines(engine);
        const auto prompts = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_3);
        ASSERT_GE(prompts.size(), 2u);
        EXPECT_NE(prompts.front().text.substr(0, 30), before) << "the editor's line text while it runs";
        EXPECT_EQ(prompts.back().text.substr(0, 30), before);
        EXPECT_EQ(std::string(engine.state.display.prompt, 30), before);
    }
    // A one-time note in the prompt's place ("Marked CLASSIC", what the key before did) is over
    // once the editor ran: the prompt's own text comes back.
    set_message(634, "Item Entry");
    engine.state.check.line_count = 0;
    add({.check = '1'});
    CheckKeysState& k = engine.state.modifiers.keys;
    std::memset(k.held_prompt_text, ' ', sizeof k.held_prompt_text);
    std::memcpy(k.held_prompt_text, "Marked CLASSIC", 14);
    k.held_prompt = 1;
    show_prompt(engine, 634, 'x', 5);
    ASSERT_EQ(std::string(engine.state.display.prompt, 30), "xxxxx Marked CLASSIC          ");
    bridge.type("V!");
    edit_check_lines(engine);
    EXPECT_EQ(std::string(engine.state.display.prompt, 30), "xxxxx Item Entry              ");
}

// The editor shows its own keys and, when it ends, the keys the operator had before: a touch
// right after CLEAR is the order screen's key, not the editor's.
TEST_F(CheckLineEditTest, TheKeysBeforeTheEditorComeBackWhenItEnds) {
    add({.check = '1'});
    select_soft_keys(engine, 1);
    std::vector<std::int16_t> sets;
    bridge.on_request = [&](testing::ScriptedBridge&, const testing::BridgeCall& c) {
        if (c.code == shell::REQ_GET_INPUT_BYTE) sets.push_back(engine.state.soft_keys.current_set);
    };
    bridge.type("!");
    edit_check_lines(engine);
    bridge.on_request = nullptr;
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.front(), 16);  // the editor's keys while it reads
    EXPECT_EQ(engine.state.soft_keys.current_set, 1);
}

// A line touched on the list while the editor shows another is the line the keys then change,
// and the editor's line is the one lit on the list: on opening, after the touch and again after
// the lines are drawn anew for the void. A touch on a modifier line is taken for its item.
TEST_F(CheckLineEditTest, ALineTouchedInTheEditorIsTheLineItChangesAndStaysLit) {
    struct Row {
        const char* what;
        int touched_row;  // from 0, as the list reports a touch
        int voided;       // the line number left void
        const char* lit;  // the list's lighting: "h" and the row lit, "C" the list cleared
    } rows[] = {
        {"an item", 2, 3, "h001h003Ch003C"},
        {"a modifier line: its item", 1, 1, "h001h001Ch001C"},
        {"below the last line: the line shown stays", 7, 1, "h001h001Ch001C"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        engine.state.check.line_count = 0;
        bridge.clear_calls();
        add({});
        add({.item = "11001", .type = 'm'});
        add({.item = "51001"});
        int phase = 0;
        std::string lit;
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_LIST_CLEAR) lit += "C";
            if (c.code == shell::REQ_LIST_HIGHLIGHT_LINE) lit += "h" + c.text;
            // The first wait for a key finds the touch, the next one the keys.
            if (c.code != shell::REQ_GET_INPUT_BYTE) return;
            if (phase == 0) b.answer(shell::REQ_GET_SELECTED_LINE, static_cast<std::uint16_t>(r.touched_row));
            if (phase == 1) b.type("V!");
            ++phase;
        };
        edit_check_lines(engine);
        bridge.on_request = nullptr;
        for (int n = 1; n <= 3; n += 2) {
            EXPECT_EQ(line(n)[29], n == r.voided ? 'V' : ' ') << "line " << n;
        }
        EXPECT_EQ(lit, r.lit);
    }
}

// A held item keeps its modifiers with it, goes to the server with 'H' at 29, and the release
// sends it again with 29 blank; nothing is added to the check.
TEST_F(CheckLineEditTest, AHeldLineAndItsModifiersGoWithTheMarkAndAgainWhenReleased) {
    add({});
    add({.item = "11001", .type = 'm'});
    add({.item = "11002"});
    bridge.type("H!");
    edit_check_lines(engine);
    EXPECT_EQ(line(2)[29], 'H');
    EXPECT_EQ(line(2)[81], '1');
    SendList list = build_send_list(engine, "02", false);
    ASSERT_EQ(list.lines.size(), 2u);
    EXPECT_EQ(list.lines[0].text[29], 'H');
    EXPECT_EQ(list.lines[1].text[29], 'H');
    // Sent: the send leaves the change marks clear.
    for (int n = 1; n <= 3; ++n) {
        std::string l = line(n);
        l[81] = ' ';
        engine.state.tables.write(Role::kCheckLines, n, l.data());
    }
    release_held_lines(engine);
    EXPECT_EQ(engine.state.check.line_count, 3);
    list = build_send_list(engine, "03", false);
    ASSERT_EQ(list.lines.size(), 2u);
    EXPECT_EQ(list.lines[0].line, 1);
    EXPECT_EQ(list.lines[0].text[29], ' ');
    EXPECT_EQ(list.lines[1].text[29], ' ');
}

// On a terminal that prints void chits (its options word 220 is 1), a line left void when the
// editor ends, or left on another check, has its chit printed: the line with '1' in column 108
// and no void mark, the line on the check left as it is. A line voided and restored, or moved
// and moved back, prints none; a terminal without the setting prints none.
TEST_F(CheckLineEditTest, LinesLeftVoidOrMovedPrintTheirChitOnTerminalsThatPrintThem) {
    std::vector<std::string> chits;
    check_seams(engine).print_line_chit = [&](Engine&, const char* l) { chits.emplace_back(l, 128); };
    struct Row {
        const char* keys;
        std::int16_t option;
        std::vector<int> chits;  // the lines whose chit is printed, in order
    } rows[] = {{"V!", 1, {1}}, {"VV!", 1, {}},  {"V\nV!", 1, {1, 2}}, {"H!", 1, {}}, {"2!", 1, {1}},
                {"21!", 1, {}}, {"2V!", 1, {1}}, {"V!", 0, {}},        {"2!", 0, {}}, {"V!", 2, {}}};
    std::int16_t& option = engine.state.facility.loaded.option_words[(220 - 150) / 2];
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.keys) + " option " + std::to_string(r.option));
        engine.state.check.line_count = 0;
        chits.clear();
        option = r.option;
        add({});
        add({.item = "11002", .amount = "    9.50"});
        bridge.type(r.keys);
        edit_check_lines(engine);
        ASSERT_EQ(chits.size(), r.chits.size());
        for (std::size_t i = 0; i < chits.size(); ++i) {
            std::string stored = line(r.chits[i]);
            EXPECT_EQ(chits[i][107], '1');
            EXPECT_EQ(chits[i][29], ' ');
            EXPECT_EQ(chits[i].substr(30, 5), r.chits[i] == 1 ? "11001" : "11002");
            EXPECT_EQ(chits[i].substr(69, 8), r.chits[i] == 1 ? "   10.00" : "    9.50");
            // Only the chit carries the marks: the line keeps its void mark and column 108.
            EXPECT_EQ(stored[107], ' ');
            stored[107] = '1';
            stored[29] = ' ';
            EXPECT_EQ(chits[i], stored);
        }
    }
}

TEST_F(CheckLineEditTest, AMoveToAnotherCheckSendsAnOrderStreamRecord) {
    engine.state.facility.order_stream_option = 1;
    engine.state.orders.feed.started = true;  // its first poll's record went out at the start
    add({});
    add({});
    bridge.type("\r2!");
    edit_check_lines(engine);
    EXPECT_EQ(line(2)[26], '2');
    EXPECT_EQ(bridge.count(shell::REQ_SEND_FEED_TEXT), 1);
}

// A line of a paid split check: the plain editor refuses it (35 for a manager on an item, 38
// otherwise); the manager's editor of sent lines settles it.
TEST_F(CheckLineEditTest, ALineOfAPaidCheckIsRefusedUnlessAManagerSettlesIt) {
    struct Row {
        bool manager;
        bool sent_editor;
        const char* box;
    } rows[] = {{false, false, "See manager to void "},
                {true, false, "Entry not acceptable"},
                {false, true, "See manager to void "}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.manager ? "manager" : "operator") + (r.sent_editor ? " sent" : " open"));
        engine.state.check.line_count = 0;
        bridge.clear_calls();
        engine.state.orders.manager_mode = r.manager ? 9 : 0;
        add({.check = '2'});
        add({.item = "91101", .check = '2'});
        engine.state.main_loop.pending_line_edit = 1;
        if (r.sent_editor)
            edit_sent_check_lines(engine);
        else
            edit_check_lines(engine);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].substr(0, 20), r.box);
        EXPECT_EQ(line(1)[29], ' ');
        while (bridge.keys_left() > 0) read_key(engine);
    }
    engine.state.check.line_count = 0;
    bridge.clear_calls();
    as_manager();
    add({.check = '2'});
    add({.item = "91101", .check = '2'});
    engine.state.main_loop.pending_line_edit = 1;
    bridge.type("S!");
    edit_sent_check_lines(engine);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(line(1)[121], 's');
    ASSERT_EQ(engine.state.check.line_count, 3);
    EXPECT_EQ(line(3)[121], 's');
    EXPECT_EQ(line(3).substr(69, 8), "   10.00");
    EXPECT_EQ(line(3)[80], '0');
    EXPECT_EQ(line(3).substr(111, 10), std::string(10, ' '));
}

// Settling the 10.00 line of a split check paid with 10.00 leaves the check owing what it owed:
// the 5.00 of the other check. The copy that records the settling goes to the server as a message
// line, which no total counts (the server posts order lines only): the server's sales stay 15.00.
TEST_F(CheckLineEditTest, ASettledLineIsNotSoldAgain) {
    struct Row {
        const char* what;
        char paid;    // the check of the 10.00 line and its payment
        char unpaid;  // the check of the 5.00 line
    } rows[] = {{"check 1 paid", '1', '2'}, {"check 2 paid", '2', '1'}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        engine.state.check.line_count = 0;
        bridge.clear_calls();
        as_manager();
        add({.item = "11001", .check = r.paid, .amount = "   10.00"});
        add({.item = "11002", .check = r.unpaid, .amount = "    5.00"});
        add({.item = "91101", .check = r.paid, .amount = "   10.00"});
        // As the server sent it: its record in the order queue, 00005.
        std::string sent = line(1);
        sent.replace(0, 4, "0005");
        sent[15] = '0';
        engine.state.tables.write(Role::kCheckLines, 1, sent.data());
        refresh_check_totals(engine, 0);
        const CheckTotalsState& t = engine.state.check_totals;
        ASSERT_NEAR(t.totals.AmountDue, 5.00, 0.001);
        const double net_sales = t.NetSalesForServer;
        ASSERT_NEAR(net_sales, 15.00, 0.001);
        engine.state.main_loop.pending_line_edit = 1;
        bridge.type("S!");
        edit_sent_check_lines(engine);
        EXPECT_TRUE(boxes().empty());
        ASSERT_EQ(engine.state.check.line_count, 4);
        EXPECT_EQ(line(1)[121], 's');
        EXPECT_EQ(line(1)[81], '1');
        const std::string copy = line(4);
        EXPECT_EQ(copy.substr(30, 5), "11001");
        EXPECT_EQ(copy.substr(69, 8), "   10.00");
        EXPECT_EQ(copy[121], 's');
        EXPECT_EQ(copy[8], '4');  // a message line
        // A record of its own: with the original's record number the server would write it over
        // the original.
        EXPECT_EQ(copy.substr(0, 4), "    ");
        EXPECT_EQ(copy[15], ' ');
        EXPECT_EQ(line(1).substr(0, 4), "0005");
        EXPECT_NEAR(t.totals.SubTotal, 15.00, 0.001);
        EXPECT_NEAR(t.totals.DiscountTotal, 10.00, 0.001);
        EXPECT_NEAR(t.totals.AmountDue, 5.00, 0.001);
        EXPECT_NEAR(t.split[r.paid - '1'].due, 0.00, 0.001);
        EXPECT_NEAR(t.split[r.unpaid - '1'].due, 5.00, 0.001);
        EXPECT_NEAR(t.NetSalesForServer, net_sales, 0.001);
        // The next send carries the settled line again and the copy for the first time, as a
        // message line.
        const SendList list = build_send_list(engine, "02", false);
        ASSERT_EQ(list.lines.size(), 2u);
        EXPECT_EQ(list.lines[0].line, 1);
        EXPECT_FALSE(list.lines[0].message);
        EXPECT_EQ(list.lines[1].line, 4);
        EXPECT_TRUE(list.lines[1].message);
        EXPECT_TRUE(list.lines[1].first_time);
        EXPECT_EQ(list.lines[1].text[8], '4');
    }
}

TEST_F(CheckLineEditTest, AReversedPaymentAddsANegatedCopyAfterTheLastLine) {
    as_manager();
    add({.item = "91101", .amount = "   20.00", .state = 's', .charge = "   20.00"});
    add({});
    std::string sent = line(1);
    sent.replace(0, 4, "0007");
    sent[15] = '0';
    engine.state.tables.write(Role::kCheckLines, 1, sent.data());
    bridge.type("R");
    edit_check_lines(engine);
    ASSERT_EQ(engine.state.check.line_count, 3);
    EXPECT_EQ(line(1)[121], 'r');
    EXPECT_EQ(line(1).substr(69, 8), "   20.00");
    EXPECT_EQ(line(2).substr(30, 5), "11001");  // the next line is not overwritten
    const std::string copy = line(3);
    EXPECT_EQ(copy[121], 'r');
    EXPECT_EQ(copy.substr(69, 8), "  -20.00");
    EXPECT_EQ(copy.substr(61, 8), "  -20.00");
    EXPECT_EQ(copy.substr(4, 4), "    ");
    EXPECT_EQ(copy[80], '0');
    EXPECT_EQ(copy[81], '1');
    // A new line: no record of the order queue (the original keeps 00007).
    EXPECT_EQ(copy.substr(0, 4), "    ");
    EXPECT_EQ(copy[15], ' ');
    EXPECT_EQ(line(1).substr(0, 4), "0007");
}

// Every line that reverse or settle adds obeys the check's line limit: at the limit the change
// is refused whole.
TEST_F(CheckLineEditTest, AtTheLineLimitReverseAndSettleAddNothingAndChangeNothing) {
    as_manager();
    add({.item = "91101", .state = 's', .charge = "   10.00"});
    add({.check = '2'});
    engine.state.check.line_count = kMaxCheckLines;
    EXPECT_FALSE(settle_sent_line(engine, 1, 1));
    EXPECT_EQ(line(1)[121], 's');
    EXPECT_FALSE(settle_sent_line(engine, 2, 2));
    EXPECT_EQ(line(2)[121], ' ');
    EXPECT_EQ(engine.state.check.line_count, kMaxCheckLines);
    engine.state.check.line_count = kMaxCheckLines - 1;
    EXPECT_TRUE(settle_sent_line(engine, 2, 2));
    EXPECT_EQ(line(2)[121], 's');
    EXPECT_EQ(engine.state.check.line_count, kMaxCheckLines);
}

TEST_F(CheckLineEditTest, LineActionsMarkTheSplitKindAndRefuseHouseChargeLines) {
    std::vector<std::string> chits;
    check_seams(engine).print_line_chit = [&](Engine&, const char* l) { chits.emplace_back(l, 128); };
    engine.state.facility.loaded.option_words[(220 - 150) / 2] = 1;  // the terminal prints chits
    add({});
    add({.type = 'm'});
    add({.type = 'h'});
    std::int16_t out = 9;
    dispatch_line_action(engine, 2, 2, out);  // a modifier takes its item with it
    EXPECT_EQ(out, 0);
    EXPECT_EQ(line(2)[107], '2');
    EXPECT_EQ(line(1)[107], '2');
    EXPECT_EQ(line(1)[81], '1');
    // Each line marked prints its chit, as it is stored: the modifier, then its item.
    ASSERT_EQ(chits.size(), 2u);
    EXPECT_EQ(chits[0], line(2));
    EXPECT_EQ(chits[1], line(1));
    // A terminal that prints no chits marks the line and prints nothing.
    engine.state.facility.loaded.option_words[(220 - 150) / 2] = 0;
    chits.clear();
    dispatch_line_action(engine, 2, 1, out);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(line(1)[107], '2');
    EXPECT_TRUE(chits.empty());
    std::int16_t result = 9;
    move_line_to_split_check(engine, 3, 1, result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].substr(0, 20), "House charge line   ");
    EXPECT_EQ(line(3)[107], ' ');
}

// The editors as the main loop reaches them with keys, on a check the test prepares: key 5 edits
// the lines, a line touched on the list edits from it. An order with three checks, check 3 paid.
TEST_F(CheckLineEditTest, TheMainLoopsKeysReachTheEditorsOnAPreparedCheck) {
    struct Row {
        const char* what;
        bool manager;
        int touched;       // list row touched first (from 0), -1 none: key 5 then
        const char* keys;  // typed once the editor shows its options
        int line;          // the line looked at
        int column;
        char expected;
        const char* box;  // "" none
        int lines;        // lines on the check after
    } rows[] = {
        {"line 2 to check 2", false, -1, "\n2!", 2, 26, '2', "", 5},
        {"line 2 to check 4 of three", false, -1, "\n4", 2, 26, '1', "Entry not acceptable", 5},
        {"a line of the paid check", false, 2, "", 3, 29, ' ', "See manager to void ", 5},
        {"a house charge line", false, 4, "2", 5, 26, '1', "House charge line   ", 5},
        {"a settled payment reversed", true, 0, "R", 6, 121, 'r', "", 6},
        {"the paid check's item settled", true, 2, "S!", 6, 121, 's', "", 6},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        int opened = 0;
        loop_seams(engine).open_order_screen = [&](Engine& e, std::int16_t, std::uint16_t& stop) {
            if (++opened > 1) {
                stop = 1;
                return;
            }
            e.state.check.line_count = 0;
            e.state.orders.manager_mode = r.manager ? 9 : 0;
            add({.item = "91101", .amount = "   20.00", .state = 's', .charge = "   20.00"});
            add({});
            add({.check = '3'});
            add({.item = "91101", .check = '3'});
            add({.type = 'h'});
        };
        engine.state.facility.order_stream_option = 1;
        bridge.clear_calls();
        bridge.stop_after_empty_reads(4);
        if (r.touched >= 0)
            bridge.answer(shell::REQ_GET_SELECTED_LINE, static_cast<std::uint16_t>(r.touched));
        else
            bridge.type("\x05");
        bool typed = false;
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_MESSAGE_BOX) b.type("!");
            if (c.code == shell::REQ_EDITS_PANEL_SHOW && !typed) {
                typed = true;
                b.type(r.keys);
            }
        };
        EXPECT_THROW(run_main_loop(engine), shell::engine_abort);
        EXPECT_EQ(engine.state.check.line_count, r.lines);
        EXPECT_EQ(line(r.line)[static_cast<std::size_t>(r.column)], r.expected);
        const auto shown = boxes();
        if (std::string(r.box).empty()) {
            EXPECT_TRUE(shown.empty()) << shown.front();
        } else {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown[0].substr(0, 20), r.box);
        }
        if (std::string(r.what) == "line 2 to check 2") {
            EXPECT_GE(bridge.count(shell::REQ_SEND_FEED_TEXT), 1);
        }
    }
}

}  // namespace
}  // namespace pos::engine
