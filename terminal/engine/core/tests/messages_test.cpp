/*
 * Checks the message table: reading texts, printing them, mapping menu numbers to messages, and
 * replacing standard texts by override lines. Texts lie in records of 20 characters, and a longer
 * message simply runs on into the records that follow, so neighbouring numbers can share text. An
 * override takes two lines, the first confirming the present text and the second replacing it, and
 * a protection code for each message decides whether and how far it may be replaced.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "terminal/engine/core/message_table.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

class MessagesTest : public EngineTest {
  protected:
    // The buffer starts out full of '#', so any place get_message_text does not write shows up in
    // the comparison.
    std::string message(int number, int n) {
        std::string out(static_cast<std::size_t>(n), '#');
        get_message_text(engine, static_cast<std::int16_t>(number), static_cast<std::int16_t>(n), out.data());
        return out;
    }

    // confirmed carries the result of the first line to the second, so both calls must share it
    // and keep this order. The buffer holds three digits and the terminator, which limits number
    // to 999.
    void override_pair(int number, const std::string& old_text, const std::string& new_text) {
        std::int16_t confirmed = 0;
        char digits[4];
        std::snprintf(digits, sizeof digits, "%03d", number);
        std::string first = std::string(digits) + " " + old_text;
        std::string second = std::string(digits) + " " + new_text;
        apply_override_line(engine, first.data(), static_cast<std::int16_t>(first.size()), confirmed);
        apply_override_line(engine, second.data(), static_cast<std::int16_t>(second.size()), confirmed);
    }
};

TEST_F(MessagesTest, AMessageLineIsFourRecords) {
    set_message(635, "Printer Not Ready !!");
    set_message(5, "1 Send    2 Credit  3 Display 4 Drawer  5 Print   6 ReOrder 7 Gst & Ck8 Cancel  ");
    EXPECT_EQ(message(635, 20), "Printer Not Ready !!");
    EXPECT_EQ(message(5, 80), "1 Send    2 Credit  3 Display 4 Drawer  5 Print   6 ReOrder 7 Gst & Ck8 Cancel  ");
    // Message 5 fills records 5 to 8, so record 6 starts at its 21st character, "3 Display ".
    EXPECT_EQ(message(6, 10), "3 Display ");
    // Records past 900 are not read: that part of the line keeps what the last read left.
    set_message(899, "Eight Nine Nine     Nine Hundred        ");
    // This read has to come just before the one of 899, because its last 40 characters are what
    // remains in the shared line. Records 899 and 900 supply the first 40.
    std::string five = message(5, 80);
    std::string last = message(899, 80);
    EXPECT_EQ(last.substr(0, 40), "Eight Nine Nine     Nine Hundred        ");
    EXPECT_EQ(last.substr(40), five.substr(40));
}

TEST_F(MessagesTest, ErrorMessagesSoundTheAlarmAndDropTypedAheadKeys) {
    set_message(35, "Entry not acceptable");
    bridge.type("123");
    EXPECT_EQ(message(35, 20), "Entry not acceptable");
    EXPECT_EQ(bridge.keys_left(), 0u);
    EXPECT_EQ(bridge.count(shell::REQ_PLAY_SOUND), 1);

    // Silent with the sound off, but the keys still go.
    bridge.clear_calls();
    engine.state.terminal.sound_off = 1;
    bridge.type("9");
    message(36, 20);
    EXPECT_EQ(bridge.keys_left(), 0u);
    EXPECT_EQ(bridge.count(shell::REQ_PLAY_SOUND), 0);

    // Other messages touch neither.
    bridge.type("4");
    message(37, 20);
    EXPECT_EQ(bridge.keys_left(), 1u);
}

// The length 41 and the numbers 901 and 0 are each refused without printing. An accepted line is
// sent as a line break followed by the text.
TEST_F(MessagesTest, PrintMessageLineWithinItsBounds) {
    set_message(274, "For Deposit Only");
    print_message_line(engine, 274, 41);
    print_message_line(engine, 901, 20);
    print_message_line(engine, 0, 20);
    EXPECT_EQ(bridge.count(shell::REQ_PRINT), 0);
    print_message_line(engine, 274, 16);
    EXPECT_EQ(texts_of(shell::REQ_PRINT), "[\r\n][For Deposit Only]");
}

// Menus 9 to 79 in these cases lie 24 below their message (9 + 24 = 33), 81 and 82 only 2 below.
// The cases 7, 8 and 80 give 0, for no message.
TEST_F(MessagesTest, StatusMenuNumbersShowTheirMessages) {
    struct Case {
        int menu;
        int message;
    } cases[] = {{7, 0}, {8, 0}, {9, 33}, {11, 35}, {55, 79}, {79, 103}, {80, 0}, {81, 83}, {82, 84}};
    for (const auto& c : cases) EXPECT_EQ(menu_message_number(static_cast<std::int16_t>(c.menu)), c.message) << c.menu;
}

TEST_F(MessagesTest, StandardProtectionCodes) {
    // The reset comes first and the protection is laid over it; message 1 still has the plain code
    // '1' afterwards. Several unprotected numbers sit right beside protected ones, such as 165
    // next to 164, to catch ranges that are off by one.
    reset_message_codes(engine);
    protect_standard_messages(engine);
    for (int n : {163, 164, 238, 248, 410, 430, 449, 487, 489, 556, 561, 566, 567})
        EXPECT_TRUE(is_message_protected(engine, static_cast<std::int16_t>(n))) << n;
    for (int n : {1, 162, 165, 240, 409, 450, 486, 490, 558, 568, 900})
        EXPECT_FALSE(is_message_protected(engine, static_cast<std::int16_t>(n))) << n;
    EXPECT_EQ(message_code(engine, 1), '1');
}

TEST_F(MessagesTest, AnOverrideIsAConfirmedPair) {
    reset_message_codes(engine);
    protect_standard_messages(engine);
    set_message(83, "ORDER Entry");
    override_pair(83, "ORDER Entry", "ORDRE Saisie");
    EXPECT_EQ(message(83, 20), "ORDRE Saisie        ");

    // A first line that differs by one character confirms nothing.
    set_message(84, "MANAGER Options");
    // Both texts have the same length and differ in the last character, so the comparison has to
    // reach the end to refuse the pair.
    override_pair(84, "MANAGER Option!", "GERANT Options");
    EXPECT_EQ(message(84, 20), "MANAGER Options     ");

    // Protected messages stay.
    set_message(163, "Protected text");
    override_pair(163, "Protected text", "Changed");
    EXPECT_EQ(message(163, 20), "Protected text      ");
}

TEST_F(MessagesTest, OverrideLengthsFollowTheMessageCode) {
    reset_message_codes(engine);
    // A 45-character text is compared over 60 characters and, with code '1', replaces one record.
    std::string old_text = "Forty-five characters of text for one message";
    ASSERT_EQ(old_text.size(), 45u);
    set_message(300, old_text);
    override_pair(300, old_text, "Replaced first record and more text beyond it");
    // 20 new characters, the 25 left of the old text and 15 blanks make up the 60.
    EXPECT_EQ(message(300, 60), "Replaced first recor" + old_text.substr(20) + std::string(15, ' '));

    // Code '3' replaces three records; none past record 900.
    char three = '3';
    engine.state.tables.write(Role::kMessageProtection, 320, &three);
    set_message(320, "Old");
    override_pair(320, "Old", "AAAAAAAAAAAAAAAAAAAABBBBBBBBBBBBBBBBBBBBCCCCCCCCCCCCCCCCCCCCDDDD");
    // Three records hold 60 characters, so "DDDD" is dropped and record 323 keeps its own text.
    EXPECT_EQ(message(320, 80), "AAAAAAAAAAAAAAAAAAAABBBBBBBBBBBBBBBBBBBBCCCCCCCCCCCCCCCCCCCC" + message(323, 20));
    engine.state.tables.write(Role::kMessageProtection, 899, &three);
    set_message(899, "End");
    // Code '3' would reach record 901 from here, so two records are written and "CCCC" is dropped.
    override_pair(899, "End", "AAAAAAAAAAAAAAAAAAAABBBBBBBBBBBBBBBBBBBBCCCC");
    EXPECT_EQ(message(899, 40), "AAAAAAAAAAAAAAAAAAAABBBBBBBBBBBBBBBBBBBB");

    // Lines too short or too long are ignored.
    std::int16_t confirmed = 0;
    apply_override_line(engine, "083 ", 4, confirmed);
    EXPECT_EQ(confirmed, 0);
}

}  // namespace
}  // namespace pos::engine
