/*
 * Checks how read_key turns what arrives over the scripted bridge into keys, and what it does on
 * the way: preset bytes become typed codes, while card swipes and text lines go to buffers in
 * engine.state.keys. A test sets fields of engine.state, queues bytes with type or type_byte and
 * calls read_key, which gives kNoKey when a read yields no key. Results show in the returned keys,
 * the state, the requests counted by the bridge and the calls logged by the seams. State carries
 * over between reads, so the order of steps within a test matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/raw_key_read.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/loop/seam_install.h"

namespace pos::engine {
namespace {

class KeyReaderTest : public EngineTest {
  protected:
    // Stops at the first kNoKey. A read that takes in a swipe or a text line gives that value too,
    // so bytes can still be queued afterwards. The limit ends the loop if keys keep coming.
    std::string keys_until_empty(int most = 200) {
        std::string out;
        for (int i = 0; i < most; ++i) {
            std::uint8_t k = read_key(engine);
            if (k == kNoKey) break;
            out.push_back(static_cast<char>(k));
        }
        return out;
    }

    // Presets count from 1, so preset 1 goes to index 0. Exactly five bytes are copied without a
    // terminator, so shorter codes need trailing blanks.
    void set_preset(int n, const char* code) { std::memcpy(engine.state.keys.preset_codes[n - 1], code, 5); }
};

// A preset byte b selects preset 256 - b - 10, so 245 gives 256 - 245 - 10 = 1. The single byte
// then feeds five reads, one digit each.
TEST_F(KeyReaderTest, PresetByte245SelectsTheFirstPresetCode) {
    set_preset(1, "12345");
    set_preset(2, "99999");
    bridge.type_byte(245);
    EXPECT_EQ(keys_until_empty(), "12345");
}

TEST_F(KeyReaderTest, DigitsAlreadyTypedAreNotRepeated) {
    set_preset(1, "12345");
    // The entry is blank filled to twelve characters. It already holds the first two digits of the
    // code, so three are left to type.
    std::memcpy(engine.state.keys.current_entry, "12          ", 12);
    bridge.type_byte(245);
    EXPECT_EQ(keys_until_empty(), "345");
}

// Off a preset page (the toggle 0, after " <<<---- ") a preset key types its code. On another
// group's page, opened by the group's key, that is the code of the item on the key, not the code
// of the own set's key in the same place.
TEST_F(KeyReaderTest, APresetKeyTypesTheCodeOfThePageShown) {
    set_preset(1, "11001");
    char pizza[16];
    // The first five characters of an index record are the code. The two escapes are bytes 15 and
    // 16, so the literal fills the whole record.
    std::memcpy(pizza, "21001MARGHER 0\x02\x00", 16);
    engine.state.tables.write(Role::kPluIndex, 12, pizza);
    ItemTables& t = engine.state.items;
    t.groups[0].number = 1;
    t.groups[1].number = 2;
    // A group key holds the number of an index record, not a code: preset 1 on this page leads to
    // record 12 and from there to "21001".
    t.groups[1].keys[0] = 12;
    struct Case {
        int layout_group;
        const char* typed;
    } cases[] = {{1, "11001"}, {2, "21001"}};
    for (const auto& c : cases) {
        // layout_group counts from 1 and groups from 0. The page number and its keys have to
        // change together, or they would describe different groups.
        t.layout_group = static_cast<std::int16_t>(c.layout_group);
        t.layout = t.groups[static_cast<std::size_t>(c.layout_group - 1)].keys;
        bridge.type_byte(245);
        EXPECT_EQ(keys_until_empty(), c.typed) << c.layout_group;
    }
    // A place of the page without an item types nothing.
    bridge.type_byte(244);
    // 256 - 244 - 10 = 2, and the second key of group 2, still the page shown, was never filled
    // in.
    EXPECT_EQ(keys_until_empty(), "");
}

TEST_F(KeyReaderTest, PresetNumbersOutsideTheTableAreReturnedAsRead) {
    bridge.type_byte(250);  // 256 - 250 - 10 = -4
    EXPECT_EQ(read_key(engine), 250);
}

// With a tender group the ten is not taken off, so 246 means key 10, at index 9. That key names
// index record 17, whose first five characters are typed. The ordinary formula would give 0 for
// this byte.
TEST_F(KeyReaderTest, TenderGroupPresetsTakeTheirCodeFromThePluIndex) {
    char index_record[16];
    std::memcpy(index_record, "80120ABCDEFGHIJK", 16);
    engine.state.tables.write(Role::kPluIndex, 17, index_record);
    engine.state.order.tender_mode = 1;
    engine.state.keys.tender_group_present = 1;
    engine.state.keys.tender_group_keys[9] = 17;
    bridge.type_byte(246);  // 256 - 246 = 10
    EXPECT_EQ(keys_until_empty(), "80120");
}

// Each of the three settings is enough by itself, so the one before is put back to 0 first. Preset
// 1 has a code, so a translated 245 would show up as '1'.
TEST_F(KeyReaderTest, PresetBytesComeAsReadOnPresetPagesAndInTheSeatLoop) {
    set_preset(1, "12345");
    engine.state.presets.half = 1;
    bridge.type_byte(245);
    EXPECT_EQ(read_key(engine), 245);
    engine.state.presets.half = 0;
    engine.state.loop.seat_or_modifier_loop = 1;
    bridge.type_byte(140);
    EXPECT_EQ(read_key(engine), 140);
    engine.state.loop.seat_or_modifier_loop = 0;
    engine.state.loop.seat_loop_state = 2;
    bridge.type_byte(245);
    EXPECT_EQ(read_key(engine), 245);
}

// A held-back digit is used up, not kept: the first read takes the '1' and gives kNoKey, and once
// check_service_level is set the next read goes on with '2'.
TEST_F(KeyReaderTest, EnteredCodesAreHeldBackDuringDocumentNumberEntry) {
    set_preset(1, "12345");
    engine.state.keys.document_number_word = 1;
    bridge.type_byte(245);
    EXPECT_EQ(read_key(engine), kNoKey);
    engine.state.facility.check_service_level = 1;
    EXPECT_EQ(read_key(engine), '2');
}

// The count starts again after the request: read 101 asks for a sleep, and reads 102 to 201 do
// not. Housekeeping runs once in each of the 201 reads.
TEST_F(KeyReaderTest, HundredAndOneEmptyPollsAskForOneSleep) {
    for (int i = 0; i < 100; ++i) read_key(engine);
    EXPECT_EQ(bridge.count(shell::REQ_SLEEP_10), 0);
    read_key(engine);
    ASSERT_EQ(bridge.count(shell::REQ_SLEEP_10), 1);
    EXPECT_EQ(bridge.calls_of(shell::REQ_SLEEP_10)[0].count, 10);
    for (int i = 0; i < 100; ++i) read_key(engine);
    EXPECT_EQ(bridge.count(shell::REQ_SLEEP_10), 1);
    EXPECT_EQ(engine.seams.log.count("run_housekeeping"), 201);
}

TEST_F(KeyReaderTest, TenEmptyReadsStepThePoleMessages) {
    engine.state.facility.pole_message_mode = 1;
    engine.state.facility.customer_display_kind = 3;
    engine.state.facility.display_scanner_port = 2;
    std::string text = "Welcome";
    text.resize(40, ' ');
    engine.state.tables.write(Role::kPoleLines, 1, text.data());
    engine.state.pole.last_record = 51;
    for (int i = 0; i < 9; ++i) read_key(engine);
    EXPECT_EQ(bridge.count(shell::REQ_POLE_DISPLAY_TEXT), 0);
    read_key(engine);
    EXPECT_EQ(bridge.count(shell::REQ_POLE_DISPLAY_TEXT), 1);
    EXPECT_EQ(engine.seams.log.count("compose_customer_display_text"), 1);
    // A key starts the count again.
    clock.advance_ms(5 * 60000);
    // Five empty reads, a key and nine more make fourteen, but never ten in a row, so no second
    // text is composed even with five minutes gone by.
    for (int i = 0; i < 5; ++i) read_key(engine);
    bridge.type("1");
    read_key(engine);
    for (int i = 0; i < 9; ++i) read_key(engine);
    EXPECT_EQ(engine.seams.log.count("compose_customer_display_text"), 1);
}

// The swipe has 52 characters: the ";", fifty digits and the carriage return. card_text takes the
// first 40, card_text_long all 52, and a single read_key consumes the lot.
TEST_F(KeyReaderTest, ATrack2SwipeGivesNoKeyAndKeepsFortyCharacters) {
    std::string swipe = ";" + std::string(50, '4') + "\r";
    bridge.type(swipe);
    EXPECT_EQ(read_key(engine), kNoKey);
    const KeyEntryState& k = engine.state.keys;
    EXPECT_EQ(k.last_raw_status, kRawTrack2);
    EXPECT_EQ(k.card_text_count, 40);
    EXPECT_EQ(std::string(k.card_text, 40), ";" + std::string(39, '4'));
    EXPECT_EQ(std::string(k.card_text_long, 52), swipe);
    // No card byte in the key history.
    EXPECT_EQ(std::string(k.history, 80), std::string(80, ' '));
    EXPECT_EQ(bridge.keys_left(), 0u);
}

TEST_F(KeyReaderTest, ATrack2WithoutItsEndStopsAfterEmptyPolls) {
    bridge.type(";1234");
    EXPECT_EQ(read_key(engine), kNoKey);
    // One request for the ";", four for the digits, then the empty polls that end the swipe, each
    // sleeping one millisecond.
    EXPECT_EQ(bridge.count(shell::REQ_GET_INPUT_BYTE), 1 + 4 + kTrackEmptyPolls);
    // The end is a tenth of a second with nothing coming, not a hundred quick polls: a slow
    // window side or reader never cuts a swipe in two.
    EXPECT_EQ(clock.slept_ms(), kTrackEmptyPolls * 1);
    EXPECT_EQ(engine.state.keys.card_text_count, 5);
    bridge.type("7");
    EXPECT_EQ(read_key(engine), '7');
}

TEST_F(KeyReaderTest, Track1ThenTrack2) {
    // One read_key takes both tracks. Track 1 ends at its "?", and the ";" starts track 2, which
    // keeps its carriage return.
    bridge.type("%B4000123412341234^DOE/JOHN^2512?;4000123412341234=2512?\r");
    EXPECT_EQ(read_key(engine), kNoKey);
    const KeyEntryState& k = engine.state.keys;
    EXPECT_EQ(std::string(k.track1, static_cast<std::size_t>(k.track1_length)), "%B4000123412341234^DOE/JOHN^2512?");
    EXPECT_EQ(std::string(k.card_text, static_cast<std::size_t>(k.card_text_count)), ";4000123412341234=2512?\r");

    char card[40];
    // The 24 characters are ";", sixteen digits, "=", four digits, "?" and the carriage return.
    // Taking the swipe blanks the buffers, so a second call returns 0. k refers to the live state
    // and therefore sees the change.
    EXPECT_EQ(take_card_swipe(engine, card), 24);
    EXPECT_EQ(std::string(card, 5), ";4000");
    EXPECT_EQ(k.card_text_count, 0);
    EXPECT_EQ(std::string(k.card_text, 40), std::string(40, ' '));
    EXPECT_EQ(std::string(k.card_text_long, 100), std::string(100, ' '));
    EXPECT_EQ(std::string(k.track1, 100), std::string(100, ' '));
    EXPECT_EQ(take_card_swipe(engine, card), 0);
}

TEST_F(KeyReaderTest, TextLinesOnlyWhereTheFieldTakesNoLetters) {
    // The leading "T" is stored as part of the line, but the carriage return is not.
    bridge.type("TNote for the kitchen\r");
    EXPECT_EQ(read_key(engine), kNoKey);
    EXPECT_EQ(std::string(engine.state.keys.text_line, static_cast<std::size_t>(engine.state.keys.text_line_length)),
              "TNote for the kitchen");

    // In a name field "T" is a letter and ";" a character.
    engine.state.keys.field_input_mode = 1;
    bridge.type("Tom;\r");
    EXPECT_EQ(keys_until_empty(), "Tom;\r");
    // A field of characters or swipes types the "T" but still takes a swipe.
    engine.state.keys.field_input_mode = 2;
    bridge.type("T;1=2\r");
    // The swipe behind the "T" gives kNoKey, which ends the collecting. Its five characters
    // include the carriage return.
    EXPECT_EQ(keys_until_empty(), "T");
    EXPECT_EQ(engine.state.keys.card_text_count, 5);
}

TEST_F(KeyReaderTest, ATextLineIsBoundedToAHundredCharacters) {
    bridge.type("T" + std::string(150, 'a') + "\rZ");
    EXPECT_EQ(read_key(engine), kNoKey);
    EXPECT_EQ(engine.state.keys.text_line_length, 100);
    EXPECT_EQ(bridge.keys_left(), 0u);  // the rest, up to the carriage return, is read and dropped
}

TEST_F(KeyReaderTest, XEndsTheEngine) {
    bridge.type("x");
    EXPECT_THROW(read_key(engine), shell::engine_abort);
}

TEST_F(KeyReaderTest, ALineSelectedOnTheWindowSide) {
    // Logs the feed poll, so that the last check can see it was the first call recorded.
    engine.seams.poll_order_feed = [](Engine& e, std::int16_t mode, std::int16_t counter) {
        e.seams.log.record("poll_order_feed", {mode, counter});
    };
    engine.state.keys.raw_poll_counter = 40;
    bridge.answer(shell::REQ_GET_SELECTED_LINE, 4);
    EXPECT_EQ(read_key(engine), kNoKey);
    EXPECT_EQ(engine.state.keys.selected_line, 4);
    EXPECT_EQ(engine.state.keys.raw_poll_counter, 0);
    // The request carries the counter after its step, 40 + 1 = 41, and the line received then sets
    // it back to 0.
    EXPECT_EQ(bridge.calls_of(shell::REQ_GET_SELECTED_LINE)[0].count, 41);
    // 0xFFFF answers that no line is selected, so the 4 from the earlier read has to stay.
    bridge.answer_always(shell::REQ_GET_SELECTED_LINE, 0xFFFF);
    read_key(engine);
    EXPECT_EQ(engine.state.keys.selected_line, 4);
    EXPECT_EQ(engine.seams.log.calls()[0].name, "poll_order_feed");
}

TEST_F(KeyReaderTest, PanelKeysAndTheMessageWindow) {
    // While keypad_wait is set, "@" and the carriage return are swallowed. The counts of one below
    // also show that this pair neither set the prompt nor hid the keypad.
    engine.state.keys.keypad_wait = 1;
    bridge.type("@\r5");
    EXPECT_EQ(read_key(engine), kNoKey);
    EXPECT_EQ(read_key(engine), kNoKey);
    EXPECT_EQ(read_key(engine), '5');
    engine.state.keys.keypad_wait = 0;
    bridge.type("@");
    EXPECT_EQ(read_key(engine), '@');
    EXPECT_EQ(engine.seams.log.count("set_keypad_prompt"), 1);
    bridge.type("\r");
    EXPECT_EQ(read_key(engine), 13);
    EXPECT_EQ(engine.seams.log.count("hide_keypad"), 1);
    bridge.type_byte(26);
    bridge.type_byte(25);
    bridge.type_byte(15);
    keys_until_empty();
    EXPECT_EQ(engine.seams.log.count("show_preset_panel"), 1);
    EXPECT_EQ(engine.seams.log.count("hide_preset_panel"), 1);
    EXPECT_EQ(bridge.count(shell::REQ_LIST_CLEAR), 1);
    engine.state.loop.seat_or_modifier_loop = 1;
    bridge.type_byte(15);
    keys_until_empty();
    EXPECT_EQ(bridge.count(shell::REQ_LIST_CLEAR), 1);
}

TEST_F(KeyReaderTest, EnterAfterALongScannedFieldIsKey24) {
    engine.state.keys.field_input_mode = 5;
    // Both entries start from history position 1. Six characters turn the closing 13 into 24
    // ("\x18"), five leave it as it is.
    engine.state.keys.history_position = 1;
    bridge.type("123456\r");
    EXPECT_EQ(keys_until_empty(), "123456\x18");
    engine.state.keys.history_position = 1;
    bridge.type("12345\r");
    EXPECT_EQ(keys_until_empty(), "12345\r");
}

TEST_F(KeyReaderTest, TheFirstKeyClosesTheBanner) {
    engine.state.display.banner_open = 1;
    read_key(engine);
    EXPECT_EQ(bridge.count(shell::REQ_LOGO_CLOSE), 0);
    bridge.type("12");
    keys_until_empty();
    EXPECT_EQ(bridge.count(shell::REQ_LOGO_CLOSE), 1);
    EXPECT_EQ(engine.state.keys.first_key, 1);
}

// One row of the table below. keys and modes run in parallel, with one character for each of the
// six bytes.
struct ShiftCase {
    int option;
    const char* keys;  // expected keys ('.' for none) for the bytes 146, a, b, 18, c, 146
    const char* modes;  // raw entry mode after each
    int option_after;
};

TEST_F(KeyReaderTest, ShiftRulesOfTheKeyReaderOptions) {
    // The literals are split after \x12 because a hex escape would take in the "c" as another
    // digit. With option 3, 146 sets mode 4 and 18 sets mode 3. With option 4, mode 2 is back to 1
    // after the next key. Option 9 ends as option 2, and its last 146 types "Z" like that row.
    const ShiftCase cases[] = {
        {1, "Zab\x12" "cZ", "555555", 1},
        {2, "Zab\x12" "cZ", "555555", 2},
        {3, ".ab.c.", "444334", 3},
        {4, ".ab\x12" "c.", "211112", 4},
        {5, ".ab\x12" "c.", "555555", 5},
        {6, ".ab\x12" "c.", "555555", 6},
        {7, ".ab\x12" "c.", "777777", 7},
        {9, ".ab\x12" "cZ", "555555", 2},
    };
    const std::uint8_t bytes[] = {146, 'a', 'b', 18, 'c', 146};
    for (const auto& c : cases) {
        // A fresh engine for each row, since a run can change both the option and the mode.
        testing::ScriptedBridge b;
        InstalledEngine e(b, clock);
        // Byte 146 is preset 256 - 146 - 10 = 100, at index 99. The four blanks type nothing, or
        // the next read would not give 'a'.
        std::memcpy(e.state.keys.preset_codes[99], "Z    ", 5);
        e.state.facility.key_reader_option = static_cast<std::int16_t>(c.option);
        std::string keys;
        std::string modes;
        for (std::uint8_t byte : bytes) {
            b.type_byte(byte);
            std::uint8_t k = read_key(e);
            keys.push_back(k == kNoKey ? '.' : static_cast<char>(k));
            modes.push_back(static_cast<char>('0' + e.state.keys.raw_entry_mode));
        }
        EXPECT_EQ(keys, c.keys) << "option " << c.option;
        EXPECT_EQ(modes, c.modes) << "option " << c.option;
        EXPECT_EQ(e.state.facility.key_reader_option, c.option_after) << "option " << c.option;
    }
}

// Option 1 gives mode 5 in the table above, so the 6 comes from the field input mode.
// key_handling_option brings the 5 back.
TEST_F(KeyReaderTest, TextFieldsReadInMode6) {
    engine.state.facility.key_reader_option = 1;
    engine.state.keys.field_input_mode = 2;
    read_key(engine);
    EXPECT_EQ(engine.state.keys.raw_entry_mode, 6);
    engine.state.facility.key_handling_option = 1;
    read_key(engine);
    EXPECT_EQ(engine.state.keys.raw_entry_mode, 5);
}

TEST_F(KeyReaderTest, MacrosAndReplayedOrdersGiveKeysFirst) {
    engine.state.keys.macro_position = 1;
    engine.seams.play_key_macro = [](Engine&, std::int16_t kind, std::int16_t& out, std::int16_t& key) {
        out = 1;
        key = kind == 2 ? 13 : -1;
    };
    bridge.type("9");
    EXPECT_EQ(read_key(engine), 13);
    EXPECT_EQ(bridge.keys_left(), 1u);

    engine.state.keys.macro_position = 0;
    engine.state.order.order_source = 'K';
    std::string replay = "AB123P";
    // One read_key works through all six characters: letters gather in long_entry, digits in
    // current_entry, and "P" comes back as the key. The lambda holds replay by reference, so the
    // string must outlive the reads that use it.
    engine.seams.next_replay_key = [&replay](Engine&, std::int16_t& key, std::int16_t& status) {
        status = replay.empty() ? 0 : 1;
        if (!replay.empty()) {
            key = replay.front();
            replay.erase(0, 1);
        }
    };
    EXPECT_EQ(read_key(engine), 'P');
    EXPECT_EQ(std::string(engine.state.keys.long_entry, 2), "AB");
    EXPECT_EQ(std::string(engine.state.keys.current_entry, 3), "123");
    EXPECT_EQ(engine.state.keys.current_entry_length, 3);
    // With nothing left to replay the queue is read.
    EXPECT_EQ(read_key(engine), '9');
}

// The key's code travels as the count of the display request. An empty read sends none.
TEST_F(KeyReaderTest, EchoKey) {
    bridge.type("4");
    EXPECT_EQ(read_echo_key(engine), '4');
    EXPECT_EQ(read_echo_key(engine), kNoKey);
    ASSERT_EQ(bridge.count(shell::REQ_TOP_FIELD_CHAR_3), 1);
    EXPECT_EQ(bridge.calls_of(shell::REQ_TOP_FIELD_CHAR_3)[0].count, '4');
}

}  // namespace
}  // namespace pos::engine
