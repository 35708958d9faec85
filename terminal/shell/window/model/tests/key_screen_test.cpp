/*
 * Checks how key events become the bytes that a key screen queues. A keyboard key goes through
 * key_down, which tries the key with its modifiers first and the typed character second, while a
 * touched key goes through press with its id. Both hand their bytes to the callback given to the
 * constructor, which here collects them for comparison. The last tests read the table of keys and
 * the faces of the programmable keys without a key screen.
 */
#include "terminal/shell/window/model/key_screen.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace pos::shell {
namespace {

class KeyScreenTest : public ::testing::Test {
  protected:
    // Declared before the key screen because the callback writes into it: members are built in
    // this order and destroyed in reverse, so the vector outlives its user.
    std::vector<std::uint8_t> queued;
    KeyScreen keys{[this](std::uint8_t b) { queued.push_back(b); }};
};

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{true, false, false};
constexpr KeyModifiers kCtrl{false, true, false};
constexpr KeyModifiers kCtrlShift{true, true, false};

// Keys going down, each with the character it would type when no key entry takes it.
TEST_F(KeyScreenTest, KeyboardKeysThroughTheAcceleratorTable) {
    // A key can be taken and still queue nothing, as Tab and Ctrl+T are, so both results are
    // checked. A key entry wins over the character: Shift+slash queues '=' although it types '?'.
    // Shift+5 has no key entry, so its '%' is found as a character.
    struct Case {
        const char* what;
        int vk;
        KeyModifiers mods;
        std::uint8_t typed;
        bool taken;
        std::vector<std::uint8_t> want;
    } cases[] = {
        {"digit 5", '5', kNone, '5', true, {'5'}},
        {"digit 0", '0', kNone, '0', true, {'0'}},
        {"numeric pad 7", vk::kNumpad0 + 7, kNone, '7', true, {'7'}},
        {"numeric pad 0", vk::kNumpad0, kNone, '0', true, {'0'}},
        {"Shift+2 is @", '2', kShift, '@', true, {'@'}},
        {"Shift+slash (question mark) is =", vk::kSlash, kShift, '?', true, {'='}},
        {"slash alone types nothing it maps", vk::kSlash, kNone, '/', false, {}},
        {"T", 'T', kNone, 't', true, {'T'}},
        {"U", 'U', kNone, 'u', true, {'U'}},
        {"Ctrl+T does nothing", 'T', kCtrl, 0x14, true, {}},
        {"Tab does nothing", vk::kTab, kNone, '\t', true, {}},
        {"Ctrl+V starts a scanned code", 'V', kCtrl, 0x16, true, {0x11}},
        {"Ctrl+Shift+V too", 'V', kCtrlShift, 0x16, true, {0x11}},
        {"Enter", vk::kReturn, kNone, '\r', true, {'\r'}},
        {"numeric pad point is Enter", vk::kDecimal, kNone, '.', true, {'\r'}},
        {"Left arrow", vk::kLeft, kNone, 0, true, {0x15}},
        {"Space", vk::kSpace, kNone, ' ', true, {' '}},
        {"percent typed", '5', kShift, '%', true, {'%'}},
        {"plus typed", 0xBB, kShift, '+', true, {'+'}},
        {"minus typed", 0xBD, kNone, '-', true, {'-'}},
        {"caret typed", '6', kShift, '^', true, {'^'}},
        {"semicolon typed", 0xBA, kNone, ';', true, {';'}},
        {"a letter without an entry", 'A', kNone, 'a', false, {}},
        {"Shift+T matches no key entry and 'T' no character entry", 'T', kShift, 'T', false, {}},
    };
    for (const auto& c : cases) {
        queued.clear();
        EXPECT_EQ(keys.key_down(c.vk, c.mods, c.typed), c.taken) << c.what;
        EXPECT_EQ(queued, c.want) << c.what;
    }
}

// Key 0 matches no key entry, which leaves the character alone to decide. Hence '?' and '.' queue
// themselves here, while Shift+slash queues '=' and the numeric pad point queues Enter.
TEST_F(KeyScreenTest, TypedCharactersWithoutAKeyEntry) {
    struct Case {
        std::uint8_t typed;
        bool taken;
        std::vector<std::uint8_t> want;
    } cases[] = {
        {'t', true, {}},  // its entry has no handler
        {'?', true, {'?'}},
        {'=', true, {'='}},
        {'.', true, {'.'}},
        {'%', true, {'%'}},
        {'x', false, {}},
    };
    for (const auto& c : cases) {
        queued.clear();
        EXPECT_EQ(keys.key_down(0, kNone, c.typed), c.taken) << c.typed;
        EXPECT_EQ(queued, c.want) << c.typed;
    }
}

// One press may queue several bytes, as "00" does. An id without an action is reported as not
// handled and queues nothing.
TEST_F(KeyScreenTest, PressesOfTheKeys) {
    struct Case {
        int id;
        bool handled;
        std::vector<std::uint8_t> want;
    } cases[] = {
        {1012, true, {'0', '0'}},  // "00"
        {1014, true, {255}},       // V1: programmable key 1
        {1021, true, {250}},       // V6
        {1025, true, {244}},       // second V3: key 12
        {1010, true, {'@'}},
        {1518, true, {0x11}},
        {1029, true, {0x15}},
        {1517, false, {}},
        {32789, false, {}},
        {4242, false, {}},
    };
    for (const auto& c : cases) {
        queued.clear();
        EXPECT_EQ(keys.press(c.id).handled, c.handled) << c.id;
        EXPECT_EQ(queued, c.want) << c.id;
    }
    // Only the result is looked at here: Enter asks for the programmable keys to be enabled, and a
    // programmable key does not.
    EXPECT_TRUE(keys.press(key_id::kEnter).enable_program_keys);
    EXPECT_FALSE(keys.press(1014).enable_program_keys);
}

TEST(KeyTable, ShownKeysColoursAndProgrammableKeys) {
    std::set<int> ids;
    int shown = 0;
    int coloured = 0;
    for (const auto& k : key_screen_keys()) {
        // Insertion fails on an id already in the set, so a duplicate in the table is named.
        EXPECT_TRUE(ids.insert(k.id).second) << "id twice: " << k.id;
        shown += k.shown;
        coloured += k.coloured;
    }
    EXPECT_EQ(shown, 14);
    EXPECT_EQ(coloured, 30);
    // Key k queues 256 - k; their order on the form.
    const int order[kProgramKeys] = {1014, 1019, 1020, 1015, 1018, 1021, 1016, 1017, 1022, 1023, 1024, 1025};
    // Keys count from 1 and the array from 0, and the ids do not follow the key numbers: key 2 is
    // id 1019 and queues 254.
    for (int k = 1; k <= kProgramKeys; ++k) {
        EXPECT_EQ(program_key_id(k), order[k - 1]);
        EXPECT_EQ(find_key(order[k - 1])->code, 256 - k);
    }
    EXPECT_EQ(find_key(1022)->colours.face, colour::kYellow);
    EXPECT_EQ(find_key(1016)->colours.text, colour::kYellow);
    EXPECT_EQ(find_key(1016)->colours.face, colour::kRed);
    EXPECT_EQ(find_key(1024)->colours.face, colour::kDarkRed);
}

// An arrow caption gives an icon and an empty text. Other captions lose their trailing blanks and
// tabs but keep leading ones, and an all-blank caption gives neither text nor icon.
TEST(ProgramKeyFace, CaptionsAndArrowIcons) {
    struct Case {
        const char* caption;
        const char* text;
        int icon;
    } cases[] = {
        {"Up Arrow  ", "", key_icon::kUpArrow},
        {"Down Arrow", "", key_icon::kDownArrow},
        {"<<<----   ", "", key_icon::kLeftArrow},
        {"---->>>   ", "", key_icon::kRightArrow},
        {"<<<---->>>", "", key_icon::kLeftArrow},  // tested in this order
        {"          ", "", 0},
        {"CASH      ", "CASH", 0},
        {" VOID  \t  ", " VOID", 0},
    };
    for (const auto& c : cases) {
        const ProgramKeyFace f = program_key_face(std::string_view(c.caption, 10));
        EXPECT_EQ(f.caption, c.text) << c.caption;
        EXPECT_EQ(f.icon, c.icon) << c.caption;
    }
    // A 0 byte ends the caption before its tenth character. The explicit length is needed, since a
    // view made from the bare literal would itself stop at that byte.
    EXPECT_EQ(program_key_face(std::string_view("TAB\0XXXXXX", 10)).caption, "TAB");
}

}  // namespace
}  // namespace pos::shell
