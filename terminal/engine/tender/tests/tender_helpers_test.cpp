// The routines that come with the tender screen: the tender options and their panel captions, the
// amount keypad, the employee swipe, the automatic gratuity, the gift card request, the cash count
// sheets, the prepay and pending credit lines, and the card lines and card check digits.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/loop/main_loop_steps.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/tender/tender_routines.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

using cl = CheckLine;

// Each test sets the engine's state directly, scripts the keys and dialog answers on the bridge,
// calls one routine and then reads back what it left: check lines, state fields, boxes and the
// bridge's recorded requests. Because the tables loop over cases on one engine, a case starts from
// what the last one left unless the loop resets it, so most loops clear the recorded calls, the
// log or the line count first. Positions written by index count from 0, while columns() counts
// from 1: the code at index 30 of a line is read back as columns 31 to 35.
class TenderHelpersTest : public ItemRoadTest {
  protected:
    TenderHelpersTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        // With no tax the totals are the plain sums of the line amounts, which the expected
        // figures below rely on, such as 6 % of 40.00 being 2.40.
        engine.state.facility.totals.TaxRates[0] = 0;
        // The order number fills six characters from index 20 of the order header. The gift card
        // test looks for it in the text sent to the dialog.
        std::memcpy(engine.state.order.header + 20, "000777", 6);
        // A routine that still waits for input when the scripted keys have run out is stopped
        // after 20 empty reads, so a wrong key script ends the test instead of hanging it.
        bridge.stop_after_empty_reads(20);
    }

    // Enters a five-character option code the way the main loop holds it, without a terminator,
    // and returns the routine's answer. The -1 start value shows up in the expectation if the
    // routine sets no result.
    std::int16_t option(const char* code) {
        std::memcpy(engine.state.loop.entry_code, code, 5);
        std::int16_t result = -1;
        tender::toggle_tender_option(engine, result);
        return result;
    }

    // A card tender line as the card paths leave it.
    std::string card_line(const std::string& number, char type = '6') {
        // Builds a line that collect_card_tender_lines accepts as it stands. The eight characters
        // at 61 stay blank, which is what makes the line pending; an amount there, even 0.00,
        // takes it out of the collection.
        std::string l(128, ' ');
        l[8] = '1';
        l[26] = '1';
        l.replace(30, 5, "96101");
        l.replace(45, number.size(), number);
        l.replace(69, 8, "    5.00");
        l[79] = type;
        return l;
    }
};

// The cases run in order on the same flags, so their order matters: the first 80101 turns option 1
// on, the second turns it off, and 80121 turns it on again because 21 is taken as 1. A repeated
// 80114 leaves option 14 on.
TEST_F(TenderHelpersTest, TenderOptionsToggleAnswerTheirNumberAndAskForPermission) {
    struct Case {
        const char* code;
        int option;   // the flag
        int result;
        bool on;
        bool refused;  // message 235
    } cases[] = {
        {"80101", 1, 1, true, false},  {"80101", 1, 1, false, false},  // 1-12 toggle
        {"80121", 1, 1, true, false},                                   // 21 counts as 1
        {"80114", 14, 14, true, false}, {"80114", 14, 14, true, false}, // 13-20 stay on
        {"80105", 5, 5, true, false},   {"80111", 11, 11, true, false},
        {"80103", 3, 3, false, true},   {"80118", 18, 18, false, true}, {"80119", 19, 19, false, true},
    };
    // Level 1 is what gets options 3, 18 and 19 refused. A refused option still answers its own
    // number, so the result alone does not tell a refusal; the flag stays off and the box appears.
    engine.state.order.employee_level = 1;
    engine.state.writer.check_type = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        bridge.clear_calls();
        EXPECT_EQ(option(c.code), c.result);
        EXPECT_EQ(engine.state.tender_options.on(c.option), c.on);
        // The emptiness test comes first because back() on an empty list is undefined. Clearing
        // the calls before each case keeps an earlier refusal's box from counting here.
        EXPECT_EQ(!boxes().empty() && boxes().back().substr(0, 18) == "MANAGER  Operation", c.refused);
    }
    // The last case run was 80119, which was refused, and last_key holds the option's key all the
    // same.
    EXPECT_EQ(engine.state.keys.last_key, kOptionKeyOther);  // option 19's key
    option("80105");
    EXPECT_EQ(engine.state.keys.last_key, 18);
    // A manager may set the return marks.
    engine.state.order.employee_level = 9;
    // Option 18 was refused above and its flag was left off, so the flag found on here comes from
    // this call at level 9.
    EXPECT_EQ(option("80118"), 18);
    EXPECT_TRUE(engine.state.tender_options.on(18));
}

// The option number goes where the main loop's table sends it.
TEST_F(TenderHelpersTest, EachOptionsResultTakesTheMainLoopsWay) {
    using main_loop::State;
    // The state returned depends on the option number, not on whether the flag went on or off, so
    // these cases need no reset between them.
    struct Case {
        const char* code;
        State next;
    } cases[] = {
        {"80102", State::kSoftKeysFlags}, {"80103", State::kLineFunction}, {"80104", State::kNewEntry},
        {"80105", State::kOrderKey},      {"80110", State::kOrderKey},     {"80109", State::kLineAction},
        {"80114", State::kNewEntry},      {"80120", State::kNewEntry},
    };
    // At a lower level option 3 would be refused with a box, as the toggle test shows.
    engine.state.order.employee_level = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::memcpy(engine.state.loop.entry_code, c.code, 5);
        main_loop::Loop l{engine};
        EXPECT_EQ(main_loop::tender_options(l), c.next);
    }
    // Option 1 is the look-up (here cleared at its prompt).
    engine.seams.log.clear();
    // Key 20 is CLEAR. It has to be queued before the call, since the look-up reads its prompt's
    // answer while the option is being handled.
    bridge.type_byte(20);
    std::memcpy(engine.state.loop.entry_code, "80101", 5);
    main_loop::Loop l{engine};
    main_loop::tender_options(l);
    EXPECT_EQ(engine.seams.log.count("enter_item_lookup_code"), 1);
}

// The captions change as part of the toggle: after the two option calls the panel already finds
// "FSx " and "Vod " without a separate refresh, while "TXx ", whose option was not touched, stays
// inactive.
TEST_F(TenderHelpersTest, TheActivePanelCaptionsFollowTheFlags) {
    install_panel_routines(engine);
    option("80114");
    option("80120");
    EXPECT_NE(panels::find_active_button(engine, "FSx "), 0);
    EXPECT_NE(panels::find_active_button(engine, "Vod "), 0);
    EXPECT_EQ(panels::find_active_button(engine, "TXx "), 0);
    // The flags count from 0, so option 14 is flags[13]. Writing the flag directly goes round the
    // toggle, and the panel shows the change only after show_tender_option_flags.
    engine.state.tender_options.flags[13] = 0;
    tender::show_tender_option_flags(engine);
    EXPECT_EQ(panels::find_active_button(engine, "FSx "), 0);
    EXPECT_NE(panels::find_active_button(engine, "Vod "), 0);
    // Shown again, nothing changes.
    tender::show_tender_option_flags(engine);
    EXPECT_NE(panels::find_active_button(engine, "Vod "), 0);
}

// Digits are read as cents, so 1250 becomes 12.50, and a backspace drops the last one: 1239
// becomes 123, or 1.23. CLEAR with digits typed only empties the entry and the keypad goes on, so
// the Enter after it takes 0.00; CLEAR with nothing typed leaves with outcome 1.
TEST_F(TenderHelpersTest, TheAmountKeypad) {
    struct Case {
        const char* name;
        std::string keys;
        char refund_mark;
        std::int16_t outcome;
        // Null where the entry ends without an amount; the text buffer is then not compared.
        const char* text;
    } cases[] = {
        {"Enter", "1250\r", ' ', 0, "   12.50"},
        {"the eighth digit ends the entry", "123456789", ' ', 0, "12345.67"},
        {"minus first", "-500\r", ' ', 0, "   -5.00"},
        {"minus later is ignored", "5-00\r", ' ', 0, "    5.00"},
        {"backspace", "1239\x15\r", ' ', 0, "    1.23"},
        {"key 6 backs up too", "129\x06\r", ' ', 0, "    0.12"},
        {"CLEAR empties, Enter takes zero", "99\x14\r", ' ', 0, "    0.00"},
        {"CLEAR on an empty entry", "\x14", ' ', 1, nullptr},
        {"key 2 ends", "5\x02", ' ', 1, nullptr},
        {"the refund mark negates", "700\r", '1', 0, "   -7.00"},
        {"previous line", "\x18", ' ', 2, nullptr},
        {"next line wraps", "\x0a", ' ', 1, nullptr},
    };
    // Three card lines are on file and the call below passes 3, the last of them. Previous line
    // therefore answers 2, and next line wraps to 1.
    engine.state.tender.card_lines.count = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The eighth digit ends an entry without Enter, so the 9 of "123456789" is never read by
        // the keypad. The loop at the end of each case drains such leftovers, which would
        // otherwise start the next case's entry.
        bridge.type(c.keys);
        double amount = -1;
        // The amount text is exactly eight characters with no terminator, so it is compared
        // through a string built with its length.
        char text[8] = {};
        std::int16_t digits = -1;
        std::int16_t outcome = -1;
        enter_tender_amount(engine, kPromptAmount, amount, text, digits, outcome, 3, c.refund_mark);
        EXPECT_EQ(outcome, c.outcome);
        if (c.text != nullptr) {
            EXPECT_EQ(std::string(text, 8), c.text);
        }
        while (bridge.keys_left() > 0) (void)engine.bridge.bios_request(shell::REQ_GET_INPUT_BYTE, 0, 0);
    }
}

// With the prefix 999 of length 3, ";9991234=" is read as the start mark, the prefix and then
// employee 1234. A swipe whose first digits are not the prefix, such as a bank card or 123,
// answers 1 and asks for the card again.
TEST_F(TenderHelpersTest, AnEmployeeSwipeOpensTheCardPathAndIsClearedEveryTime) {
    struct Case {
        const char* swipe;
        std::int16_t result;
        const char* employee;
    } cases[] = {
        {";9991234=", 0, "1234"},
        {";9990234=", 0, "1234"},
        {";4111111111111111=2512", 1, nullptr},
        {";1231234=", 1, nullptr},  // another site's prefix
    };
    std::memcpy(engine.state.orders.settings.employee_card_prefix, "999", 3);
    engine.state.orders.settings.employee_card_prefix_length = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swipe);
        bridge.clear_calls();
        engine.seams.log.clear();
        KeyEntryState& k = engine.state.keys;
        // The swipe is laid over a blanked buffer so that a longer swipe of an earlier case leaves
        // no digits behind the shorter one.
        std::memset(k.card_text, ' ', sizeof k.card_text);
        std::memcpy(k.card_text, c.swipe, std::strlen(c.swipe));
        k.card_text_count = static_cast<std::int16_t>(std::strlen(c.swipe));
        std::int16_t result = -1;
        read_employee_card_swipe(engine, result);
        EXPECT_EQ(result, c.result);
        // The count goes back to 0 for refused swipes as well, so the same swipe cannot be taken
        // up a second time.
        EXPECT_EQ(k.card_text_count, 0);
        // The card path is entered exactly once for an accepted swipe and not at all for a refused
        // one.
        EXPECT_EQ(engine.seams.log.count("authorize_card_key"), c.result == 0 ? 1 : 0);
        if (c.employee != nullptr) {
            EXPECT_EQ(std::string(engine.state.tender.swiped_employee, 4), c.employee);
        } else {
            ASSERT_FALSE(boxes().empty());
            EXPECT_EQ(boxes().back().substr(0, 14), "RE-ENTER  Card");
        }
    }
}

// The second argument chooses the step: 0 adds the line with 0.00, 1 prices the line already
// there. On 40.00, 6 % gives 2.40 and 50 % gives 20.00; at 51 % the line is still added but its
// amount stays 0.00.
TEST_F(TenderHelpersTest, TheGratuityLineIsAddedAboveFivePercentAndPricedUpToFifty) {
    struct Case {
        std::int16_t percent;
        bool added;
        const char* priced;  // the amount at 69 once priced on a subtotal of 40.00
    } cases[] = {{5, false, nullptr}, {6, true, "    2.40"}, {50, true, "   20.00"}, {51, true, "    0.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        engine.state.check.line_count = 0;
        // The option words start at 150 and are two bytes apart, so option 214 is word (214 - 150)
        // / 2 = 32.
        engine.state.facility.loaded.option_words[(214 - 150) / 2] = c.percent;  // terminal options 214
        tender::add_gratuity_line(engine, 0);
        ASSERT_EQ(line_count(), c.added ? 1 : 0);
        if (!c.added) continue;
        EXPECT_EQ(columns(1, 31, 35), "99998");
        EXPECT_EQ(columns(1, 70, 77), "    0.00");
        EXPECT_EQ(check_line(1)[79], 'g');
        put_line(2, "11001", "   40.00", '1');
        // The gratuity is taken from the stored subtotal, so the totals must be refreshed after
        // the item line is put in and before pricing.
        refresh_check_totals(engine, 0);
        tender::add_gratuity_line(engine, 1);
        EXPECT_EQ(columns(1, 70, 77), c.priced);
    }
}

// Status 11 means that the dialog gave a gift card answer, not that it was approved: a declined
// card also returns 11, and only the declined flag tells the two apart. Any other kind of answer
// is a cancel with status 4.
TEST_F(TenderHelpersTest, TheGiftCardRequestTakesTheDialogsAnswer) {
    struct Case {
        const char* name;
        char kind;
        const char* response;
        std::int16_t status;
        double tender;
        // The charge is the third amount of the reply with its sign turned, 5.00 giving -5.00. It
        // is 0 when the card is declined or only its balance was asked.
        double charge;
    } cases[] = {
        {"gift card", 'g', "00", 11, 20.00, -5.00},
        {"declined", 'g', "78", 11, 30.00, 0},
        {"balance", 'b', "00", 11, 0, 0},
        {"cancelled", 'x', "00", 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each case keeps the amounts and the declined flag of the case before
        // from passing as this one's.
        engine.state.tender.gift = GiftCardState{};
        bridge.clear_calls();
        // Plays the dialog: any other request is left alone, and the reply is a 200-character
        // record. The kind is at 9, three eight-character amounts follow one another from 64, the
        // response code is at 98, the mode at 110 and the value at 112.
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code != shell::REQ_GIFT_CARD_DIALOG) return;
            std::string reply(200, ' ');
            reply[9] = c.kind;
            reply.replace(64, 24, "   50.00   20.00    5.00");
            reply.replace(98, 2, c.response);
            reply[110] = '2';
            reply.replace(112, 4, "GC12");
            b.put_bridge_text(reply.data(), reply.size());
        };
        std::int16_t status = -1;
        tender::gift_card_request(engine, 0, status);
        EXPECT_EQ(status, c.status);
        ASSERT_EQ(bridge.count(shell::REQ_GIFT_CARD_DIALOG), 1);
        EXPECT_EQ(bridge.calls_of(shell::REQ_GIFT_CARD_DIALOG)[0].text.substr(3, 6), "000777");
        // For a cancelled dialog only the status and the request are checked.
        if (c.status != 11) continue;
        const GiftCardState& g = engine.state.tender.gift;
        EXPECT_NEAR(g.tender, c.tender, 1e-9);
        EXPECT_NEAR(g.charge, c.charge, 1e-9);
        EXPECT_EQ(g.mode, 2);
        EXPECT_EQ(std::string(g.value, 4), "GC12");
        // The tender screen writes no line for a declined answer.
        EXPECT_EQ(g.declined, std::string(c.response) == "78");
    }
    // Item entry asks only for the two gift card items.
    bridge.clear_calls();
    // The second argument 1 is item entry's call, which looks at the code in the entry first.
    // 11001 is no gift card item, so it returns 0 without opening the dialog.
    std::memcpy(engine.state.item.entry + ItemEntryRecord::kCode, "11001", 5);
    std::int16_t status = -1;
    tender::gift_card_request(engine, 1, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(bridge.count(shell::REQ_GIFT_CARD_DIALOG), 0);
}

// A sheet has twelve rows, each finished by Enter, and a counted row becomes a line whose code is
// 97110 plus its row: row 3 gives 97113 and row 12 gives 97122. Three twenties make -60.00 and 250
// in the last row makes -2.50. Rows left empty write nothing.
TEST_F(TenderHelpersTest, CountSheetsTurnCountedRowsIntoNegativeLines) {
    const std::string enter = "\r";
    const std::string clear = "\x14";
    std::string rows_to_12;
    // Eight Enters pass rows 4 to 11; each script adds its own Enter, with or without a count, for
    // row 12.
    for (int r = 0; r < 8; ++r) rows_to_12 += enter;
    struct Case {
        const char* name;
        std::string keys;
        // In the CLEAR case the 1 typed in row 1 must be gone after the restart, which is why only
        // the twenties' line is expected.
        std::vector<std::pair<std::string, std::string>> lines;  // code, amount at 69
    } cases[] = {
        {"three twenties", enter + enter + "3" + enter + rows_to_12 + enter, {{"97113", "  -60.00"}}},
        {"250 in the last row", enter + enter + enter + rows_to_12 + "250" + enter, {{"97122", "   -2.50"}}},
        {"CLEAR on row 3 starts again",
         "1" + enter + enter + clear + enter + enter + "3" + enter + rows_to_12 + enter, {{"97113", "  -60.00"}}},
        {"CLEAR on row 1 ends", clear, {}},
    };
    engine.state.order.employee_level = 9;
    // A terminal with a scale: the counts are typed, never weighed.
    engine.state.facility.scale_slot = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sheets open only on a check without lines, so each case has to empty it.
        engine.state.check.line_count = 0;
        bridge.clear_calls();
        bridge.type(c.keys);
        // The sheet asks for confirmation before its lines are written; the answer is set ahead
        // because the request comes during the call.
        bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
        // The key's own entry, which item entry finishes after the sheet, stays as it was.
        std::memset(engine.state.item.entry, ' ', sizeof engine.state.item.entry);
        // The sheet writes its lines through the same entry buffer that the key is using, so the
        // buffer must come back unchanged. Ten characters are compared to include the blank after
        // the text.
        std::memcpy(engine.state.item.entry, "KEY ENTRY", 9);
        tender::enter_cot_sheet(engine);
        EXPECT_EQ(std::string(engine.state.item.entry, 10), "KEY ENTRY ");
        EXPECT_EQ(bridge.count(shell::REQ_READ_SCALE), 0);
        // Stops the test on a wrong count, since the loop below reads the lines by number.
        ASSERT_EQ(line_count(), static_cast<int>(c.lines.size()));
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(columns(static_cast<int>(i) + 1, 31, 35), c.lines[i].first);
            EXPECT_EQ(columns(static_cast<int>(i) + 1, 70, 77), c.lines[i].second);
        }
        EXPECT_EQ(bridge.count(shell::REQ_ORDER_PANEL_CLOSE) >= 1, true);
    }
    // The cash drop: the other family.
    engine.state.check.line_count = 0;
    // One in row 1, eight Enters for rows 2 to 9 and three more make up the twelve rows. One
    // hundred in the first row gives -100.00 under 97311.
    bridge.type("1" + enter + rows_to_12 + enter + enter + enter);
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    tender::enter_cam_sheet(engine, 2);
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "97311");
    EXPECT_EQ(columns(1, 70, 77), " -100.00");
    // On an open check nothing happens.
    bridge.clear_calls();
    // The line written by the cash drop is still on the check, so the sheet must return without
    // opening its panel or adding a line.
    bridge.type("3");
    tender::enter_cot_sheet(engine);
    EXPECT_EQ(line_count(), 1);
    EXPECT_EQ(bridge.count(shell::REQ_ORDER_PANEL_OPEN), 0);
}

// What the count sheet panel is sent, in the buffer: the header's marker, 14 and the lines in
// slots of 25; per counted row the marks, the row's items and then its values with the total.
TEST_F(TenderHelpersTest, CountSheetPanelMessagesCarryTheirLeadingBytesAndTheTotal) {
    const std::string enter = "\r";
    // Rows 1 and 2 are empty, row 3 counts three, rows 4 to 11 are empty and row 12 counts 250, so
    // the running total has two steps: 60.00, then 62.50.
    std::string keys = enter + enter + "3" + enter;
    for (int r = 4; r <= 11; ++r) keys += enter;
    keys += "250" + enter;
    engine.state.order.employee_level = 9;
    engine.state.check.line_count = 0;
    bridge.clear_calls();
    bridge.type(keys);
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    tender::enter_cot_sheet(engine);

    const auto headers = bridge.calls_of(shell::REQ_ORDER_PANEL_HEADER);
    ASSERT_EQ(headers.size(), 1u);
    const std::string& header = headers[0].raw;
    // The second byte, 14, is the number of lines that follow, and each takes exactly 25
    // characters padded with blanks. The first line is therefore at 2 and the second at 27.
    EXPECT_EQ(header.substr(0, 2), std::string("\x01\x0e"));
    EXPECT_EQ(header.substr(2, 25), "ENTER Starting Cash      ");
    EXPECT_EQ(header.substr(27, 25), "  100.00 $   (80211)     ");

    const auto values = bridge.calls_of(shell::REQ_ORDER_PANEL_VALUES);
    // One values message is sent per row, the empty rows included, so row n is at index n - 1.
    ASSERT_EQ(values.size(), 12u);
    EXPECT_EQ(values[2].text, "\x01\x03       3   60.00   60.00");
    // After the leading byte and the row number 12 come the count, the row's amount and the total
    // so far: 250, 2.50 and 60.00 + 2.50 = 62.50.
    EXPECT_EQ(values[11].text, "\x01\x0c     250    2.50   62.50");

    const auto items = bridge.calls_of(shell::REQ_ORDER_PANEL_ITEM);
    ASSERT_GE(items.size(), 6u);
    // Each row sends two items, so rows 1 and 2 take indexes 0 to 3 and row 3 has 4 and 5. The
    // first goes to the row itself and the second to position 13, where the total stands.
    EXPECT_EQ(items[4].text, "\x01\x03   60.00");
    EXPECT_EQ(items[5].text, "\x01\x0d   60.00");
    // The last message of a row is its values, so the total the panel shows is the sheet's.
    std::vector<shell::RequestCode> last;
    for (const auto& c : bridge.calls()) {
        // This filter goes by the numeric order of the request codes, so it depends on the panel's
        // messages being numbered between the header and the item request.
        if (c.code >= shell::REQ_ORDER_PANEL_HEADER && c.code <= shell::REQ_ORDER_PANEL_ITEM)
            last.push_back(c.code);
    }
    ASSERT_GE(last.size(), 2u);
    EXPECT_EQ(last[last.size() - 2], shell::REQ_ORDER_PANEL_VALUES);

    const auto marks = bridge.calls_of(shell::REQ_ORDER_PANEL_FLAGS);
    ASSERT_GE(marks.size(), 4u);
    // The second byte is a row. Row 1 sends 1 for itself and 2 for row 12, the row before it when
    // counting round; index 3 belongs to row 2 and carries 2 for row 1.
    EXPECT_EQ(marks[0].text, "\x01\x01");
    EXPECT_EQ(marks[1].text, "\x02\x0c");
    EXPECT_EQ(marks[3].text, "\x02\x01");
}

// The prepay line is added by add_check_line itself right after the item's own line, so one call
// leaves two lines: the item at 20.00 and the prepay at -20.00, which cancel out.
TEST_F(TenderHelpersTest, APrepayItemGetsItsPrepayLine) {
    PrepayState& p = engine.state.tender.prepay;
    p.open = 1;
    p.amount = 20.00;
    std::memcpy(p.pump_text, "PUMP 03 ", 8);
    char* entry = engine.state.item.entry;
    std::memset(entry, ' ', ItemEntryRecord::kSize);
    std::memcpy(entry, "1 1 11001 PREPAY", 16);
    std::memcpy(entry + ItemEntryRecord::kAmountCopy, "   20.00", 8);
    // The constants give positions in a check line, while the entry begins at kEntry of that line,
    // so the start is subtracted to find the place inside the entry. The F here is what makes the
    // item a prepay item.
    entry[cl::kLineType - cl::kEntry] = 'F';
    std::int16_t result = -1;
    add_check_line(engine, result);
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(columns(2, 31, 44), "91101 PPayCash");
    EXPECT_EQ(check_line(2)[79], 'h');
    EXPECT_EQ(columns(2, 70, 77), "  -20.00");
    // An item that is not a prepay item gets none.
    put_line(3, "11001", "    1.00", '1');
    tender::add_prepay_line(engine);
    EXPECT_EQ(line_count(), 3);
    // Refused at 800 lines.
    put_line(3, "11001", "    1.00", '1', 'F');
    engine.state.check.line_count = 800;
    bridge.clear_calls();
    tender::add_prepay_line(engine);
    EXPECT_EQ(line_count(), 800);
}

// The routine is called twice in a row on purpose: the credit must be posted by the first call and
// not repeated by the second, leaving 8.95 - 8.95 = 0.00. A repeat would give a third line and a
// subtotal of -8.95.
TEST_F(TenderHelpersTest, PendingCreditsBecomeNegativeLinesOncePerCheck) {
    put_line(1, "11001", "    8.95", '1');
    // A pending credit has the layout of a check line, with a positive amount; the sign is turned
    // when it is posted.
    std::string credit(128, ' ');
    credit[26] = '1';
    credit.replace(30, 5, "11001");
    credit.replace(36, 8, "CLASSIC ");
    credit.replace(69, 8, "    8.95");
    engine.state.tables.write(Role::kPendingCredits, 1, credit.data());
    engine.state.tender.pending_credits = 1;
    post_pending_credit_lines(engine);
    post_pending_credit_lines(engine);
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(columns(2, 31, 35), "11001");
    EXPECT_EQ(columns(2, 37, 44), "CLASSIC ");
    EXPECT_EQ(columns(2, 70, 77), "   -8.95");
    EXPECT_EQ(columns(2, 61, 68), "    0.00");
    EXPECT_EQ(check_line(2)[79], 'c');
    EXPECT_NEAR(engine.state.check_totals.totals.SubTotal, 0.0, 1e-9);
}

// Every case starts from the same acceptable line and changes one thing, so a line left out can be
// put down to that change alone.
TEST_F(TenderHelpersTest, CardLinesStillToProcessAreCollected) {
    struct Case {
        const char* name;
        std::function<void(std::string&)> change;
        bool collected;
    } cases[] = {
        {"a card line", [](std::string&) {}, true},
        {"a debit line", [](std::string& l) { l[79] = '4'; }, true},
        {"voided", [](std::string& l) { l[29] = 'V'; }, false},
        {"no longer pending", [](std::string& l) { l.replace(61, 8, "    0.00"); }, false},
        {"a check tender", [](std::string& l) { l[44] = 'C'; }, false},
        {"no card number", [](std::string& l) { l.replace(45, 16, std::string(16, ' ')); }, false},
        {"a cash line", [](std::string& l) { l[79] = ' '; }, false},
        {"not written", [](std::string& l) { l[8] = '2'; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string l = card_line("4111111111111111");
        c.change(l);
        engine.state.tables.write(Role::kCheckLines, 1, l.data());
        engine.state.check.line_count = 1;
        // With 1 the routine collects the lines of check 1, where card_line puts its line. The
        // later call passes 0 and takes lines of check 2.
        collect_card_tender_lines(engine, 1);
        EXPECT_EQ(engine.state.tender.card_lines.count, c.collected ? 1 : 0);
    }
    // At most 20; the sum of their amounts; the split flag.
    for (int n = 1; n <= 21; ++n) {
        std::string l = card_line("4111111111111111");
        // The 21st line is the only one on check 3, which shows what happens past the limit: it is
        // not collected and check 3 is not marked as having cards, yet highest_split still becomes
        // '3'.
        l[26] = n == 21 ? '3' : '2';
        engine.state.tables.write(Role::kCheckLines, n, l.data());
    }
    engine.state.check.line_count = 21;
    bridge.clear_calls();
    collect_card_tender_lines(engine, 0);
    const CardTenderLines& c = engine.state.tender.card_lines;
    EXPECT_EQ(c.count, 20);
    EXPECT_EQ(c.lines[19], 20);
    EXPECT_NEAR(c.total, 100.0, 1e-9);
    EXPECT_EQ(c.split_has_cards[1], 1);
    EXPECT_EQ(c.split_has_cards[2], 0);
    EXPECT_EQ(c.highest_split, '3');
    EXPECT_EQ(bridge.count(shell::REQ_LIST_HIGHLIGHT_LINE), 20);
}

// From the right, every second digit is doubled, 9 is taken off a result above 9, and the sum must
// divide by ten. 4111111111111111 gives 8 for the doubled 4, 14 for seven doubled ones and 8 for
// the rest, 30 in all; ending in 2 it gives 31 and answers 1. Trailing blanks are passed over, and
// an empty number fails.
TEST(CardCheckDigit, TheModTenTest) {
    struct Case {
        const char* number;
        std::int16_t result;
    } cases[] = {
        {"4111111111111111", 0}, {"4111111111111112", 1}, {"79927398713", 0}, {"79927398710", 1},
        {"5500 0000", 1},        {"", 1},                  {"4111111111111111    ", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(card_check_digit(c.number, static_cast<std::int16_t>(std::strlen(c.number))), c.result) << c.number;
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// The closing's helpers: the day's category totals (once per check), the charge media marks,
// the drive-up order chosen in its dialog and the tender text blocks.
TEST_F(TenderHelpersTest, TheClosingsHelpers) {
    // The two sales, 10.25 and 2.50, add up to the 12.75 of the charge line, so both day totals
    // come to 1275: they are whole cents. The tip of 1.006 is rounded to 101, not cut to 100.
    put_line(1, "11001", "   10.25", '1');
    put_line(2, "11001", "    2.50", '2');
    put_line(3, "93101", "   12.75", '1', '8');
    refresh_check_totals(engine, 0);
    engine.state.tender.tip_amount = 1.006;
    add_check_to_day_totals(engine);
    // The first call leaves close_flag set, which turns this second one into no change. Blanking
    // the flag further down lets the same check count again, hence 2 x 1275 = 2550.
    add_check_to_day_totals(engine);
    const std::int32_t* day = engine.state.tender.day_totals;
    EXPECT_EQ(day[0], 1275);  // the sales of the lines' tax class
    EXPECT_EQ(day[7], 1275);  // paid by the charge media
    EXPECT_EQ(day[10], 101);  // the tip, to the cent
    engine.state.tender.close_flag = ' ';
    add_check_to_day_totals(engine);
    EXPECT_EQ(engine.state.tender.day_totals[0], 2550);

    // The mark goes to index 29 of the charge lines only, the place where a voided line has its V.
    engine.state.tender.mark_character = 'M';
    mark_charge_media_lines(engine);
    EXPECT_EQ(check_line(3)[29], 'M');
    EXPECT_EQ(check_line(1)[29], ' ');

    // An accepted answer is brought to three digits with leading zeros, wherever its blanks were,
    // and set at the right of a six-character field: "7  " and "  7" both give "   007". A refused
    // answer blanks the whole field and returns 0.
    struct Case {
        const char* answer;
        std::int16_t result;
        const char* field;
    } cases[] = {{"123", 1, "   123"}, {"7  ", 1, "   007"}, {"900", 0, "      "}, {"abc", 0, "      "},
                   {" 12", 1, "   012"}, {"  7", 1, "   007"}, {"   ", 0, "      "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code == shell::REQ_DRIVE_UP_ORDERS_DIALOG) b.put_bridge_text(c.answer, std::strlen(c.answer));
        };
        // Filled with x so that a position the routine failed to write would show in the
        // comparison.
        char field[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
        std::int16_t result = -1;
        choose_drive_up_order(engine, field, result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(std::string(field, 6), c.field);
    }

    const std::string text = "CASH ONLY AFTER MIDNIGHT";
    // The texts lie one after another in blocks of 2400 bytes, counted from 1, so block 2 begins
    // at byte 2400.
    engine.state.tables.write_bytes(Role::kTenderTexts, 2400, static_cast<int>(text.size()), text.data());
    std::vector<char> block(2400, '\0');
    EXPECT_TRUE(load_tender_text_block(engine, 2, block.data()));
    EXPECT_EQ(std::string(block.data(), text.size()), text);
    // In silent mode the loader answers false even for a block that was loaded a moment ago.
    engine.state.tender.silent = 1;
    EXPECT_FALSE(load_tender_text_block(engine, 2, block.data()));
    EXPECT_FALSE(load_tender_text_block(engine, 4, block.data()));
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// Where the program reaches them: the special functions *Cot and *Gif run the built sheet and
// the gift card request.
TEST_F(TenderHelpersTest, TheSpecialFunctionsReachTheSheetsAndTheGiftCardRequest) {
    // The function's name is read from eight characters at index 6 of the typed digits, so a
    // shorter name is padded with blanks before it is copied in.
    auto dispatch = [&](const char* name) {
        std::string n = name;
        n.resize(8, ' ');
        std::memcpy(engine.state.item.digits + 6, n.data(), 8);
        double out = 0;
        std::int16_t result = -1;
        dispatch_special_function(engine, 5, 0, out, result);
    };
    engine.state.order.employee_level = 9;
    // The sheet opens only on a check without lines, whichever way it is reached.
    engine.state.check.line_count = 0;
    std::string keys = "\r\r3\r";
    // Nine Enters finish rows 4 to 12 after the three twenties in row 3.
    for (int row = 4; row <= 12; ++row) keys += "\r";
    bridge.type(keys);
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    dispatch("*Cot");
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "97113");
    bridge.clear_calls();
    dispatch("*Gif");
    EXPECT_EQ(bridge.count(shell::REQ_GIFT_CARD_DIALOG), 1);
}

}  // namespace
}  // namespace pos::engine
