/*
 * Drives item entry from key press to check line and checks the outcome code, the printed columns
 * and the message boxes. Most tests fill the item tables with add_item, ring a preset key and read
 * the resulting line back by column. Others call the lookup, key list and price search routines
 * directly and inspect the engine state or the log of seam calls. Lines pile up on one check
 * within a test, so expected line numbers depend on the order of the rings.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "terminal/engine/screen/item_key_list.h"
#include "terminal/engine/core/plu_index.h"
#include "terminal/engine/testsupport/item_fixture.h"
#include "terminal/engine/check/check_line_edits.h"
#include "terminal/engine/check/check_seams.h"

namespace pos::engine {
namespace {

class ItemEntryTest : public ItemRoadTest {
  protected:
    // Columns count from 1 and include both ends, so this is the eight-character, right-aligned
    // amount; expected strings need their leading blanks.
    std::string amount(int n) { return columns(n, 70, 77); }
    int seam_calls(const std::string& name) const { return engine.seams.log.count(name); }

    // Groups "10", "11" and "12" under "1", "21" under "2", as the second-level list.
    void add_second_level_groups() {
        // The order fixes the entry numbers used below: "10" is entry 2, "11" is 3, "12" is 5 and
        // "21" is 8. Adding or moving an item here means renumbering the second-level list.
        for (const TestItem& item : {TestItem{"1    ", "&FOOD", 0}, TestItem{"10   ", "&MISC", 0},
                                     TestItem{"11   ", "&BURGERS", 0}, TestItem{"11001", "BURGER", 495},
                                     TestItem{"12   ", "&SIDES", 0}, TestItem{"12001", "FRIES", 195},
                                     TestItem{"2    ", "&DRINKS", 0}, TestItem{"21   ", "&SODAS", 0}})
            add_item(item);
        ItemTables& t = engine.state.items;
        t.second_level[0] = 2;
        t.second_level[1] = 3;
        t.second_level[2] = 5;
        t.second_level[3] = 8;
        t.second_level_count = 4;
        // Starts are indexed by first digit and give a position in the list counted from 1: digit
        // 1 begins at position 1 (entry 2), digit 2 at position 4 (entry 8).
        t.second_level_start[1] = 1;
        t.second_level_start[2] = 4;
    }
};

// The limit is in cents, so 1000 admits exactly 10.00 and refuses 10.01. A return turns the entry
// into -10.01, which is refused by its size although it lies below the limit; the box shows the
// sign on the entry only.
TEST_F(ItemEntryTest, ThePriceLimitRefusesAmountsBeyondItEitherWay) {
    TestItem open{"11001", "OPEN", 0};
    open.limit = 1000;
    add_item(open, 1);
    struct Case {
        const char* keys;
        bool returned;
        bool written;
        const char* box;
    } cases[] = {
        {"10.00", false, true, nullptr},
        {"10.01", false, false, "  10.01 ENTRY Exceeds PLU   10.00 Limit "},
        {"10.01", true, false, " -10.01 ENTRY Exceeds PLU   10.00 Limit "},
    };
    for (const auto& c : cases) {
        bridge.clear_calls();
        int before = line_count();
        // Option numbers count from 1, hence the - 1. The flag is written on every pass so that a
        // return does not carry over into another case.
        engine.state.tender_options.flags[kOptionReturn - 1] = c.returned ? 1 : 0;
        ItemStep step = ring(c.keys + preset(1));
        EXPECT_EQ(line_count(), before + (c.written ? 1 : 0)) << c.keys;
        if (c.written) {
            EXPECT_EQ(step.item_outcome, kItemDone);
            EXPECT_EQ(amount(line_count()), "   10.00");
            EXPECT_TRUE(boxes().empty());
            continue;
        }
        EXPECT_EQ(step.item_outcome, kItemOverLimit) << c.keys;
        ASSERT_EQ(boxes().size(), 1u) << c.keys;
        EXPECT_EQ(boxes()[0], c.box) << c.keys;
    }
}

// 127 drops to 125 and 124 to 120, while 125 and 130 are already multiples of five and stay.
// Rounding to the nearest would give 125 for 124, so that case proves the direction.
TEST_F(ItemEntryTest, KindSixRoundsTheAmountDownToFiveCents) {
    struct Case {
        std::int32_t price;
        const char* amount;
    } cases[] = {{127, "    1.25"}, {125, "    1.25"}, {124, "    1.20"}, {130, "    1.30"}};
    int preset_number = 0;
    for (const auto& c : cases) {
        // The code uses the number before it is raised and add_item the number after, so code
        // 11001 sits on preset 1, 11002 on preset 2 and so on.
        TestItem item{"1100" + std::to_string(preset_number + 1), "NICKEL", c.price};
        item.kind = item_kind::kFiveCents;
        add_item(item, ++preset_number);
    }
    for (int n = 1; n <= preset_number; ++n) {
        ring(preset(n));
        ASSERT_EQ(line_count(), n);
        EXPECT_EQ(amount(n), cases[n - 1].amount) << cases[n - 1].price;
    }
}

// The flag is set once and the item rung twice: 5.00 and then 2.50, together 7.50.
TEST_F(ItemEntryTest, TheDoubleFlagDoublesOneItem) {
    add_item({"11001", "SHAKE", 250}, 1);
    engine.state.item.double_flag = 1;
    ring(preset(1));
    ring(preset(1));
    EXPECT_EQ(amount(1), "    5.00");
    // The writer clears the flag with the line: the next item is at its price again.
    EXPECT_EQ(amount(2), "    2.50");
    EXPECT_DOUBLE_EQ(totals().SubTotal, 7.50);
}

TEST_F(ItemEntryTest, ASizePrefixPricesTheNextItemOnlyAtItsLevel) {
    // For a size prefix the price field holds a price level, not cents: 2 selects prices[1], the
    // 150 set on the soda below.
    TestItem large{"20001", "LARGE", 2};
    large.kind = item_kind::kSizePrefix;
    add_item(large, 1);
    TestItem soda{"21001", "SODA", 100};
    soda.prices[1] = 150;
    add_item(soda, 2);
    ItemStep prefix = ring(preset(1));
    EXPECT_EQ(prefix.item_outcome, kItemPrefixTaken);
    // The prefix is taken without committing a line; it only waits for the next item.
    EXPECT_FALSE(prefix.committed);
    ring(preset(2));
    ring(preset(2));
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(amount(1), "    1.50");
    // The item that used the prefix carries "S" and the prefix's eight-character name in columns
    // 45 to 53. The second soda has blanks there and is back at 1.00, so the prefix is spent.
    EXPECT_EQ(columns(1, 45, 53), "SLARGE   ");
    EXPECT_EQ(amount(2), "    1.00");
    EXPECT_EQ(columns(2, 45, 53), std::string(9, ' '));
}

TEST_F(ItemEntryTest, RefusedItemsLeaveNoLine) {
    TestItem out{"11001", "GONE", 100};
    // A stock value of 1 marks the item as out of stock; it is not a quantity on hand.
    out.stock = 1;
    add_item(out, 1);
    TestItem manager{"11002", "MGRONLY", 100};
    manager.mark_flag = 2;
    add_item(manager, 2);
    struct Case {
        const char* what;
        int preset;
        std::int16_t outcome;
        const char* box;
    } cases[] = {
        {"out of stock", 1, kItemOutOfStock, " OUT Of Stock...    "},
        {"manager only", 2, kItemPrefixTaken, "MANAGER  Operation  "},
    };
    for (const auto& c : cases) {
        bridge.clear_calls();
        ItemStep step = ring(preset(c.preset));
        EXPECT_EQ(step.item_outcome, c.outcome) << c.what;
        EXPECT_FALSE(step.committed) << c.what;
        ASSERT_EQ(boxes().size(), 1u) << c.what;
        EXPECT_EQ(boxes()[0], c.box) << c.what;
    }
    EXPECT_EQ(line_count(), 0);
}

// The item record's table counts its bytes from 1: byte 48 set to 1 puts '1' in column 53 of the
// entry, which is offset 78 of the check line, the mark the kitchen printers read as printed, so
// the item never reaches them. A sent line entered again takes the mark from the same byte (its
// printed mark from the server does not come with it); byte 47, the item's kind (1 = "B"), has no
// part in it.
TEST_F(ItemEntryTest, ByteFortyEightOfTheItemRecordMarksItsLinesPrintedOnEntryAndOnEntryAgain) {
    struct Case {
        const char* what;
        int byte;  // the item record's byte set to 1, counted from 1; 0 none
        char mark;  // offset 78 of the line entered and of the line entered again
    } cases[] = {{"byte 48", 48, '1'}, {"byte 47", 47, ' '}, {"neither", 0, ' '}};
    int preset_key = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string code = "1100" + std::to_string(++preset_key);
        const std::int16_t item = add_item({code, "ITEM", 500}, preset_key);
        std::uint8_t record[85];
        engine.state.tables.read(Role::kItems, item, record);
        if (c.byte > 0) record[c.byte - 1] = 1;
        engine.state.tables.write(Role::kItems, item, record);
        engine.state.check.line_count = 0;
        ASSERT_TRUE(ring(preset(preset_key)).committed);
        ASSERT_EQ(line_count(), 1);
        EXPECT_EQ(check_line(1)[78], c.mark);
        // Sent, and printed where the kitchen took it: the server's copy carries the mark.
        std::string sent = check_line(1);
        // Both offsets are set to '1' in every case, so a re-entry that merely copied the sent
        // line would fail: offset 78 must follow the item record again and offset 80 must return
        // to '0'.
        sent[78] = '1';
        sent[80] = '1';
        engine.state.tables.write(Role::kCheckLines, 1, sent.data());
        ASSERT_TRUE(settle_sent_line(engine, 3, 1));
        ASSERT_EQ(line_count(), 2);
        EXPECT_EQ(check_line(2).substr(30, 5), code);
        EXPECT_EQ(check_line(2)[78], c.mark);
        EXPECT_EQ(check_line(2)[80], '0');
    }
}

TEST_F(ItemEntryTest, AHeaderCodeWithoutOptionsIsNoItemToLookUp) {
    // The second digit '0' marks a header code; without a positive option it is no item.
    TestItem header{"10003", "HEADER", 100};
    header.option = 0;
    add_item(header, 1);
    ItemStep step = ring(preset(1));
    EXPECT_EQ(step.item_outcome, kItemNoCode);
    EXPECT_FALSE(step.committed);
    EXPECT_EQ(line_count(), 0);
}

// The review flag stops entry with its own outcome, and the item, which would otherwise sell,
// leaves no line.
TEST_F(ItemEntryTest, DuringAReviewNothingIsEnteredAndNoLineIsWritten) {
    add_item({"11001", "BURGER", 495}, 1);
    engine.state.order.review_flag = 1;
    ItemStep step = ring(preset(1));
    EXPECT_EQ(step.item_outcome, kItemNothingEntered);
    EXPECT_FALSE(step.committed);
    EXPECT_EQ(line_count(), 0);
}

TEST_F(ItemEntryTest, TheFirstDigitListsTheSecondLevelGroupsThatContinueIt) {
    add_second_level_groups();
    std::int16_t outcome = -1;
    enter_plu_item(engine, kEntryFirstDigit, '1', outcome);
    EXPECT_EQ(outcome, kItemDone);
    // "10" is left out (second digit 0); the search stops at "21" without listing it.
    std::vector<std::pair<long, std::string>> buttons;
    for (const auto& c : engine.seams.log.calls())
        if (c.name == "add_panel_button") buttons.emplace_back(c.args[1], c.text);
    // Button keys count down from 245, the first being 246 - 1. The text is a five-character
    // number, a blank and the name cut or padded to eight characters.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0], std::make_pair(245L, std::string("    1 &BURGERS")));
    EXPECT_EQ(buttons[1], std::make_pair(244L, std::string("    2 &SIDES  ")));
    // "12" is the last group that continues "1", so '2' is the highest second digit that can still
    // lead to a code.
    EXPECT_EQ(engine.state.item.highest_digit, '2');
    EXPECT_EQ(seam_calls("show_button_panel"), 1);
    // The stored codes are indexed from 0, so this is the second button, and it holds the button's
    // number, not the group's code.
    EXPECT_EQ(std::string(engine.state.item_keys.codes[1], 5), "    2");
    EXPECT_EQ(texts_of(shell::REQ_TOP_FIELD_TEXT_3).substr(1, 1), "1");
}

// With offering suppressed nothing is offered, but the highest next digit still follows the
// entries found, so the main loop takes no digit that continues no code.
TEST_F(ItemEntryTest, OfferingSuppressedStillSetsTheHighestNextDigit) {
    add_second_level_groups();
    struct Case {
        const char* name;
        std::int16_t mode_word;
        std::int16_t macro;
        std::int16_t tender;
        int buttons;
    };
    const Case cases[] = {
        {"the mode word above 0", 2, 0, 0, 0},
        {"a key macro running", 0, 1, 0, 0},
        {"a key macro in tender mode offers", 0, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log gathers calls across passes, so it is cleared to count only this case's buttons.
        engine.seams.log.clear();
        engine.state.loop.order_key_result = c.mode_word;
        engine.state.keys.macro_position = c.macro;
        engine.state.order.tender_mode = c.tender;
        std::int16_t outcome = -1;
        enter_plu_item(engine, kEntryFirstDigit, '1', outcome);
        EXPECT_EQ(outcome, kItemDone);
        EXPECT_EQ(seam_calls("add_panel_button"), c.buttons);
        EXPECT_EQ(engine.state.item.highest_digit, '2');
    }
}

// Looking for 11003 passes 11001 and 11002 and stops at 11005, the third entry, which is what
// found_entry keeps. A position is therefore set on a miss too: 11006 yields 4, the place of
// 11007, and callers must test not_found before using it.
TEST_F(ItemEntryTest, TheSortedIndexEndsASearchAtTheFirstHigherCode) {
    add_item({"11001", "A", 100});
    add_item({"11002", "B", 100});
    add_item({"11005", "C", 100});
    add_item({"11007", "D", 100});
    std::memcpy(engine.state.item.digits, "11003", 5);
    std::int16_t outcome = -1;
    enter_plu_item(engine, kEntryLookUp, '3', outcome);
    EXPECT_EQ(outcome, kItemNoCode);
    EXPECT_EQ(engine.state.item.found_entry, 3);
    std::int16_t position = 0;
    std::int16_t not_found = 0;
    find_plu_index_code(engine, "11005", position, not_found);
    EXPECT_EQ(not_found, 0);
    EXPECT_EQ(position, 3);
    find_plu_index_code(engine, "11006", position, not_found);
    EXPECT_EQ(not_found, 1);
    EXPECT_EQ(position, 4);
}

// The 101st key must be dropped without a button. Key n gets 246 - n, so the hundredth sits on 146
// and shows code 10100.
TEST_F(ItemEntryTest, TheKeyListTakesAHundredKeys) {
    for (int n = 1; n <= 101; ++n) {
        char entry[28];
        std::snprintf(entry, sizeof entry, "%05d ITEM%04d      ", 10000 + n, n);
        add_item_to_key_list(engine, entry);
    }
    EXPECT_EQ(engine.state.item_keys.count, 100);
    EXPECT_EQ(seam_calls("add_panel_button"), 100);
    EXPECT_EQ(engine.seams.log.calls().back().name, "next_item_key_slot");
    // The log ends with a different call, so the last button has to be searched for.
    const SeamCall* last = nullptr;
    for (const auto& c : engine.seams.log.calls())
        if (c.name == "add_panel_button") last = &c;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->args[1], 146);
    EXPECT_EQ(last->text, "10100 ITEM0100");
}

// CHEESE and ONIONS both have "0" as second character, but ONIONS is the last entry and so counts
// as not found. Names are passed padded to eight characters, and the price comes back in cents.
TEST_F(ItemEntryTest, AHeaderPriceIsNeverFoundOnTheLastEntry) {
    add_item({"10001", "CHEESE", 50});
    add_item({"11101", "BURGER", 495});
    add_item({"20001", "ONIONS", 30});
    // Neither starting value is a possible result, so the checks prove that both outputs are
    // written, including the price of 0 on a miss.
    double price = -1;
    std::int16_t not_found = -1;
    find_item_price_by_code(engine, "CHEESE  ", price, not_found);
    EXPECT_EQ(not_found, 0);
    EXPECT_EQ(price, 50.0);
    find_item_price_by_code(engine, "ONIONS  ", price, not_found);
    EXPECT_EQ(not_found, 1);
    EXPECT_EQ(price, 0.0);
    // Neither its second nor its third character is "0": not a header, never found.
    find_item_price_by_code(engine, "BURGER  ", price, not_found);
    EXPECT_EQ(not_found, 1);
}

// The cases form a sequence and must keep their order, because a schedule once applied still
// prices later items at level 3 until a default row overrides it. A row is a level, a start and an
// end. The start counts and the end does not: at 10:00 a row from 1000 applies, while one ending
// at 1000 does not.
TEST_F(ItemEntryTest, TheTimeOfDayChoosesThePriceLevel) {
    TestItem coffee{"11001", "COFFEE", 100};
    coffee.prices[1] = 80;   // level 2
    coffee.prices[2] = 60;   // level 3
    add_item(coffee, 1);
    FacilityParameters& f = engine.state.facility;
    // 03/01/24 is a Friday (weekday 5); the clock stands at 10:00.
    struct Case {
        const char* what;
        std::int16_t default_row[3];
        int time_pricing;
        int schedule;
        const char* amount;
    } cases[] = {
        {"no rows", {0, 0, 0}, 0, 0, "    1.00"},
        {"the default row from 09:00 to 11:00", {2, 900, 1100}, 0, 0, "     .80"},
        {"a default row that ended at 10:00", {2, 900, 1000}, 0, 0, "    1.00"},
        {"a schedule while time pricing is off", {0, 0, 0}, 0, 1, "    1.00"},
        {"Friday's schedule for codes from 1", {0, 0, 0}, 1, 1, "     .60"},
        // The table keeps the schedule's rows after a scheduled item.
        {"then time pricing off", {0, 0, 0}, 0, 1, "     .60"},
        {"then no schedule for the day", {0, 0, 0}, 1, 0, "     .60"},
        {"and the default row first", {2, 900, 1100}, 0, 0, "     .80"},
    };
    // The schedule row gives level 3 from 10:00 to 10:30, so it covers the test clock from its
    // first minute.
    f.time_schedules_present = 1;
    f.time_schedules[0][0][0] = 3;
    f.time_schedules[0][0][1] = 1000;
    f.time_schedules[0][0][2] = 1030;
    int n = 0;
    for (const auto& c : cases) {
        std::memcpy(f.time_rows[0], c.default_row, sizeof c.default_row);
        f.time_pricing = static_cast<std::int16_t>(c.time_pricing);
        // Weekdays count from 1 and the array from 0, so Friday, day 5, is index 4.
        engine.state.items.day_schedules[0][4] = static_cast<std::uint8_t>(c.schedule);
        ring(preset(1));
        ASSERT_EQ(line_count(), ++n) << c.what;
        EXPECT_EQ(amount(n), c.amount) << c.what;
    }
}

// Without a note text the item is dropped, so the first ring leaves no line. Once the seam
// supplies one, the text replaces the item's name and the line is written at no price.
TEST_F(ItemEntryTest, ANoteItemTakesTheNoteAsItsText) {
    add_item({"11009", "?NOTE", 0}, 1);
    ItemStep nothing = ring(preset(1));
    EXPECT_EQ(nothing.item_outcome, kItemNothingEntered);
    EXPECT_EQ(line_count(), 0);
    // The text is handed over without a NUL, so length must match the 13 characters copied.
    check_seams(engine).prompt_seat_or_note = [](Engine&, char* note, std::int16_t& length) {
        std::memcpy(note, "NO ICE PLEASE", 13);
        length = 13;
    };
    ItemStep note = ring(preset(1));
    EXPECT_EQ(note.item_outcome, kItemNote);
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "11009");
    // The short name keeps the first eight characters of the note, while the long text has 24
    // columns and is padded with blanks.
    EXPECT_EQ(columns(1, 37, 44), "NO ICE P");
    EXPECT_EQ(columns(1, 46, 69), "NO ICE PLEASE           ");
    EXPECT_EQ(columns(1, 78, 78), "0");
    EXPECT_DOUBLE_EQ(totals().SubTotal, 0.0);
}

}  // namespace
}  // namespace pos::engine
