// The order's lines from the server beyond the pending-lines fetch: the split-check choices
// after the lines came, the empty check's notice, and an order being rebuilt from the server's
// transaction messages with its refusals.
#include "terminal/engine/server/server_order_lines.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/server/server_seams.h"
#include "terminal/engine/testsupport/fake_host.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

// One scripted reply. The defaults describe an intact message; the cases below send a length of 90
// instead of 134 to make a torn one.
struct Message {
    std::uint8_t irc = 0;
    std::int16_t number = 0;
    std::uint16_t length = 134;
    std::string text;
};

// A file server that answers function 5 with the order's first line and sends the rest after.
struct TransferHost {
    // The bridge is given this host directly, and its two handlers share the script through
    // `next`.
    testing::ScriptHost host;
    std::vector<Message> messages;  // [0] is the reply to the request
    // Index of the next message to hand out, shared by the request and receive handlers.
    std::size_t next = 0;
    std::vector<std::vector<std::uint8_t>> requests;

    static void put(const Message& m, std::uint8_t* head, std::uint8_t* reply) {
        testing::put_transaction_message(head, reply, m.irc, m.number, m.length, m.text);
    }

    TransferHost() {
        // The handlers capture `this`, so the object must stay where it was constructed: a copy's
        // handlers would still read the original's script.
        host.type1 = [this](std::uint16_t function, const std::uint8_t* data, std::uint16_t length,
                            std::uint8_t* head, std::uint8_t* reply) -> std::uint16_t {
            // Other functions get 0 and are not recorded, so `requests` counts function 5 alone.
            if (function != 5) return 0;
            requests.emplace_back(data, data + length);
            // Each request replays the script from its start, so one script can serve several
            // requests.
            next = 0;
            if (messages.empty()) return 0xFFFE;
            put(messages[next++], head, reply);
            return 1;
        };
        host.receive = [this](std::uint8_t* head, std::uint8_t* reply) -> std::uint16_t {
            // A script that has run out answers 0xFFFF instead of reading past its last message.
            if (next >= messages.size()) return 0xFFFF;
            put(messages[next++], head, reply);
            return 1;
        };
    }
};

// A 128-byte line record, blank but for a few fields. The item goes in at offset 30, which
// `columns` reads back as 31 to 35 because it counts from 1.
std::string order_line(const std::string& item) {
    std::string line(128, ' ');
    line.replace(0, 4, "0001");
    line[8] = '1';
    line.replace(20, 6, "000777");
    line.replace(30, 5, item);
    return line;
}

class ServerOrderLinesTest : public ItemRoadTest {
  protected:
    ServerOrderLinesTest() {
        bridge.set_host(&server.host);
        bridge.stop_after_empty_reads(200);
        // Choices are consumed in order, and an exhausted queue answers 0. That choice leaves the
        // menu, so a short script cannot keep the routine asking.
        engine.seams.run_soft_key_menu = [this](Engine& e, std::int16_t kind, std::int16_t& out) {
            e.seams.log.record("run_soft_key_menu", {kind});
            out = choices.empty() ? 0 : choices.front();
            if (!choices.empty()) choices.pop_front();
        };
        // The split-check screens read keys until the operator leaves them; here only the
        // choice that reaches them counts.
        server_seams(engine).print_split_check = [](Engine& e) {
            e.seams.log.record("print_split_check", {});
        };
        server_seams(engine).edit_split_checks = [](Engine& e) {
            e.seams.log.record("edit_split_checks", {});
        };
    }

    // Keeps just the four calls the split-check loop is judged by, in the order they were made, so
    // other recorded seams don't disturb the comparison.
    std::vector<std::string> seams_called() {
        std::vector<std::string> out;
        for (const auto& c : engine.seams.log.calls())
            if (c.name == "run_soft_key_menu" || c.name == "print_split_check" || c.name == "edit_split_checks" ||
                c.name == "redisplay_check_lines")
                out.push_back(c.name);
        return out;
    }

    TransferHost server;
    std::deque<std::int16_t> choices;
};

// Choices 1 and 3 come back to the menu, 3 after showing the check again; 2 and 4 run their screen
// once and end. With {3, 4} the calls are menu, redisplay, menu, edit. With {7, 2} the 7 ends the
// loop and the 2 is never asked for.
TEST_F(ServerOrderLinesTest, TheSplitCheckChoicesAskAgainUntilOneLeaves) {
    struct Case {
        const char* what;
        std::deque<std::int16_t> choices;
        std::vector<std::string> calls;
    } cases[] = {
        {"leave at once", {0}, {"run_soft_key_menu"}},
        {"ask again, then print", {1, 2}, {"run_soft_key_menu", "run_soft_key_menu", "print_split_check"}},
        {"show again, then edit",
         {3, 4},
         {"run_soft_key_menu", "redisplay_check_lines", "run_soft_key_menu", "edit_split_checks"}},
        {"another choice leaves", {7, 2}, {"run_soft_key_menu"}},
    };
    for (const auto& c : cases) {
        // The check needs a line here, because an empty one gets a notice and no menu.
        put_line(1, "11001", "    4.95", '1');
        engine.seams.log.clear();
        choices = c.choices;
        load_server_order_lines(engine);
        EXPECT_EQ(seams_called(), c.calls) << c.what;
        // The split-check choices are soft-key menu 2.
        for (const auto& call : engine.seams.log.calls()) {
            if (call.name == "run_soft_key_menu") {
                EXPECT_EQ(call.args, std::vector<long>{2}) << c.what;
            }
        }
        // The routine ends with the function keys of the order.
        EXPECT_EQ(engine.state.soft_keys.menu_mode, 1) << c.what;
    }
}

TEST_F(ServerOrderLinesTest, ShowingTheCheckAgainGivesModifierLinesTheirItemsVoidMark) {
    put_line(1, "11001", "    4.95", '1');
    put_line(2, "11101", "    0.00", '1', 'm');
    put_line(3, "11002", "    3.00", '1');
    put_line(4, "11102", "    0.00", '1', 'm');
    {
        std::string line = check_line(1);
        // Offset 29 is column 30 in the checks below.
        line[29] = 'V';
        engine.state.tables.write(Role::kCheckLines, 1, line.data());
        line = check_line(4);
        line[29] = 'V';  // its item is not void
        engine.state.tables.write(Role::kCheckLines, 4, line.data());
    }
    // 3 shows the check again, which is the step that settles the marks, and 0 then leaves.
    choices = {3, 0};
    load_server_order_lines(engine);
    EXPECT_EQ(columns(1, 30, 30), "V");
    EXPECT_EQ(columns(2, 30, 30), "V");
    EXPECT_EQ(columns(3, 30, 30), " ");
    EXPECT_EQ(columns(4, 30, 30), " ");
}

TEST_F(ServerOrderLinesTest, AnEmptyCheckSaysSoForAMomentAndOffersNoChoices) {
    set_message(67, "Check is EMPTY      ");
    // Taken before the load so that the difference covers the notice's pause.
    const std::int64_t before = clock.monotonic_ms();
    load_server_order_lines(engine);
    EXPECT_NE(texts_of(shell::REQ_TOP_FIELD_TEXT_1).find("Check is EMPTY"), std::string::npos);
    EXPECT_GE(clock.monotonic_ms() - before, kEmptyCheckPauseMs);
    EXPECT_EQ(engine.seams.log.count("run_soft_key_menu"), 0);
    EXPECT_EQ(engine.state.soft_keys.menu_mode, 1);
}

// Lines arrive as numbered messages until one numbered 0 or a nonzero code ends them. In the first
// case the torn message 2 is dropped and its repeat taken, and the closing 0 adds no line, so
// 99999 is not counted and three lines remain. Lines already taken stay when a later message is
// refused.
TEST_F(ServerOrderLinesTest, AnOrderBeingRebuiltComesAsMessagesAndARefusalEndsIt) {
    set_message(67, "Check is EMPTY      ");
    struct Case {
        const char* what;
        bool reviewing;
        std::vector<Message> messages;
        int lines;
        // Also decides the expected `rebuild_state`: refused when the box is shown, 0 otherwise.
        bool error_box;
        bool choices_offered;
    } cases[] = {
        {"three lines, one torn on the way", false,
         {{0, 1, 134, order_line("11001")}, {0, 2, 90, "torn"}, {0, 2, 134, order_line("11002")},
          {0, 3, 134, order_line("11003")}, {0, 0, 134, order_line("99999")}},
         3, false, true},
        {"another terminal's order", true, {{0, 1, 134, order_line("11001")}, {3, 0, 134, ""}}, 1, false, true},
        {"not found", false, {{4, 0, 134, ""}}, 0, true, false},
        {"a blank record", false, {{0, 1, 134, order_line("11001")}, {0, 2, 134, std::string(10, ' ')}}, 1, true,
         false},
        {"the fourth bad reply is taken as it is", false,
         {{0, 1, 90, order_line("11001")}, {0, 1, 90, "x"}, {0, 1, 90, "y"}, {0, 1, 90, order_line("11004")}},
         1, false, true},
    };
    engine.state.order.lead_words[0] = 0x0102;
    engine.state.order.lead_words[1] = 0x0304;
    std::memcpy(engine.state.order.header + order_header::kOrderNumber, "000777", 6);
    for (const auto& c : cases) {
        // Lines are added to the check, so a count left by the previous case would spoil this
        // one's.
        engine.state.check.line_count = 0;
        engine.state.order.order_transfer = 1;
        engine.state.order.review_flag = c.reviewing ? 1 : 0;
        engine.state.order.reviewed_terminal = 7;
        server.messages = c.messages;
        server.requests.clear();
        engine.seams.log.clear();
        bridge.clear_calls();
        load_server_order_lines(engine);
        // Exactly one request even when replies are torn: the repeats are awaited as further
        // messages, not asked for again.
        ASSERT_EQ(server.requests.size(), 1u) << c.what;
        const auto& request = server.requests[0];
        // Two 16-bit words, then the 128-byte order header, which puts the order number from
        // header offset 20 at 24.
        ASSERT_EQ(request.size(), 132u) << c.what;
        EXPECT_EQ(platform::get_u16(request.data()), 0x0102) << c.what;
        // The second word is the order's own lead word unless another terminal's order is
        // reviewed; for terminal 7 it is 17.
        EXPECT_EQ(platform::get_u16(request.data() + 2), c.reviewing ? 17 : 0x0304) << c.what;
        EXPECT_EQ(std::string(request.begin() + 24, request.begin() + 30), "000777") << c.what;
        EXPECT_EQ(line_count(), c.lines) << c.what;
        const auto box_texts = texts_of(shell::REQ_MESSAGE_BOX);
        EXPECT_EQ(box_texts.find("ERROR---finding Data") != std::string::npos, c.error_box) << c.what;
        // The loop does not reset this state, so the last case, which follows two refusals, also
        // shows that a new load clears it.
        EXPECT_EQ(engine.state.reports.rebuild_state, c.error_box ? kRebuildRefused : 0) << c.what;
        EXPECT_EQ(engine.seams.log.count("run_soft_key_menu") > 0, c.choices_offered) << c.what;
    }
    // Reads what the last case left, the fourth reply's item and not the first's 11001, so that
    // case must stay last.
    EXPECT_EQ(columns(1, 31, 35), "11004");
}

}  // namespace
}  // namespace pos::engine
