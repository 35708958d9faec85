/*
 * Drives the routines behind the check's keys and displays: age checks, tax exemption, customer
 * IDs, timed charges, split checks, open orders, seat texts and the panel and list builders. A
 * test writes check lines and engine state, types keys into the scripted bridge and calls a
 * routine. It then reads the result from the state, the stored lines, the requests the bridge
 * recorded and the calls in the seam log. Those records pile up, so a test that counts a later
 * pass clears them first. String indexes count from 0 but columns() counts from 1, so index 29 is
 * column 30.
 */
#include "terminal/engine/items/check_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/check/seat_prompts.h"
#include "terminal/engine/check/split_checks.h"
#include "terminal/engine/core/clock_hours.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/items/modifier_routines.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/screen/preset_panel_build.h"
#include "terminal/engine/server/server_seams.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

constexpr char kEnter = 13;

// Every test starts with the modifier routines installed in the engine and a limit of 200 empty
// reads set on the bridge, so the tests themselves set up only their lines, keys and options.
class CheckKeysTest : public ItemRoadTest {
  protected:
    CheckKeysTest() {
        install_modifier_routines(engine);
        bridge.stop_after_empty_reads(200);
    }

    // Every request text that carries `text`.
    int requests_with(const std::string& text) {
        // Searches the raw form of each call and counts a call once, however often the text occurs
        // in it. An empty text would match every call.
        int n = 0;
        for (const auto& c : bridge.calls())
            if (c.raw.find(text) != std::string::npos) ++n;
        return n;
    }

    // A line of the category ("0034" draft beer), dated 06/14.
    void restricted_line(int n, const char* category) {
        // The line is written, read back, patched and written again. Each replacement has the
        // length of what it replaces, so the columns behind it stay in place: index 9 takes the
        // month and day, index 98 the category.
        put_line(n, "51010", "    5.50", '1');
        std::string l = check_line(n);
        l.replace(98, 4, category);
        l.replace(9, 4, "0614");
        engine.state.tables.write(Role::kCheckLines, n, l.data());
    }
};

TEST_F(CheckKeysTest, RestrictedItemsAskForTheIdOncePerCheck) {
    // Turns the age check on. The expected dates are the line's date less 21 or 18 years, with the
    // year kept to two digits: 25 - 21 gives 04, 05 - 21 wraps to 84, and category 0007 gives 25 -
    // 18 = 07. Category 0005 asks nothing.
    engine.state.facility.totals.age_check = 1;
    struct Case {
        const char* year;
        const char* category;
        const char* shown;  // "" none
    } cases[] = {
        {"25", "0034", "CHECK ID   06/14/04 "},
        {"05", "0035", "CHECK ID   06/14/84 "},
        {"25", "0007", "CHECK ID   06/14/07 "},
        {"25", "0005", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category + std::string(c.year));
        // A new order makes the engine ask again, so one case's question can't silence the next.
        // The calls are cleared after it, which leaves only the requests of the lines and
        // refreshes below to be counted.
        start_order_entry(engine);
        std::memcpy(engine.state.clock.year, c.year, 2);
        bridge.clear_calls();
        restricted_line(1, c.category);
        // Two restricted lines and two refreshes give four chances to ask; one request shows that
        // the question belongs to the check, not to a line or a pass.
        restricted_line(2, c.category);
        refresh_check_totals(engine, 0);
        refresh_check_totals(engine, 0);
        EXPECT_EQ(requests_with("CHECK ID"), *c.shown ? 1 : 0);
        // The guard is needed because an empty text is found in every request and would count them
        // all.
        if (*c.shown) {
            EXPECT_EQ(requests_with(c.shown), 1);
        }
    }
    // A new order asks again; an ID taken for the check asks nothing.
    start_order_entry(engine);
    bridge.clear_calls();
    restricted_line(1, "0034");
    refresh_check_totals(engine, 0);
    EXPECT_EQ(requests_with("CHECK ID"), 1);
    start_order_entry(engine);
    std::uint8_t seen = 1;
    engine.state.tables.write_bytes(Role::kAgeCheckFlags, 0, 1, &seen);
    bridge.clear_calls();
    refresh_check_totals(engine, 0);
    EXPECT_EQ(requests_with("CHECK ID"), 0);
}

TEST_F(CheckKeysTest, NoTaxTwiceIsNormalTaxAgainAndTheHeaderGoesHeldWithoutLines) {
    // The bridge is given the address of this local host, and the callback fills the local list,
    // so both have to live through every engine call below.
    testing::ScriptHost host;
    std::vector<std::string> headers;
    host.type1 = [&](std::uint16_t function, const std::uint8_t* data, std::uint16_t length, std::uint8_t*,
                     std::uint8_t*) -> std::uint16_t {
        // Keeps a copy of each message sent with function 4. The data comes with a length and is
        // not taken as a terminated string, and the copy can be checked after all the toggles are
        // done.
        if (function == 4) headers.emplace_back(reinterpret_cast<const char*>(data), length);
        return 1;
    };
    bridge.set_host(&host);
    // The header starts blank so that the check after the toggles can tell the sent copy from the
    // engine's own: the 'R' at index 121 goes out, but the stored header is blank there again.
    std::memset(engine.state.order.header, ' ', sizeof engine.state.order.header);
    put_line(1, "11001", "   10.00", '1');
    engine.state.writer.line_tax[0][0] = engine.state.writer.line_tax[0][1] = 1;
    refresh_check_totals(engine, 0);
    const double normal = totals().TaxTotal;
    // With no tax to begin with, the zero expected under the exemption would prove nothing.
    ASSERT_GT(normal, 0.0);
    set_message(138, "NO Tax  on");
    toggle_tax_exemption(engine, 1);
    EXPECT_EQ(engine.state.check_totals.tax_state, '2');
    EXPECT_EQ(totals().TaxTotal, 0.0);
    EXPECT_EQ(std::string(engine.state.modifiers.keys.list_header, 10), "NO Tax  on");
    // Argument 1 sets state '2' and argument 2 sets state '1'; the same argument again returns to
    // blank. The five toggles 1, 2, 2, 1, 1 thus pass through '2', '1', blank, '2', blank, and
    // each sends one header, hence the five expected.
    toggle_tax_exemption(engine, 2);  // *ATx replaces it
    EXPECT_EQ(engine.state.check_totals.tax_state, '1');
    toggle_tax_exemption(engine, 2);
    toggle_tax_exemption(engine, 1);
    toggle_tax_exemption(engine, 1);
    EXPECT_EQ(engine.state.check_totals.tax_state, ' ');
    // The comparison is exact: lifting the exemption has to give the very same tax as before, not
    // one that is off by a rounding step.
    EXPECT_EQ(totals().TaxTotal, normal);
    ASSERT_EQ(headers.size(), 5u);
    for (const auto& h : headers) {
        EXPECT_EQ(h[121], 'R');
        EXPECT_EQ(h.substr(99, 3), "000");
    }
    EXPECT_EQ(engine.state.order.header[121], ' ');
    // An exemption never carries to the next customer.
    toggle_tax_exemption(engine, 1);
    start_order_entry(engine);
    EXPECT_EQ(engine.state.check_totals.tax_state, ' ');
}

TEST_F(CheckKeysTest, AnIdLineNeverHoldsMoreThanFourIdCharacters) {
    const std::string id = "DL9876543210";
    struct Case {
        const char* name;
        const char* id_kind;
        int configured;
        std::string state_answer;  // kind 4
        // The refusal's literal is split after the STX because a hex escape takes in all hex
        // digits that follow, and D is one: "\x02D" would be the single byte 0x2D.
        std::string id_answer;     // kind 2; "" none
        // 11 goes with an entry that is ready to be added as a line, 7 with none to add.
        std::int16_t outcome;
        std::string at46;  // the line's columns 46-55 when added
    } cases[] = {
        // Replies as the card terminal frames them: STX, the kind, then the decline's text from
        // the 5th character or the ID's result and member account from the 8th, ETX.
        {"I: the result", "DL", 1, "\x02OK\x03", "\x02I12345VERIFIED  000012345678\x03", 11, "VERIFIED  "},
        {"D: the refusal (from column 44)", "1D", 1, "\x02OK\x03",
         "\x02"
         "D  UNDER AGE           \x03",
         11, "DER AGE   "},
        {"no answer", "SS", 1, "\x02OK\x03", "", 11, "Off LINE  "},
        {"an answer without STX is none", "SS", 1, "\x02OK\x03", "I12345VERIFIED  000012345678\x03", 11,
         "Off LINE  "},
        {"SW: busy", "DL", 1, "\x02SW\x03", "", 7, ""},
        {"no card terminal", "DL", 0, "", "", 7, ""},
        {"another kind", "XX", 1, "", "", 11, "XX        "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The kind's two letters replace the first two of the ID, so each case types the same ten
        // digits, 9876543210, under its own kind.
        const std::string typed = c.id_kind + id.substr(2);
        engine.state.modifiers.keys.card_terminal = static_cast<std::int16_t>(c.configured);
        std::vector<std::int16_t> modes;
        // Takes the card terminal's place: mode 4 gets the state answer, mode 2 the ID answer. It
        // is set anew for each case because it answers from that case's texts.
        item_seams(engine).exchange_card_terminal_message = [&](Engine&, std::int16_t mode, char* reply,
                                                                std::int16_t& count, std::int16_t& result) {
            modes.push_back(mode);
            const std::string& a = mode == 4 ? c.state_answer : c.id_answer;
            if (mode == 2) {
                // The request goes framed: STX, the template, the kind at its 6th place, ETX.
                EXPECT_EQ(count, 27);
                EXPECT_EQ(reply[0], '\x02');
                EXPECT_EQ(reply[26], '\x03');
                EXPECT_EQ(std::string(reply + 5, 2), c.id_kind);
            }
            // The same buffer and count bring the request in and take the answer out, so the
            // request must be checked before this copy overwrites it.
            std::memcpy(reply, a.data(), a.size());
            count = static_cast<std::int16_t>(a.size());
            // Result 0 needs a leading STX. An empty answer and an unframed one both give 1, which
            // is why both cases end with "Off LINE".
            result = !a.empty() && a[0] == '\x02' ? 0 : 1;
        };
        // Blanks what the previous case left in the entry, which would otherwise pass for this
        // case's result.
        std::memset(engine.state.item.entry, ' ', ItemEntryRecord::kSize);
        std::memcpy(engine.state.item.digits + 6, "*ID#    ", 8);
        bridge.type(typed + std::string(1, kEnter));
        std::int16_t outcome = 0;
        enter_customer_id(engine, outcome);
        EXPECT_EQ(outcome, c.outcome);
        const std::string line(engine.state.item.entry, ItemEntryRecord::kSize);
        // Slides a window of five over the ten digits, from "98765" to "43210". None of the six
        // may occur in the line, so at most four digits in a row can remain. It starts at 2
        // because the kind's letters may be shown.
        for (std::size_t i = 2; i + 5 <= id.size(); ++i)
            EXPECT_EQ(line.find(id.substr(i, 5)), std::string::npos) << id.substr(i, 5);
        if (c.outcome == 11) {
            // The entry's index 0 is column 27 of a check line: index 19 is column 46, index 53 is
            // column 80 with the modifier mark, and index 10 is column 37, where the key's name
            // stands.
            EXPECT_EQ(line.substr(19, 10), c.at46);
            EXPECT_EQ(line.substr(53, 1), "m");
            EXPECT_EQ(line.substr(10, 8), "*ID#    ");
        }
        // Only the prompt line showed the ID while it was typed: line 1, the list, the boxes and
        // the pole display never carried it, nor did a seam record.
        for (auto code : {shell::REQ_TOP_FIELD_TEXT_1, shell::REQ_LIST_ADD_LINE, shell::REQ_MESSAGE_BOX,
                          shell::REQ_POLE_DISPLAY_TEXT})
            for (const auto& call : bridge.calls_of(code)) EXPECT_EQ(call.text.find(id.substr(2, 6)), std::string::npos);
        for (const auto& r : engine.seams.log.calls()) EXPECT_EQ(r.text.find(id.substr(2, 6)), std::string::npos);
        bridge.clear_calls();
    }
}

TEST_F(CheckKeysTest, ATimedLineIsChargedByTheIncrementStartedAbove) {
    TestItem hour{"71001", "*IDTM", 6000};  // 60.00 an hour
    const std::int16_t entry = add_item(hour);
    // An increment once started is charged in full: 95 minutes are six quarters and a bit, so
    // seven count. That makes 105 minutes at 60.00 an hour, or 105.00.
    engine.state.modifiers.keys.timed_increment = 15;
    put_line(1, "71001", "        ", '1');
    std::string l = check_line(1);
    // Builds the running timed line by hand: the key's name from column 37, 'T' in column 45 and
    // the start time 09:00:00 in columns 46-51. The end time is later expected right behind it, in
    // columns 52-55.
    l.replace(36, 8, "*IDTM   ");
    l[44] = 'T';
    l.replace(45, 6, "090000");
    // The field is four characters wide, so this fits an entry number of one digit: entry 1 gives
    // "0001". A longer number would push the columns behind it along.
    l.replace(122, 4, "000" + std::to_string(entry));
    engine.state.tables.write(Role::kCheckLines, 1, l.data());
    std::memcpy(engine.state.clock.hour, "10", 2);
    std::memcpy(engine.state.clock.minute, "35", 2);  // 95 minutes later
    std::memcpy(engine.state.item.digits + 6, "*IDTM   ", 8);
    bridge.type("X1" + std::string(1, kEnter));
    std::int16_t outcome = 0;
    enter_customer_id(engine, outcome);
    // No new line is to be added here: the charge and the end time go into the line already on the
    // check.
    EXPECT_EQ(outcome, 7);
    EXPECT_EQ(columns(1, 70, 77), "  105.00");
    EXPECT_EQ(columns(1, 52, 55), "1035");
}

TEST_F(CheckKeysTest, SplitChecksAskTheWindowWithTheChecksInUse) {
    run_split_checks_dialog(engine);
    // With no lines on the check the window stays closed and prompt 602 is fetched instead.
    EXPECT_EQ(bridge.count(shell::REQ_SPLIT_CHECKS_DIALOG), 0);
    ASSERT_EQ(bridge.calls_of(shell::REQ_GET_PROMPT_TEXT).size(), 1u);
    EXPECT_EQ(bridge.calls_of(shell::REQ_GET_PROMPT_TEXT)[0].count, 602);

    // The last argument is the split check the line belongs to, so check 1 has one line, check 3
    // has two and check 2 none.
    put_line(1, "11001", "    8.95", '1', ' ', '1');
    put_line(2, "21001", "   11.00", '1', ' ', '3');
    put_line(3, "51001", "    2.25", '1', ' ', '3');
    refresh_check_totals(engine, 0);
    run_split_checks_dialog(engine);
    auto calls = bridge.calls_of(shell::REQ_SPLIT_CHECKS_DIALOG);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].count, 3);
    // Checks 1 and 3 have a balance to pay and carry amounts; the others neither.
    EXPECT_EQ(calls[0].text, "1 1      1 1      ");
    // The summary listed checks 1 and 3.
    int listed = 0;
    for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE))
        if (c.text.rfind("Ck ", 0) == 0) ++listed;
    EXPECT_EQ(listed, 2);
    // A mark kept for printing counts as a balance: check 2 then too.
    engine.state.modifiers.keys.print_marks[1] = 1;
    bridge.clear_calls();
    run_split_checks_dialog(engine);
    calls = bridge.calls_of(shell::REQ_SPLIT_CHECKS_DIALOG);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "111      1 1      ");
    engine.state.modifiers.keys.print_marks[1] = 0;

    // With whole-check tax the summary lists check 1 only, with the whole check.
    engine.state.facility.totals.whole_check_tax = 1;
    bridge.clear_calls();
    show_split_check_totals(engine, 2);
    std::vector<std::string> lines;
    for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) lines.push_back(c.text.substr(0, 13));
    // 22.20 is 8.95 + 11.00 + 2.25, the lines of checks 1 and 3 together, although they are split.
    EXPECT_EQ(lines, std::vector<std::string>{"Ck 1    22.20"});
}

TEST_F(CheckKeysTest, TheChooserOffersTheOperatorsOpenOrders) {
    std::memcpy(engine.state.order.employee_number, "1001", 4);
    std::uint8_t* w = engine.state.orders.employee;
    // Starts at 1 so that the 0 expected below must have been written by the call.
    std::int16_t chosen = 1;
    choose_open_order(engine, chosen);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(std::string(engine.state.orders.entered, 6), "000000");
    EXPECT_EQ(bridge.count(shell::REQ_OPEN_ORDERS_DIALOG), 0);

    // The employee record holds order numbers as 16-bit values from byte 152. Slots 0, 3 and 4 are
    // filled here and the others stay zero. The window's text gives each slot 14 characters, 25
    // slots in 350: 12 shows as 000012, 905 as the operator's 1001 followed by 05, and zero or
    // negative slots as blanks.
    platform::put_i16(w + 152, 12);
    platform::put_i16(w + 152 + 2 * 3, 905);
    platform::put_i16(w + 152 + 2 * 4, -7);
    struct Case {
        std::string answer;
        std::int16_t chosen;
        std::string entered;
    } cases[] = {{"000012", 1, "000012"}, {"0000120", 0, "000000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        bridge.clear_calls();
        // The answer has to be put in while the dialog request is being handled. Six digits choose
        // the order; the seven of "0000120" choose none and set the entered number back to zeros,
        // which also wipes the first case's 000012.
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code == shell::REQ_OPEN_ORDERS_DIALOG) b.put_bridge_text(c.answer.data(), c.answer.size());
        };
        choose_open_order(engine, chosen);
        auto calls = bridge.calls_of(shell::REQ_OPEN_ORDERS_DIALOG);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].count, 1001);
        const std::string text = calls[0].text;
        ASSERT_EQ(text.size(), 350u);
        EXPECT_EQ(text.substr(0, 14), "000012        ");
        EXPECT_EQ(text.substr(14, 14), std::string(14, ' '));
        EXPECT_EQ(text.substr(3 * 14, 14), "100105        ");
        EXPECT_EQ(text.substr(4 * 14, 14), std::string(14, ' '));
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(std::string(engine.state.orders.entered, 6), c.entered);
    }
}

TEST_F(CheckKeysTest, ModifierLinesTakeTheirItemsVoidMarkWhenTheCheckIsListedAgain) {
    put_line(1, "11001", "    8.95", '1');
    put_line(2, "11001", "    0.00", '0', 'm');
    put_line(3, "51001", "    2.25", '1');
    std::string l = check_line(1);
    l[29] = 'V';
    engine.state.tables.write(Role::kCheckLines, 1, l.data());
    for (std::int16_t mode : {3, 0}) {
        SCOPED_TRACE(mode);
        bridge.clear_calls();
        redisplay_check_lines(engine, mode);
        EXPECT_EQ(columns(2, 30, 30), "V");
        EXPECT_EQ(bridge.count(shell::REQ_LIST_CLEAR), mode == 3 ? 0 : 1);
        EXPECT_EQ(engine.seams.log.count("show_check_line"), mode == 3 ? 0 : 3);
        engine.seams.log.clear();
    }
}

TEST_F(CheckKeysTest, AnItemShowsOnLineOneAndThePoleDisplay) {
    engine.state.facility.customer_display_kind = 3;
    engine.state.facility.display_scanner_port = 2;
    char entry[ItemEntryRecord::kSize];
    std::memset(entry, ' ', sizeof entry);
    std::memcpy(entry + ItemEntryRecord::kDescription, "COLA    ", 8);
    std::memcpy(entry + ItemEntryRecord::kAmount, "    2.25", 8);
    show_item_on_displays(engine, entry);
    auto pole = bridge.calls_of(shell::REQ_POLE_DISPLAY_TEXT);
    ASSERT_EQ(pole.size(), 1u);
    // The item fills the second twenty characters of the pole text: eight of description, four
    // blanks and eight of amount.
    EXPECT_EQ(pole[0].text.substr(20, 20), "COLA            2.25");
    EXPECT_EQ(requests_with("COLA            2.25"), 2);  // line 1 and the pole
    // A modifier line shows on line 1 only.
    entry[ItemEntryRecord::kCreditMark] = 'm';
    show_item_on_displays(engine, entry);
    // The calls were not cleared, so the count of 1 is still the first item's request and the
    // modifier added none.
    EXPECT_EQ(bridge.count(shell::REQ_POLE_DISPLAY_TEXT), 1);
}

TEST_F(CheckKeysTest, SeatTextLastItemLineAndElapsedTime) {
    struct Elapsed {
        std::int16_t in, out, hhmm;
    } times[] = {{900, 1035, 135}, {2330, 15, 45}, {1200, 1200, 0}};
    // The result is hours and minutes, not a count of minutes: 9:00 to 10:35 gives 135, meaning
    // 1:35. An end before the start runs past midnight, so 23:30 to 0:15 gives 45.
    for (const auto& t : times) EXPECT_EQ(elapsed_hhmm(engine, 0, t.in, 0, t.out), t.hhmm) << t.in;

    TestItem item{"11001", "BURGER", 895};
    item.description = "BURGER W. FRIES.LARGE   ";
    engine.state.item.current_entry = add_item(item);
    struct Seat {
        const char* number;
        char digit;
        std::string text;
    } seats_cases[] = {{"00003", '3', "BURGER W* FRIES*LARGE   "}, {"00012", ' ', "BURGER W* FRIES00012 00 "}};
    // Seat 3 fits the single place at index 28, and the whole 24-character description is written,
    // its dots turned to stars. Seat 12 does not fit: index 28 stays blank and only the first 15
    // characters are written, up to index 59, which leaves the seat number at 60 and the "00" at
    // 66 readable.
    for (const auto& s : seats_cases) {
        char line[128];
        std::memset(line, ' ', sizeof line);
        line[44] = 'S';
        std::memcpy(line + 60, s.number, 5);
        std::memcpy(line + 66, "00", 2);
        seats::set_seat_line_text(engine, line);
        EXPECT_EQ(line[28], s.digit) << s.number;
        EXPECT_EQ(std::string(line + 45, 24), s.text) << s.number;
        EXPECT_EQ(line[79], 'S');
    }

    put_line(1, "11001", "    8.95", '1');
    put_line(2, "11001", "    0.00", '0', 'm');
    EXPECT_EQ(seats::find_last_item_line(engine), 1);
    engine.state.check.line_count = 0;
    put_line(1, "11001", "    0.00", '0', 'm');
    EXPECT_EQ(seats::find_last_item_line(engine), 0);

    // Nothing entered at the note prompt.
    char note[24];
    // Starts at 9 so that the 0 shows the prompt reset it; the note's bytes are not looked at.
    std::int16_t length = 9;
    bridge.type(std::string(1, 20));
    seats::prompt_seat_or_note(engine, note, length);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(engine.state.item.entry[ItemEntryRecord::kCreditMark], ' ');
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// The offered keys go to the panel fifty at a time, entry k under the key byte 246 - k: a listing
// shows the first fifty, and each call turns to the other half while more than fifty are offered.
TEST_F(CheckKeysTest, ThePresetPanelShowsTheOfferedKeysFiftyAtATime) {
    struct Case {
        int offered;
        std::vector<std::pair<int, int>> calls;  // first and last entry of each call's panel
    } cases[] = {{12, {{1, 12}, {1, 12}}}, {73, {{51, 73}, {1, 50}, {51, 73}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered);
        ItemKeyList& list = engine.state.item_keys;
        list.count = static_cast<std::int16_t>(c.offered);
        for (int k = 1; k <= c.offered; ++k) {
            // Adding 1000 keeps the number at four digits, so each code has exactly the five
            // characters copied. The caption is padded with five blanks first, so that even "KEY1"
            // has the eight bytes its copy reads.
            const std::string code = "1" + std::to_string(1000 + k);
            std::memcpy(list.codes[k - 1], code.data(), 5);
            std::memcpy(list.captions[k - 1], ("KEY" + std::to_string(k) + "     ").data(), 8);
        }
        // The flag starts at the first half and a call turns it before building, so with 73 keys
        // the first panel is entries 51 to 73: 23 buttons with key bytes from 195 down to 173.
        // With 12 keys nothing turns and both calls show the same panel.
        engine.state.modifiers.keys.preset_second_half = 0;
        for (const auto& [first, last] : c.calls) {
            engine.seams.log.clear();
            build_preset_panel(engine);
            std::vector<long> keys;
            for (const auto& r : engine.seams.log.calls())
                if (r.name == "add_panel_button") keys.push_back(r.args.at(1));
            ASSERT_EQ(keys.size(), static_cast<std::size_t>(last - first + 1));
            EXPECT_EQ(keys.front(), 246 - first);
            EXPECT_EQ(keys.back(), 246 - last);
            EXPECT_EQ(engine.seams.log.count("show_button_panel"), 1);
        }
    }
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// Every item as one line of the class list; CLEAR ends the list.
TEST_F(CheckKeysTest, TheItemClassListHasALineForEveryItem) {
    TestItem burger{"11001", "CLASSIC", 895};
    burger.description = "CLASSIC BURGER";
    burger.tax_code = 2;
    burger.item_class = 3;
    burger.group = 1;
    add_item(burger);
    add_item({"51010", "BEER", 550});
    engine.state.items.count = engine.state.items.plu_count;  // as the load leaves them
    // The byte 20 is CLEAR. Both typed keys must have been read at the end, so the 'A' alone does
    // not leave the list.
    bridge.type(std::string("A") + std::string(1, 20));
    check_keys::list_item_classes(engine);
    EXPECT_EQ(bridge.count(shell::REQ_LIST_CLEAR), 1);
    auto lines = bridge.calls_of(shell::REQ_LIST_ADD_LINE);
    ASSERT_EQ(lines.size(), 2u);
    // The fields stand at fixed places: code at 0, the description padded to 24 at 5, the short
    // name at 29, the price of 895 cents as "    8.95" at 40, then tax code, class and the group
    // as two digits. Only the labels of "Dp" and "Cat" are checked, as the test sets no values for
    // them.
    const std::string l = lines[0].raw.substr(0, 76);
    EXPECT_EQ(l.substr(0, 5), "11001");
    EXPECT_EQ(l.substr(5, 24), "CLASSIC BURGER          ");
    EXPECT_EQ(l.substr(29, 8), "CLASSIC ");
    EXPECT_EQ(l.substr(40, 8), "    8.95");
    EXPECT_EQ(l.substr(49, 3), "Dp ");
    EXPECT_EQ(l.substr(57, 3), "Cat");
    EXPECT_EQ(l.substr(64, 4), "Tx 2");
    EXPECT_EQ(l.substr(69, 4), "Cl 3");
    EXPECT_EQ(l.substr(74, 2), "01");
    EXPECT_EQ(lines[1].raw.substr(0, 5), "51010");
    EXPECT_EQ(bridge.keys_left(), 0u);
}

}  // namespace
}  // namespace pos::engine
