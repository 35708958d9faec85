#include "terminal/engine/core/input_field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "terminal/engine/loop/seam_install.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

class InputFieldTest : public EngineTest {
  protected:
    struct Result {
        std::uint8_t key;
        std::string text;
        std::int16_t length;
        std::int16_t outcome;
    };

    Result field(int width, int mode, int prompt = 0) {
        Result r{0, std::string(static_cast<std::size_t>(width), '#'), -1, -1};
        input_field(engine, r.key, static_cast<std::int16_t>(width), static_cast<std::int16_t>(prompt),
                    static_cast<std::int16_t>(mode), r.text.data(), r.length, r.outcome);
        return r;
    }

    // Every poll of the input queue takes this long, so that idle waits run out.
    void polls_take(int ms) {
        bridge.on_request = [this, ms](testing::ScriptedBridge&, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_GET_INPUT_BYTE) clock.advance_ms(ms);
        };
    }
};

TEST_F(InputFieldTest, OutcomesOfTheKeysThatEndAField) {
    struct Case {
        const char* what;
        int mode;
        std::string keys;
        std::string text;
        int length;
        int outcome;
        int key;
    } cases[] = {
        {"Enter outside mode 5", 3, "12.5\r", "12.5    ", 4, kFieldEnded, 13},
        {"CLEAR on an empty field", 3, "\x14", "        ", 0, kFieldEnded, 20},
        {"CLEAR after typing", 3, "12\x14", "12      ", 2, kFieldCleared, 20},
        {"'!' after typing", 1, "ab!", "ab      ", 2, kFieldCleared, '!'},
        {"key 7", 3, "9\x07", "9       ", 1, kFieldDone, 7},
        {"a full field", 4, "123456789", "12345678", 8, kFieldDone, '8'},
        {"backspace", 4,
         "12\x15"
         "3\r",
         "13      ", 2, kFieldEnded, 13},
        {"a preset byte outside the table", 3, "\xFA", "        ", 0, kFieldPresetKey, 0xFA},
        {"key 6 on an empty field", 3, "\x06", "        ", 0, kFieldKey6, 6},
        {"key 10 on an empty field", 3, "\x0a", "        ", 0, kFieldKey10, 10},
        {"'+' in a digits field", 3, "1+", "1       ", 1, kFieldControlKey, '+'},
        {"'+' in a name field", 1, "1+\r", "1+      ", 2, kFieldEnded, 13},
        {"'@' in mode 0", 0, "@", "        ", 0, kFieldEnded, '@'},
        {"'-' only first in mode 0", 0, "-1-\r", "-1      ", 2, kFieldEnded, 13},
        {"letters are not digits", 4, "1a2\r", "12      ", 2, kFieldEnded, 13},
        {"a code in mode 5 (Enter reads as 24)", 5, "1234567\r", "1234567 ", 7, kFieldCode, 24},
        {"key 24 in mode 5", 5, "123456\x18", "123456  ", 6, kFieldCode, 24},
        {"a short entry in mode 5", 5, "1234\r", "1234    ", 4, kFieldEnded, 13},
    };
    for (const auto& c : cases) {
        testing::ScriptedBridge b;
        InstalledEngine e(b, clock);
        // A case whose keys do not end the field ends idle instead of hanging the test.
        b.on_request = [this](testing::ScriptedBridge&, const testing::BridgeCall& call) {
            if (call.code == shell::REQ_GET_INPUT_BYTE) clock.advance_ms(100);
        };
        b.type(c.keys);
        Result r{0, std::string(8, '#'), -1, -1};
        input_field(e, r.key, 8, 0, static_cast<std::int16_t>(c.mode), r.text.data(), r.length, r.outcome);
        EXPECT_EQ(r.text, c.text) << c.what;
        EXPECT_EQ(r.length, c.length) << c.what;
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_EQ(r.key, c.key) << c.what;
    }
}

// A touch terminal has no keyboard: a field whose caller shows no pad brings up the keypad with
// the prompt line's text for a number, or the on-screen keyboard for a text; the pad goes again
// when the field ends. A caller's own pad (a stored prompt, a keypad already up) stays as it is.
TEST_F(InputFieldTest, AFieldWithoutAPadBringsUpTheKeypadOrTheKeyboard) {
    const std::string prompt_line = "Enter Guests & Chks           ";
    enum class Pad { kKeypad, kKeyboard, kTheCallers };
    struct Case {
        const char* what;
        int mode;
        int width;
        int stored_prompt;
        bool keypad_up;
        Pad pad;
        int entry_length;  // the keypad's entry: the field's room
    } cases[] = {
        {"digits or sign", kFieldDigitsOrSign, 2, 0, false, Pad::kKeypad, 2},
        {"digits and point", kFieldDigitsOrWeight, 6, 0, false, Pad::kKeypad, 6},
        {"digits or swipe", kFieldDigitsOrSwipe, 4, 0, false, Pad::kKeypad, 4},
        {"a code prompt takes a whole code", kFieldDigitsOrScan, 8, 0, false, Pad::kKeypad, 13},
        {"any character", kFieldAnyCharacter, 20, 0, false, Pad::kKeyboard, 0},
        {"a character or a swipe", kFieldCharacterOrSwipe, 20, 0, false, Pad::kKeyboard, 0},
        {"a one-key choice the screen's keys give", kFieldAnyCharacter, 1, 0, false, Pad::kTheCallers, 0},
        {"a stored prompt", kFieldDigitsOrSign, 4, 63, false, Pad::kTheCallers, 0},
        {"a keypad the caller put up", kFieldDigitsOrSign, 4, 0, true, Pad::kTheCallers, 0},
    };
    for (const auto& c : cases) {
        testing::ScriptedBridge b;
        InstalledEngine e(b, clock);
        install_panel_routines(e);  // as the program load puts them in
        std::memcpy(e.state.display.prompt, prompt_line.data(), 30);
        e.state.panels.keypad_open = c.keypad_up ? 1 : 0;
        b.type("1\r");
        Result r{0, std::string(static_cast<std::size_t>(c.width), '#'), -1, -1};
        input_field(e, r.key, static_cast<std::int16_t>(c.width), static_cast<std::int16_t>(c.stored_prompt),
                    static_cast<std::int16_t>(c.mode), r.text.data(), r.length, r.outcome);
        // The pads asked for before the first key is read.
        int keypad_modes = 0;
        int keyboards = 0;
        for (const auto& call : b.calls()) {
            if (call.code == shell::REQ_GET_INPUT_BYTE) break;
            if (call.code == shell::REQ_KEYBOARD_SHOW) ++keyboards;
            if (call.code != shell::REQ_KEYPAD_SET_MODE) continue;
            ++keypad_modes;
            if (c.pad != Pad::kKeypad) continue;
            EXPECT_EQ(call.raw.substr(0, 40), prompt_line + std::string(10, ' ')) << c.what;
            EXPECT_EQ(call.count, c.entry_length) << c.what;
            EXPECT_EQ(call.value, 0) << c.what;
        }
        EXPECT_EQ(keypad_modes, c.pad == Pad::kKeypad || c.stored_prompt > 0 ? 1 : 0) << c.what;
        EXPECT_EQ(keyboards, c.pad == Pad::kKeyboard ? 1 : 0) << c.what;
        // A one-character field is full after its first key.
        EXPECT_EQ(r.outcome, c.width == 1 ? kFieldDone : kFieldEnded) << c.what;
        // The field's end takes the pad off again.
        EXPECT_EQ(e.state.panels.keypad_open, 0) << c.what;
        EXPECT_EQ(e.state.panels.keyboard_shown, 0) << c.what;
        if (c.pad == Pad::kKeypad) {
            EXPECT_EQ(b.calls_of(shell::REQ_KEYPAD_HIDE).size(), 1u) << c.what;
        }
        if (c.pad == Pad::kKeyboard) {
            EXPECT_EQ(b.calls_of(shell::REQ_KEYBOARD_HIDE).size(), 1u) << c.what;
        }
    }
}

TEST_F(InputFieldTest, ACodeBecomesTheEntryCode) {
    bridge.type("123456789\r");
    Result r = field(12, kFieldDigitsOrScan);
    EXPECT_EQ(r.outcome, kFieldCode);
    EXPECT_EQ(std::string(engine.state.keys.current_entry, 12), "123456789   ");
    EXPECT_EQ(engine.state.keys.current_entry_length, 9);
}

TEST_F(InputFieldTest, AFullCodeFieldWaitsForEnterAndTakesOnlyACode) {
    // A refusal drops the keys typed ahead: `then` is typed once it shows.
    struct Case {
        const char* what;
        std::string keys;
        std::string then;
        std::string code;  // the entry code when the field ends with a code
        int code_length;
        int outcome;
        bool refused;
    } cases[] = {
        {"12 digits", "123456789012\r", "", "123456789012", 12, kFieldCode, false},
        {"13 digits", "1234567890123\r", "", "123456789012", 13, kFieldCode, false},
        {"a 14th digit", "12345678901234", "\r", "123456789012", 13, kFieldCode, true},
        {"a point in a full field", "12345.789012\r", "\x14", "", 0, kFieldCleared, true},
        {"the soft-key menu key after a full field", "123456789012\x02", "\x14", "", 0, kFieldCleared, true},
        {"backspace shortens a long code", "1234567890123\x15\r", "", "123456789012", 12, kFieldCode, false},
    };
    for (const auto& c : cases) {
        testing::ScriptedBridge b;
        InstalledEngine e(b, clock);
        e.state.tables.write(Role::kMessages, 34, "Improper data entry ");
        bool refused = false;
        b.on_request = [&](testing::ScriptedBridge& bridge, const testing::BridgeCall& call) {
            if (call.code != shell::REQ_TOP_FIELD_TEXT_1 || call.raw.substr(0, 20) != "Improper data entry ")
                return;
            refused = true;
            bridge.type(c.then);
        };
        b.type(c.keys);
        b.stop_after_empty_reads(4);  // a field the keys do not end fails the case
        Result r{0, std::string(12, '#'), -1, -1};
        try {
            input_field(e, r.key, 12, 0, kFieldDigitsOrScan, r.text.data(), r.length, r.outcome);
        } catch (const shell::engine_abort&) {
            ADD_FAILURE() << c.what << ": the field did not end";
            continue;
        }
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_EQ(r.text, c.keys.substr(0, 12)) << c.what;
        EXPECT_EQ(r.length, 12) << c.what;
        if (c.outcome == kFieldCode) {
            EXPECT_EQ(std::string(e.state.keys.current_entry, 12), c.code) << c.what;
            EXPECT_EQ(e.state.keys.current_entry_length, c.code_length) << c.what;
        }
        EXPECT_EQ(refused, c.refused) << c.what;
        EXPECT_EQ(b.keys_left(), 0u) << c.what;
    }
}

TEST_F(InputFieldTest, TheEntryStepKeepsTwoPartsInTheLongField) {
    engine.state.keys.entry_step = 1;
    bridge.type("12\r34@567890\r");
    Result r = field(12, kFieldDigitsOrScan);
    EXPECT_EQ(r.outcome, kFieldCode);
    EXPECT_EQ(std::string(engine.state.keys.long_entry, 20), "12        34        ");
    EXPECT_EQ(r.text.substr(0, 6), "567890");
}

TEST_F(InputFieldTest, TheSoftKeyMenuLeavesItsResultInTheLength) {
    engine.seams.run_soft_key_menu = [](Engine&, std::int16_t kind, std::int16_t& out) {
        out = kind == 2 ? 6 : 0;
    };
    bridge.type("1\x02");
    Result r = field(8, kFieldDigitsOrWeight);
    EXPECT_EQ(r.outcome, kFieldSoftKey);
    EXPECT_EQ(r.length, 6);
}

TEST_F(InputFieldTest, TheTypedTextShowsOnThePromptLine) {
    std::memcpy(engine.state.display.prompt, "xxxx Units                    ", 30);
    bridge.type(
        "12\x15"
        "5\r");
    field(4, kFieldDigitsOrWeight);
    EXPECT_EQ(texts_of(shell::REQ_TOP_FIELD_TEXT_3),
              "[1xxx Units                    ][12xx Units                    ]"
              "[1xxx Units                    ][15xx Units                    ]");
}

// A secret field (a PIN, a manager's code) shows '*' for each character on the prompt line and
// gives the characters typed; the next field shows its characters again.
TEST_F(InputFieldTest, ASecretFieldShowsStarsAndGivesTheDigits) {
    std::memcpy(engine.state.display.prompt, "xxxx ENTER Employee PIN #     ", 30);
    engine.state.keys.field_echo_mask = '*';
    bridge.type(
        "12\x15"
        "59\r");
    Result r = field(4, kFieldDigitsOrSign);
    EXPECT_EQ(r.text, "159 ");
    EXPECT_EQ(r.length, 3);
    const std::string shown = texts_of(shell::REQ_TOP_FIELD_TEXT_3);
    EXPECT_EQ(shown,
              "[*xxx ENTER Employee PIN #     ][**xx ENTER Employee PIN #     ]"
              "[*xxx ENTER Employee PIN #     ][**xx ENTER Employee PIN #     ]"
              "[***x ENTER Employee PIN #     ]");
    EXPECT_EQ(engine.state.keys.field_echo_mask, 0);
    std::memcpy(engine.state.display.prompt, "xxxx ENTER Employee PIN #     ", 30);
    bridge.clear_calls();
    bridge.type("7\r");
    field(4, kFieldDigitsOrSign);
    EXPECT_EQ(texts_of(shell::REQ_TOP_FIELD_TEXT_3), "[7xxx ENTER Employee PIN #     ]");
}

// While a number is being typed the field waits for its end however long the operator takes:
// the fifteen seconds run only while nothing is typed.
TEST_F(InputFieldTest, TheIdleWaitDoesNotRunWhileANumberIsTyped) {
    int polls = 0;
    bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() > 0) return;
        clock.advance_ms(100);
        ++polls;
        if (polls == 10) b.type("1");
        if (polls == 400) b.type("2");    // 39 s later
        if (polls == 1000) b.type("\r");  // a minute later
    };
    Result r = field(6, kFieldDigitsOrSign);
    EXPECT_EQ(r.outcome, kFieldEnded);
    EXPECT_EQ(r.text, "12    ");
}

TEST_F(InputFieldTest, NoKeyForFifteenSecondsEndsTheField) {
    polls_take(100);
    Result r = field(8, kFieldDigitsOrWeight);
    EXPECT_EQ(r.outcome, kFieldIdle);
    EXPECT_GE(bridge.count(shell::REQ_GET_INPUT_BYTE), 150);
    EXPECT_LE(bridge.count(shell::REQ_GET_INPUT_BYTE), 152);
}

// The fifteen seconds run from the last key: a number typed and taken back again with BACK waits
// its full time from there (the order number prompt signed the operator off at once when the
// field had been open longer).
TEST_F(InputFieldTest, TheIdleWaitRunsFromTheLastKey) {
    int polls = 0;
    bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() > 0) return;
        clock.advance_ms(100);
        ++polls;
        if (polls == 10) b.type("1");
        if (polls == 140) b.type("\x15");  // BACK, 13 s later
    };
    const std::int64_t started = clock.monotonic_ms();
    Result r = field(6, kFieldDigitsOrSign);
    EXPECT_EQ(r.outcome, kFieldIdle);
    EXPECT_EQ(r.length, 0);
    // 14 s to BACK, then the full 15 s.
    EXPECT_GE(clock.monotonic_ms() - started, 14000 + kFieldIdleMs);
}

// While the table map is up the operator may stay on it for minutes (placing tables, reading the
// status list) without a key reaching the field: no idle end comes, and once the map is gone the
// fifteen seconds run from then.
TEST_F(InputFieldTest, TheIdleWaitDoesNotRunWhileTheTableMapIsUp) {
    int polls = 0;
    engine.state.panels.table_map_shown = 1;
    std::int64_t map_left = 0;
    bridge.on_request = [&](testing::ScriptedBridge&, const testing::BridgeCall& c) {
        if (c.code != shell::REQ_GET_INPUT_BYTE) return;
        clock.advance_ms(100);
        if (++polls == 1200) {  // two minutes on the map
            engine.state.panels.table_map_shown = 0;
            map_left = clock.monotonic_ms();
        }
    };
    Result r = field(6, kFieldDigitsOrSign);
    EXPECT_EQ(r.outcome, kFieldIdle);
    ASSERT_GT(map_left, 0);
    EXPECT_GE(clock.monotonic_ms() - map_left, kFieldIdleMs);
    EXPECT_LE(clock.monotonic_ms() - map_left, kFieldIdleMs + 300);
}

// A read of the queue that kept the engine on its own work (the first housekeeping, which copies
// the server's files) leaves the keys touched meanwhile in the queue: the field takes them
// rather than ending idle on that read's empty answer.
TEST_F(InputFieldTest, KeysTouchedWhileTheEngineWasBusyAreTaken) {
    bool busy_once = true;
    engine.seams.run_housekeeping = [&](Engine&) {
        if (!busy_once) return;
        busy_once = false;
        clock.advance_ms(20000);
        bridge.type("12\r");
    };
    Result r = field(6, kFieldDigitsOrSign);
    EXPECT_EQ(r.outcome, kFieldEnded);
    EXPECT_EQ(r.text.substr(0, 2), "12");
    EXPECT_EQ(r.length, 2);
}

// The keys touched while the engine was busy may reach the queue only a read or two after the
// busy one (the window side answers the next read before it has taken every touch made
// meanwhile). The time the engine spent on its own work is no time the operator left the field
// alone: its fifteen seconds run again from the busy read's end, so a number typed under load
// is taken instead of signing the operator off.
TEST_F(InputFieldTest, KeysTouchedWhileTheEngineWasBusyCountEvenWhenTheyComeAReadLater) {
    struct Case {
        const char* what;
        int keys_after_reads;  // quick empty reads after the busy one before the keys come
        std::int64_t busy_ms;
    };
    const Case cases[] = {
        {"on the next read", 1, 20000},
        {"a read later", 2, 20000},
        {"a few reads on", 5, 20000},
        {"a few reads after a busy read of 16 s", 5, 16000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool busy_once = true;
        int reads_after = -1;
        engine.seams.run_housekeeping = [&](Engine&) {
            if (!busy_once) return;
            busy_once = false;
            clock.advance_ms(c.busy_ms);
            reads_after = 0;
        };
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code != shell::REQ_GET_INPUT_BYTE || reads_after < 0 || b.keys_left() > 0) return;
            clock.advance_ms(10);
            if (++reads_after == c.keys_after_reads) b.type("12\r");
        };
        Result r = field(6, kFieldDigitsOrSign);
        EXPECT_EQ(r.outcome, kFieldEnded);
        EXPECT_EQ(r.text.substr(0, 2), "12");
        EXPECT_EQ(r.length, 2);
    }
}

TEST_F(InputFieldTest, OpenOrdersAndTheOrderStreamWaitForTheOperator) {
    int polls = 0;
    bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code != shell::REQ_GET_INPUT_BYTE) return;
        clock.advance_ms(100);
        if (++polls == 400) b.type("\x07");
    };
    engine.state.order.order_type = 4;
    EXPECT_EQ(field(8, kFieldDigitsOrWeight).outcome, kFieldDone);

    polls = 0;
    int listings = 0;
    engine.seams.show_active_orders = [&](Engine&) { ++listings; };
    engine.state.order.order_type = 5;
    EXPECT_EQ(field(8, kFieldDigitsOrWeight).outcome, kFieldDone);
    EXPECT_EQ(listings, 399);
}

TEST_F(InputFieldTest, TheScannerGivesACodeInMode5) {
    engine.state.facility.display_scanner_port = 3;
    engine.seams.read_scanner_code = [](Engine& e, std::int16_t, std::int16_t& out) {
        std::memcpy(e.state.keys.upc_field, "012345678905", 12);
        out = 1;
    };
    Result r = field(12, kFieldDigitsOrScan);
    EXPECT_EQ(r.outcome, kFieldCode);
    EXPECT_EQ(r.text, "012345678905");
    EXPECT_EQ(r.length, 12);
    auto enables = bridge.calls_of(shell::REQ_SET_COM_DEVICE_ENABLE);
    ASSERT_EQ(enables.size(), 2u);
    EXPECT_EQ(enables[0].count, 3);
    EXPECT_EQ(enables[0].value, 1);
    EXPECT_EQ(enables[1].value, 0);
    EXPECT_EQ(bridge.count(shell::REQ_MSR_ENABLE), 1);
}

TEST_F(InputFieldTest, ASwipeFillsASwipeField) {
    bridge.type(";4000123412341234=2512\r");
    Result r = field(20, kFieldDigitsOrSwipe);
    EXPECT_EQ(r.outcome, kFieldDone);
    EXPECT_EQ(r.text, ";4000123412341234=25");
    EXPECT_EQ(engine.state.keys.card_text_count, 0);
    EXPECT_EQ(std::string(engine.state.keys.card_text, 40), std::string(40, ' '));
}

TEST_F(InputFieldTest, TheFieldEndsTidy) {
    engine.state.keys.field_input_mode = 5;
    bridge.type("1\r");
    field(8, kFieldAnyCharacter, 594);
    EXPECT_EQ(engine.state.keys.field_input_mode, 5);
    EXPECT_EQ(engine.state.keys.keypad_wait, 1);
    EXPECT_EQ(engine.seams.log.count("set_keypad_prompt"), 1);
    EXPECT_EQ(engine.seams.log.count("hide_keyboard"), 1);
    EXPECT_GE(engine.seams.log.count("hide_keypad"), 1);
}

class PickTest : public InputFieldTest {
  protected:
    PickTest() {
        line_ = "12 TABLE  001234 abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!";
        line_.resize(80, '.');
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_LIST_READ_LINE) {
                asked_ = c.text;
                b.put_bridge_text(line_.data(), line_.size());
            }
        };
    }

    std::string pick(int mode) {
        engine.state.keys.pick_mode = static_cast<std::int16_t>(mode);
        engine.state.keys.selected_line = 3;
        char out[80];
        std::int16_t length = -1;
        std::int16_t status = -1;
        list_line_pick(engine, out, length, status);
        return std::to_string(status) + ":" + std::string(out, static_cast<std::size_t>(length));
    }

    std::string line_;
    std::string asked_;
};

TEST_F(PickTest, EachModeTakesItsColumns) {
    struct Case {
        int mode;
        std::string expected;
    } cases[] = {
        {1, "0:" + line_.substr(8, 6)},
        {2, "0:12"},
        {3, "0:12"},
        {4, "0:" + line_.substr(64, 4)},
        {5, "0:" + line_.substr(20, 8)},
        {6, "0:" + line_.substr(33, 5)},
        {7, "0:12 "},
        {8, "0:1"},
        {9, "0:12 TAB"},
        {10, "0:" + line_.substr(0, 40)},
        {11, "0:" + line_.substr(1, 40)},
        {12, "1:"},
        {0, "1:"},
    };
    for (const auto& c : cases) EXPECT_EQ(pick(c.mode), c.expected) << c.mode;
    EXPECT_EQ(asked_, "003");
    EXPECT_EQ(engine.state.keys.pick_count, 0);  // column 4 of the line is a blank
    EXPECT_EQ(bridge.count(shell::REQ_TOP_FIELD_TEXT_1), 1);
}

TEST_F(PickTest, ALineWhoseTransferIsPendingIsRefused) {
    line_[70] = '^';
    EXPECT_EQ(pick(1), "1:");
    EXPECT_EQ(texts_of(shell::REQ_MESSAGE_BOX), "[Transfer Pending, QUERY Destination Order]");
}

TEST_F(PickTest, APickedLineEndsTheField) {
    engine.state.keys.pick_mode = 2;
    bridge.answer(shell::REQ_GET_SELECTED_LINE, 3);
    Result r = field(4, kFieldDigitsOrWeight);
    EXPECT_EQ(r.outcome, kFieldDone);
    EXPECT_EQ(r.text, "12  ");
    EXPECT_EQ(r.length, 2);
}

TEST_F(PickTest, AnySelectedLineEndsTheFieldForTheCaller) {
    bridge.answer(shell::REQ_GET_SELECTED_LINE, 5);
    Result r = field(4, kFieldDigitsOrWeight);
    EXPECT_EQ(r.outcome, kFieldDone);
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(engine.state.keys.selected_line, 5);
}

}  // namespace
}  // namespace pos::engine
