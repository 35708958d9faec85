// Discounts and comps over the check's working copies: what reaches the check only after a
// manager approves, the toggles and the all/none codes, the levels that cannot be chosen, the
// discount of one item from its menu, the tender screen's comp against the due and the captions
// of the programmable keys.
#include "terminal/engine/items/discounts.h"
#include "terminal/engine/items/special_functions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_line_display.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/testsupport/fake_host.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

using testing::RecordServer;

constexpr char kFinish = 33;
constexpr char kReset = 34;
constexpr char kAll = 35;
constexpr char kClearKey = 20;

class DiscountTest : public ItemRoadTest {
  protected:
    DiscountTest() {
        bridge.set_host(&server);
        // Levels in tenths: 1 10 %, 2 15 %, 3 0 (unusable), 4 100.1 % (unusable), 6 100 %, 9 50 %.
        const std::int16_t percents[9] = {100, 150, 0, 1001, 250, 1000, 500, 1000, 500};
        for (int i = 0; i < 9; ++i)
            platform::put_u16(engine.state.facility.loaded.discount_options + 2 * i,
                              static_cast<std::uint16_t>(percents[i]));
        // The manager 9999 and the waiter 1234.
        employee("9999", 9);
        employee("1234", 1);
        burger = add_item({"11001", "BURGER", 1000});
        fries = add_item({"11002", "FRIES", 400});
        allow(burger, "2");
        engine.state.writer.check_type = 5;
        set_message(38, "See manager to void");
        set_message(44, "Excess tendering");
        set_message(65, "Card access required");
        set_message(75, "NO Discount provided");
        set_message(331, "Safari       Lv2 15%");
        bridge.stop_after_empty_reads(200);
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code != shell::REQ_GET_SELECTED_LINE || steps.empty() || b.keys_left() > 0) return;
            Step s = steps.front();
            steps.erase(steps.begin());
            if (s.row >= 0)
                b.answer(shell::REQ_GET_SELECTED_LINE, static_cast<std::uint16_t>(s.row));
            else
                b.type(s.keys);
        };
    }

    struct Step {
        std::string keys;
        int row = -1;
    };
    static Step keys(const std::string& k) { return {k, -1}; }
    static Step row(int r) { return {"", r}; }

    void employee(const std::string& number, std::int16_t cls) {
        std::string data(234, ' ');
        data.replace(0, 4, number);
        data[74 - 22] = static_cast<char>(cls);
        data[75 - 22] = 0;
        std::string key = "19" + number;
        key.resize(18, ' ');
        key += "0002";
        server.put(key, data, 1);
    }

    void allow(int item, const std::string& levels) {
        std::uint8_t r[85];
        engine.state.tables.read(Role::kItems, item, r);
        std::memset(r + 32, ' ', 5);
        std::memcpy(r + 32, levels.data(), levels.size());
        engine.state.tables.write(Role::kItems, item, r);
    }

    // An item line: list price and amount "$$$$$.$$", its item index, status '1'.
    void item_line(int n, const std::string& code, const std::string& price, int index, char type = ' ') {
        put_line(n, code, price, '1', type);
        std::string line = check_line(n);
        line.replace(82, 8, price);
        line.replace(36, 8, code == "11001" ? "BURGER  " : "FRIES   ");
        char idx[5];
        std::snprintf(idx, sizeof idx, "%04d", index);
        line.replace(122, 4, idx);
        engine.state.tables.write(Role::kCheckLines, n, line.data());
    }

    void run(const std::function<void(Engine&)>& routine, std::vector<Step> script) {
        steps = std::move(script);
        try {
            routine(engine);
        } catch (const shell::engine_abort&) {
            ADD_FAILURE() << "the screen was still waiting for keys";
        }
    }

    RecordServer server;
    std::vector<Step> steps;
    int burger = 0;
    int fries = 0;
};

TEST_F(DiscountTest, LevelTwoReachesTheCheckOnlyAfterTheManagerApproves) {
    item_line(1, "11001", "   10.00", burger);
    item_line(2, "11002", "    4.00", fries);
    const std::string before1 = check_line(1);
    const std::string before2 = check_line(2);
    struct Case {
        const char* what;
        std::vector<Step> script;
        const char* amount1;
        char mark36;
        char mark82;
        std::vector<std::string> boxes;
    } cases[] = {
        {"approved by 9999",
         {keys("2"), row(0), keys(std::string(1, kFinish) + "9999\r")},
         "    8.50",
         '2',
         '1',
         {}},
        {"CLEAR leaves the check",
         {keys("2"), row(0), keys(std::string(1, kClearKey))},
         "   10.00",
         ' ',
         ' ',
         {}},
        {"a row chosen twice",
         {keys("2"), row(0), row(0), keys(std::string(1, kFinish) + "9999\r")},
         "   10.00",
         ' ',
         '1',
         {}},
        {"a row before a level",
         {row(0), keys(std::string(1, kClearKey))},
         "   10.00",
         ' ',
         ' ',
         {"NO Discount provided"}},
        // Another employee's number is refused; CLEAR at the screen then leaves it.
        {"a waiter's number",
         {keys("2"), row(0), keys(std::string(1, kFinish) + "1234\r"), keys(std::string(1, kClearKey))},
         "   10.00",
         ' ',
         ' ',
         {"Entry not acceptable"}},
        {"a bank card",
         {keys("2"), row(0), keys(std::string(1, kFinish) + ";4111111111111111=2512101?"),
          keys(std::string(1, kClearKey))},
         "   10.00",
         ' ',
         ' ',
         {}},
        {"the manager's card",
         {keys("2"), row(0), keys(std::string(1, kFinish) + ";9999=0000?")},
         "    8.50",
         '2',
         '1',
         {}},
    };
    engine.seams.log.keep_all(true);
    for (const auto& c : cases) {
        engine.state.tables.write(Role::kCheckLines, 1, before1.data());
        engine.state.tables.write(Role::kCheckLines, 2, before2.data());
        bridge.clear_calls();
        engine.seams.log.clear();
        run(discount_by_level_screen, c.script);
        // The approval is asked for with the keypad up ("ENTER or SWIPE Employee ID card", 799).
        bool finished = false;
        for (const Step& s : c.script) finished = finished || s.keys.find(kFinish) != std::string::npos;
        bool keypad = false;
        for (const auto& call : engine.seams.log.calls())
            keypad = keypad || (call.name == "set_keypad_prompt" && call.args == std::vector<long>{1, 799});
        EXPECT_EQ(keypad, finished) << c.what;
        EXPECT_EQ(columns(1, 70, 77), c.amount1) << c.what;
        EXPECT_EQ(check_line(1)[35], c.mark36) << c.what;
        EXPECT_EQ(check_line(1)[108], c.mark36) << c.what;
        EXPECT_EQ(check_line(1)[81], c.mark82) << c.what;
        // The fries do not allow level 2 and are never touched.
        EXPECT_EQ(check_line(2), before2) << c.what;
        EXPECT_EQ(boxes(), c.boxes) << c.what;
        // A payment card gives no employee: the operator is told a card is required.
        const bool card_refused =
            texts_of(shell::REQ_TOP_FIELD_TEXT_1).find("Card access required") != std::string::npos;
        EXPECT_EQ(card_refused, std::string(c.what) == "a bank card") << c.what;
        // The manager's code is a secret: the prompt line shows a '*' for each digit typed and
        // never the code or a card's number.
        const std::string prompts = texts_of(shell::REQ_TOP_FIELD_TEXT_3);
        for (const char* secret : {"9999", "1234", "4111", "2512"})
            EXPECT_EQ(prompts.find(secret), std::string::npos) << c.what << ": " << prompts;
        const bool typed =
            std::string(c.what) == "approved by 9999" || std::string(c.what) == "a waiter's number";
        if (typed) {
            EXPECT_NE(prompts.find("****"), std::string::npos) << c.what << ": " << prompts;
        }
    }
}

TEST_F(DiscountTest, AllAndNoneCodesAndTheLevelsThatCannotBeChosen) {
    item_line(1, "11001", "   10.00", burger);
    item_line(2, "11002", "    4.00", fries);
    item_line(3, "11001", "   10.00", burger);
    const std::string fin = std::string(1, kFinish) + "9999\r";
    // A refusal's box sounds the alarm and drops the keys typed ahead: what follows is typed after it.
    struct Case {
        const char* what;
        std::vector<Step> script;
        const char* amounts[3];
        std::vector<std::string> boxes;
    } cases[] = {
        {"35 on level 2: the lines that allow it",
         {keys("2" + std::string(1, kAll) + fin)},
         {"    8.50", "    4.00", "    8.50"},
         {}},
        {"35 then 34",
         {keys("2" + std::string(1, kAll) + std::string(1, kReset) + fin)},
         {"   10.00", "    4.00", "   10.00"},
         {}},
        // Level 6 (100 %) applies to every item.
        {"level 6 on every item",
         {keys("6" + std::string(1, kAll) + fin)},
         {"    0.00", "    0.00", "    0.00"},
         {}},
        // Level 3 is 0 and level 4 is 1001 tenths: neither is chosen, level 1 stays.
        {"levels 0 and 1001",
         {keys("1"), keys("3"), keys("4"), keys(std::string(1, kAll) + fin)},
         {"   10.00", "    4.00", "   10.00"},
         {"Entry not acceptable", "Entry not acceptable"}},
    };
    for (const auto& c : cases) {
        for (int n = 1; n <= 3; ++n)
            item_line(n, n == 2 ? "11002" : "11001", n == 2 ? "    4.00" : "   10.00",
                      n == 2 ? fries : burger);
        bridge.clear_calls();
        run(discount_by_level_screen, c.script);
        for (int n = 1; n <= 3; ++n) {
            std::string a = columns(n, 70, 77);
            if (a == "        ") a = "    0.00";
            EXPECT_EQ(a, c.amounts[n - 1]) << c.what << " line " << n;
        }
        EXPECT_EQ(boxes(), c.boxes) << c.what;
    }
    // Level 1 is not allowed on the burger: 35 with level 1 changes nothing on it.
    EXPECT_EQ(columns(1, 36, 36), " ");
}

// The screen's rows show a line's quantity in columns 28-31, 'u' at 32: whole, as a cashier
// reads it off the check (1.25 lb of the salad bar is 1.25, not 1.2).
TEST_F(DiscountTest, TheRowsShowTheQuantityWhole) {
    struct Case {
        const char* quantity;  // columns 61-68 of the line
        const char* shown;     // columns 28-32 of its row
    } cases[] = {
        {"    1.25", "1.25u"},
        {"    2.00", "   2u"},
        {"   12.50", "12.5u"},
        {"    0.75", "0.75u"},
        {"  125.00", " 125u"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        item_line(1, "11001", "   10.00", burger);
        std::string line = check_line(1);
        line.replace(60, 8, c.quantity);
        engine.state.tables.write(Role::kCheckLines, 1, line.data());
        bridge.clear_calls();
        run(discount_by_level_screen, {keys(std::string(1, kClearKey))});
        const auto rows = bridge.calls_of(shell::REQ_LIST_ADD_LINE);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0].raw.substr(27, 5), c.shown) << rows[0].raw.substr(0, 77);
    }
}

TEST_F(DiscountTest, CompTypeThreeAtFiftyPercentMarksTheLineAsComp) {
    item_line(1, "11001", "   10.00", burger);
    item_line(2, "11002", "    4.00", fries);
    // Type 3, then percentage 5 (25 %) chosen over the ninth; the fries row only.
    run(comp_items_screen, {keys("3"), keys("5"), row(1), keys(std::string(1, kFinish) + "9999\r")});
    EXPECT_EQ(columns(2, 70, 77), "    3.00");
    EXPECT_EQ(columns(2, 36, 36), "3");
    EXPECT_EQ(columns(2, 45, 45), "c");
    EXPECT_EQ(columns(2, 109, 109), "5");
    EXPECT_EQ(columns(2, 82, 82), "1");
    EXPECT_EQ(columns(1, 70, 77), "   10.00");
    // The ninth percentage (50 %) stands until a digit chooses another; code 35 comps every line.
    item_line(2, "11002", "    4.00", fries);
    run(comp_items_screen, {keys("3" + std::string(1, kAll) + std::string(1, kFinish) + "9999\r")});
    EXPECT_EQ(columns(1, 70, 77), "    5.00");
    EXPECT_EQ(columns(2, 70, 77), "    2.00");
    EXPECT_EQ(columns(1, 45, 45), "c");
    EXPECT_EQ(columns(1, 36, 36), "3");
}

TEST_F(DiscountTest, PercentOffTheLastItemOnlyOnCheckTypesFiveAndNine) {
    struct Case {
        std::int16_t check_type;
        const char* entry;
        const char* amount;
        std::vector<std::string> boxes;
        const char* price = "    4.00";  // the last line's list price and amount
    } cases[] = {
        // 2.25 less 10 % is 2.025: to the cent, 2.03; no level digit is written.
        {5, "%010", "    2.03", {}, "    2.25"},
        {5, "%025", "    3.00", {}},
        {9, "%100", "    0.00", {}},
        {1, "%025", "    4.00", {"See manager to void "}},
        {5, "%000", "    4.00", {"Entry not acceptable"}},
        {5, "%101", "    4.00", {"Entry not acceptable"}},
        {5, "025 ", "    4.00", {"Entry not acceptable"}},
    };
    for (const auto& c : cases) {
        item_line(1, "11001", "   10.00", burger);
        item_line(2, "11002", c.price, fries);
        engine.state.writer.check_type = c.check_type;
        std::memset(engine.state.keys.long_entry, ' ', sizeof engine.state.keys.long_entry);
        std::memcpy(engine.state.keys.long_entry, c.entry, 4);
        bridge.clear_calls();
        percent_off_last_item_entry(engine);
        std::string a = columns(2, 70, 77);
        if (a == "        ") a = "    0.00";
        EXPECT_EQ(a, c.amount) << c.entry << " type " << c.check_type;
        EXPECT_EQ(columns(2, 36, 36), " ") << c.entry;
        EXPECT_EQ(columns(1, 70, 77), "   10.00");
        EXPECT_EQ(boxes(), c.boxes) << c.entry;
    }
}

TEST_F(DiscountTest, ChooseItemDiscountFromTheMenuForALineOfTheList) {
    // The burger allows levels 2 and 1 in positions 1 and 2; the *Dsc key carries level 5.
    allow(burger, "21");
    std::memcpy(engine.state.functions.discount_name, "*Dsc5   ", 8);
    struct Case {
        std::vector<std::uint16_t> menu;  // the menu keys pressed, in order
        std::string typed;
        const char* amount;
        char mark;
        std::vector<std::string> boxes;
    } cases[] = {
        {{'1'}, "", "    8.50", '1', {}},
        {{'2'}, "", "    9.00", '2', {}},
        {{'V', '1'}, "", "    8.50", '1', {}},
        {{'H', '1'}, "", "    7.50", '1', {}},
        {{'3', 20}, "", "   10.00", ' ', {"NO Discount provided"}},
        {{'4', 20}, "", "   10.00", ' ', {"NO Discount provided"}},
        {{'5', 20}, "", "   10.00", ' ', {"NO Discount provided"}},
        {{'6', 20}, "", "   10.00", ' ', {"NO Discount provided"}},
        {{'R'}, "20\r", "    8.00", 'R', {}},
        {{'7'}, "150\r", "    8.50", '7', {}},
        {{'8'}, "125\r", "   11.25", '8', {}},
        {{'9'}, "", "   10.00", '9', {}},
        {{20}, "", "   10.00", ' ', {}},
    };
    for (const auto& c : cases) {
        item_line(1, "11001", "   10.00", burger);
        engine.state.main_loop.pending_line_edit = 1;
        for (auto k : c.menu) bridge.answer(shell::REQ_EDITS_PANEL_SHOW, k);
        bridge.type(c.typed);
        bridge.clear_calls();
        choose_item_discount_for(engine, kDiscountListLine, nullptr);
        std::string what = std::string(1, static_cast<char>(c.menu[0]));
        EXPECT_EQ(columns(1, 70, 77), c.amount) << what;
        EXPECT_EQ(check_line(1)[35], c.mark) << what;
        EXPECT_EQ(check_line(1)[81], c.mark == ' ' ? ' ' : '1') << what;
        EXPECT_EQ(boxes(), c.boxes) << what;
        EXPECT_EQ(bridge.keys_left(), 0u) << what;
    }
    // A fuel line: level 2's value (150) in cents off the unit price, times the volume.
    item_line(1, "11001", "    3.00", burger, 'F');
    std::string line = check_line(1);
    line.replace(45, 7, " 10.000");
    engine.state.tables.write(Role::kCheckLines, 1, line.data());
    bridge.answer(shell::REQ_EDITS_PANEL_SHOW, '1');
    choose_item_discount_for(engine, kDiscountListLine, nullptr);
    EXPECT_EQ(columns(1, 70, 77), "   15.00");
    EXPECT_EQ(columns(1, 60, 64), "1.500");
    // From the list only check types 5 and 9.
    item_line(1, "11001", "   10.00", burger);
    engine.state.writer.check_type = 1;
    bridge.clear_calls();
    choose_item_discount_for(engine, kDiscountListLine, nullptr);
    EXPECT_EQ(boxes(), std::vector<std::string>{"See manager to void "});
    EXPECT_EQ(bridge.count(shell::REQ_EDITS_PANEL_SHOW), 0);
}

// No choice of the menu takes more than the item costs: a percentage above 100 or an amount above
// the price it comes off is refused ("Entry not acceptable") and the menu asks again; CLEAR then
// leaves the item as it was. An increase has no such bound.
TEST_F(DiscountTest, AnItemsDiscountIsAtMostItsPrice) {
    struct Case {
        const char* what;
        std::int16_t mode;
        std::vector<std::uint16_t> menu;
        std::string typed;
        const char* amount;  // the item's amount after
        std::vector<std::string> boxes;
    } cases[] = {
        {"10 % of 10.00", kDiscountListLine, {'R'}, "10\r", "    9.00", {}},
        {"50 % of 10.00", kDiscountListLine, {'R'}, "50\r", "    5.00", {}},
        {"999 % of 10.00", kDiscountListLine, {'R', 20}, "999", "   10.00", {"Entry not acceptable"}},
        {"101 % of 10.00", kDiscountListLine, {'R', 20}, "101", "   10.00", {"Entry not acceptable"}},
        {"100 % of 10.00", kDiscountListLine, {'R'}, "100", "    0.00", {}},
        {"15.00 off 10.00", kDiscountListLine, {'7', 20}, "1500\r", "   10.00", {"Entry not acceptable"}},
        {"10.01 off 10.00", kDiscountListLine, {'7', 20}, "1001\r", "   10.00", {"Entry not acceptable"}},
        {"10.00 off 10.00", kDiscountListLine, {'7'}, "1000\r", "    0.00", {}},
        {"2.50 off 10.00", kDiscountListLine, {'7'}, "250\r", "    7.50", {}},
        {"15.00 more on 10.00", kDiscountListLine, {'8'}, "1500\r", "   25.00", {}},
        {"999 % of the item entered",
         kDiscountEnteredItem,
         {'R', 20},
         "999",
         "   10.00",
         {"Entry not acceptable"}},
        {"15.00 off the item entered",
         kDiscountEnteredItem,
         {'7', 20},
         "1500\r",
         "   10.00",
         {"Entry not acceptable"}},
        {"2.50 off the item entered", kDiscountEnteredItem, {'7'}, "250\r", "    7.50", {}},
    };
    for (const auto& c : cases) {
        item_line(1, "11001", "   10.00", burger);
        engine.state.main_loop.pending_line_edit = 1;
        std::memset(engine.state.item.entry, ' ', ItemEntryRecord::kSize);
        // The item being entered: its price (which becomes the line's list price) and the copy
        // of its amount (the line's amount, which a discount changes).
        std::memcpy(engine.state.item.entry + ItemEntryRecord::kAmount, "   10.00", 8);
        std::memcpy(engine.state.item.entry + ItemEntryRecord::kAmountCopy, "   10.00", 8);
        engine.state.functions.discount_marker = '2';
        for (auto k : c.menu) bridge.answer(shell::REQ_EDITS_PANEL_SHOW, k);
        bridge.type(c.typed);
        bridge.clear_calls();
        choose_item_discount_for(engine, c.mode, nullptr);
        std::string amount = c.mode == kDiscountListLine
                                 ? columns(1, 70, 77)
                                 : std::string(engine.state.item.entry + ItemEntryRecord::kAmountCopy, 8);
        if (amount == "        ") amount = "    0.00";  // 0 edits as a blank field
        EXPECT_EQ(amount, c.amount) << c.what;
        EXPECT_EQ(boxes(), c.boxes) << c.what;
        if (c.mode == kDiscountListLine) {
            // A change is marked to go to the server, with the key that made it; a refusal
            // changes nothing.
            const bool changed = c.boxes.empty();
            EXPECT_EQ(check_line(1)[81], changed ? '1' : ' ') << c.what;
            EXPECT_EQ(check_line(1)[35], changed ? static_cast<char>(c.menu[0]) : ' ') << c.what;
        }
        EXPECT_EQ(bridge.keys_left(), 0u) << c.what;
    }
    // A fuel line: level 2 takes 1.50 off a unit price of 1.00, more than the price.
    item_line(1, "11001", "    1.00", burger, 'F');
    std::string line = check_line(1);
    line.replace(45, 7, " 10.000");
    engine.state.tables.write(Role::kCheckLines, 1, line.data());
    bridge.answer(shell::REQ_EDITS_PANEL_SHOW, '1');
    bridge.answer(shell::REQ_EDITS_PANEL_SHOW, 20);
    bridge.clear_calls();
    choose_item_discount_for(engine, kDiscountListLine, nullptr);
    EXPECT_EQ(columns(1, 70, 77), "    1.00");
    EXPECT_EQ(boxes(), std::vector<std::string>{"Entry not acceptable"});
    // From the tender screen an amount comes off the whole check: the tender screen weighs it.
    TenderDiscountChoice choice;
    bridge.answer(shell::REQ_EDITS_PANEL_SHOW, '7');
    bridge.type("1500\r");
    choose_item_discount_for(engine, kDiscountTender, &choice);
    EXPECT_EQ(choice.key, '7');
    EXPECT_EQ(std::lround(choice.amount * 100), 1500);
    bridge.answer(shell::REQ_EDITS_PANEL_SHOW, 'R');
    bridge.answer(shell::REQ_EDITS_PANEL_SHOW, 20);
    bridge.type("150");
    choice = TenderDiscountChoice{};
    choose_item_discount_for(engine, kDiscountTender, &choice);
    EXPECT_EQ(choice.key, ' ');
}

// A half cent rounds up as the amount editing rounds it: half of 8.95 is 4.475, so 4.48.
TEST_F(DiscountTest, APercentageRoundsItsHalfCentUp) {
    struct Case {
        const char* price;
        const char* typed;
        const char* amount;
    } cases[] = {
        {"    8.95", "50\r", "    4.48"}, {"    2.05", "50\r", "    1.03"}, {"    4.35", "10\r", "    3.92"}};
    for (const auto& c : cases) {
        item_line(1, "11001", c.price, burger);
        engine.state.main_loop.pending_line_edit = 1;
        engine.state.functions.discount_marker = '2';
        bridge.answer(shell::REQ_EDITS_PANEL_SHOW, 'R');
        bridge.type(c.typed);
        choose_item_discount_for(engine, kDiscountListLine, nullptr);
        EXPECT_EQ(columns(1, 70, 77), c.amount) << c.price << " " << c.typed;
    }
}

TEST_F(DiscountTest, TheTenderScreenCompIsCheckedAgainstTheDue) {
    item_line(1, "11001", "   10.00", burger);
    item_line(2, "11002", "    4.00", fries);
    struct Case {
        const char* what;
        double due;
        std::vector<Step> script;
        long comp_cents;
        std::int16_t result;
        std::vector<std::string> boxes;
    } cases[] = {
        // Level 2 on both rows: 1.50 + 0.60 = 2.10.
        {"comp equal to the due",
         2.10,
         {keys("2" + std::string(1, kAll) + std::string(1, kFinish) + "9999\r")},
         210,
         0,
         {}},
        {"one cent more",
         2.09,
         {keys("2" + std::string(1, kAll) + std::string(1, kFinish)), keys(std::string(1, kClearKey))},
         0,
         1,
         {"Excess tendering    "}},
        {"no comp", 14.00, {keys(std::string(1, kFinish) + "9999\r")}, 0, 1, {}},
        {"34 takes every comp back",
         14.00,
         {keys("6" + std::string(1, kAll) + std::string(1, kReset) + std::string(1, kFinish) + "9999\r")},
         0,
         1,
         {}},
    };
    for (const auto& c : cases) {
        engine.state.check_totals.totals.AmountDue = c.due;
        bridge.clear_calls();
        double comp = -1;
        std::int16_t result = -1;
        steps = c.script;
        select_check_discount(engine, comp, result);
        EXPECT_EQ(std::lround(comp * 100), c.comp_cents) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(boxes(), c.boxes) << c.what;
        // The check's own lines keep their amounts: the comp is the tender screen's.
        EXPECT_EQ(columns(1, 70, 77), "   10.00") << c.what;
        EXPECT_EQ(columns(1, 111, 118), "        ") << c.what;
    }
}

// The tender screen's comp on a check a cashier can add up: BURGER 6.50, FRIES 2.25 and SODA 1.25
// (subtotal 10.00, tax 8 % 0.80, due 10.80), with the standard levels 10, 15, 20, 50, 25, 100, 50
// and 100 %. Each line's comp is kept to the cent, and the comp total is the sum of those.
class TenderCompTest : public DiscountTest {
  protected:
    TenderCompTest() {
        const std::int16_t percents[9] = {100, 150, 200, 500, 250, 1000, 500, 1000, 0};
        for (int i = 0; i < 9; ++i)
            platform::put_u16(engine.state.facility.loaded.discount_options + 2 * i,
                              static_cast<std::uint16_t>(percents[i]));
        employee("0009", 9);
        employee("0101", 1);
        set_message(35, "Entry not acceptable");
        set_message(332, "Senior       Lv3 20%");
        set_message(335, "Manager     Lv6 100%");
        soda = add_item({"11003", "SODA", 125});
    }

    void check_a() {
        engine.state.check.line_count = 0;
        item_line(1, "11001", "    6.50", burger);
        item_line(2, "11002", "    2.25", fries);
        item_line(3, "11003", "    1.25", soda);
        engine.state.check_totals.totals.TaxTotal = 0.80;
        engine.state.check_totals.totals.AmountDue = 10.80;
    }

    // The line 4 texts the comp screen showed, in order.
    std::vector<std::string> comp_lines() {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_4))
            if (c.raw.compare(0, 3, "DUE") == 0) out.push_back(c.raw.substr(0, 50));
        return out;
    }
    std::vector<std::string> line1_texts() {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1)) out.push_back(c.raw.substr(0, 30));
        return out;
    }
    static bool has(const std::vector<std::string>& texts, const std::string& t) {
        for (const auto& x : texts)
            if (x == t) return true;
        return false;
    }

    int soda = 0;
};

TEST_F(TenderCompTest, TheCompTotalIsTheSumOfTheLinesCompsToTheCent) {
    const std::string fin = std::string(1, kFinish) + "0009\r";
    const std::string all(1, kAll);
    struct Case {
        const char* what;
        double due;
        std::vector<Step> script;
        std::vector<std::string> line4;  // shown, in this order (a subsequence of what was shown)
        const char* line1;               // shown on line 1 at some point ("" not checked)
        long comp_cents;
        std::int16_t result;
        std::vector<std::string> boxes;
    } cases[] = {
        // 6.50 - 6.50 x 800 / 1000 = 1.30, 0.45, 0.25.
        {"level 3 on every line",
         10.80,
         {keys("3" + all + fin)},
         {"DUE   10.00 Tax     .80 Comp    2.00   20%        "},
         "  20 % Discount Senior       L",
         200,
         0,
         {}},
        // 0.975 -> 0.98, 0.3375 -> 0.34, 0.1875 -> 0.19: 1.51, not 15 % of 10.00.
        {"level 2 rounds each line's comp",
         10.80,
         {keys("2" + all + fin)},
         {"DUE   10.00 Tax     .80 Comp    1.51   15%        "},
         "",
         151,
         0,
         {}},
        // A row touched again whose comp is the computed one goes back to 0, then to 1.30 again.
        {"the BURGER row toggles, then 34 takes every comp back",
         10.80,
         {keys("3" + all), row(0), row(0), keys(std::string(1, kReset) + fin)},
         {"DUE   10.00 Tax     .80 Comp    2.00   20%        ", "DUE   10.00 Tax     .80 Comp     .70   20%        ",
          "DUE   10.00 Tax     .80 Comp    2.00   20%        ", "DUE   10.00 Tax     .80 Comp           20%        "},
         "",
         0,
         1,
         {}},
        {"100 % under the due", 10.80, {keys("6" + all + fin)}, {}, "", 1000, 0, {}},
        {"100 % equal to the due", 10.00, {keys("6" + all + fin)}, {}, "", 1000, 0, {}},
        {"100 % above what is left after 5.00 paid",
         5.80,
         {keys("6" + all + std::string(1, kFinish)), keys(std::string(1, kClearKey))},
         {},
         "",
         0,
         1,
         {"Excess tendering    "}},
        {"a waiter cannot approve",
         10.80,
         {keys("3" + all + std::string(1, kFinish) + "0101\r"), keys(std::string(1, kClearKey))},
         {},
         "",
         0,
         1,
         {"Entry not acceptable"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        check_a();
        engine.state.check_totals.totals.AmountDue = c.due;
        bridge.clear_calls();
        double comp = -1;
        std::int16_t result = -1;
        steps = c.script;
        select_check_discount(engine, comp, result);
        EXPECT_EQ(std::lround(comp * 100), c.comp_cents);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(boxes(), c.boxes);
        const auto shown = comp_lines();
        std::size_t at = 0;
        for (const auto& l : shown)
            if (at < c.line4.size() && l == c.line4[at]) ++at;
        EXPECT_EQ(at, c.line4.size()) << "line 4 did not show " << (at < c.line4.size() ? c.line4[at] : "");
        if (*c.line1) {
            EXPECT_TRUE(has(line1_texts(), c.line1));
        }
        EXPECT_EQ(columns(1, 70, 77), "    6.50");
    }
}

// A level that is 0 (or above 100 %) is refused where the tender screen asks for it.
TEST_F(TenderCompTest, AnUnusableLevelIsRefused) {
    for (const std::int16_t percent : {std::int16_t{0}, std::int16_t{1001}}) {
        SCOPED_TRACE(percent);
        check_a();
        platform::put_u16(engine.state.facility.loaded.discount_options + 2 * 2, static_cast<std::uint16_t>(percent));
        bridge.clear_calls();
        double comp = -1;
        std::int16_t result = -1;
        steps = {keys("3"), keys(std::string(1, kClearKey))};
        select_check_discount(engine, comp, result);
        EXPECT_EQ(boxes(), std::vector<std::string>{"Entry not acceptable"});
        EXPECT_EQ(result, 1);
    }
}

// The amounts a cashier works out for a level discount and a comp, as a list of cases: STEAK 12.00
// (levels 1-3 allowed), FRIES 2.25 (levels 1-2), BURGER 6.50; level 3 20 %, level 4 50 %.
TEST_F(DiscountTest, DiscountedLinesCarryTheirAmountsAndMarks) {
    platform::put_u16(engine.state.facility.loaded.discount_options + 2 * 2, 200);
    platform::put_u16(engine.state.facility.loaded.discount_options + 2 * 3, 500);
    const int steak = add_item({"10404", "STEAK", 1200});
    const int fries2 = add_item({"10202", "FRIES", 225});
    const int burger2 = add_item({"10101", "BURGER", 650});
    allow(steak, "123");
    allow(fries2, "12");
    const std::string fin = std::string(1, kFinish) + "9999\r";
    struct Line {
        const char* amount;  // columns 70-77
        char c36, c45, c82, c109;  // '?': the case does not say
    };
    // The screen's list row of the first line once discounted (columns from 1; '?': not said):
    // description at 3, amount 16-23, item 34-38, list price 51-57, amount 58-64, list less
    // amount 65-70, the percentage to 74 with '%' at 75, the price mark at 77.
    struct Case {
        const char* what;
        bool comp;
        std::vector<Step> script;
        Line steak, fries;  // or the BURGER line and nothing, for a comp
        const char* listed;
        // Totals at 8 % tax over the whole check: the top display's line 4, the savings at list
        // price apart from the comps'.
        const char* totals_line;
        double savings, comp_savings;
    } cases[] = {
        // 12.00 x 800 / 1000 = 9.60; FRIES does not allow level 3: not listed, so row 0 is STEAK.
        // Saved 2.40 of 12.00: 20 %.
        {"level 3 on the STEAK row", false, {keys("3"), row(0), keys(fin)}, {"    9.60", '3', ' ', '1', '3'},
         {"    2.25", ' ', ' ', ' ', ' '},
         "  STEAK            9.60          10404              12.00   9.60  2.40  20% 3",
         // 9.60 + 2.25 = 11.85; tax 0.948 -> 0.95; 12.80.
         "Sales        11.85 Tx     .95      TOTAL    12.80 ", 2.40, 0},
        {"level 3 on every line allowed", false, {keys("3" + std::string(1, kAll) + fin)},
         {"    9.60", '?', ' ', '1', '?'}, {"    2.25", ' ', ' ', ' ', ' '},
         "  STEAK            9.60          10404              12.00   9.60  2.40  20% ?",
         "Sales        11.85 Tx     .95      TOTAL    12.80 ", 2.40, 0},
        // 6.50 x 500 / 1000 = 3.25, comp type 2 at percentage 4.
        {"comp type 2 at 50 %", true, {keys("2"), keys("4"), keys(std::string(1, kAll) + fin)},
         {"    3.25", '2', 'c', '1', '4'}, {},
         "  BURGER           3.25          10101               6.50   3.25  3.25  50% 2",
         // 3.25, tax 0.26: 3.51; the comp's saving is the comps'.
         "Sales         3.25 Tx     .26      TOTAL     3.51 ", 0, 3.25},
    };
    engine.state.facility.totals.TaxRates[0] = 800;
    engine.state.facility.totals.whole_check_tax = 1;
    set_message(490, "Sales");
    set_message(491, "Tx");
    set_message(600, "TOTAL");
    // Column 32 holds the screen's own 'u' whatever the line: it is not compared.
    auto listed_as = [](const std::string& shown, const std::string& wanted) {
        if (shown.size() < wanted.size()) return false;
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (wanted[i] != '?' && i != 31 && shown[i] != wanted[i]) return false;
        return true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.state.check.line_count = 0;
        auto named = [&](int n, const char* name) {
            std::string l = check_line(n);
            l.replace(36, 8, name);
            engine.state.tables.write(Role::kCheckLines, n, l.data());
        };
        if (c.comp) {
            item_line(1, "10101", "    6.50", burger2);
            named(1, "BURGER  ");
        } else {
            item_line(1, "10404", "   12.00", steak);
            item_line(2, "10202", "    2.25", fries2);
            named(1, "STEAK   ");
            named(2, "FRIES   ");
        }
        // Taxed at code 1, as the line writer keeps it.
        for (int n = 1; n <= line_count(); ++n)
            engine.state.writer.line_tax[n - 1][0] = engine.state.writer.line_tax[n - 1][1] = 1;
        bridge.clear_calls();
        run(c.comp ? std::function<void(Engine&)>(comp_items_screen) : discount_by_level_screen, c.script);
        bool listed = false;
        std::string rows;
        for (const auto& call : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) {
            listed = listed || listed_as(call.raw, c.listed);
            rows += "\n[" + call.raw.substr(0, 77) + "]";
        }
        EXPECT_TRUE(listed) << rows;
        const Line* expected[] = {&c.steak, c.comp ? nullptr : &c.fries};
        for (int n = 1; n <= 2; ++n) {
            const Line* l = expected[n - 1];
            if (!l) continue;
            SCOPED_TRACE(n);
            EXPECT_EQ(columns(n, 70, 77), l->amount);
            const std::pair<int, char> marks[] = {{36, l->c36}, {45, l->c45}, {82, l->c82}, {109, l->c109}};
            for (const auto& [column, mark] : marks)
                if (mark != '?') {
                    EXPECT_EQ(columns(n, column, column), std::string(1, mark)) << column;
                }
        }
        EXPECT_EQ(line4(), c.totals_line);
        EXPECT_NEAR(engine.state.check_totals.SavingsAtListPrice, c.savings, 1e-6);
        EXPECT_NEAR(engine.state.check_totals.CouponSavingsAtListPrice, c.comp_savings, 1e-6);
    }
}

// The *Dis row of the order list shows what its level discounts saved (list price less amount);
// the row's own line keeps its amount of 0. STEAK 12.00 at level 3 sells for 9.60 (2.40 saved),
// BURGER 6.50 at level 2 for 5.20 (1.30 saved).
TEST_F(DiscountTest, TheDiscountKeysRowShowsWhatItsLevelsSaved) {
    struct Row {
        const char* code;
        const char* name;
        const char* list;    // columns 83-90
        const char* amount;  // columns 70-77
        char level;          // column 109
        char mark45;         // column 45
        char state30;        // column 30
    };
    const Row steak{"10404", "STEAK   ", "   12.00", "    9.60", '3', ' ', ' '};
    const Row fries{"10202", "FRIES   ", "    2.25", "    2.25", ' ', ' ', ' '};
    const Row burger{"10101", "BURGER  ", "    6.50", "    5.20", '2', ' ', ' '};
    // The key's line: price 0, whose amount field is blank.
    const Row dis{"11022", "*Dis    ", "        ", "        ", ' ', ' ', ' '};
    Row comped = burger;
    comped.mark45 = 'c';
    Row voided = steak;
    voided.state30 = 'V';
    struct Case {
        const char* what;
        std::vector<Row> lines;
        std::vector<std::string> dis_rows;  // list columns 23-30 of each *Dis row, in order
    } cases[] = {
        {"one level discount", {steak, fries, dis}, {"    2.40"}},
        {"nothing discounted", {fries, dis}, {"        "}},
        {"two keys, each its own lines", {steak, dis, burger, dis}, {"    2.40", "    1.30"}},
        {"a comp is no level discount", {comped, dis}, {"        "}},
        {"a void line saves nothing", {voided, fries, dis}, {"        "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.state.check.line_count = 0;
        int n = 0;
        for (const Row& r : c.lines) {
            put_line(++n, r.code, r.amount, '1');
            std::string l = check_line(n);
            // Each line keeps the minute it was added at (no two alike, as on a check).
            l.replace(4, 4, "120" + std::to_string(n));
            l.replace(36, 8, r.name);
            l.replace(82, 8, r.list);
            l[108] = r.level;
            l[44] = r.mark45;
            l[29] = r.state30;
            engine.state.tables.write(Role::kCheckLines, n, l.data());
        }
        bridge.clear_calls();
        for (int k = 1; k <= n; ++k) show_check_line_in_list(engine, check_line(k).data());
        std::vector<std::string> shown;
        for (const auto& call : bridge.calls_of(shell::REQ_LIST_ADD_LINE))
            if (call.raw.compare(2, 4, "*Dis") == 0) shown.push_back(call.raw.substr(22, 8));
        EXPECT_EQ(shown, c.dis_rows);
        // The lines themselves are as they were: the *Dis line still carries no amount.
        for (int k = 1; k <= n; ++k)
            if (c.lines[static_cast<std::size_t>(k - 1)].name == dis.name) {
                EXPECT_EQ(columns(k, 70, 77), "        ") << k;
            }
    }
}

TEST_F(DiscountTest, LevelAndCompCaptionsOnTheProgrammableKeys) {
    set_message(800, "1 Comp");
    set_message(808, "9 Comp");
    auto record = [&](const std::string& block, int slot) { return block.substr(11 * (slot - 1), 11); };
    show_discount_keys(engine);
    std::string keys = bridge.calls_of(shell::REQ_LOAD_PROGRAM_KEYS).back().raw;
    EXPECT_EQ(record(keys, 1), "1   10 %   ");
    EXPECT_EQ(record(keys, 4), "2   15 %   ");
    EXPECT_EQ(record(keys, 11), "3    0 %   ");
    EXPECT_EQ(record(keys, 6), "8  100 %   ");
    show_comp_keys(engine, kCompPercentKeys);
    keys = bridge.calls_of(shell::REQ_LOAD_PROGRAM_KEYS).back().raw;
    EXPECT_EQ(record(keys, 4), "2  15% Comp");
    EXPECT_EQ(record(keys, 12), "6 100% Comp");
    show_comp_keys(engine, 0);
    keys = bridge.calls_of(shell::REQ_LOAD_PROGRAM_KEYS).back().raw;
    EXPECT_EQ(record(keys, 1), "11 Comp    ");
    EXPECT_EQ(record(keys, 10), "99 Comp    ");
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// The keys reach the screens through the engine's hooks: *Dis from the special-function dispatch
// and a list line's discount from the main loop's selected line.
TEST_F(DiscountTest, TheEngineHooksRunTheScreens) {
    item_line(1, "11001", "   10.00", burger);
    steps = {keys("2"), row(0), keys(std::string(1, kFinish) + "9999\r")};
    discount_by_level(engine);
    EXPECT_EQ(columns(1, 70, 77), "    8.50");
    item_line(1, "11001", "   10.00", burger);
    engine.state.main_loop.pending_line_edit = 1;
    bridge.answer(shell::REQ_EDITS_PANEL_SHOW, '9');
    choose_item_discount(engine, 2);
    EXPECT_EQ(columns(1, 36, 36), "9");
    EXPECT_EQ(columns(1, 82, 82), "1");
    // On every commit the menu stays away unless the *Dsc key is on.
    bridge.clear_calls();
    choose_item_discount(engine, 1);
    EXPECT_EQ(bridge.count(shell::REQ_EDITS_PANEL_SHOW), 0);
}

// The *Dis key from the item entry: its own line is rung only when a discount was made. Left
// without the manager's approval (his prompt cancelled, then the screen), nothing of the screen
// stays: the key's line is not rung, the steak keeps 10.00, and the list shows the check again.
TEST_F(DiscountTest, TheDiscountKeysLineIsRungOnlyWhenTheManagerApproved) {
    const std::string finish(1, kFinish);
    const std::string clear(1, kClearKey);
    struct Case {
        const char* what;
        std::vector<Step> script;
        std::int16_t answer;  // 1: the key's line is rung; 4: nothing is
        const char* amount1;
    } cases[] = {
        {"approved by 9999", {keys("2"), row(0), keys(finish + "9999\r")}, 1, "    8.50"},
        {"the manager's prompt cancelled, then the screen", {keys("2"), row(0), keys(finish + clear), keys(clear)}, 4,
         "   10.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        item_line(1, "11001", "   10.00", burger);
        engine.seams.log.clear();
        std::string name = "*Dis";
        name.resize(8, ' ');
        std::memcpy(engine.state.item.digits + 6, name.data(), 8);
        double out = 0;
        std::int16_t answer = -1;
        run([&](Engine& e) { dispatch_special_function(e, 5, 0, out, answer); }, c.script);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(columns(1, 70, 77), c.amount1);
        // The list shows the check's own lines last, not the screen's priced copy.
        EXPECT_GE(engine.seams.log.count("redisplay_check_lines"), 1);
    }
}

}  // namespace
}  // namespace pos::engine
