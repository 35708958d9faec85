// The fuel pump key against the demo site's real TKV_FS and its pump list: the pump panel is the
// window side's (scripted here through the bridge: the command in the buffer, a key in the input
// queue); the requests go over the host link, and FUEL.QUE shows what the file server made of them.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/loop/main_loop.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"

namespace pos::engine {
namespace {

using testing::site_file;

const std::string kPanelKey = "\x07";
const std::string kClear = "\x14";
const std::string kSignOn = "1001";
const std::string kOrder12 = "12\r";
const std::string kSend = "\x08";
const std::string kFuelKey = "\xf0";  // the burgers page's row 1, column 6

class FuelPumpE2E : public testing::DemoSiteEngineTest {
  protected:
    void SetUp() override {
        start_site();
        std::memcpy(engine.state.order.employee_number, "1001", 4);
        engine.state.order.header[35] = '1';
        std::memcpy(engine.state.order.header + 117, "0042", 4);
        // Each start of the panel hands back the next command and its keys; with none left the
        // operator presses CLEAR.
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code != shell::REQ_FUEL_PANEL_START) return;
            if (commands.empty()) {
                b.type(kClear);
                return;
            }
            const auto [text, keys] = commands.front();
            commands.pop_front();
            b.put_bridge_text(text.c_str(), text.size() + 1);
            b.type(keys);
        };
    }

    // The fuel key as the special-function dispatch calls it.
    std::int16_t fuel_key() {
        double amount = 0;
        std::int16_t status = -1;
        item_seams(engine).authorize_fuel_pump(engine, amount, status);
        return status;
    }

    // Pump n's current sale entry in FUEL.QUE.
    std::string current_entry(int pump) {
        const std::string que = site_file(pos_dir, "FUEL.QUE");
        const std::size_t at = static_cast<std::size_t>(pump + 1021 - 1) * 128;
        return que.size() >= at + 128 ? que.substr(at, 128) : std::string();
    }

    std::string boxes() const { return texts_of(shell::REQ_MESSAGE_BOX); }
    std::string texts_of(shell::RequestCode code) const {
        std::string out;
        for (const auto& c : bridge.calls_of(code)) out += "[" + c.text + "]";
        return out;
    }
    std::string line_columns(int n, int from, int to) {
        char line[128];
        engine.state.tables.read(Role::kCheckLines, n, line);
        return std::string(line + from - 1, static_cast<std::size_t>(to - from + 1));
    }

    std::deque<std::pair<std::string, std::string>> commands;
};

TEST_F(FuelPumpE2E, TypedAmountsWithinTheLimitsOpenThePumpsSaleEntry) {
    ASSERT_EQ(current_entry(11).substr(0, 22), std::string(22, ' '));
    struct Case {
        int pump;
        const char* typed;
        std::uint16_t yes_no;
        std::int16_t status;
        const char* key;  // the pump's current entry afterwards ("" still free)
        const char* box;
    } cases[] = {
        {11, "500.00\r", 0, 4, "", "[ Authorization limited is $500 per Trans]"},
        {12, "499.99\r", 6, 4, "2001230499991001010042", ""},
        {13, "100.00\r", 6, 4, "2001330100001001010042", ""},
        {14, "0.50\r", 0, 19, "", "[Authorizing LESS than $.50 is Disallowed]"},
        {15, "0.51\r", 0, 4, "2001530000511001010042", ""},
    };
    int lines = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        bridge.clear_calls();
        if (c.yes_no) bridge.answer(shell::REQ_ASK_YES_NO, c.yes_no);
        char command[8];
        std::snprintf(command, sizeof command, "M%03d000", c.pump);
        commands = {{command, kPanelKey + c.typed}};
        EXPECT_EQ(fuel_key(), c.status);
        EXPECT_EQ(boxes(), c.box);
        const std::string entry = current_entry(c.pump);
        ASSERT_EQ(entry.size(), 128u);
        EXPECT_EQ(entry.substr(0, 22), *c.key ? std::string(c.key) : std::string(22, ' '));
        if (*c.key) ++lines;
        EXPECT_EQ(engine.state.check.line_count, lines);
    }
}

TEST_F(FuelPumpE2E, APrepayIsASaleLineAndItsCompletionComesBackOnceForItsPump) {
    // The prepay of pump 5: its key opens the pump's sale entry, and the sale line is written.
    commands = {{"B005A", kPanelKey + "25.00\r"}};
    ASSERT_EQ(fuel_key(), 4);
    EXPECT_EQ(current_entry(5).substr(0, 22), "2000520025001001010042");
    ASSERT_EQ(engine.state.check.line_count, 1);
    EXPECT_EQ(line_columns(1, 27, 45), "1 1e92101 PPayFuel ");
    EXPECT_EQ(line_columns(1, 46, 48), "005");  // entry offset 19
    EXPECT_EQ(line_columns(1, 83, 90), "   25.00");

    // The pump controller reports the sale done (a whole sale entry, mode 1): sequence 015, 23.45
    // by operator 1001.
    std::uint8_t done[130];
    std::memset(done, ' ', sizeof done);
    platform::put_u16(done, 1);
    std::memcpy(done + 2, "2000520025001001010042", 22);
    std::memcpy(done + 2 + 35, "015", 3);
    std::memcpy(done + 2 + 39, "002345", 6);
    std::memcpy(done + 2 + 45, "1001", 4);
    done[2 + 77] = 'F';
    done[2 + 126] = '\r';
    done[2 + 127] = '\n';
    std::uint8_t head[8] = {};
    std::uint8_t reply[300] = {};
    ASSERT_TRUE(host_succeeded(bridge.bios_host_request(2, done, sizeof done, head, reply)));
    ASSERT_EQ(platform::get_u16(head + 1), 1);

    // A transaction query of a pump with no completed sale is not a sale: message 37.
    bridge.clear_calls();
    commands = {{"T006B 23.45", kPanelKey}};
    EXPECT_EQ(fuel_key(), 19);
    EXPECT_EQ(boxes().size(), 22u);  // one box of message 37
    EXPECT_EQ(engine.state.check.line_count, 1);

    // The sale amount of pump 5: the completed prepay, rebuilt in the entry.
    bridge.clear_calls();
    commands = {{"T005B 23.45", kPanelKey}};
    ASSERT_EQ(fuel_key(), 5);
    const std::string entry(engine.state.item.entry, 64);
    EXPECT_EQ(entry.substr(0, 19), "1 1e92101 PPayFuel ");
    EXPECT_EQ(entry.substr(19, 3), "005");
    EXPECT_EQ(entry.substr(56, 8), "   23.45");
    std::int16_t written = 1;
    add_check_line(engine, written);
    ASSERT_EQ(written, 0);
    ASSERT_EQ(engine.state.check.line_count, 2);

    // Asked again, the completed prepay is already on the check.
    bridge.clear_calls();
    commands = {{"T005B 23.45", kPanelKey}};
    EXPECT_EQ(fuel_key(), 19);
    EXPECT_EQ(boxes(), "[Duplicate FUEL item ]");
    EXPECT_EQ(engine.state.check.line_count, 2);
}

TEST_F(FuelPumpE2E, AnAuthorizedPumpIsOpenUntilItsSaleIsDone) {
    commands = {{"A003A", kPanelKey}};
    EXPECT_EQ(fuel_key(), 19);
    EXPECT_EQ(current_entry(3).substr(0, 22), "2000310000001001010042");
    // A second authorization of the open pump is refused by the pump list: message 37.
    bridge.clear_calls();
    commands = {{"P003A001000", kPanelKey}};
    EXPECT_EQ(fuel_key(), 19);
    EXPECT_EQ(boxes().size(), 22u);
    EXPECT_EQ(current_entry(3).substr(0, 22), "2000310000001001010042");
    EXPECT_EQ(engine.state.check.line_count, 0);
}

// The fuel key of the demo's burgers page on the order screen, as a person touches it: the
// prepay's line is on the order, and the order sent with it reaches the server.
TEST_F(FuelPumpE2E, TheDemosFuelKeyRingsAPrepayOnTheOrderAndItIsSent) {
    engine.state.presets.half = 0;
    std::deque<std::string> steps = {kSignOn, kOrder12, kFuelKey, kSend};
    commands = {{"B007A", kPanelKey + "20.00\r"}};
    const auto panel = bridge.on_request;
    std::size_t next = 0;
    int idle_reads = 0;
    bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        panel(b, c);
        if (c.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() != 0 || steps.empty()) return;
        if (++idle_reads < 5) return;
        idle_reads = 0;
        b.type(steps.front());
        steps.pop_front();
        ++next;
    };
    bridge.stop_after_empty_reads(400);
    EXPECT_THROW(run_main_loop(engine), shell::engine_abort);
    bridge.on_request = nullptr;
    ASSERT_EQ(next, 4u);
    EXPECT_EQ(bridge.count(shell::REQ_FUEL_PANEL_START), 1);
    EXPECT_EQ(current_entry(7).substr(0, 16), "2000720020001001");

    // The order's lines in ORDER.QUE: the prepay among them, pump 7 at entry offset 19.
    const std::string que = site_file(pos_dir, "ORDER.QUE");
    int found = 0;
    for (std::size_t at = 128; at + 128 <= que.size(); at += 128) {
        const std::string r = que.substr(at, 128);
        if (r.compare(36, 8, "PPayFuel") != 0) continue;
        ++found;
        EXPECT_EQ(r.substr(30, 5), "92101");
        EXPECT_EQ(r.substr(45, 3), "007");
        EXPECT_EQ(r.substr(82, 8), "   20.00");
    }
    EXPECT_EQ(found, 1);
}

// A customer prepays his fuel at the counter: CASH PrePay of 100.00 for pump 1, then $20 PrePay
// for pump 2, and hands over 150.00. He owes 120.00 and gets 30.00 back; both prepays are on the
// check and in the posted order as prepay lines ("92101") that he pays, not as cash paid to him.
TEST_F(FuelPumpE2E, TwoPrepaysAreOwedByTheCustomerAndCashPaysThem) {
    engine.state.presets.half = 0;
    const std::string kTotal = "\x12";
    const std::string kCash = "\x07";
    std::deque<std::string> steps = {kSignOn, kOrder12, kFuelKey, kFuelKey, kTotal, "15000", kCash};
    bridge.answer(shell::REQ_ASK_YES_NO, 6);  // "Verify Large Amount " for the 100.00: Yes
    commands = {{"M001A", kPanelKey + "100.00\r"}, {"P002A002000", kPanelKey}};
    const auto panel = bridge.on_request;
    int idle_reads = 0;
    bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        panel(b, c);
        if (c.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() != 0 || steps.empty()) return;
        if (++idle_reads < 5) return;
        idle_reads = 0;
        b.type(steps.front());
        steps.pop_front();
    };
    bridge.stop_after_empty_reads(400);
    EXPECT_THROW(run_main_loop(engine), shell::engine_abort);
    bridge.on_request = nullptr;
    ASSERT_TRUE(steps.empty());
    EXPECT_EQ(current_entry(1).substr(0, 12), "200013010000");
    EXPECT_EQ(current_entry(2).substr(0, 12), "200023002000");

    // What the cashier sees: 100.00 + 20.00 due, 150.00 - 120.00 back.
    const std::string line1 = texts_of(shell::REQ_TOP_FIELD_TEXT_1);
    EXPECT_NE(line1.find("Balance Due   120.00"), std::string::npos) << line1;
    EXPECT_NE(line1.find("Cash CHANGE    30.00"), std::string::npos) << line1;

    // The posted order: two prepay lines the customer owes (amount signed) and his cash.
    const std::string que = site_file(pos_dir, "ORDER.QUE");
    std::vector<std::string> lines;
    std::string header;
    for (std::size_t at = 128; at + 128 <= que.size(); at += 128) {
        if (que.compare(at + 20, 6, "000012") != 0) continue;
        if (que[at + 8] == '0') header = que.substr(at, 128);
        if (que[at + 8] == '1') lines.push_back(que.substr(at, 128));
    }
    ASSERT_EQ(lines.size(), 3u);
    // Each line by its text and pump (the tender screen orders the lines its own way).
    struct Want {
        const char* text;
        const char* pump;
        const char* code;
        const char* amount;
    } wants[] = {
        {"PPayFuel", "001", "92101", "-100.00"},
        {"PPayFuel", "002", "92101", "-20.00"},
        {"Cash    ", "   ", "91101", "150.00"},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(std::string(w.text) + w.pump);
        int found = 0;
        for (const std::string& l : lines) {
            if (l.compare(36, 8, w.text) != 0 || l.compare(45, 3, w.pump) != 0) continue;
            ++found;
            EXPECT_EQ(l.substr(30, 5), w.code);
            const std::string amount = l.substr(69, 8);
            EXPECT_EQ(amount.substr(amount.find_first_not_of(' ')), w.amount);
        }
        EXPECT_EQ(found, 1);
    }
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(header[39], '1');                    // closed
    EXPECT_EQ(header.substr(69, 8), "   30.00");  // the change given
}

}  // namespace
}  // namespace pos::engine
