// The touch pads' presses: what each sends to the engine, what the numeric keypad echoes, and
// what the entry keypad does to its owner's text.
#include "terminal/shell/window/model/pad_presses.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace pos::shell {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{true, false, false};
constexpr KeyModifiers kCtrl{false, true, false};

class NumericKeypadTest : public ::testing::Test {
  protected:
    Bytes sent;
    NumericKeypad pad{[this](std::uint8_t b) { sent.push_back(b); }};
};

TEST_F(NumericKeypadTest, DoubleZeroSendsAndEchoesTwoZeros) {
    pad.set_mode(10);
    pad.press(1042);  // "1"
    pad.press(pad_id::kDoubleZero);
    EXPECT_EQ(sent, (Bytes{'1', '0', '0'}));
    EXPECT_EQ(pad.entry(), "100");
}

// The display empties at the maximum length; the engine still gets every digit.
TEST_F(NumericKeypadTest, TheEntryEmptiesAtItsMaximumLength) {
    pad.set_mode(4);
    const int digits[] = {1042, 1043, 1044, 1039};  // 1 2 3 4
    std::vector<std::string> shown;
    for (int id : digits) {
        pad.press(id);
        shown.push_back(pad.entry());
    }
    EXPECT_EQ(sent, (Bytes{'1', '2', '3', '4'}));
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "12", "123", ""}));
    // "00" as the fourth and fifth characters: the first zero empties it, the second starts anew.
    pad.set_mode(4);
    for (int id : {1042, 1043, 1044, pad_id::kDoubleZero}) pad.press(id);
    EXPECT_EQ(pad.entry(), "0");
    // Hidden, the pad keeps no entry (maximum 0) but still sends.
    pad.hide();
    sent.clear();
    pad.press(1038);
    EXPECT_EQ(sent, Bytes{'9'});
    EXPECT_EQ(pad.entry(), "");
}

TEST_F(NumericKeypadTest, EnterSendsCarriageReturnAndEmptiesTheEntry) {
    pad.set_mode(8);
    pad.press(1036);
    pad.press(pad_id::kEnter);
    EXPECT_EQ(sent, (Bytes{'7', 13}));
    EXPECT_EQ(pad.entry(), "");
}

TEST_F(NumericKeypadTest, BackTakesOffTheLastCharacterAndDoesNothingOnAnEmptyEntry) {
    pad.set_mode(8);
    pad.press(1036);
    pad.press(1037);
    pad.press(pad_id::kBack);
    EXPECT_EQ(sent, (Bytes{'7', '8', 21}));
    EXPECT_EQ(pad.entry(), "7");
    pad.press(pad_id::kBack);
    EXPECT_EQ(pad.entry(), "");
    sent.clear();
    EXPECT_TRUE(pad.press(pad_id::kBack));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(pad.entry(), "");
}

// A semicolon, four digits, an equals sign, four digits and a question mark typed on a keyboard.
TEST_F(NumericKeypadTest, KeyboardThroughTheAcceleratorTable) {
    pad.set_mode(30);
    struct Stroke {
        int vk;
        KeyModifiers mods;
        std::uint8_t typed;
    };
    std::vector<Stroke> strokes{{0xBA, kNone, ';'}};
    for (char d : std::string("1234")) strokes.push_back({d, kNone, static_cast<std::uint8_t>(d)});
    strokes.push_back({0xBB, kNone, '='});
    for (int d = 5; d <= 8; ++d)
        strokes.push_back({vk::kNumpad0 + d, kNone, static_cast<std::uint8_t>('0' + d)});
    strokes.push_back({vk::kSlash, kShift, '?'});
    for (const auto& s : strokes) EXPECT_TRUE(pad.key_down(s.vk, s.mods, s.typed));
    EXPECT_EQ(sent, (Bytes{59, '1', '2', '3', '4', 61, '5', '6', '7', '8', 63}));
    EXPECT_EQ(pad.entry(), ";1234=5678?");
}

TEST_F(NumericKeypadTest, KeysTheTableHasNoPadKeyForOrDoesNotName) {
    pad.set_mode(30);
    // Backspace and Left name the entry keypad's rub-out: taken, nothing done.
    EXPECT_TRUE(pad.key_down(vk::kBack, kNone, 0));
    EXPECT_TRUE(pad.key_down(vk::kLeft, kNone, 0));
    EXPECT_TRUE(sent.empty());
    // Shift+8 is not the digit 8; a letter is nothing to the table.
    EXPECT_FALSE(pad.key_down('8', kShift, '*'));
    EXPECT_FALSE(pad.key_down('A', kNone, 'a'));
    // Ctrl+V and Ctrl+Shift+V are the scanner's keys.
    EXPECT_TRUE(pad.key_down('V', kCtrl, 0));
    EXPECT_TRUE(pad.key_down('V', KeyModifiers{true, true, false}, 0));
    EXPECT_TRUE(pad.key_down(vk::kReturn, kNone, '\r'));
    EXPECT_EQ(sent, (Bytes{0x11, 0x11, 13}));
}

// Form 225 has no shift key: letters always send their capital, whatever the keyboard holds.
TEST(OnScreenKeyboardTest, EveryKeySendsOneByte) {
    int letters = 0;
    for (const PadKey& k : keyboard_keys()) {
        Bytes sent;
        ASSERT_TRUE(send_pad_key(keyboard_keys(), k.id, [&](std::uint8_t b) { sent.push_back(b); })) << k.id;
        ASSERT_EQ(sent.size(), 1u) << k.id;
        if (k.caption.size() == 1 && std::isalpha(static_cast<unsigned char>(k.caption[0]))) {
            ++letters;
            EXPECT_EQ(sent[0], k.caption[0]) << k.id;
            EXPECT_TRUE(std::isupper(sent[0])) << k.id;
        }
    }
    EXPECT_EQ(letters, 26);
    struct Special {
        int id;
        std::uint8_t code;
    } specials[] = {{1047, 21}, {1078, ','}, {1079, '.'}, {1070, ' '}, {1080, 13}, {1058, '0'}, {1049, '1'},
                    {1060, 'Q'}, {1038, 'A'}, {1071, 'Z'}, {1077, 'M'}, {1069, 'P'}, {1046, 'L'},
                    {pad_id::kKeyboardSlash, '/'}, {pad_id::kKeyboardClear, 20}};
    for (const auto& s : specials) {
        Bytes sent;
        send_pad_key(keyboard_keys(), s.id, [&](std::uint8_t b) { sent.push_back(b); });
        EXPECT_EQ(sent, Bytes{s.code}) << s.id;
    }
    EXPECT_FALSE(send_pad_key(keyboard_keys(), 1059, [](std::uint8_t) {}));
}

TEST(EntryKeypadTest, DigitsGoToTheOwnersTextAndThePadsCopy) {
    std::string owner = "41";
    EntryKeypad pad;
    pad.open();
    pad.set_target(&owner);
    EXPECT_EQ(pad.copy(), "41");
    EXPECT_EQ(pad.press(1044), EntryKeypad::Action::kRewrite);  // "3"
    EXPECT_EQ(pad.press(pad_id::kDoubleZero), EntryKeypad::Action::kRewrite);
    EXPECT_EQ(owner, "41300");
    EXPECT_EQ(pad.copy(), "41300");
    EXPECT_EQ(pad.key_down(vk::kBack, kNone, 0), EntryKeypad::Action::kRewrite);
    EXPECT_EQ(pad.press(pad_id::kRubOut), EntryKeypad::Action::kRewrite);
    EXPECT_EQ(owner, "413");
    EXPECT_EQ(pad.key_down(vk::kReturn, kNone, '\r'), EntryKeypad::Action::kTab);
    // The keys the numeric keypad has and this pad has not: nothing.
    EXPECT_EQ(pad.key_down(0xBA, kNone, ';'), EntryKeypad::Action::kNone);
    EXPECT_EQ(pad.key_down('V', kCtrl, 0), EntryKeypad::Action::kNone);
    EXPECT_EQ(owner, "413");
    // Rub-out on empty texts leaves them empty.
    std::string empty;
    pad.set_target(&empty);
    EXPECT_EQ(pad.press(pad_id::kRubOut), EntryKeypad::Action::kRewrite);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(pad.copy(), "");
}

TEST(EntryKeypadTest, ANullTargetKeepsTheCopyAndXCloses) {
    std::string owner = "12";
    EntryKeypad pad;
    pad.set_target(&owner);
    pad.set_target(nullptr);
    EXPECT_EQ(pad.copy(), "12");
    pad.press(1045);
    EXPECT_EQ(pad.copy(), "120");
    EXPECT_EQ(owner, "12");
    EXPECT_FALSE(pad.closed());
    EXPECT_EQ(pad.press(pad_id::kClose), EntryKeypad::Action::kClosed);
    EXPECT_TRUE(pad.closed());
    pad.open();
    EXPECT_FALSE(pad.closed());
}

}  // namespace
}  // namespace pos::shell
