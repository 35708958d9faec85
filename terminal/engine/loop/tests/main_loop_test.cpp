// The main transaction loop as transcripts through the scripted bridge: a key script runs the
// loop until the script is read and the window side closes, or until the order-open screen says
// stop. The order, tender and printing routines are recorders; a test scripts their answers.
#include "terminal/engine/loop/main_loop.h"

#include <map>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/order_state.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/screen/preset_pages.h"
#include "terminal/engine/tender/tender_seams.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

constexpr std::uint8_t kTotal = 18;
constexpr std::uint8_t kSoftMenu = 2;
constexpr std::uint8_t kClearKey = 20;

class MainLoopTest : public ItemRoadTest {
  protected:
    MainLoopTest() {
        engine.state.facility.check_service_level = 0;
        // The terminal's own preset page is its entry screen: its keys are preset keys.
        engine.state.facility.loaded.own_preset_set = 1;
        // A few empty reads in a row: the operator is done and the window side closes.
        bridge.stop_after_empty_reads(4);
        set_message(34, "Improper data entry ");
        set_message(79, "Trns Limit--Tender  ");
        set_message(78, "Sending  In Process ");
        // The order keys answer what the test gives per key (0 for the rest).
        loop_seams(engine).handle_order_key = [this](Engine& e, std::int16_t mode, std::int16_t key) {
            e.seams.log.record("handle_order_key", {mode, key});
            auto it = order_key_answers.find(key);
            e.state.loop.order_key_result = it == order_key_answers.end() ? 0 : it->second;
        };
        // The order-open screen: every call after the first `orders` ends the engine.
        loop_seams(engine).open_order_screen = [this](Engine& e, std::int16_t mode, std::uint16_t& stop) {
            e.seams.log.record("open_order_screen", {mode});
            if (++orders_opened > orders) stop = 1;
        };
        // The order routines behind the loop are built; the loop's transcripts only count their calls.
        order_seams(engine).send_order_to_server = [](Engine& e, char mode, std::uint16_t&) {
            e.seams.log.record("send_order_to_server", {mode});
        };
        loop_seams(engine).enter_guest_count = [](Engine& e) { e.seams.log.record("enter_guest_count", {}); };
        loop_seams(engine).print_host_answer = [](Engine& e) { e.seams.log.record("print_host_answer", {}); };
        item_seams(engine).manager_sign_in = [](Engine& e) { e.seams.log.record("manager_sign_in", {}); };
        // The item discount menu is built; here only its call on every commit counts.
        item_seams(engine).choose_item_discount = [](Engine& e, std::int16_t mode) {
            e.seams.log.record("choose_item_discount", {mode});
        };
    }

    // Runs the loop with the keys; true when it ended by itself (stop 1), false when the window
    // side closed it.
    bool run(const std::string& keys) {
        bridge.type(keys);
        try {
            run_main_loop(engine);
            return true;
        } catch (const shell::engine_abort&) {
            return false;
        }
    }

    int seam(const std::string& name) const { return engine.seams.log.count(name); }
    std::vector<long> seam_args(const std::string& name) const {
        for (const auto& c : engine.seams.log.calls())
            if (c.name == name) return c.args;
        return {};
    }
    bool seam_called_with(const std::string& name, std::vector<long> args) const {
        for (const auto& c : engine.seams.log.calls())
            if (c.name == name && c.args == args) return true;
        return false;
    }
    std::vector<std::string> line1_texts() {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1)) out.push_back(c.raw.substr(0, 20));
        return out;
    }
    bool line1_showed(const std::string& text) {
        for (const auto& t : line1_texts())
            if (t == text) return true;
        return false;
    }

    std::map<int, std::int16_t> order_key_answers;
    int orders = 1;
    int orders_opened = 0;
};

TEST_F(MainLoopTest, TheCheckServiceLevelChoosesDirectKeysOrTheEntryStep) {
    struct Case {
        std::int16_t level;
        std::int16_t display_mode;
        bool entry_step;  // the prompt-line entry (keypad prompt 14) rather than direct key reading
    } cases[] = {{0, 4, false}, {-1, 4, false}, {1, 0, true}};
    tender_seams(engine).print_queued_remote_orders = [](Engine& e, std::int16_t mode) {
        e.seams.log.record("print_queued_remote_orders", {mode});
    };
    for (const auto& c : cases) {
        engine.seams.log.clear();
        orders_opened = 0;
        engine.state.facility.check_service_level = c.level;
        EXPECT_FALSE(run(""));
        EXPECT_EQ(engine.state.main_loop.check_display_mode, c.display_mode) << c.level;
        EXPECT_EQ(seam_called_with("set_keypad_prompt", {1, kEntryPrompt}), c.entry_step) << c.level;
        // Direct key reading has the keypad up for the item entry's digits ("Item Entry", 634).
        EXPECT_EQ(seam_called_with("set_keypad_prompt", {1, 634}), !c.entry_step) << c.level;
        // Direct key reading polls the scanner and runs the idle work between keys.
        EXPECT_EQ(seam("print_queued_remote_orders") > 0, !c.entry_step) << c.level;
        // The order was opened once, with mode 0, and the order-opened key handed to the orders.
        EXPECT_EQ(seam_args("open_order_screen"), std::vector<long>{0});
        EXPECT_TRUE(seam_called_with("handle_order_key", {2, 30}));
        EXPECT_TRUE(seam_called_with("read_scanner_code", {3}));
    }
}

TEST_F(MainLoopTest, KeyTwoWithTheSoftKeyStateOneOnlyRefreshesTheSoftKeys) {
    struct Case {
        std::int16_t menu_result;
        bool refreshed_only;
    } cases[] = {{1, true}, {7, false}};
    for (const auto& c : cases) {
        engine.seams.log.clear();
        orders_opened = 0;
        engine.seams.run_soft_key_menu = [&](Engine& e, std::int16_t kind, std::int16_t& out) {
            e.seams.log.record("run_soft_key_menu", {kind});
            out = c.menu_result;
        };
        EXPECT_FALSE(run(std::string(1, static_cast<char>(kSoftMenu))));
        EXPECT_EQ(engine.state.main_loop.soft_key_state, c.menu_result);
        EXPECT_EQ(seam("run_soft_key_menu"), 1);
        // Result 7 is the guest count of the soft-key results; state 1 goes to the soft keys only.
        EXPECT_EQ(seam("enter_guest_count"), c.refreshed_only ? 0 : 1);
        EXPECT_EQ(seam_called_with("read_scanner_code", {5}), !c.refreshed_only);
        // Both come back through the soft keys' tax-exemption step: once at the order's start,
        // once after the key.
        EXPECT_EQ(seam("toggle_tax_exemption"), 2);
        EXPECT_EQ(seam("show_tender_option_flags"), 2);
        EXPECT_EQ(seam("tender_payment"), 0);
    }
}

// The function menu's fourth option ("4 Drawer") is the cash drawer's order key (19), then the
// order is sent; and each order's check starts with its drawer not yet kicked, so that the drawer
// kicked for the check before opens again for this one.
TEST_F(MainLoopTest, DrawerOnTheFunctionMenuIsTheDrawerKeyAndEachOrderMayKickTheDrawerAgain) {
    constexpr std::int16_t kDrawerOption = 4;
    constexpr long kDrawerKey = 19;
    engine.state.drawer.opened = 1;  // kicked for the check before
    engine.seams.run_soft_key_menu = [&](Engine& e, std::int16_t kind, std::int16_t& out) {
        e.seams.log.record("run_soft_key_menu", {kind});
        out = kDrawerOption;
    };
    run(std::string(1, static_cast<char>(kSoftMenu)));
    EXPECT_EQ(engine.state.drawer.opened, 0);
    EXPECT_TRUE(seam_called_with("handle_order_key", {2, kDrawerKey}));
    EXPECT_FALSE(seam_called_with("handle_order_key", {2, kTotal}));
    EXPECT_EQ(seam_args("send_order_to_server"), std::vector<long>{'W'});
}

// An order key that needs the check's lines on a check that has none says so in a box (it showed
// a box with ")" alone): result 2 with entry style 0, and TOTAL (result 3) with nothing in the
// quantity field.
TEST_F(MainLoopTest, AnEmptyCheckWithOrderKeyResultTwoAndEntryStyleZeroShowsTheBox) {
    order_key_answers[kTotal] = 2;
    struct Case {
        std::int16_t entry_style;
        bool line_on_check;
        bool box;
    } cases[] = {{0, false, true}, {1, false, false}, {0, true, false}};
    const std::vector<std::string> empty_box{"Check has NO Items"};
    for (const auto& c : cases) {
        bridge.clear_calls();
        engine.seams.log.clear();
        orders_opened = 0;
        engine.state.check.line_count = 0;
        if (c.line_on_check) put_line(1, "11001", "    4.95", '1');
        engine.state.facility.loaded.entry_style = c.entry_style;
        EXPECT_FALSE(run(std::string(1, static_cast<char>(kTotal))));
        EXPECT_TRUE(seam_called_with("handle_order_key", {2, kTotal}));
        EXPECT_EQ(boxes(), c.box ? empty_box : std::vector<std::string>{})
            << c.entry_style << c.line_on_check;
        // Result 2 never tenders; the loop goes on at the soft keys.
        EXPECT_EQ(seam("tender_payment"), 0);
        EXPECT_EQ(seam("toggle_tax_exemption"), 2);
    }
    order_key_answers[kTotal] = 3;
    engine.state.facility.loaded.entry_style = 0;
    for (const bool line_on_check : {false, true}) {
        SCOPED_TRACE(line_on_check ? "TOTAL with a line" : "TOTAL on an empty check");
        bridge.clear_calls();
        engine.seams.log.clear();
        orders_opened = 0;
        engine.state.check.line_count = 0;
        if (line_on_check) put_line(1, "11001", "    4.95", '1');
        run(std::string(1, static_cast<char>(kTotal)));
        EXPECT_EQ(boxes(), line_on_check ? std::vector<std::string>{} : empty_box);
    }
}

TEST_F(MainLoopTest, APlainPresetItemCommitsAtOnceAndAGroupPresetGoesThroughTheDigitPrompts) {
    add_item({"11001", "BURGER", 495}, 1);
    add_item({"110", "BURGERS", 0}, 2);
    // The plain item: its preset key writes the line at once.
    EXPECT_FALSE(run(preset(1)));
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "11001");
    EXPECT_EQ(columns(1, 70, 77), "    4.95");
    EXPECT_TRUE(seam_called_with("add_delivery_charge", {1}));

    // Presets that name a group by its first three digits: the group's key is followed by the
    // rest of the code, typed, and Enter; only then is the line written.
    engine.state.items.preset_group_mode = 1;
    engine.state.presets.half = 1;
    orders_opened = 0;
    // The script stops before Enter: nothing is written yet.
    EXPECT_FALSE(run(preset(2) + "0"));
    EXPECT_EQ(line_count(), 1);
    EXPECT_EQ(engine.state.main_loop.entry_counter, 8);
    engine.state.presets.half = 1;
    orders_opened = 0;
    EXPECT_FALSE(run(preset(2) + "01\r"));
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(columns(2, 31, 35), "11001");
    EXPECT_EQ(columns(2, 70, 77), "    4.95");
}

// A terminal with a preset set of its own shows the preset page as its entry screen: the keys
// of that page come to the loop as preset keys from the first one on, with no page key pressed.
TEST_F(MainLoopTest, ThePresetPageShownAsTheEntryScreenTakesItsKeysAsPresets) {
    add_item({"11001", "BURGER", 495}, 1);
    add_item({"11002", "FRIES", 195}, 2);
    engine.state.facility.loaded.own_preset_set = 1;
    engine.state.presets.half = 0;
    orders = 1;
    EXPECT_FALSE(run(preset(1) + preset(2)));
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(columns(1, 31, 35), "11001");
    EXPECT_EQ(columns(2, 31, 35), "11002");
    EXPECT_EQ(columns(2, 70, 77), "    1.95");
}

// The page key (" ---->>>  ", key 6) turns the preset page between its halves, columns 1-5 and
// 6-10 of the layout; a group's key opens that group's page on its first half, whichever half it
// was touched on. What the panel shows is what it was sent: each page's first key tells the half.
TEST_F(MainLoopTest, ThePageKeyTurnsThePresetPageBetweenItsHalves) {
    install_panel_routines(engine);
    const std::int16_t burger = add_item({"11001", "BURGER", 495});
    const std::int16_t fries = add_item({"11002", "FRIES", 195});
    TestItem salads{"300", "&Salads", 0};
    salads.group = 3;
    const std::int16_t header = add_item(salads);
    TestItem caesar{"31001", "CAESAR", 850};
    caesar.group = 3;
    const std::int16_t salad = add_item(caesar);
    // The own set (group 1): BURGER in column 1, FRIES and the salads' key in columns 6 and 7 of
    // the first row; group 3 has CAESAR in column 1.
    ItemTables& t = engine.state.items;
    t.groups[0].number = 1;
    t.groups[0].keys[0] = burger;
    t.groups[0].keys[5] = fries;
    t.groups[0].keys[6] = header;
    t.groups[1] = t.groups[0];
    t.groups[2].number = 3;
    t.groups[2].keys[0] = salad;
    t.group_count = 2;
    t.layout_group = 0;
    take_own_preset_set(engine);
    engine.state.presets.half = 0;
    const std::string page_key(1, '\x06');

    EXPECT_FALSE(run(page_key + preset(6) + page_key + page_key + preset(7) + preset(1)));
    std::vector<std::string> pages;
    for (const auto& c : bridge.calls_of(shell::REQ_LOAD_PRESET_BUTTONS)) {
        const std::string first = c.raw.substr(ButtonPanelEntry::kCaption, 8);
        if (pages.empty() || pages.back() != first) pages.push_back(first);
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"BURGER  ", "FRIES   ", "BURGER  ", "FRIES   ", "CAESAR  "}));
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(columns(1, 31, 35), "11002");
    EXPECT_EQ(columns(2, 31, 35), "31001");
    EXPECT_EQ(engine.state.presets.half, kFirstHalf);
}

// The back arrow (" <<<----  ", key 21) leaves the preset page's second half: the page, still the
// entry screen, shows its first half again and its keys ring that half's items (left showing the
// second half with no half set, the keys were read as codes and a touch rang nothing).
TEST_F(MainLoopTest, TheBackArrowTurnsThePresetPageBackToItsFirstHalf) {
    install_panel_routines(engine);
    const std::int16_t burger = add_item({"11001", "BURGER", 495});
    const std::int16_t fries = add_item({"11002", "FRIES", 195});
    ItemTables& t = engine.state.items;
    t.groups[0].number = 1;
    t.groups[0].keys[0] = burger;
    t.groups[0].keys[5] = fries;
    t.group_count = 1;
    t.layout_group = 0;
    take_own_preset_set(engine);
    engine.state.presets.half = 0;
    const std::string page_key(1, '\x06');
    const std::string back(1, '\x15');

    EXPECT_FALSE(run(page_key + back + preset(1)));
    std::vector<std::string> pages;
    for (const auto& c : bridge.calls_of(shell::REQ_LOAD_PRESET_BUTTONS)) {
        const std::string first = c.raw.substr(ButtonPanelEntry::kCaption, 8);
        if (pages.empty() || pages.back() != first) pages.push_back(first);
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"BURGER  ", "FRIES   ", "BURGER  "}));
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "11001");
    EXPECT_EQ(engine.state.presets.half, kFirstHalf);
}

TEST_F(MainLoopTest, OnThePromptLineKeysGoToTheirStates) {
    engine.state.facility.check_service_level = 1;
    add_item({"11001", "BURGER", 495}, 1);
    struct Case {
        std::string keys;
        int lines;           // check lines after the script
        const char* amount;  // the line's amount
        const char* seam;    // a routine the key reaches (nullptr: none)
    } cases[] = {
        // A preset key rings its item through the entry step and the commit.
        {preset(1), 1, "    4.95", "choose_item_discount"},
        // A quantity typed before the key goes with it.
        {"2" + preset(1), 1, "    9.90", nullptr},
        // Key 5 edits the check lines; key 3 runs the line action.
        {std::string(1, '\x05'), 0, nullptr, "edit_check_lines"},
        {std::string(1, '\x03'), 0, nullptr, "dispatch_line_action"},
    };
    for (const auto& c : cases) {
        engine.state.check.line_count = 0;
        engine.state.presets.half = 1;
        engine.seams.log.clear();
        bridge.clear_calls();
        orders_opened = 0;
        EXPECT_FALSE(run(c.keys));
        EXPECT_EQ(line_count(), c.lines) << c.keys;
        if (c.lines == 1) {
            EXPECT_EQ(columns(1, 31, 35), "11001") << c.keys;
            EXPECT_EQ(columns(1, 70, 77), c.amount) << c.keys;
        }
        if (c.seam) {
            EXPECT_GT(seam(c.seam), 0) << c.keys;
        }
    }
}

// The line action (Corrct, key 3) marks the last line; the prompt line then says which item it
// marked, or that the check has none (it did this without a word).
TEST_F(MainLoopTest, TheLineActionSaysWhichItemItMarked) {
    engine.state.facility.check_service_level = 1;
    set_message(634, "Item Entry");
    struct Case {
        const char* what;
        int lines;
        const char* said;
    } cases[] = {
        {"the last line", 2, "Marked FRIES"},
        {"an empty check", 0, "NO Items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.state.check.line_count = 0;
        if (c.lines > 0) {
            put_line(1, "11001", "    4.95", '1');
            put_line(2, "11002", "    2.50", '1');
            char line[128];
            for (int n = 1; n <= 2; ++n) {
                engine.state.tables.read(Role::kCheckLines, n, line);
                std::memcpy(line + 36, n == 1 ? "BURGER  " : "FRIES   ", 8);
                engine.state.tables.write(Role::kCheckLines, n, line);
            }
        }
        engine.seams.log.clear();
        bridge.clear_calls();
        orders_opened = 0;
        run(std::string(1, '\x03'));
        EXPECT_GT(seam("dispatch_line_action"), 0);
        const std::string prompts = texts_of(shell::REQ_TOP_FIELD_TEXT_3);
        EXPECT_NE(prompts.find(c.said), std::string::npos) << prompts;
    }
}

TEST_F(MainLoopTest, DigitsReadDirectlyListByTheFirstTwoThenTheRestOfTheCodeIsTyped) {
    add_item({"11001", "BURGER", 495});
    add_item({"12001", "SODA", 100});
    engine.state.presets.half = 0;
    // "0" is not an entry on its own (and the message throws away the keys typed after it).
    EXPECT_FALSE(run("011"));
    EXPECT_TRUE(line1_showed("Entry not acceptable"));
    EXPECT_EQ(line_count(), 0);
    EXPECT_EQ(bridge.keys_left(), 0u);
    // "1", "1", then "001" and Enter ring 11001.
    orders_opened = 0;
    EXPECT_FALSE(run("11001\r"));
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "11001");
    EXPECT_TRUE(seam_called_with("read_scanner_code", {0}));
    // A code that does not exist is refused with its message, and nothing is written.
    orders_opened = 0;
    bridge.clear_calls();
    EXPECT_FALSE(run("12999\r"));
    EXPECT_EQ(line_count(), 1);
}

TEST_F(MainLoopTest, ASentOrderGoesBackToTheOrderOpenScreen) {
    add_item({"11001", "BURGER", 495}, 1);
    order_key_answers[kTotal] = 5;  // the order key asks for the order to be sent
    struct Case {
        std::uint16_t send_result;
        int orders_opened;
        bool ended;
    } cases[] = {
        // Sent: the order-open screen comes again; its stop ends the engine.
        {0, 2, true},
        // Not sent: the order stays open in the entry cycle.
        {1, 1, false},
    };
    for (const auto& c : cases) {
        engine.seams.log.clear();
        bridge.clear_calls();
        orders_opened = 0;
        engine.state.presets.half = 1;
        order_seams(engine).send_order_to_server = [&](Engine& e, char mode, std::uint16_t& result) {
            e.seams.log.record("send_order_to_server", {mode});
            result = c.send_result;
        };
        EXPECT_EQ(run(preset(1) + std::string(1, static_cast<char>(kTotal))), c.ended);
        EXPECT_EQ(orders_opened, c.orders_opened);
        EXPECT_EQ(seam_args("send_order_to_server"), std::vector<long>{'W'});
        EXPECT_TRUE(line1_showed("Sending  In Process "));
        EXPECT_EQ(seam("print_host_answer"), c.send_result == 0 ? 1 : 0);
    }
}

// An order handed back with its check empty (the function menu's 8, Cancel) starts the next
// order; on that order CLEAR after a typed digit takes the digit back and the order goes on: the
// loop waits for its keys until the window closes, and no third order is opened.
TEST_F(MainLoopTest, ClearOnTheOrderAfterAnEmptyOrderWentBackKeepsThatOrder) {
    add_item({"11001", "BURGER", 495}, 1);
    orders = 2;
    engine.state.presets.half = 1;
    engine.seams.run_soft_key_menu = [](Engine& e, std::int16_t, std::int16_t& out) {
        e.state.keys.last_key = '8';
        out = 8;
    };
    const std::string clear(1, static_cast<char>(kClearKey));
    EXPECT_FALSE(run(std::string(1, static_cast<char>(kSoftMenu)) + preset(1) + "1" + clear));
    EXPECT_EQ(orders_opened, 2);
    EXPECT_EQ(line_count(), 1);
    EXPECT_EQ(bridge.keys_left(), 0u);
}

TEST_F(MainLoopTest, TheTaxLevelKeySetsItsLevelAndTheSameKeyAgainClearsIt) {
    TestItem tax{"85001", "*Tx2", 0};
    tax.function = 4;
    add_item(tax, 3);
    add_item({"11001", "BURGER", 495}, 1);
    EXPECT_FALSE(run(preset(3)));
    EXPECT_EQ(engine.state.item.tax_level, '2');
    EXPECT_EQ(line_count(), 0);
    // An item now goes out at tax code 2 instead of its own 1.
    orders_opened = 0;
    engine.state.presets.half = 1;
    EXPECT_FALSE(run(preset(1)));
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 78, 78), "2");
    orders_opened = 0;
    engine.state.presets.half = 1;
    EXPECT_FALSE(run(preset(3) + preset(1)));
    EXPECT_NE(engine.state.item.tax_level, '2');
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(columns(2, 78, 78), "1");
    // The Active panel was told twice: on, then off.
    auto calls = engine.seams.log.calls();
    int panel = 0;
    for (const auto& c : calls) panel += c.name == "update_active_panel" && c.text == "*Tx2    ";
    EXPECT_EQ(panel, 2);
}

TEST_F(MainLoopTest, AFullCheckWithItsPendingLinesShowsTheLimitMessage) {
    add_item({"11001", "BURGER", 495}, 1);
    struct Case {
        std::int16_t lines;
        std::int16_t pending;
        bool limit;
    } cases[] = {{785, 6, true}, {784, 6, true}, {783, 6, false}, {790, 0, true}};
    for (const auto& c : cases) {
        bridge.clear_calls();
        engine.seams.log.clear();
        orders_opened = 0;
        engine.state.presets.half = 1;
        engine.state.check.line_count = c.lines;
        engine.state.check.pending_server_lines = c.pending;
        EXPECT_FALSE(run(preset(1)));
        EXPECT_EQ(line1_showed("Trns Limit--Tender  "), c.limit) << c.lines << "+" << c.pending;
        // At the limit the key is not an entry: no item is looked up or written.
        EXPECT_EQ(engine.state.check.line_count, c.limit ? c.lines : c.lines + 1) << c.lines;
    }
}

TEST_F(MainLoopTest, TheOrderOpenScreensStopEndsTheLoopAndClosedOrderReviewKeysGoBackToIt) {
    orders = 0;
    EXPECT_TRUE(run(""));
    EXPECT_EQ(orders_opened, 1);
    EXPECT_EQ(seam("handle_order_key"), 0);

    // Review of a closed order on the prompt line: keys other than 28, 26 and 25 open the order
    // screen again.
    engine.state.facility.check_service_level = 1;
    engine.state.main_loop.closed_review = 1;
    struct Case {
        std::uint8_t key;
        int orders_opened;
    } cases[] = {{kClearKey, 2}, {7, 2}, {kTotal, 2}, {28, 1}, {26, 1}, {25, 1}};
    for (const auto& c : cases) {
        orders = 1;
        orders_opened = 0;
        engine.seams.log.clear();
        run(std::string(1, static_cast<char>(c.key)));
        EXPECT_EQ(orders_opened, c.orders_opened) << int{c.key};
    }
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// The customer's history after a send: the loop hands the sent order to the history routine.
TEST_F(MainLoopTest, ASentOrderCountsTheVisitInTheCustomersHistory) {
    testing::RecordServer server;
    bridge.set_host(&server);
    add_item({"11001", "BURGER", 495}, 1);
    order_key_answers[kTotal] = 5;
    const std::string key =
        "16"
        "5551234567"
        "          ";
    std::uint8_t record[256] = {};
    std::memcpy(record, key.data(), key.size());
    engine.state.tables.write(Role::kCustomerHistory, 1, record);
    std::memcpy(engine.state.order.header + 36, "555", 3);
    std::memcpy(engine.state.order.header + 79, "12345", 5);
    order_seams(engine).send_order_to_server = [](Engine& e, char, std::uint16_t& result) {
        e.state.check_totals.totals.AmountDue = 4.95;
        result = 0;
    };
    EXPECT_TRUE(run(preset(1) + std::string(1, static_cast<char>(kTotal))));
    ASSERT_TRUE(server.has(key));
    const auto& written = server.record(key);
    EXPECT_EQ(platform::get_u16(written.data() + 144), 1);    // visits today
    EXPECT_EQ(platform::get_i32(written.data() + 162), 495);  // cents today
    EXPECT_TRUE(
        server.has("16"
                   "5551234567"
                   "      "
                   "0001"));  // its item lines
}

// A reprint counts nothing in the history, but the last order moves into the earlier ones; a
// reprint that goes on to the send leaves the history to the send.
TEST_F(MainLoopTest, AReprintMovesTheLastOrderAndCountsNothing) {
    struct Case {
        std::int16_t reprint_result;
        int visits;     // visits today written
        int last_mmdd;  // the last order's date written
        int earlier;    // the first earlier order's date
    } cases[] = {
        {2, 5, 0, 228},    // reprinted, back to the prompt
        {1, 6, 301, 228},  // reprinted and sent: the send counts the visit
    };
    const std::string key =
        "16"
        "5551234567"
        "          ";
    for (const auto& c : cases) {
        testing::RecordServer server;
        bridge.set_host(&server);
        orders_opened = 0;
        add_item({"11001", "BURGER", 495}, 1);
        order_key_answers[kTotal] = 7;  // the order key asks for a reprint
        std::uint8_t record[256] = {};
        std::memcpy(record, key.data(), key.size());
        platform::put_u16(record + 124, 301), platform::put_u16(record + 126, 24);
        platform::put_u16(record + 144, 5);
        platform::put_u16(record + 174, 228), platform::put_u16(record + 176, 24);
        engine.state.tables.write(Role::kCustomerHistory, 1, record);
        std::memcpy(engine.state.order.header + 36, "555", 3);
        std::memcpy(engine.state.order.header + 79, "12345", 5);
        item_seams(engine).reprint_previous_order = [&](Engine&, std::int16_t, std::int16_t& result) {
            result = c.reprint_result;
        };
        order_seams(engine).send_order_to_server = [](Engine&, char, std::uint16_t& result) { result = 0; };
        run(preset(1) + std::string(1, static_cast<char>(kTotal)));
        ASSERT_TRUE(server.has(key)) << c.reprint_result;
        const auto& written = server.record(key);
        EXPECT_EQ(platform::get_u16(written.data() + 144), c.visits) << c.reprint_result;
        EXPECT_EQ(platform::get_u16(written.data() + 174), c.last_mmdd) << c.reprint_result;
        EXPECT_EQ(platform::get_u16(written.data() + 182), c.earlier) << c.reprint_result;
    }
}

}  // namespace
}  // namespace pos::engine
namespace pos::engine {
namespace {

// The line editor (key 5) and Enter take the order screen's keypad down as any key that is no
// digit does; back at the order screen's wait it is up again for the next digits.
TEST_F(MainLoopTest, TheKeypadIsUpAgainAfterTheLineEditorAndEnter) {
    engine.state.facility.check_service_level = 0;
    add_item({"11001", "BURGER", 495}, 1);
    for (const std::string& keys : {preset(1) + "\x05\x14", preset(1) + "\r"}) {
        engine.seams.log.clear();
        engine.state.check.line_count = 0;
        orders_opened = 0;
        EXPECT_FALSE(run(keys));
        std::string last;
        for (const auto& c : engine.seams.log.calls())
            if (c.name == "set_keypad_prompt" || c.name == "hide_keypad") last = c.name;
        EXPECT_EQ(last, "set_keypad_prompt") << keys.size();
    }
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// An order of the host's feed opened at the terminal: the key reader replays its items, each as a
// code entry with its quantity, whatever an earlier listing of typed digits left behind.
TEST_F(MainLoopTest, AnActiveOrderOfTheFeedRingsItsItemsWithTheirQuantities) {
    add_item({"11001", "BURGER", 495});
    add_item({"20021", "SALAD", 300});
    engine.state.facility.order_stream_option = 1;
    OrderFeed& feed = engine.state.orders.feed;
    feed.started = true;
    feed.active[0] = feed.active[1] = 123;
    feed.cursor = feed.last_line = 2;
    const std::string lines[] = {std::string("0    123           0211001").append(54, ' '),
                                 std::string("0    123           0120021").append(54, ' ')};
    bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code != shell::REQ_READ_FEED_LINE) return;
        const std::string& line = lines[std::stoi(c.text.substr(0, 4)) - 1];
        b.put_bridge_text(line.data(), line.size());
    };
    bridge.answer_always(shell::REQ_GET_FEED_INDEX, 2);
    std::memcpy(engine.state.orders.entered, "000123", 6);
    build_replay_keys(engine);
    engine.state.item.first_match = 2;  // a search start past the first item's entry
    EXPECT_FALSE(run(""));
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(check_line(1).substr(30, 5), "11001");
    EXPECT_EQ(check_line(2).substr(30, 5), "20021");
    // Two at 4.95 and one at 3.00; each line marked as replayed from the host.
    EXPECT_EQ(check_line(1).substr(69, 8), "    9.90");
    EXPECT_EQ(check_line(2).substr(69, 8), "    3.00");
    EXPECT_EQ(check_line(1)[44], 'k');
    EXPECT_EQ(check_line(2)[44], 'k');
    EXPECT_EQ(engine.state.order.header[44], 'K');
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// A line touched on the order list while the *Dsc key is on takes the item discount menu for that
// line (mode 2); without the key, or on a row with no item line, the touch opens the line editor.
TEST_F(MainLoopTest, ALineTouchedWhileTheDiscountKeyIsOnTakesTheItemDiscountMenu) {
    add_item({"11001", "BURGER", 495}, 1);
    add_item({"11020", "*Dsc", 0}, 2);
    loop_seams(engine).edit_sent_check_lines = [](Engine& e) { e.seams.log.record("edit_sent_check_lines", {}); };
    struct Case {
        const char* what;
        std::string keys;
        std::uint16_t row;  // the list row touched once the keys are read (0 the first)
        bool discount_menu;
    } cases[] = {
        {"*Dsc on, the burger's line", preset(1) + preset(2), 0, true},
        {"no *Dsc", preset(1), 0, false},
        {"*Dsc on, a row below the last line", preset(1) + preset(2), 4, false},
        {"*Dsc pressed twice (off again)", preset(1) + preset(2) + preset(2), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.seams.log.clear();
        engine.state.check.line_count = 0;
        engine.state.functions.discount_marker = ' ';
        orders_opened = 0;
        bool touched = false;
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() > 0 || touched) return;
            touched = true;
            b.answer(shell::REQ_GET_SELECTED_LINE, c.row);
        };
        EXPECT_FALSE(run(c.keys));
        bridge.on_request = nullptr;
        ASSERT_EQ(line_count(), 1);
        EXPECT_EQ(seam_called_with("choose_item_discount", {2}), c.discount_menu);
        EXPECT_EQ(seam("edit_sent_check_lines"), c.discount_menu ? 0 : 1);
        if (c.discount_menu) {
            EXPECT_EQ(engine.state.main_loop.pending_line_edit, 1);
        }
    }
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// The line function (soft-key result 9) prints a chit for every line it moves. When the printer
// refused the last line, it is asked again first: still not ready, the loop goes back to the entry
// and nothing is moved or printed; ready again, the lines go as before.
TEST_F(MainLoopTest, TheLineFunctionWaitsWhileThePrinterStillRefusesTheCheck) {
    constexpr std::int16_t kLineFunction = 9;
    constexpr std::size_t kVoidChits = (parameter_record::kOptionVoidChits - parameter_record::kOptionWords) / 2;
    constexpr std::size_t kKeyHandling = (222 - parameter_record::kOptionWords) / 2;
    engine.seams.run_soft_key_menu = [](Engine& e, std::int16_t kind, std::int16_t& out) {
        e.seams.log.record("run_soft_key_menu", {kind});
        out = kLineFunction;
    };
    engine.state.facility.loaded.option_words[kVoidChits] = 1;
    struct Case {
        const char* what;
        std::int16_t last_status;  // the printer's answer to the last line before the key
        std::int16_t now;          // its answer when asked again
        std::int16_t key_handling;  // terminal options word 222: 1 skips the question
        bool asked;                 // an empty line went to the printer before the lines moved
        bool moved;
    } cases[] = {
        {"printer refused and still refuses", 1, 1, 0, true, false},
        {"printer refused and is ready again", 1, 0, 0, true, true},
        {"printer printed the last line", 0, 0, 0, false, true},
        {"the terminal does not ask", 1, 1, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_line(1, "11001", "    4.95", '1');
        put_line(2, "11002", "    2.50", '1');
        engine.state.check.line_count = 2;
        engine.state.print = PrintState{};
        engine.state.print.last = c.last_status;
        engine.state.print.copy = c.last_status;
        engine.state.facility.loaded.option_words[kKeyHandling] = c.key_handling;
        engine.seams.log.clear();
        bridge.clear_calls();
        bridge.answer_always(shell::REQ_PRINT, static_cast<std::uint16_t>(c.now));
        orders_opened = 0;
        run(std::string(1, static_cast<char>(kSoftMenu)));
        EXPECT_EQ(seam("check_pending_print"), c.key_handling == 1 ? 0 : 1);
        const auto prints = bridge.calls_of(shell::REQ_PRINT);
        const bool asked = !prints.empty() && prints.front().value == 0;
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(seam("dispatch_line_action"), c.moved ? 1 : 0);
        // A moved line carries its kind, and its chit went to the printer.
        char line[128];
        engine.state.tables.read(Role::kCheckLines, 1, line);
        EXPECT_EQ(line[107], c.moved ? '3' : ' ');
        EXPECT_EQ(prints.size() > (c.asked ? 1u : 0u), c.moved);
    }
}

}  // namespace
}  // namespace pos::engine
