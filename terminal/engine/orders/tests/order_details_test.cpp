// The bussed table's number, the customer names an operator keeps per open order, and the
// manager's option menu with its help menu, reached from the order number prompt's Function menu.
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/items/modifier_routines.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/order_peer.h"

namespace pos::engine {
namespace {

// The order peer, keeping the data of each report request (function 12).
class ReportingPeer : public testing::OrderPeer {
  public:
    std::vector<std::string> reports;
    std::uint16_t request1(std::uint16_t function, const void* data, std::uint16_t length, std::uint8_t* head,
                           std::uint8_t* reply) override {
        if (function == 12) reports.emplace_back(static_cast<const char*>(data), length);
        return OrderPeer::request1(function, data, length, head, reply);
    }
};

std::string report_request(std::uint16_t report, std::uint16_t sub_code) {
    std::string d(4, '\0');
    d[0] = static_cast<char>(report & 0xFF);
    d[1] = static_cast<char>(report >> 8);
    d[2] = static_cast<char>(sub_code & 0xFF);
    d[3] = static_cast<char>(sub_code >> 8);
    return d;
}

class OrderDetailsTest : public EngineTest {
  protected:
    OrderDetailsTest() {
        bridge.set_host(&peer);
        // An empty key queue lets time pass and then stops the order-open screen.
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_GET_INPUT_BYTE && b.keys_left() == 0) clock.advance_ms(1000);
        };
        check_seams(engine).stop_requested = [this](Engine&) { return bridge.keys_left() == 0; };
        set_message(893, "ENTER Bussed  TABLE#");
        // The option menu's texts of the preset page and the drawers: blank, as the program has them.
        set_message(203, "");
        set_message(205, "");
        employee("1045", 1, ' ');
        employee("9999", 9, '9');
    }

    void employee(const std::string& number, int cls, char level) {
        std::string data(234, '\0');
        data.replace(46 - 22, 6, "SMITH ");
        data[62 - 22] = level;
        data[74 - 22] = static_cast<char>(cls);
        data[84 - 22] = 1;  // clocked in
        peer.put("19" + number + "            0002", data, number == "1045" ? 5 : 6);
    }

    void table_service(int on) {
        engine.state.facility.loaded.option_words[(204 - 150) / 2] = static_cast<std::int16_t>(on);
    }

    bool keys_offered(const std::string& caption) const {
        for (const auto& k : bridge.calls_of(shell::REQ_LOAD_PROGRAM_KEYS))
            if (k.raw.find(caption) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> prompts() const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_3)) out.push_back(c.raw.substr(0, 30));
        return out;
    }

    ReportingPeer peer;
};

// Only 1-899 is a table: 0 and 900 are asked again; the table taken goes to the file server as
// its bus update (report 66 with 1000 + the table), with the range on the status line meanwhile.
TEST_F(OrderDetailsTest, TheBussedTableIsOneTo899AndGoesToTheServerAsTheBusUpdate) {
    struct Case {
        const char* name;
        int service;
        const char* keys;
        std::vector<std::string> reports;
        int prompts;
    } cases[] = {
        // Three digits fill the field: no Enter after them.
        {"0 and 900 refused, 899 taken", 1, "0\r900899", {report_request(66, 1899)}, 3},
        {"1 taken", 1, "1\r", {report_request(66, 1001)}, 1},
        {"CLEAR leaves", 1, "\x14", {}, 1},
        {"no table service", 0, "899\r", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table_service(c.service);
        peer.reports.clear();
        bridge.clear_calls();
        bridge.type(c.keys);
        enter_table_number(engine);
        EXPECT_EQ(peer.reports, c.reports);
        int asked = 0;
        for (const auto& p : prompts()) asked += p == "    ENTER Bussed  TABLE#      " ? 1 : 0;
        EXPECT_EQ(asked, c.prompts);
        const auto line4 = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_4);
        if (c.service == 1) {
            ASSERT_GE(line4.size(), 2u);
            EXPECT_EQ(line4.front().raw.substr(0, 49), "Table 1-899 Allowed,   Use ENTER or CLEAR to exit");
            EXPECT_EQ(line4.back().raw.substr(0, 49), std::string(49, ' '));
        }
        // The report number of the screens is left as it was.
        EXPECT_EQ(engine.state.reports.number, 0);
    }
}

// Key 29 at the sign-on wait is the table's entry on a terminal with table service.
TEST_F(OrderDetailsTest, TheSignOnWaitsTableKeyAsksTheBussedTable) {
    table_service(1);
    bridge.type("\x1d");
    bridge.type("12\r");
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    EXPECT_EQ(peer.reports, std::vector<std::string>{report_request(66, 1012)});
}

class CustomerNameTest : public OrderDetailsTest {
  protected:
    CustomerNameTest() {
        install_panel_routines(engine);  // the program load's: the entry hides the keyboard
        std::memcpy(engine.state.order.employee_number, "1001", 4);
        std::memset(engine.state.order.header, ' ', 128);
        std::memcpy(engine.state.order.header + 20, "000012", 6);
        std::uint8_t* image = engine.state.orders.employee;
        image[64] = '1';
        // The open-order list: table 5 open, a free slot, table 12 open, a closed table 7; the
        // rest free.
        const std::int16_t tables[] = {5, 0, 12, -7};
        for (int i = 0; i < 4; ++i) platform::put_i16(image + 152 + 2 * i, tables[i]);
    }
    static std::string names_of(const testing::RecordServer::Record& r) {
        return std::string(reinterpret_cast<const char*>(r.data()) + 22, 200);
    }
    const std::string key = "191001            0003";
};

TEST_F(CustomerNameTest, TheNameGoesBesideTheOrdersTableAndFreeSlotsAreBlanked) {
    std::string old;
    for (const char* n : {"AAAAAAAA", "BBBBBBBB", "CCCCCCCC", "DDDDDDDD"}) old += n;
    old.resize(200, 'E');
    struct Case {
        const char* name;
        bool names_on;
        bool stored;  // the name record exists
        const char* keys;
        std::string names;  // the record's 25 names afterwards; empty: no record
        const char* sent;   // request 537's text; empty: none
    } cases[] = {
        {"typed", true, true, "SMITH\r", "AAAAAAAA        SMITH   DDDDDDDD" + std::string(168, ' '),
         "000012SMITH   "},
        {"a new record", true, false, "SMITH\r", std::string(16, ' ') + "SMITH   " + std::string(176, ' '),
         "000012SMITH   "},
        {"eight characters fill the field", true, true, "JOHNSTON",
         "AAAAAAAA        JOHNSTONDDDDDDDD" + std::string(168, ' '), "000012JOHNSTON"},
        {"CLEAR", true, true, "\x14", "AAAAAAAA        CCCCCCCCDDDDDDDD" + std::string(168, ' '), ""},
        {"blanks only", true, true, "   \r", "AAAAAAAA        CCCCCCCCDDDDDDDD" + std::string(168, ' '), ""},
        {"names off", false, true, "SMITH\r", old, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer = ReportingPeer{};
        bridge.set_host(&peer);
        if (c.stored) peer.put(key, old + std::string(34, ' '), 40);
        engine.state.orders.employee[64] = c.names_on ? '1' : '0';
        bridge.clear_calls();
        bridge.type(c.keys);
        enter_customer_name(engine, 2);
        ASSERT_TRUE(peer.has(key));
        EXPECT_EQ(names_of(peer.record(key)), c.names);
        const auto sent = bridge.calls_of(shell::REQ_COPY_SERVER_OPEN_ORDERS);
        if (*c.sent) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].raw.substr(0, 14), c.sent);
            EXPECT_EQ(sent[0].count, 1001);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        if (!c.names_on) {
            EXPECT_EQ(peer.writes, 0);
            EXPECT_EQ(bridge.count(shell::REQ_TOP_FIELD_TEXT_3), 0);
        } else {
            EXPECT_EQ(prompts().front(), "nnnnnnnn   Enter Custmer Name ");
            // Letters come from the on-screen keyboard, shown for the name and hidden after it.
            EXPECT_EQ(bridge.count(shell::REQ_KEYBOARD_SHOW), 1);
            EXPECT_GE(bridge.count(shell::REQ_KEYBOARD_HIDE), 1);
        }
    }
}

// The sign-on's call (mode 1) asks nothing: it only blanks the names of the free slots.
TEST_F(CustomerNameTest, TheSignOnOnlyTidiesTheNames) {
    peer.put(key, std::string(234, 'Q'), 40);
    enter_customer_name(engine, 1);
    EXPECT_EQ(names_of(peer.record(key)),
              std::string(8, 'Q') + std::string(8, ' ') + std::string(16, 'Q') + std::string(168, ' '));
    EXPECT_EQ(bridge.count(shell::REQ_TOP_FIELD_TEXT_3), 0);
    EXPECT_EQ(bridge.count(shell::REQ_COPY_SERVER_OPEN_ORDERS), 0);
}

// The manager's Function menu choice 7 opens the option menu (function-key menu 5's keys); for
// anyone else it is nothing and the prompt comes again.
TEST_F(OrderDetailsTest, TheOptionMenuIsTheManagersChoiceSevenOfTheOrderPromptsFunctionMenu) {
    struct Case {
        const char* operator_number;
        bool menu;
        const char* keys;  // Function, 7, (in the option menu CLEAR: nothing chosen), an order
    } cases[] = {{"9999", true,
                  "\x02"
                  "7"
                  "\x14"
                  "12\r"},
                 {"1045", false,
                  "\x02"
                  "7"
                  "12\r"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operator_number);
        bridge.clear_calls();
        engine.seams.log.clear();
        bridge.type(c.operator_number);
        bridge.type(c.keys);
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        EXPECT_EQ(stop, 0);
        EXPECT_EQ(std::string(engine.state.order.header + 20, 6), "000012");
        EXPECT_EQ(keys_offered("Close~App"), c.menu);
        EXPECT_EQ(keys_offered("EmplyeeRpt"), c.menu);
        EXPECT_EQ(engine.seams.log.count("run_soft_key_menu"), c.menu ? 2 : 1);
    }
}

TEST_F(OrderDetailsTest, TheOptionMenusChoicesDoTheirWork) {
    set_message(32, "Constants Loading");
    engine.state.facility.loaded.own_preset_set = 1;
    install_modifier_routines(engine);  // the program load's: the tax exemption among them
    // The program load's parameter load is the installed routine's; here only its call counts.
    order_seams(engine).reload_facility_parameters = [](Engine& e) {
        e.seams.log.record("reload_facility_parameters", {});
    };
    engine.state.drawer.employees = {1001, 1002, 1003, 1004};
    // Choice 2: 51 (two digits fill the field) is refused, 3 is the terminal's preset page; the
    // items are loaded again.
    bridge.type(
        "9999\x02"
        "72"
        "51"
        "3\r");
    // Choice 3: drawer 1 becomes 1234, drawer 2 keeps its operator, CLEAR stops.
    bridge.type(
        "\x02"
        "73"
        "1234\r"
        "\r"
        "\x14");
    // Choice 4, the parameters again; choice 6, the items again; choice 7 the employee report;
    // choice 5 the back office (each left with CLEAR).
    bridge.type(
        "\x02"
        "74"
        "\x02"
        "76"
        "\x02"
        "77"
        "\x14"
        "\x02"
        "75"
        "\x14");
    // Choice 1: the order opened next goes without tax.
    bridge.type(
        "\x02"
        "71"
        "12\r");
    std::uint16_t stop = 9;
    const int item_requests_before = peer.requests_by_function[1];
    open_order_screen(engine, 0, stop);
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(engine.state.facility.loaded.own_preset_set, 3);
    const std::vector<std::int16_t> drawers = {1234, 1002, 1003, 1004};
    EXPECT_EQ(
        std::vector<std::int16_t>(engine.state.drawer.employees.begin(), engine.state.drawer.employees.end()),
        drawers);
    // The preset page's prompt with the page at column 26; the drawer lines and the drawers' prompt.
    const auto p = prompts();
    int page_prompts = 0;
    for (const auto& t : p) page_prompts += t.substr(0, 3) == "XX " && t.substr(26, 2) == "01" ? 1 : 0;
    EXPECT_EQ(page_prompts, 2);
    std::vector<std::string> lines;
    for (const auto& l : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) lines.push_back(l.text.substr(0, 20));
    const std::vector<std::string> expected_lines = {"      1001        1 ", "      1002        2 ",
                                                     "      1003        3 ", "      1004        4 "};
    ASSERT_EQ(lines.size(), 4u + 15u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), expected_lines);
    // Then the back office's first page, from its first line to its last.
    EXPECT_EQ(lines[4], "10 Change Time   ON ");
    EXPECT_EQ(lines[18], "17 ReleaseConcurrent");
    bool drawer_prompt = false;
    for (const auto& t : p) drawer_prompt = drawer_prompt || t == "xxxx        1001        1     ";
    EXPECT_TRUE(drawer_prompt);
    EXPECT_GT(peer.requests_by_function[1], item_requests_before);
    EXPECT_EQ(engine.seams.log.count("reload_facility_parameters"), 1);
    EXPECT_EQ(engine.seams.log.count("print_employee_report"), 1);
    EXPECT_EQ(engine.seams.log.count("run_back_office_menu"), 1);
    EXPECT_EQ(std::string(engine.state.order.header + 20, 6), "000012");
    EXPECT_EQ(engine.state.check_totals.tax_state, '2');
}

// Choice 10 closes the program: the screen ends with stop 1 and reads no key after it.
TEST_F(OrderDetailsTest, CloseAppEndsTheOrderOpenScreenWithStop) {
    bridge.type(
        "9999\x02"
        "7:"
        "12\r");
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    EXPECT_EQ(stop, 1);
    EXPECT_EQ(bridge.keys_left(), 3u);
}

// The help menu (choice 9): 19, 18, 17 open the main, terminal and recipe help when help is on,
// 29 the manager's when that is on; CLEAR closes the one open; another key ends the menu.
TEST_F(OrderDetailsTest, TheHelpMenuOpensAndClosesTheHelpFiles) {
    using shell::RequestCode;
    struct Case {
        const char* name;
        int help;
        int manager_help;
        std::vector<RequestCode> requests;
    } cases[] = {
        {"both on",
         1,
         1,
         {shell::REQ_HELP_MAIN_SHOW, shell::REQ_HELP_MAIN_CLOSE, shell::REQ_HELP_TERMINAL_SHOW,
          shell::REQ_HELP_TERMINAL_CLOSE, shell::REQ_HELP_RECIPE_SHOW, shell::REQ_HELP_RECIPE_CLOSE,
          shell::REQ_HELP_MANAGER_SHOW, shell::REQ_HELP_CLOSE_ALL}},
        {"help off", 0, 1, {}},
        {"manager help off",
         1,
         0,
         {shell::REQ_HELP_MAIN_SHOW, shell::REQ_HELP_MAIN_CLOSE, shell::REQ_HELP_TERMINAL_SHOW,
          shell::REQ_HELP_TERMINAL_CLOSE, shell::REQ_HELP_RECIPE_SHOW, shell::REQ_HELP_RECIPE_CLOSE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.orders.settings.help_enabled = static_cast<std::int16_t>(c.help);
        engine.state.orders.settings.manager_help_enabled = static_cast<std::int16_t>(c.manager_help);
        engine.state.orders.help_state = 0;
        bridge.clear_calls();
        // A help key that opens nothing ends the menu like any other key: what follows is then
        // the order number prompt's (a CLEAR signs off).
        bridge.type(
            "9999\x02"
            "79"
            "\x13\x14\x12\x14\x11\x14\x1d\x14"
            "A\x14");
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        std::vector<RequestCode> seen;
        for (const auto& call : bridge.calls())
            if (call.code >= shell::REQ_HELP_MAIN_SHOW && call.code <= shell::REQ_HELP_CLOSE_ALL)
                seen.push_back(call.code);
        EXPECT_EQ(seen, c.requests);
    }
}

}  // namespace
}  // namespace pos::engine
