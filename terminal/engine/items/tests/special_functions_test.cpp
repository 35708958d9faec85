// The special-function dispatch as one table: the routine each mnemonic reaches with its
// arguments, the mode it switches and the answer item entry gets.
#include "terminal/engine/items/special_functions.h"

#include <functional>
#include <string>
#include <vector>

#include "terminal/engine/testsupport/item_fixture.h"
#include "terminal/engine/items/item_seams.h"

namespace pos::engine {
namespace {

class SpecialFunctionTest : public ItemRoadTest {
  protected:
    SpecialFunctionTest() {
        set_message(83, "Reversals  OFF      ");
        set_message(84, "MANAGER Options     ");
        set_message(186, "--Reversals Active--");
        TestItem key{"85001", "*KEY", 0};
        key.kind = 3;
        add_item(key);
        engine.state.item.current_entry = 1;
        // The manager sign-in is built and waits for the manager's number; here only its call counts.
        item_seams(engine).manager_sign_in = [](Engine& e) { e.seams.log.record("manager_sign_in", {}); };
        // So is `*Tim` (it asks for a manager and the clock's confirmation).
        item_seams(engine).clock_in_out = [](Engine& e) { e.seams.log.record("clock_in_out", {}); };
        // So are the count sheets (they wait for counts) and the gift card request (its dialog).
        item_seams(engine).enter_cot_sheet = [](Engine& e) { e.seams.log.record("enter_cot_sheet", {}); };
        item_seams(engine).enter_cam_sheet = [](Engine& e, std::int16_t mode) {
            e.seams.log.record("enter_cam_sheet", {mode});
        };
        item_seams(engine).gift_card_request = [](Engine& e, std::int16_t mode, std::int16_t&) {
            e.seams.log.record("gift_card_request", {mode});
        };
        // The discount screens are built and read keys; here only their calls count.
        item_seams(engine).discount_by_level = [](Engine& e) {
            e.seams.log.record("discount_by_level", {});
            return true;
        };
        item_seams(engine).comp_items = [](Engine& e) { e.seams.log.record("comp_items", {}); };
        item_seams(engine).percent_off_last_item = [](Engine& e) { e.seams.log.record("percent_off_last_item", {}); };
        item_seams(engine).find_discount_definition = [](Engine& e, const char* number, std::int16_t&) {
            e.seams.log.record("find_discount_definition", {}, std::string(number, 3));
        };
    }

    // Runs the dispatch for a function item whose short name is `name`.
    std::int16_t dispatch(const std::string& name, std::int16_t mode = 5, double amount_in = 0) {
        std::string n = name;
        n.resize(8, ' ');
        std::memcpy(engine.state.item.digits + 6, n.data(), 8);
        amount_out = -1;
        std::int16_t result = -1;
        dispatch_special_function(engine, mode, amount_in, amount_out, result);
        return result;
    }

    std::vector<std::string> seam_names() const {
        std::vector<std::string> out;
        for (const auto& c : engine.seams.log.calls())
            if (c.name != "update_active_panel") out.push_back(c.name);
        return out;
    }
    std::vector<long> args_of(const std::string& name) const {
        for (const auto& c : engine.seams.log.calls())
            if (c.name == name) return c.args;
        return {};
    }

    double amount_out = 0;
};

TEST(SpecialFunctionTable, FiftyEightMnemonicsFromTheirRowsComparedOverThreeCharacters) {
    EXPECT_EQ(std::string(special_function_mnemonic(1), 4), "*Dbl");
    EXPECT_EQ(std::string(special_function_mnemonic(4), 4), "*Tx^");
    EXPECT_EQ(std::string(special_function_mnemonic(41), 4), "*MOD");
    EXPECT_EQ(std::string(special_function_mnemonic(58), 4), "*Gif");
    EXPECT_EQ(special_function_mnemonic(59), nullptr);
    struct Case {
        const char* name;
        int index;
    } cases[] = {
        {"*Dsc    ", 2},  {"*Ds9    ", 2},  {"*Tx2    ", 4},  {"*Mod    ", 29},
        {"*MOD    ", 41}, {"*Cmp    ", 42}, {"*CMP    ", 43}, {"*Gif    ", 58},
        {"*dsc    ", 0},  {"DSC     ", 0},  {"*Zz     ", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(find_special_function(c.name), c.index) << c.name;
    // Indicators: 1 toggling, 2 set, 0 none.
    EXPECT_EQ(special_function_indicator(1), 1);
    EXPECT_EQ(special_function_indicator(3), 0);
    EXPECT_EQ(special_function_indicator(13), 2);
    EXPECT_EQ(special_function_indicator(24), 2);
    EXPECT_EQ(special_function_indicator(58), 0);
}

TEST_F(SpecialFunctionTest, EachFunctionReachesItsRoutineAndAnswersAsItemEntryReadsIt) {
    Engine& e = engine;
    struct Case {
        const char* name;
        std::int16_t result;
        std::vector<std::string> seams;  // the routines reached, in order
        std::vector<long> args;          // the first routine's arguments
        std::function<bool()> holds = nullptr;
    } cases[] = {
        {"*Dbl", 7, {}, {}, [&] { return e.state.item.double_flag == 1; }},
        {"*Dsc", 13, {}, {}, [&] { return e.state.functions.discount_marker == '2'; }},
        {"*Act", 1, {}, {}, [&] { return e.state.functions.sending == 1; }},
        {"*Tx3", 10, {}, {}, [&] { return e.state.item.tax_level == '3'; }},
        {"*Qry", 1, {"post_room_charge"}, {1}, [&] { return e.state.functions.posting_code == 1; }},
        {"*Mgr", 1, {"manager_sign_in"}, {}},
        {"*Shw", 7, {}, {}, [&] { return e.state.functions.show_word == 1; }},
        {"*ID#", 7, {"enter_customer_id"}, {}},
        {"*Mem", 7, {}, {}},
        {"*Zvf", 7, {"authorize_card_key"}, {0}, [&] { return e.state.functions.function_used == 1; }},
        {"*Ves", 7, {"authorize_card_key"}, {4}},
        {"*NTx", 1, {"toggle_tax_exemption"}, {1}},
        {"*ATx", 1, {"toggle_tax_exemption"}, {2}},
        {"*Vds", 1, {"edit_check_lines"}, {}},
        {"*TKf", 1, {"order_send_hook"}, {0}},
        {"*CD7", 7, {}, {}, [&] { return std::string(e.state.functions.card_slot, 2) == "07"; }},
        // The cut of printer type 0: CR LF ESC '8' after a line break.
        {"*CUT",
         1,
         {},
         {},
         [&] {
             const auto p = bridge.calls_of(shell::REQ_PRINT);
             return p.size() == 2 && p[1].raw.substr(0, p[1].value) == "\r\n\x1b" "8";
         }},
        {"*Mod", 10, {}, {}, [&] { return e.state.functions.modifier_mode == 1; }},
        {"*BUt", 7, {}, {}},
        {"*Cot", 1, {"enter_cot_sheet"}, {}},
        {"*Cam", 1, {"enter_cam_sheet"}, {2}},
        {"*Vie", 7, {}, {}, [&] { return e.state.item.inventory_view == 1; }},
        // The folio asks for the client account first; charge accounts are off here.
        {"*Mxc", 1, {"print_folio_check", "select_charge_account"}, {}},
        {"*Rep", 7, {}, {}, [&] { return e.state.functions.report_word == 1; }},
        {"*Dis", 1, {"discount_by_level"}, {}},
        {"*Cha", 10, {}, {}, [&] { return e.state.functions.seat_change == 1; }},
        // No line on the check takes modifiers: the seat-add mode is forced off.
        {"*Add", 10, {}, {}, [&] { return e.state.functions.seat_add == 0; }},
        {"*MOD", 10, {}, {}, [&] { return e.state.functions.seat_add == 0; }},
        {"*Cmp", 1, {"comp_items"}, {}},
        {"*CMP", 1, {"percent_off_last_item"}, {}},
        // The order stream is on: its record 5 goes to the order host (the first one after the
        // start is the stream's filler record).
        {"*GoK",
         1,
         {},
         {},
         [&] {
             return std::string(e.state.functions.order_flags, 2) == "11" &&
                    bridge.count(shell::REQ_SEND_FEED_TEXT) == 1 &&
                    bridge.calls_of(shell::REQ_SEND_FEED_TEXT)[0].text.substr(0, 10) == "9111111111";
         }},
        {"*Cp123", 1, {"find_discount_definition"}, {}},
        {"*CpX150",
         1,
         {"find_discount_definition"},
         {},
         [&] { return e.seams.log.calls().back().text == "150"; }},
        {"*CCr", 1, {"refund_card_transaction"}, {}},
        {"*SKU", 10, {}, {}, [&] { return e.state.functions.sku_edit == 1; }},
        {"*UPC", 10, {}, {}, [&] { return e.state.functions.sku_edit == 1; }},
        // The card brings no loyalty amount.
        {"*Loy", 7, {"loyalty_card_key"}, {5}},
        {"*Lic", 1, {"run_age_verification"}, {}},
        {"*CVe", 7, {}, {}},
        // The recalls answer with their own outcome: previous-day recall is not configured (7), the
        // fuel sale list chooses nothing (19).
        {"*LOr", 7, {"recall_previous_day_order"}, {}},
        {"*Spl", 1, {"run_split_checks_dialog"}, {}},
        {"*Tim", 1, {"clock_in_out"}, {}},
        // The look-up program's answer is the code, in the UPC field and the typed entry.
        {"*See",
         18,
         {},
         {},
         [&] {
             return bridge.count(shell::REQ_RUN_UPC_SEEK) == 1 &&
                    std::string(e.state.keys.upc_field, 12) == "071234567890" &&
                    std::string(e.state.keys.current_entry, 12) == "071234567890" &&
                    e.state.keys.current_entry_length == 12;
         }},
        {"*Gas", 19, {"recall_fuel_order"}, {}},
        {"*Gif", 1, {"gift_card_request"}, {0}, [&] { return e.state.functions.gift_card_printed == 1; }},
        // The fuel pump panel hands back no command and the operator presses CLEAR there (19).
        // Last: its key read starts the order stream, whose first record *GoK checks.
        {"*FAu", 19, {"authorize_fuel_pump"}, {250}},
        {"*FTe", 19, {"authorize_fuel_pump"}, {250}},
        {"*FDs", 19, {"authorize_fuel_pump"}, {250}},
        {"*Fue", 19, {"authorize_fuel_pump"}, {250}},
        // Not a mnemonic: an ordinary item.
        {"*Xyz", 3, {}, {}},
        {"BURGER", 3, {}, {}},
    };
    engine.state.facility.order_stream_option = 1;
    bridge.on_request = [](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
        if (call.code == shell::REQ_RUN_UPC_SEEK) b.put_bridge_text("071234567890", 12);
        if (call.code == shell::REQ_FUEL_PANEL_START) b.type("\x14");
    };
    for (const auto& c : cases) {
        engine.state.functions = FunctionModes{};
        engine.state.item.double_flag = 0;
        engine.state.item.tax_level = ' ';
        engine.state.item.inventory_view = 0;
        engine.seams.log.clear();
        EXPECT_EQ(dispatch(c.name, 5, 2.50), c.result) << c.name;
        EXPECT_EQ(seam_names(), c.seams) << c.name;
        if (!c.seams.empty()) {
            EXPECT_EQ(args_of(c.seams[0]), c.args) << c.name;
        }
        if (c.holds) {
            EXPECT_TRUE(c.holds()) << c.name;
        }
        // Routines that do not answer leave the amount out at 0.
        EXPECT_EQ(amount_out, 0.0) << c.name;
    }
}

TEST_F(SpecialFunctionTest, TheActivePanelHearsOfTheFunctionsWithAnIndicator) {
    struct Case {
        const char* name;
        long kind;  // 0: not told
    } cases[] = {{"*Dbl", 1}, {"*Mgr", 2}, {"*NTx", 2}, {"*Act", 0}, {"*Tim", 0}};
    for (const auto& c : cases) {
        engine.seams.log.clear();
        dispatch(c.name);
        std::vector<long> args = args_of("update_active_panel");
        if (c.kind == 0) {
            EXPECT_TRUE(args.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(args, (std::vector<long>{c.kind, 8})) << c.name;
        EXPECT_EQ(engine.seams.log.calls().front().text, (std::string(c.name) + "    ").substr(0, 8));
    }
}

TEST_F(SpecialFunctionTest, AnIndicatorIsTakenBackWhenTheModeStaysOff) {
    struct Case {
        const char* name;
        bool line_on_check;
        int told;  // times the Active panel heard of the key
    } cases[] = {
        {"*Add", false, 2},  // no line to add to: forced off
        {"*Rvs", false, 2},  // no manager: reversals stay off
        {"*E86", true, 2},   // lines on the check: the mode stays off
        {"*E86", false, 1},  // turned on
        {"*Cha", false, 1},
    };
    for (const auto& c : cases) {
        engine.state.functions = FunctionModes{};
        engine.state.item.out_of_stock_edit = 0;
        engine.state.check.line_count = 0;
        if (c.line_on_check) put_line(1, "11001", "    4.95", '1');
        engine.seams.log.clear();
        dispatch(c.name);
        EXPECT_EQ(engine.seams.log.count("update_active_panel"), c.told) << c.name;
    }
}

TEST_F(SpecialFunctionTest, ModesTheFunctionsToggleAndTheirRefusals) {
    // *Tx: the same level again clears it; another level replaces it.
    EXPECT_EQ(dispatch("*Tx2"), 10);
    EXPECT_EQ(engine.state.item.tax_level, '2');
    dispatch("*Tx2");
    EXPECT_EQ(engine.state.item.tax_level, ' ');
    // *Dsc: on with the key's name and its item kind, off again.
    dispatch("*Dsc25");
    EXPECT_EQ(std::string(engine.state.functions.discount_name, 8), "*Dsc25  ");
    EXPECT_EQ(engine.state.functions.discount_kind, 3);
    dispatch("*Dsc25");
    EXPECT_EQ(engine.state.functions.discount_marker, ' ');
    EXPECT_EQ(engine.state.functions.discount_kind, 0);
    // *CDx with a 0 or a letter leaves the slot.
    dispatch("*CD0");
    dispatch("*CDx");
    EXPECT_EQ(std::string(engine.state.functions.card_slot, 2), "  ");

    // *Dup, *LOr, *Gas refuse an open check; *Dup also a terminal without a previous order.
    put_line(1, "11001", "    4.95", '1');
    for (const char* name : {"*Dup", "*LOr", "*Gas"}) {
        bridge.clear_calls();
        engine.seams.log.clear();
        EXPECT_EQ(dispatch(name), 7) << name;
        EXPECT_EQ(boxes(), std::vector<std::string>{"Sorry-Order Now Open"}) << name;
        EXPECT_TRUE(seam_names().empty()) << name;
    }
    engine.state.check.line_count = 0;
    bridge.clear_calls();
    EXPECT_EQ(dispatch("*Dup"), 7);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Sorry-No Previous Or"});
    // With a previous order: reprinted once, twice with a check service level.
    struct Reprint {
        std::int16_t level;
        int copies;
    } reprints[] = {{0, 1}, {1, 2}};
    item_seams(engine).reprint_previous_order = [](Engine& e, std::int16_t mode, std::int16_t&) {
        e.seams.log.record("reprint_previous_order", {mode});
    };
    for (const auto& r : reprints) {
        engine.seams.log.clear();
        engine.state.facility.check_service_level = r.level;
        engine.state.functions.previous_order = 1;
        EXPECT_EQ(dispatch("*Dup"), 14);
        EXPECT_EQ(engine.seams.log.count("reprint_previous_order"), r.copies);
        EXPECT_EQ(args_of("reprint_previous_order"), std::vector<long>{2});
        EXPECT_EQ(engine.state.functions.order_flags[0], '8');
    }

    // *E86: on (11) and off (14, with the order flags) on an empty check; any lines turn it off (7).
    EXPECT_EQ(dispatch("*E86"), 11);
    EXPECT_EQ(engine.state.item.out_of_stock_edit, 1);
    EXPECT_EQ(dispatch("*E86"), 14);
    EXPECT_EQ(std::string(engine.state.functions.order_flags, 2), "71");
    dispatch("*E86");
    put_line(1, "11001", "    4.95", '1');
    EXPECT_EQ(dispatch("*E86"), 7);
    EXPECT_EQ(engine.state.item.out_of_stock_edit, 0);
}

TEST_F(SpecialFunctionTest, ReversalsNeedAManagerOrTheStreamDesk) {
    struct Case {
        std::int16_t level;
        std::int16_t desk_option;
        std::int16_t order_type;
        char marker;
        const char* shown;
    } cases[] = {
        {9, 0, 0, '1', "--Reversals Active--"},
        {0, 1, 5, '1', "--Reversals Active--"},
        {0, 1, 4, ' ', "MANAGER Options     "},
        {3, 0, 5, ' ', "MANAGER Options     "},
    };
    for (const auto& c : cases) {
        bridge.clear_calls();
        engine.state.modes.reversal = ' ';
        engine.state.order.employee_level = c.level;
        engine.state.facility.loaded.option_words[(230 - 150) / 2] = c.desk_option;
        engine.state.order.order_type = c.order_type;
        EXPECT_EQ(dispatch("*Rvs"), 10);
        EXPECT_EQ(engine.state.modes.reversal, c.marker);
        ASSERT_FALSE(bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1).empty());
        EXPECT_EQ(bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1).back().raw.substr(0, 20), c.shown);
    }
    // Set: the key turns it off with message 83.
    engine.state.order.employee_level = 9;
    dispatch("*Rvs");
    ASSERT_EQ(engine.state.modes.reversal, '1');
    dispatch("*Rvs");
    EXPECT_EQ(engine.state.modes.reversal, ' ');
    EXPECT_EQ(bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1).back().raw.substr(0, 20), "Reversals  OFF      ");
}

TEST_F(SpecialFunctionTest, UnitsFromTheEntryTheNameOrThePrompt) {
    struct Case {
        const char* typed;
        const char* name;
        const char* keys;
        std::int16_t units;
    } cases[] = {
        {"12          ", "*Tar", "", 12},
        {"            ", "*Tar 25", "", 25},
        // Neither: asked for ("Units"), the entry truncated.
        {"            ", "*Tar", "7.9\r", 7},
        // Cleared: the count stays.
        {"            ", "*Tar", "\x14", 1},
    };
    for (const auto& c : cases) {
        engine.state.functions.units_count = 1;
        std::memcpy(engine.state.keys.current_entry, c.typed, 12);
        engine.state.keys.long_entry_length = 0;
        bridge.type(c.keys);
        EXPECT_EQ(dispatch(c.name), 7) << c.name << c.keys;
        EXPECT_EQ(engine.state.functions.units_count, c.units) << c.name << c.keys;
    }
}

TEST_F(SpecialFunctionTest, StatusesPassedUpAndTheLoyaltyAndConversionLines) {
    item_seams(engine).authorize_fuel_pump = [](Engine&, double&, std::int16_t& status) { status = 6; };
    EXPECT_EQ(dispatch("*FCl"), 6);
    // A fuel authorization that must not start: done at once.
    engine.state.loop.order_key_result = 20;
    engine.seams.log.clear();
    EXPECT_EQ(dispatch("*FCl"), 1);
    engine.state.loop.order_key_result = 0;

    item_seams(engine).gift_card_request = [](Engine&, std::int16_t, std::int16_t& status) { status = 4; };
    EXPECT_EQ(dispatch("*Gif"), 4);
    EXPECT_EQ(engine.state.functions.gift_card_printed, 0);

    item_seams(engine).loyalty_card_key = [](Engine&, std::int16_t, double& amount) { amount = 2.5; };
    EXPECT_EQ(dispatch("*Loy"), 1);
    EXPECT_DOUBLE_EQ(amount_out, -2.5);
    EXPECT_EQ(std::string(engine.state.item.digits, 5), "80201");

    std::memcpy(engine.state.keys.current_entry, ";4000        ", 12);
    EXPECT_EQ(dispatch("*See"), 7);
    // A look-up program that picked no code (or could not be started): nothing to look up.
    std::memcpy(engine.state.keys.current_entry, "            ", 12);
    EXPECT_EQ(dispatch("*See"), 4);

    // The conversion line: nothing without a divisor; total 10.00 + 0.83 at 50 per 100.
    std::memset(engine.state.text.work_line, ' ', sizeof engine.state.text.work_line);
    EXPECT_EQ(dispatch("*Cnv"), 7);
    EXPECT_EQ(std::string(engine.state.text.work_line, 20), std::string(20, ' '));
    engine.state.facility.loaded.currency_divisor = 50;
    engine.state.check_totals.totals.SubTotal = 10.00;
    engine.state.check_totals.totals.TaxTotal = 0.83;
    dispatch("*Cnv");
    EXPECT_EQ(std::string(engine.state.text.work_line, 20), "   10.83 =>    21.66");

    // In the tender screen nothing is looked up.
    engine.state.order.tender_mode = 1;
    engine.seams.log.clear();
    EXPECT_EQ(dispatch("*Tim"), 1);
    EXPECT_TRUE(engine.seams.log.calls().empty());
}

}  // namespace
}  // namespace pos::engine
