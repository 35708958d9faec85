// The sign-on wait and the order number prompt of the order-open screen as the operator sees
// them on the prompt line and line 1: the typed number's echo, and the prompt that waited in vain.
// The screen runs on a scripted bridge whose empty key queue lets a second pass per poll.
#include <algorithm>
#include <string>
#include <vector>

#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/core/clock_service.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/order_peer.h"
#include "terminal/engine/check/check_seams.h"

namespace pos::engine {
namespace {

class SignOnWaitTest : public EngineTest {
  protected:
    SignOnWaitTest() {
        bridge.set_host(&peer);
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() > 0) return;
            if (!later.empty() && ++empty_polls > waiting) {
                b.type(later.front());
                later.erase(later.begin());
                empty_polls = 0;
                return;
            }
            clock.advance_ms(1000);
        };
        check_seams(engine).stop_requested = [this](Engine&) {
            return bridge.keys_left() == 0 && later.empty() && stop();
        };
        set_message(62, "Start-SIGN ON entry ");
        set_message(63, "Enter  Order #      ");
        std::string data(234, '\0');
        data.replace(46 - 22, 6, "SMITH ");
        data[74 - 22] = 1;  // class 1
        data[84 - 22] = 1;  // clocked in
        peer.put("191045            0002", data, 5);
    }

    std::vector<std::string> shown(shell::RequestCode code, std::size_t width) const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(code)) out.push_back(c.raw.substr(0, width));
        return out;
    }
    bool line1_showed(const std::string& text) const {
        for (const auto& t : shown(shell::REQ_TOP_FIELD_TEXT_1, 30))
            if (t.compare(0, text.size(), text) == 0) return true;
        return false;
    }

    testing::OrderPeer peer;
    std::vector<std::string> later;
    int waiting = 20;  // empty polls (a second each) before the next part of `later` is typed
    int empty_polls = 0;
    std::function<bool()> stop = [] { return true; };
};

// Each digit marks one place of the number's mask; the prompt's text never moves. Appending a
// character to the 30-character field pushed the prompt's start out of it ("xx Start-SIGN ON
// entry   xx" after two digits).
TEST_F(SignOnWaitTest, TheSignOnPromptStaysWholeWhileTheNumberIsTyped) {
    bridge.type("104");
    std::uint16_t stop_out = 0;
    open_order_screen(engine, 0, stop_out);
    EXPECT_EQ(stop_out, 1);
    const std::vector<std::string> expected = {
        "xxxx Start-SIGN ON entry      ",
        "*xxx Start-SIGN ON entry      ",
        "**xx Start-SIGN ON entry      ",
        "***x Start-SIGN ON entry      ",
    };
    EXPECT_EQ(shown(shell::REQ_TOP_FIELD_TEXT_3, 30), expected);
    EXPECT_EQ(bridge.count(shell::REQ_TOP_FIELD_CHAR_3), 0);
}

// The order number prompt ends after 15 s without a key: the operator is signed off, and line 1
// says why the sign-on prompt is back; it is cleared once the operator signs on again.
TEST_F(SignOnWaitTest, AnOrderNumberPromptLeftAloneSignsOffAndSaysWhy) {
    const std::string reason = "No Order # in 15 s: signed off";
    // Stops once the screen said why and the operator signed on again; a screen that never says
    // so is closed by the window side after a long while without keys.
    stop = [&] { return line1_showed(reason) && later.empty(); };
    bridge.stop_after_empty_reads(1000);
    bridge.type("1045");
    later = {"1045"};
    std::uint16_t stop_out = 0;
    EXPECT_NO_THROW(open_order_screen(engine, 0, stop_out));
    EXPECT_EQ(stop_out, 1);
    // The prompts in turn: the sign-on, the order number, the sign-on once more, the order number
    // again after the second sign-on.
    std::vector<std::string> prompts;
    for (const std::string& p : shown(shell::REQ_TOP_FIELD_TEXT_3, 30)) {
        const std::string kind = p.find("SIGN ON") != std::string::npos   ? "sign on"
                                 : p.find("Order #") != std::string::npos ? "order #"
                                                                          : "";
        if (!kind.empty() && (prompts.empty() || prompts.back() != kind)) prompts.push_back(kind);
    }
    EXPECT_EQ(prompts, (std::vector<std::string>{"sign on", "order #", "sign on", "order #"}));
    EXPECT_TRUE(line1_showed(reason));
    // After the second sign-on line 1 is blank again.
    const std::vector<std::string> line1 = shown(shell::REQ_TOP_FIELD_TEXT_1, 30);
    ASSERT_FALSE(line1.empty());
    EXPECT_EQ(line1.back(), std::string(30, ' '));
}

// Under load the engine may be held on work of its own for longer than the prompt's wait (here
// 20 s) while the operator touches the order number's first digit; the touch reaches the queue a
// read or two later. The digit is the operator's: the prompt takes it and does not sign him off.
TEST_F(SignOnWaitTest, AnOrderNumberTouchedWhileTheEngineWasBusyKeepsThePrompt) {
    const std::string reason = "No Order # in 15 s: signed off";
    bool at_order_prompt = false;
    int reads_after_busy = -1;
    engine.seams.run_housekeeping = [&](Engine&) {
        if (!at_order_prompt || reads_after_busy >= 0) return;
        clock.advance_ms(20000);
        reads_after_busy = 0;
    };
    bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code == shell::REQ_TOP_FIELD_TEXT_3 && c.raw.find("Order #") != std::string::npos)
            at_order_prompt = true;
        if (c.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() > 0) return;
        clock.advance_ms(1000);
        if (reads_after_busy >= 0 && ++reads_after_busy == 3) b.type("1");
    };
    bridge.stop_after_empty_reads(100);
    bridge.type("1045");
    std::uint16_t stop_out = 0;
    EXPECT_THROW(open_order_screen(engine, 0, stop_out), shell::engine_abort);
    ASSERT_GE(reads_after_busy, 3);
    EXPECT_FALSE(line1_showed(reason));
    // The digit stands on the order number prompt.
    bool echoed = false;
    for (const std::string& p : shown(shell::REQ_TOP_FIELD_TEXT_3, 30))
        echoed = echoed || (p.find("Order #") != std::string::npos && p.find('1') != std::string::npos);
    EXPECT_TRUE(echoed);
}

// The sign-on dialog holds the engine until an operator comes, so the top view must be right
// before it opens: the date and time in place of the reset's template, and line 1 without what
// the load or the last order left there (the load's "Printer Not Ready !!"). Without the dialog's
// operator, the message window asks for the number typed instead.
TEST_F(SignOnWaitTest, TheSignOnDialogOpensOverTheClockAndALineOneOfItsOwn) {
    install_panel_routines(engine);
    engine.state.orders.settings.sign_on_dialog = 1;
    set_message(635, "Printer Not Ready !!");
    display_message(engine, 635);
    std::string line1_at_dialog;
    std::string line2_at_dialog;
    auto polls = bridge.on_request;
    bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code == shell::REQ_SIGN_ON_DIALOG && line2_at_dialog.empty()) {
            line1_at_dialog = shown(shell::REQ_TOP_FIELD_TEXT_1, 30).back();
            line2_at_dialog = shown(shell::REQ_TOP_FIELD_TEXT_2, 50).back();
        }
        polls(b, c);
    };
    std::uint16_t stop_out = 0;
    open_order_screen(engine, 0, stop_out);
    EXPECT_EQ(stop_out, 1);
    ASSERT_EQ(bridge.count(shell::REQ_SIGN_ON_DIALOG), 1);
    EXPECT_EQ(line1_at_dialog, std::string(30, ' '));
    EXPECT_EQ(line2_at_dialog.substr(20, 29), "03/01/24 5 TIME  10:00:00  00");
    // The message window of the sign-on comes once the dialog has gone without an operator.
    const auto& calls = bridge.calls();
    const auto dialog = std::find_if(calls.begin(), calls.end(),
                                     [](const auto& c) { return c.code == shell::REQ_SIGN_ON_DIALOG; });
    const auto window = std::find_if(calls.begin(), calls.end(),
                                     [](const auto& c) { return c.code == shell::REQ_KEYPAD_SET_MODE; });
    ASSERT_NE(window, calls.end());
    EXPECT_GT(window, dialog);
    EXPECT_EQ(window->count, 4);
    EXPECT_EQ(window->value, 62);
}

// The order number's message window asks for the order number, for six digits, and keeps what
// was typed into it while the clock goes on: the clock's sign-on window is the sign-on wait's
// alone. Shown again every ten seconds over the order number's, it emptied the digits typed.
TEST_F(SignOnWaitTest, TheOrderNumbersWindowAsksForItAndKeepsWhatWasTyped) {
    install_panel_routines(engine);
    waiting = 120;
    bridge.type("1045"
                "1");
    later = {"2\r"};
    std::uint16_t stop_out = 9;
    open_order_screen(engine, 0, stop_out);
    EXPECT_EQ(stop_out, 0);
    EXPECT_EQ(std::string(engine.state.order.header + 20, 6), "000012");
    std::vector<std::string> windows;
    for (const auto& c : bridge.calls_of(shell::REQ_KEYPAD_SET_MODE))
        windows.push_back(std::to_string(c.count) + "/" + std::to_string(c.value));
    EXPECT_EQ(windows, (std::vector<std::string>{"4/62", "6/63"}));
    // The clock went on meanwhile.
    const auto line2 = shown(shell::REQ_TOP_FIELD_TEXT_2, 50);
    ASSERT_FALSE(line2.empty());
    EXPECT_EQ(line2.back().find("10:00:00"), std::string::npos) << line2.back();
}

// The idle screen's picture banner: each pass opens it, and the clock shows on it while the
// screen waits for the operator; the operator's first key closes it. With a help page open over
// the screen it is closed, not opened; with the cash change held on line 1 (the order before was
// paid in cash) it is not opened, so the cashier reads the change. Rows: the help page's state,
// whether line 1 holds the change, and the banner's requests.
TEST_F(SignOnWaitTest, TheIdleScreenOpensThePictureBannerUnlessAHelpPageIsOpenOrTheChangeIsHeld) {
    struct Row {
        std::int16_t help_state;
        bool change_held;
        std::vector<int> banner;
    };
    const Row rows[] = {{0, false, {522, 523}}, {1, false, {523}}, {3, false, {523}}, {0, true, {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.help_state) + (row.change_held ? " change held" : ""));
        bridge.clear_calls();
        engine.state.orders.help_state = row.help_state;
        engine.state.display.banner_open = 0;
        if (row.change_held) hold_line1_until_next_key(engine, "Cash CHANGE    31.11", 20);
        // Typed once the clock has shown on the banner (it shows every kClockTicksPerShow reads).
        later = {"1"};
        waiting = 2 * kClockTicksPerShow;
        empty_polls = 0;
        std::uint16_t stop_out = 0;
        open_order_screen(engine, 0, stop_out);
        std::vector<int> banner;
        std::string clock_shown;
        for (const auto& c : bridge.calls()) {
            if (c.code == shell::REQ_LOGO_OPEN || c.code == shell::REQ_LOGO_CLOSE) banner.push_back(c.code);
            if (c.code == shell::REQ_LOGO_TEXT && clock_shown.empty() && banner == std::vector<int>{522})
                clock_shown = c.raw.substr(0, 30);
        }
        // Opened before the sign-on, closed by the typed key.
        EXPECT_EQ(banner, row.banner);
        if (row.banner == std::vector<int>{522, 523}) {
            EXPECT_NE(clock_shown.find("TIME"), std::string::npos) << clock_shown;
        }
        // The typed key let the change go.
        EXPECT_EQ(engine.state.display.kept_line1_flag, 0);
        EXPECT_EQ(engine.state.display.banner_open, 0);
    }
}

}  // namespace
}  // namespace pos::engine
