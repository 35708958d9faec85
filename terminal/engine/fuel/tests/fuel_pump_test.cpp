// The fuel pump key against a scripted pump panel and a scripted pump list: the limits on the
// amounts, the request's key, what a reply makes of the command (a sale line, a completed prepay,
// a duplicate, nothing), failed sends, and the key reached from the special-function dispatch.
#include "terminal/engine/fuel/fuel_pump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/items/special_functions.h"
#include "terminal/engine/testsupport/fake_host.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

const std::string kClearTyped = "\x14";
// The key the panel sends with a command (any but CLEAR and the link-lost key).
const std::string kPanelKey = "\x07";
const std::string kLinkLost = "\x60";

// The pump list as the file server answers it: every request kept (mode word and key), each
// answered by the next scripted reply (status word and sale entry), "nothing changed" after.
class PumpList : public testing::ScriptHost {
  public:
    struct Reply {
        std::uint16_t result = 1;  // the bridge's: 0 the send failed
        std::uint16_t status = 2;
        std::string entry;  // the 128-byte sale entry, blank padded
    };
    // A send the bridge reports failed: no status and no entry reach the engine.
    static Reply failed_send() {
        Reply r;
        r.result = 0;
        return r;
    }
    struct Request {
        std::uint16_t function;
        std::uint16_t mode;
        std::string key;
        std::uint16_t length;
    };

    PumpList() {
        type1 = [this](std::uint16_t function, const std::uint8_t* data, std::uint16_t length,
                       std::uint8_t* head, std::uint8_t* reply) -> std::uint16_t {
            sent.push_back({function, platform::get_u16(data),
                            std::string(reinterpret_cast<const char*>(data) + 2, 22), length});
            Reply r;
            if (!replies.empty()) {
                r = replies.front();
                replies.pop_front();
            }
            if (r.result == 0) return 0;
            head[0] = 2;
            platform::put_u16(head + 1, r.status);
            platform::put_u16(head + 3, r.entry.empty() ? 6 : 133);
            std::string entry = r.entry;
            entry.resize(128, ' ');
            std::memcpy(reply, entry.data(), 128);
            return 1;
        };
    }

    std::deque<Reply> replies;
    std::vector<Request> sent;
};

// A completed sale entry for the pump: the key that opened it, the sequence value at 35, the
// amount in cents at 39 and the operator at 45.
std::string completed_entry(const std::string& pump, const std::string& sequence, const std::string& cents,
                            const std::string& op) {
    std::string e(128, ' ');
    e.replace(0, 22, "20" + pump + "2001000" + "0123" + "01AB12");
    e.replace(35, 3, sequence);
    e.replace(39, 6, cents);
    e.replace(45, 4, op);
    return e;
}

class FuelPumpTest : public ItemRoadTest {
  protected:
    FuelPumpTest() {
        bridge.set_host(&pumps);
        engine.state.order.header[35] = '1';
        std::memcpy(engine.state.order.header + 117, "AB12", 4);
        set_message(37, "Pump not answering  ");
        set_message(229, "Duplicate FUEL item");
        set_message(236, "1 1e91101 PPayFuel  ");
        // Each start of the panel hands back the next command and the key that came with it
        // (with what the operator types after it); with none left the operator presses CLEAR.
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code != shell::REQ_FUEL_PANEL_START) return;
            if (commands.empty()) {
                b.type(kClearTyped);
                return;
            }
            const auto [text, keys] = commands.front();
            commands.pop_front();
            b.put_bridge_text(text.c_str(), text.size() + 1);
            b.type(keys);
        };
    }

    std::int16_t run(double amount_in = 0) {
        double amount = amount_in;
        std::int16_t status = -1;
        authorize_fuel_pump_run(engine, amount, status);
        amount_out = amount;
        return status;
    }

    std::string boxes() const { return texts_of(shell::REQ_MESSAGE_BOX); }
    int panel_stops() const { return bridge.count(shell::REQ_FUEL_PANEL_STOP); }

    PumpList pumps;
    std::deque<std::pair<std::string, std::string>> commands;  // command text, keys
    double amount_out = 0;
};

TEST_F(FuelPumpTest, TypedAmountsAreCentsAsTypedWithinTheLimits) {
    struct Case {
        const char* typed;     // after the 'M' command of pump 004
        std::uint16_t yes_no;  // the answer to "Verify Large Amount "
        std::int16_t status;
        const char* key_amount;  // "" when no request went out
        const char* box;         // the box shown, "" none
        bool line;               // a sale line was written
    } cases[] = {
        {"500.00\r", 0, 4, "", "[ Authorization limited is $500 per Trans]", false},
        {"499.99\r", 6, 4, "049999", "", true},
        {"100.00\r", 6, 4, "010000", "", true},
        {"100.00\r", 7, 19, "", "", false},
        {"99.99\r", 0, 4, "009999", "", true},
        {"0.50\r", 0, 19, "", "[Authorizing LESS than $.50 is Disallowed]", false},
        {"0.51\r", 0, 4, "000051", "", true},
        // Digits alone are cents as typed: 500 is five dollars, 7 is seven cents; with a point,
        // dollars and cents.
        {"500\r", 0, 4, "000500", "", true},
        {"7\r", 0, 19, "", "[Authorizing LESS than $.50 is Disallowed]", false},
        {"0\r", 0, 19, "", "[Authorizing LESS than $.50 is Disallowed]", false},
        {"12.3\r", 0, 4, "001230", "", true},
        {"\r", 0, 19, "", "[Repeat Authorizing ERROR----Try Again---]", false},
        // Digits and one point, two decimals at most: asked again.
        {"1.2.3\r0.75\r", 0, 4, "000075", "", true},
        {"1.234\r0.75\r", 0, 4, "000075", "", true},
        // A comma or a letter is no amount either: the field refuses the letter; the comma leaves
        // the 12 typed before it unconfirmed and the amount is asked again.
        {"12,0.75\r", 0, 4, "000075", "", true},
        {"1a23\r", 0, 4, "000123", "", true},
        // CLEAR at the prompt ends without a word.
        {"12\x14\x14", 0, 19, "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        engine.state.check.line_count = 0;
        pumps.sent.clear();
        pumps.replies = {{1, 1, ""}};
        bridge.clear_calls();
        if (c.yes_no) bridge.answer(shell::REQ_ASK_YES_NO, c.yes_no);
        commands = {{"M004A", kPanelKey + c.typed}};
        EXPECT_EQ(run(), c.status);
        EXPECT_EQ(boxes(), c.box);
        EXPECT_EQ(bridge.count(shell::REQ_ASK_YES_NO), c.yes_no ? 1 : 0);
        if (*c.key_amount) {
            ASSERT_EQ(pumps.sent.size(), 1u);
            EXPECT_EQ(pumps.sent[0].key.substr(6, 6), c.key_amount);
        } else {
            EXPECT_TRUE(pumps.sent.empty());
        }
        EXPECT_EQ(line_count(), c.line ? 1 : 0);
        // The panel is stopped whenever the key ends.
        EXPECT_GE(panel_stops(), 1);
        EXPECT_EQ(engine.state.fuel.state, 0);
    }
}

TEST_F(FuelPumpTest, APrepayGoesOutAsItsKeyAndComesBackAsASaleLine) {
    TestItem fuel("92101", "PPayFuel", 0);
    fuel.group = 77;
    add_item(TestItem("11001", "BURGER", 495));
    add_item(fuel);
    commands = {{"B007A", kPanelKey + "25.00\r"}};
    pumps.replies = {{1, 1, ""}};
    EXPECT_EQ(run(), 4);
    ASSERT_EQ(pumps.sent.size(), 1u);
    EXPECT_EQ(pumps.sent[0].function, 2);
    EXPECT_EQ(pumps.sent[0].length, 24);
    EXPECT_EQ(pumps.sent[0].mode, 5);
    EXPECT_EQ(pumps.sent[0].key, "200072002500012301AB12");
    EXPECT_DOUBLE_EQ(amount_out, 25.0);
    // "Pump# xxx aaaa.cc   " on line 1.
    EXPECT_NE(texts_of(shell::REQ_TOP_FIELD_TEXT_1).find("Pump# 007   25.00   "), std::string::npos);

    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 27, 45), "1 1e92101 PPayFuel ");  // message 236, '2' at entry offset 5
    EXPECT_EQ(columns(1, 46, 48), "007");                  // entry offset 19
    EXPECT_EQ(columns(1, 70, 77), "  -25.00");             // entry offset 43: owed by the customer
    EXPECT_EQ(columns(1, 79, 79), "0");                    // entry offset 52
    EXPECT_EQ(columns(1, 80, 80), "h");                    // a prepay line
    EXPECT_EQ(columns(1, 83, 90), "   25.00");             // entry offset 56
    EXPECT_EQ(columns(1, 99, 102), "0077");                // the fuel code's group
    EXPECT_EQ(panel_stops(), 1);
}

TEST_F(FuelPumpTest, APresetTakesThePanelsAmountAsItComes) {
    // The limits are on typed amounts: the panel's preset goes out unchecked.
    commands = {{"P012A060000", kPanelKey}};
    pumps.replies = {{1, 2, ""}};
    EXPECT_EQ(run(), 19);
    ASSERT_EQ(pumps.sent.size(), 1u);
    EXPECT_EQ(pumps.sent[0].key.substr(0, 12), "200123060000");
    EXPECT_EQ(bridge.count(shell::REQ_ASK_YES_NO), 0);
    // Not taken by the pump list: message 37, and the next command (CLEAR) ended the key.
    EXPECT_EQ(boxes(), "[Pump not answering  ]");
    EXPECT_EQ(line_count(), 0);

    // An amount that is not one (the six places hold more than digits) does not go out.
    bridge.clear_calls();
    pumps.sent.clear();
    commands = {{"P012A12x456", kPanelKey}};
    EXPECT_EQ(run(), 4);
    EXPECT_TRUE(pumps.sent.empty());
    EXPECT_EQ(boxes(), "[ Authorization limited is $500 per Trans]");
    EXPECT_EQ(panel_stops(), 1);
}

// The panel's prepay of a set amount ($40) presets the pump; its line is a prepay's, owed by the
// customer.
TEST_F(FuelPumpTest, ASaleLineOfAFuelCodeNotInTheIndexCarriesGroupZeroAndThePresetDigit) {
    commands = {{"P012A004000", kPanelKey}};
    pumps.replies = {{1, 1, ""}};
    EXPECT_EQ(run(), 4);
    ASSERT_EQ(pumps.sent.size(), 1u);
    EXPECT_EQ(pumps.sent[0].key.substr(0, 12), "200123004000");
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 27, 45), "1 1e92101 PPayFuel ");
    EXPECT_EQ(columns(1, 70, 77), "  -40.00");
    EXPECT_EQ(columns(1, 80, 80), "h");
    EXPECT_EQ(columns(1, 46, 48), "012");
    EXPECT_EQ(columns(1, 99, 102), "0000");
}

TEST_F(FuelPumpTest, CommandsThatOnlyChangeThePumpGoBackToThePanel) {
    struct Case {
        const char* command;
        std::uint16_t mode;
        const char* key_start;  // "20" + pump + digit + amount
    } cases[] = {
        {"A003A", 5, "200031000000"},
        {"C003A", 7, "200030000000"},
        {"S003A", 8, "200030000000"},
        {"R003A", 9, "200030000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        pumps.sent.clear();
        bridge.clear_calls();
        pumps.replies = {{1, 1, ""}};
        commands = {{c.command, kPanelKey}};
        EXPECT_EQ(run(), 19);
        ASSERT_EQ(pumps.sent.size(), 1u);
        EXPECT_EQ(pumps.sent[0].mode, c.mode);
        EXPECT_EQ(pumps.sent[0].key.substr(0, 12), c.key_start);
        // The panel was started again for the next command; CLEAR there ended the key.
        EXPECT_EQ(bridge.count(shell::REQ_FUEL_PANEL_START), 2);
        EXPECT_EQ(boxes(), "");
        EXPECT_EQ(line_count(), 0);
    }
}

// The panel's sale amount names the pump after its row digit ("T103A" row A, "T003B" row B of
// pump 3) and carries the amount touched.
TEST_F(FuelPumpTest, ASaleAmountIsTheCompletedSaleOfItsPumpAndAmount) {
    struct Case {
        const char* name;
        const char* command;
        std::string entry;
        std::int16_t status;
        const char* key_start;
    } cases[] = {
        {"another pump", "T003B 12.34", completed_entry("004", "015", "001234", "0456"), 19, "200036001234"},
        {"another amount", "T003B 12.34", completed_entry("003", "015", "001235", "0456"), 19,
         "200036001234"},
        {"its own, row B", "T003B 12.34", completed_entry("003", "015", "001234", "0456"), 5, "200036001234"},
        {"its own, row A", "T103A 12.34", completed_entry("003", "016", "001234", "0456"), 5, "200036001234"},
        {"pump 12, row A", "T112A 12.34", completed_entry("012", "016", "001234", "0456"), 5, "200126001234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pumps.sent.clear();
        bridge.clear_calls();
        engine.state.fuel = FuelState{};
        pumps.replies = {{1, 3, c.entry}};
        commands = {{c.command, kPanelKey}};
        EXPECT_EQ(run(), c.status);
        ASSERT_EQ(pumps.sent.size(), 1u);
        EXPECT_EQ(pumps.sent[0].mode, 6);
        EXPECT_EQ(pumps.sent[0].key.substr(0, 12), c.key_start);
        if (c.status == 19) {
            // Not a sale: message 37, and the panel asked again.
            EXPECT_EQ(boxes(), "[Pump not answering  ]");
            EXPECT_EQ(bridge.count(shell::REQ_FUEL_PANEL_START), 2);
            continue;
        }
        const std::string entry(engine.state.item.entry, 64);
        EXPECT_EQ(entry.substr(0, 19), "1 1e92101 PPayFuel ");
        EXPECT_EQ(entry.substr(19, 3), c.entry.substr(2, 3));
        EXPECT_EQ(entry.substr(23, 4), "0456");  // the reply's operator
        EXPECT_EQ(entry.substr(43, 8), "   12.34");
        EXPECT_EQ(entry.substr(56, 8), "   12.34");
        EXPECT_DOUBLE_EQ(amount_out, 12.34);
        EXPECT_EQ(line_count(), 0);
    }
}

TEST_F(FuelPumpTest, ACompletedPrepayAlreadyOnTheCheckIsADuplicate) {
    const std::string done = completed_entry("003", "015", "001234", "0456");
    pumps.replies = {{1, 3, done}};
    commands = {{"T003B 12.34", kPanelKey}};
    ASSERT_EQ(run(), 5);
    std::int16_t written = 1;
    add_check_line(engine, written);
    ASSERT_EQ(written, 0);
    ASSERT_EQ(line_count(), 1);

    bridge.clear_calls();
    pumps.replies = {{1, 3, done}};
    commands = {{"T003B 12.34", kPanelKey}};
    EXPECT_EQ(run(), 19);
    EXPECT_EQ(boxes(), "[Duplicate FUEL item ]");
    // The next command was awaited.
    EXPECT_EQ(bridge.count(shell::REQ_FUEL_PANEL_START), 2);
    EXPECT_EQ(line_count(), 1);

    // The same sale voided on the check comes again.
    char line[128];
    engine.state.tables.read(Role::kCheckLines, 1, line);
    line[29] = 'V';
    engine.state.tables.write(Role::kCheckLines, 1, line);
    pumps.replies = {{1, 3, done}};
    commands = {{"T003B 12.34", kPanelKey}};
    EXPECT_EQ(run(), 5);
}

TEST_F(FuelPumpTest, ARefusedOrUnansweredRequestShowsMessage37) {
    // Three failed sends: message 37, and the panel goes on (not stopped).
    pumps.replies = {PumpList::failed_send(), PumpList::failed_send(), PumpList::failed_send()};
    commands = {{"M004A", kPanelKey + "20.00\r"}};
    EXPECT_EQ(run(), 7);
    EXPECT_EQ(pumps.sent.size(), 3u);
    EXPECT_EQ(boxes(), "[Pump not answering  ]");
    EXPECT_EQ(line_count(), 0);

    // Two failures, then the pump list refuses (nothing changed): message 37, the next command.
    bridge.clear_calls();
    pumps.sent.clear();
    pumps.replies = {PumpList::failed_send(), PumpList::failed_send(), {1, 2, ""}};
    commands = {{"P004A002000", kPanelKey}};
    EXPECT_EQ(run(), 19);
    EXPECT_EQ(pumps.sent.size(), 3u);
    EXPECT_EQ(boxes(), "[Pump not answering  ]");
    EXPECT_EQ(line_count(), 0);
    EXPECT_EQ(panel_stops(), 1);
}

// The panel writes its command when the cashier touches a pump, long after it was started: the
// command is in the buffer when its key is read, not when the panel starts.
TEST_F(FuelPumpTest, TheCommandIsReadWhenItsKeyComesNotWhenThePanelStarts) {
    bool started = false;
    bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code == shell::REQ_FUEL_PANEL_START) {
            if (started) {
                b.type(kClearTyped);
                return;
            }
            started = true;
            b.type(kPanelKey);
        } else if (c.code == shell::REQ_GET_INPUT_BYTE && started && pumps.sent.empty()) {
            const std::string text = "P003A002000";
            b.put_bridge_text(text.c_str(), text.size() + 1);
        }
    };
    pumps.replies = {{1, 1, ""}};
    EXPECT_EQ(run(), 4);
    ASSERT_EQ(pumps.sent.size(), 1u);
    EXPECT_EQ(pumps.sent[0].key.substr(0, 12), "200033002000");
    EXPECT_DOUBLE_EQ(amount_out, 20.0);
}

TEST_F(FuelPumpTest, TheLinkLostKeyOrClearEndsThePanelAndTheFuelStateComesBack) {
    for (const std::string& key : {kLinkLost, kClearTyped}) {
        bridge.clear_calls();
        engine.state.fuel.state = 9;
        commands = {{"A001A", key}};
        EXPECT_EQ(run(), 19);
        EXPECT_TRUE(pumps.sent.empty());
        EXPECT_EQ(panel_stops(), 1);
        EXPECT_EQ(engine.state.fuel.state, 9);
    }
    // A panel that hands back no command (the window side has none yet): asked again.
    bridge.clear_calls();
    commands = {{"", kPanelKey}};
    EXPECT_EQ(run(), 19);
    EXPECT_EQ(bridge.count(shell::REQ_FUEL_PANEL_START), 2);
    EXPECT_TRUE(pumps.sent.empty());
}

// The fuel key on the order screen: a function item "*Fue" reaches the key through the
// special-function dispatch, and the line it writes is the check's.
TEST_F(FuelPumpTest, TheFuelFunctionItemRunsThePanelAndItsSaleLineIsOnTheCheck) {
    TestItem key("11020", "*Fue", 0);
    add_item(key, 1);
    commands = {{"B002A", kPanelKey + "30.00\r"}};
    pumps.replies = {{1, 1, ""}};
    ring(preset(1));
    ASSERT_EQ(pumps.sent.size(), 1u);
    EXPECT_EQ(pumps.sent[0].key.substr(0, 12), "200022003000");
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 27, 45), "1 1e92101 PPayFuel ");
    EXPECT_EQ(columns(1, 83, 90), "   30.00");
}

// A completed prepay from the fuel function item: item entry writes the rebuilt entry as the
// check's line, under the fuel code.
TEST_F(FuelPumpTest, ACompletedPrepayFromTheFuelFunctionItemIsWrittenAsTheChecksLine) {
    TestItem key("11020", "*Fue", 0);
    add_item(key, 1);
    commands = {{"T003B 12.34", kPanelKey}};
    pumps.replies = {{1, 3, completed_entry("003", "015", "001234", "0456")}};
    ring(preset(1));
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 27, 45), "1 1e92101 PPayFuel ");
    EXPECT_EQ(columns(1, 46, 48), "003");
    EXPECT_EQ(columns(1, 83, 90), "   12.34");
}

}  // namespace
}  // namespace pos::engine
