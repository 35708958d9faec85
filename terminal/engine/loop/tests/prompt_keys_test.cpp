// The prompts that read their keys one at a time rather than as a field, each driven on a scripted
// window side: at every key the prompt reads, what a person with only the touch screen has to
// answer with. A prompt that takes digits has the keypad up with the prompt line's words, one
// that takes a text has the on-screen keyboard, and CLEAR and the prompt's other choices stand
// on the key screen's soft keys; the pad goes again when the prompt is left.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/backoffice/messages_menu.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/items/check_keys.h"
#include "terminal/engine/labor/shift_clock.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/reports/host_functions.h"
#include "terminal/engine/reports/report_seams.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/order_peer.h"

namespace pos::engine {
namespace {

enum class Pad { kNone, kKeypad, kKeyboard };

// The screen as a key is read.
struct AtKey {
    bool keypad = false;
    bool keyboard = false;
    std::string keypad_prompt;  // the keypad's words, the first 30 characters
    std::string prompt_line;
    std::string soft_codes;  // the key codes of the twelve soft keys
};

class PromptKeysTest : public EngineTest {
  protected:
    PromptKeysTest() {
        bridge.set_host(&peer);
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        install_panel_routines(engine);  // as the program load puts them in
        bridge.stop_after_empty_reads(200);
    }

    // Runs `prompt` with `keys` typed; the screen at each of the keys' reads.
    std::vector<AtKey> answer(const std::string& keys, const std::function<void()>& prompt) {
        std::vector<AtKey> seen;
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_KEYPAD_SET_MODE) last_keypad_words = c.raw.substr(0, 30);
            if (c.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() == 0) return;
            const PanelState& p = engine.state.panels;
            AtKey at;
            at.keypad = p.keypad_open > 0;
            at.keyboard = p.keyboard_shown != 0;
            at.keypad_prompt = last_keypad_words;
            at.prompt_line.assign(engine.state.display.prompt, kPromptLine);
            for (std::size_t k = 0; k < 12; ++k) at.soft_codes += static_cast<char>(engine.state.soft_keys.block[11 * k]);
            seen.push_back(at);
        };
        bridge.type(keys);
        try {
            prompt();
        } catch (const shell::engine_abort&) {
        }
        bridge.on_request = nullptr;
        return seen;
    }

    testing::OrderPeer peer;
    std::string last_keypad_words;
};

// Employee 1045, on the clock since 09:00 today, as the time record and the sales record hold him.
void put_clocked_in_employee(testing::OrderPeer& peer, Engine& e) {
    std::string time(234, '\0');
    time.replace(0, 24, "SMITH JOHN              ");
    auto set16 = [&](int at, int v) {
        time[static_cast<std::size_t>(at - 22)] = static_cast<char>(v & 0xFF);
        time[static_cast<std::size_t>(at - 21)] = static_cast<char>((v >> 8) & 0xFF);
    };
    set16(70, 2);
    set16(74, 1);
    set16(82, 0);
    set16(84, 5);
    set16(244, 900);
    set16(248, 301);
    peer.put("191045", time, 4);
    std::string sales(234, '\0');
    sales.replace(0, 24, "SMITH JOHN              ");
    peer.put("191045            0002", sales, 5);
    std::memcpy(e.state.orders.employee, peer.record("191045            0002").data(), 258);
}

TEST_F(PromptKeysTest, EachPromptShowsTheKeysItTakes) {
    set_message(700, "Select HOST Function");
    set_message(705, "05 Report #5");
    // The host's answer is the card room's wait; here it is not waited for.
    report_seams(engine).await_authorization = [](Engine&, std::int16_t, std::int16_t& status) { status = 0; };
    struct Case {
        const char* what;
        std::string keys;
        std::function<void()> run;
        Pad pad;
        std::string keypad_words;  // "": the prompt line's, whatever it is
        std::string soft_keys;     // codes that must stand on the soft keys
    } cases[] = {
        {"the host's answer goes on with its 1", "2",
         [&] {
             engine.state.reports.host_answer = 1;
             print_host_answer(engine);
         },
         Pad::kKeypad, "", "\x14"},
        {"\"Select HOST Function\": a number of two digits", "05",
         [&] {
             bridge.answer(shell::REQ_ASK_OK_CANCEL, 2);
             std::int16_t out = 0;
             select_host_function(engine, 0, out);
         },
         Pad::kKeypad, "xx Select HOST Function", ""},
        {"the message to the host: a text", "HI\r", [&] { enter_host_message(engine); }, Pad::kKeyboard, "", ""},
        {"\"Are YOU ENDING DAY? \" keyed at a time-clock terminal", "\r",
         [&] {
             engine.state.labor.settings.terminal_mode = 1;
             bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
             std::int16_t result = 0;
             run_shift_clock(engine, 2, result);
         },
         Pad::kKeypad, "Are YOU ENDING DAY? ", "\x14"},
        {"the help menu's pages and CLEAR", "\x13\x14\x1d\x14\x14",
         [&] {
             engine.state.orders.settings.help_enabled = 1;
             engine.state.orders.settings.manager_help_enabled = 1;
             run_help_menu(engine);
         },
         Pad::kNone, "", "\x11\x12\x13\x1d\x14"},
        {"the item classes listed until CLEAR", "\x14", [&] { check_keys::list_item_classes(engine); }, Pad::kNone,
         "", "\x14"},
        {"a document viewed until CLEAR", "\x14", [&] { view_document(engine, 0); }, Pad::kNone, "", "\x14"},
    };
    for (const auto& c : cases) {
        put_clocked_in_employee(peer, engine);
        engine.state.panels = PanelState{};
        engine.state.soft_keys.current_set = 0;
        last_keypad_words.clear();
        const std::vector<AtKey> seen = answer(c.keys, c.run);
        ASSERT_EQ(seen.size(), c.keys.size()) << c.what;
        for (std::size_t k = 0; k < seen.size(); ++k) {
            const AtKey& at = seen[k];
            EXPECT_EQ(at.keypad, c.pad == Pad::kKeypad) << c.what << ", key " << k;
            EXPECT_EQ(at.keyboard, c.pad == Pad::kKeyboard) << c.what << ", key " << k;
            if (c.pad == Pad::kKeypad) {
                EXPECT_EQ(at.keypad_prompt, at.prompt_line) << c.what << ", key " << k;
                EXPECT_EQ(at.keypad_prompt.substr(0, c.keypad_words.size()), c.keypad_words) << c.what;
            }
            for (char code : c.soft_keys)
                EXPECT_NE(at.soft_codes.find(code), std::string::npos) << c.what << ", key " << k;
        }
        // The prompt left, its pad goes with it.
        EXPECT_EQ(engine.state.panels.keypad_open, 0) << c.what;
        EXPECT_EQ(engine.state.panels.keyboard_shown, 0) << c.what;
    }
}

}  // namespace
}  // namespace pos::engine
