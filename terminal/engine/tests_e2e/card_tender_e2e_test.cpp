// A sale paid by card on the demo site with the real TKV_TS and TKV_FS and the credit simulator
// as the site's credit program, run by the main loop as the program runs it: sign-on, order 12,
// three preset keys, TOTAL, the Card media key, the card key, the card swiped, the tip confirmed.
// The terminal's credit record carries the request, the simulator's answer approves the line,
// the record is left without card data, and the paid order puts the card line into ORDER.QUE and
// CHARGE.QUE.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/main_loop.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"
#include "terminal/engine/tests_e2e/demo_site_servers.h"

namespace pos::engine {
namespace {

using testing::site_file;

constexpr char kSwipe[] = ";4111111111111111=2512101?";

class CardTenderE2E : public testing::DemoSiteEngineTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::make_demo_site(site.path())) << testsupport::read_file(site.path() / "make.out");
        ASSERT_TRUE(testsupport::install_credit_simulator(site.path()))
            << testsupport::read_file(site.path() / "install-creditsim.out");
        port = testsupport::free_loopback_port();
        ASSERT_TRUE(testing::start_terminal_server(ts, pos_dir, port, site.path() / "ts.out", {"POS_CONSOLE_STATUS=1"}));
        link.set_address(4);
        ASSERT_TRUE(testsupport::poll_for([&] { return link.Connect("127.0.0.1", port, 500); }, 30000));
        ASSERT_TRUE(testing::file_server_answers(link)) << testsupport::read_file(site.path() / "ts.out");
        // The credit program is up once it polls: its first line.
        ASSERT_TRUE(testsupport::poll_for(
            [&] { return testsupport::read_file(site.path() / "ts.out").find("creditsim") != std::string::npos; },
            30000))
            << testsupport::read_file(site.path() / "ts.out");
        bridge.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 4);
        loop_seams(engine).open_order_screen = [](Engine&, std::int16_t, std::uint16_t& stop) { stop = 1; };
        run_engine(engine);
        loop_seams(engine).open_order_screen = LoopSeams{}.open_order_screen;
        engine.state.presets.half = 0;
    }

    // A step's keys, typed once the engine waits with nothing queued and, when `after` is given,
    // once a text holding it went to the window side since the step before.
    struct Step {
        std::string after;
        std::string keys;
    };

    // The main loop with the steps typed one by one as the screen asks for them.
    void run_steps(const std::vector<Step>& steps) {
        std::size_t next = 0;
        int idle_reads = 0;
        bool seen = false;
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_CREDIT_CARD_DIALOG || c.code == shell::REQ_DEBIT_CARD_DIALOG ||
                c.code == shell::REQ_CHECK_VERIFY_DIALOG) {
                const char none[1] = {0};
                b.put_bridge_text(none, 1);
                return;
            }
            if (next < steps.size() && !steps[next].after.empty() && c.text.find(steps[next].after) != std::string::npos)
                seen = true;
            if (c.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() != 0 || next >= steps.size()) return;
            if (!steps[next].after.empty() && !seen) return;
            if (++idle_reads < 5) return;
            idle_reads = 0;
            seen = false;
            b.type(steps[next++].keys);
        };
        // As Pelmora answers today: no card dialogs, no swipe dialog (no reader), the card help
        // dialog closed; the card is then swiped on the keyboard reader at the number's prompt.
        for (shell::RequestCode code :
             {shell::REQ_CREDIT_CARD_DIALOG, shell::REQ_DEBIT_CARD_DIALOG, shell::REQ_CHECK_VERIFY_DIALOG,
              shell::REQ_SWIPE_CARD_DIALOG})
            bridge.answer_always(code, 0xFFFF);
        bridge.answer_always(shell::REQ_CARD_HELP_DIALOG, 0);
        // The credit program answers in seconds of its own: the waits last as long as they say.
        clock.really_sleep = true;
        bridge.stop_after_empty_reads(2000);
        EXPECT_THROW(run_main_loop(engine), shell::engine_abort);
        EXPECT_EQ(next, steps.size());
    }

    std::string shown() const {
        std::string out;
        for (const auto& c : bridge.calls())
            if (c.code == shell::REQ_TOP_FIELD_TEXT_1 || c.code == shell::REQ_TOP_FIELD_TEXT_3 ||
                c.code == shell::REQ_MESSAGE_BOX || c.code == shell::REQ_ASK_OK_CANCEL || (c.code >= 400 && c.code < 600))
                out += std::to_string(c.code) + ": [" + c.text + "]\n";
        return out;
    }

    // The order's records of a queue file (128-byte records after the header record).
    static std::vector<std::string> order_lines(const std::string& queue, const std::string& order) {
        std::vector<std::string> lines;
        for (std::size_t at = 128; at + 128 <= queue.size(); at += 128)
            if (queue.compare(at + 20, 6, order) == 0 && queue[at + 8] == '1') lines.push_back(queue.substr(at, 128));
        return lines;
    }
};

TEST_F(CardTenderE2E, ASwipedCardIsApprovedByTheCreditProgramAndReachesTheQueues) {
    // Sign-on, order 12, CLASSIC, CHEESE and BACON, TOTAL, the Card media (the burgers page's 42nd
    // key), the card key, the tip screen's amount and tip taken as they stand.
    run_steps({{"", "1001"},
               {"", "12\r"},
               {"", "\xf5"},
               {"", "\xf4"},
               {"", "\xf3"},
               {"", "\x12"},
               {"", "\xcc"},
               {"Enter ID#", kSwipe},
               {"Approved", "\r"},
               {"", "\r"}});
    const std::string console = testsupport::read_file(site.path() / "ts.out");
    ASSERT_NE(console.find("TKV_FS: order 000012 posted from terminal 4, 4 lines"), std::string::npos)
        << console << shown();
    // The simulator saw the card, and says so with its last four digits only.
    EXPECT_NE(console.find("card xxxxxxxxxxxx1111 31.34: approved 123456"), std::string::npos) << console;
    EXPECT_EQ(console.find("4111111111111111"), std::string::npos) << console;
    // CLASSIC 8.95 + CHEESE 9.50 + BACON 10.50 = 28.95, tax 8.25 % = 2.39: the card pays 31.34.
    const auto lines = order_lines(site_file(pos_dir, "ORDER.QUE"), "000012");
    ASSERT_EQ(lines.size(), 4u);
    // Sent, the line carries the sent marks of every sent line at 27 and 81; the card's fields
    // stay as the approval left them.
    const std::string& card = lines[3];
    EXPECT_EQ(card.substr(30, 5), "91301");
    EXPECT_EQ(card.substr(45, 16), "4111111111111111");
    EXPECT_EQ(card.substr(61, 8), "    0.00");  // the tip, confirmed as none
    EXPECT_EQ(card.substr(69, 8), "   31.34");
    EXPECT_EQ(card[79], '6');
    EXPECT_EQ(card.substr(82, 6), "123456");
    EXPECT_EQ(card.substr(102, 4), "1225");
    EXPECT_EQ(card[106], '0');
    EXPECT_EQ(card[107], '2');
    // CHARGE.QUE keeps a copy of the card line for the deposit.
    const std::string charges = site_file(pos_dir, "CHARGE.QUE");
    bool copied = false;
    for (std::size_t at = 128; at + 128 <= charges.size(); at += 128)
        copied = copied || charges.compare(at, 100, card, 0, 100) == 0;
    EXPECT_TRUE(copied) << charges.substr(0, 512);
    // The terminal's credit record holds no card data once the answer was taken.
    char key[22];
    std::memset(key, ' ', sizeof key);
    std::memcpy(key, "21004", 5);
    std::int16_t out = 1;
    read_server_record(engine, key, 1, out);
    ASSERT_EQ(out, 0);
    const std::uint8_t* r = engine.state.server.record;
    EXPECT_EQ(platform::get_u16(r + 22), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 25), 231), std::string(231, ' '));
}

// The Room media charges the check to a guest's folio: the first post brings the room's guests,
// the cashier picks the second, and the second post, with her name, is posted by the hotel side.
TEST_F(CardTenderE2E, ARoomChargeIsPostedToTheChosenGuest) {
    run_steps({{"", "1001"},
               {"", "14\r"},
               {"", "\xf5"},
               {"", "\x12"},
               {"", "969\xc9"},
               {"Enter ID#", "H/1234\r"},
               {"SMITH MARY", "2\r"},
               {"POSTED", "\x14"}});
    const std::string console = testsupport::read_file(site.path() / "ts.out");
    ASSERT_NE(console.find("TKV_FS: order 000014 posted from terminal 4, 2 lines"), std::string::npos)
        << console << shown();
    // CLASSIC 8.95 + tax 0.74 = 9.69 charged to the room.
    const auto lines = order_lines(site_file(pos_dir, "ORDER.QUE"), "000014");
    ASSERT_EQ(lines.size(), 2u);
    const std::string& room = lines[1];
    EXPECT_EQ(room.substr(30, 5), "91501");
    EXPECT_EQ(room.substr(69, 8), "    9.69");
    EXPECT_EQ(room.substr(45, 6), "H/1234");
    EXPECT_EQ(room[79], '5');
}

}  // namespace
}  // namespace pos::engine
