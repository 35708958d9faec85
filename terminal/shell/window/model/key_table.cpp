/*
 * Holds the key screen's two constant tables and the searches over them. An accelerator turns a
 * keyboard key or a typed character into a command, and that command is the id by which find_key
 * gets the key's definition with the byte to queue and how often. The ids therefore have to agree
 * between the tables; a command without a key definition finds nothing. All searches run from the
 * front and return the first match, so the order of entries counts.
 */
#include "terminal/shell/window/model/key_table.h"

#include <array>

namespace pos::shell {

namespace {

using namespace colour;

constexpr KeyColours kCyanKey{kCyan, kNearBlack, kCyan};
constexpr KeyColours kWhiteKey{kWhite, kNearBlack, kWhite};
constexpr KeyColours kGreenKey{kGreen, kNearBlack, kGreen};
constexpr KeyColours kYellowKey{kYellow, kNearBlack, kYellow};
constexpr KeyColours kRedKey{kRed, kYellow, kRed};
constexpr KeyColours kNavyKey{kNavy, kYellow, kNavy};
constexpr KeyColours kDarkRedKey{kDarkRed, kWhite, kDarkRed};
constexpr KeyColours kPlain{};

// A key drawn on the screen: it queues its code once per press and has colours. The program_key is
// 1 to 12 for a programmable key and 0 for another.
constexpr KeyDef shown(int id, std::string_view caption, DluPlace place, std::uint8_t code, int program_key,
                       KeyColours colours) {
    return {id, caption, place, true, code, 1, program_key, true, colours};
}

// A key that is not drawn but can still be pressed through the accelerator table by its id. It
// never counts as a programmable key, and with presses at 0 it is known but queues nothing.
constexpr KeyDef hidden(int id, std::string_view caption, DluPlace place, std::uint8_t code, std::uint8_t presses,
                        bool coloured = false, KeyColours colours = kPlain) {
    return {id, caption, place, false, code, presses, 0, coloured, colours};
}

constexpr DluPlace kSmall{};  // hidden keys whose place nothing uses

// Key k of the twelve programmable keys queues 256 - k.
constexpr std::array<KeyDef, 44> kKeys{{
    shown(1014, "V1", {2, 2, 47, 27}, 255, 1, kCyanKey),
    shown(1019, "V2", {52, 2, 47, 27}, 254, 2, kWhiteKey),
    shown(1020, "V3", {102, 2, 47, 27}, 253, 3, kWhiteKey),
    shown(1015, "V4", {2, 31, 47, 27}, 252, 4, kGreenKey),
    shown(1018, "V5", {52, 31, 47, 27}, 251, 5, kYellowKey),
    shown(1021, "V6", {102, 31, 47, 27}, 250, 6, kGreenKey),
    shown(1016, "V7", {200, 56, 47, 30}, 249, 7, kRedKey),
    shown(1017, "V8", {249, 56, 47, 30}, 248, 8, kNavyKey),
    shown(1022, "V9", {347, 56, 47, 30}, 247, 9, kYellowKey),
    shown(1023, "HIDE", {102, 59, 47, 27}, 246, 10, kYellowKey),
    shown(1024, "SHOW", {2, 59, 47, 27}, 245, 11, kDarkRedKey),
    shown(1025, "V3", {52, 59, 47, 27}, 244, 12, kDarkRedKey),
    shown(key_id::kEnter, "ENTER", {298, 56, 47, 30}, '\r', 0, kDarkRedKey),
    shown(key_id::kAt, "@", {151, 56, 47, 30}, '@', 0, kDarkRedKey),
    hidden(1000, "7", kSmall, '7', 1, true, kDarkRedKey),
    hidden(1001, "4", kSmall, '4', 1, true, kDarkRedKey),
    hidden(1002, "1", kSmall, '1', 1, true, kDarkRedKey),
    hidden(1003, "8", kSmall, '8', 1, true, kDarkRedKey),
    hidden(1004, "5", kSmall, '5', 1, true, kDarkRedKey),
    hidden(1005, "2", kSmall, '2', 1, true, kDarkRedKey),
    hidden(1006, "9", kSmall, '9', 1, true, kDarkRedKey),
    hidden(1007, "6", kSmall, '6', 1, true, kDarkRedKey),
    hidden(1008, "3", kSmall, '3', 1, true, kDarkRedKey),
    hidden(1013, "0", {210, 20, 25, 24}, '0', 1, true, kDarkRedKey),
    hidden(key_id::kDoubleZero, "00", {240, 20, 25, 24}, '0', 2, true, kDarkRedKey),
    hidden(1011, ".", {190, 20, 19, 23}, '.', 1, true, kDarkRedKey),
    hidden(1026, ";", {165, 0, 8, 15}, ';', 1, true, kDarkRedKey),
    hidden(1027, "=", {190, 0, 19, 15}, '=', 1, true, kDarkRedKey),
    hidden(1028, "?", {215, 0, 19, 15}, '?', 1, true, kDarkRedKey),
    hidden(1029, "<", {240, 0, 19, 15}, 0x15, 1),
    hidden(1030, "+", {176, 1, 8, 15}, '+', 1),
    hidden(1104, "%", {170, 19, 6, 14}, '%', 1),
    hidden(1105, "-", {177, 18, 6, 14}, '-', 1),
    hidden(1159, "^", {163, 19, 6, 14}, '^', 1),
    hidden(1291, "T", {156, 37, 8, 14}, 'T', 1, true, kCyanKey),
    hidden(1294, "U", {164, 37, 8, 14}, 'U', 1),
    hidden(key_id::kSpace, "sp", {173, 39, 8, 14}, ' ', 1),
    hidden(1518, "C", {371, 34, 7, 14}, 0x11, 1),
    hidden(1526, "SCN", {263, 6, 35, 14}, 0x11, 1),
    hidden(1527, "SCN2", {267, 21, 32, 14}, 0x11, 1),
    hidden(1517, "V", kSmall, 0, 0),
    hidden(1521, "S", kSmall, 0, 0),
    hidden(32791, "t", kSmall, 0, 0),
    hidden(32792, "u", kSmall, 0, 0),
}};

// The flags are filled by position: shift first, then control.
constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{true, false, false};
constexpr KeyModifiers kCtrl{false, true, false};
constexpr KeyModifiers kCtrlShift{true, true, false};

// A character entry stores no modifiers because its lookup does not compare them: the typed
// character already reflects Shift.
constexpr Accelerator ch(int c, int command) { return {AccelKind::kChar, c, kNone, command}; }
// A key entry matches only with exactly these modifiers, so plain V finds nothing here while
// Ctrl+V and Ctrl+Shift+V lead to two different commands.
constexpr Accelerator key(int k, KeyModifiers m, int command) { return {AccelKind::kKey, k, m, command}; }

// Digits 0 to 9 as the table has them (the key whose caption is that digit).
constexpr int kDigitCommands[10] = {1013, 1002, 1005, 1008, 1001, 1004, 1007, 1000, 1003, 1006};

// The first match wins: '+' gives 1030 and not the later 32788, and plain U gives 1294 and not
// 32792, so moving the last group up would change what these keys do. The digit row and the
// numeric pad share kDigitCommands: numpad 7 gives 1000, the key that queues '7'. When adding an
// entry, raise the array size with it; a size above the number of entries would leave
// value-initialised ones at the end that the lookups also visit.
constexpr std::array<Accelerator, 44> kAccelerators{{
    ch('%', 1104), ch('+', 1030), ch('-', 1105), ch('.', 1011), ch(';', 1026), ch('=', 1027), ch('?', 1028),
    ch('^', 1159),
    key('0', kNone, kDigitCommands[0]), key('1', kNone, kDigitCommands[1]), key('2', kNone, kDigitCommands[2]),
    key('3', kNone, kDigitCommands[3]), key('4', kNone, kDigitCommands[4]), key('5', kNone, kDigitCommands[5]),
    key('6', kNone, kDigitCommands[6]), key('7', kNone, kDigitCommands[7]), key('8', kNone, kDigitCommands[8]),
    key('9', kNone, kDigitCommands[9]),
    key(vk::kNumpad0 + 0, kNone, kDigitCommands[0]), key(vk::kNumpad0 + 1, kNone, kDigitCommands[1]),
    key(vk::kNumpad0 + 2, kNone, kDigitCommands[2]), key(vk::kNumpad0 + 3, kNone, kDigitCommands[3]),
    key(vk::kNumpad0 + 4, kNone, kDigitCommands[4]), key(vk::kNumpad0 + 5, kNone, kDigitCommands[5]),
    key(vk::kNumpad0 + 6, kNone, kDigitCommands[6]), key(vk::kNumpad0 + 7, kNone, kDigitCommands[7]),
    key(vk::kNumpad0 + 8, kNone, kDigitCommands[8]), key(vk::kNumpad0 + 9, kNone, kDigitCommands[9]),
    key('2', kShift, key_id::kAt),
    key(vk::kSlash, kShift, 1027),
    key('T', kNone, 1291), key('U', kNone, 1294),
    key('V', kCtrl, 1526), key('V', kCtrlShift, 1527),
    key(vk::kReturn, kNone, key_id::kEnter), key(vk::kDecimal, kNone, key_id::kEnter),
    key(vk::kLeft, kNone, 1029),
    key(vk::kSpace, kNone, key_id::kSpace),
    // Entries whose commands have no handler: the keys do nothing, and go no further.
    ch('t', 32791), key('T', kCtrl, 32789), key(vk::kTab, kNone, 32785), key(vk::kLeftButton, kCtrl, 32787),
    ch('+', 32788), key('U', kNone, 32792),
}};

}  // namespace

// The span views a constant of static storage, so callers may keep it and the pointers from
// find_key.
std::span<const KeyDef> key_screen_keys() { return kKeys; }

// Null for an unknown id, which includes accelerator commands without a key definition, such as
// 32785 for Tab.
const KeyDef* find_key(int id) {
    for (const auto& k : kKeys) {
        if (k.id == id) return &k;
    }
    return nullptr;
}

// The id of programmable key k: 1 gives 1014 and 12 gives 1025. Any number outside 1 to 12 gives
// 0, which no key has as its id.
int program_key_id(int k) {
    for (const auto& key : kKeys) {
        // Keys that are not programmable carry 0, so without the test on k a request for 0 would
        // return ENTER, the first of them.
        if (key.program_key == k && k != 0) return key.id;
    }
    return 0;
}

std::span<const Accelerator> accelerator_table() { return kAccelerators; }

// Searches a table given by the caller; the overload without a table uses the built-in one.
// Character entries are passed over even when their number equals the virtual key, since the two
// kinds number different things.
std::optional<int> accelerator_for_key(std::span<const Accelerator> table, int virtual_key, KeyModifiers modifiers) {
    for (const auto& a : table) {
        if (a.kind == AccelKind::kKey && a.key == virtual_key && a.modifiers == modifiers) return a.command;
    }
    return std::nullopt;
}

// The comparison is by exact byte, so 't' and 'T' are different characters here.
std::optional<int> accelerator_for_char(std::span<const Accelerator> table, std::uint8_t c) {
    for (const auto& a : table) {
        if (a.kind == AccelKind::kChar && a.key == c) return a.command;
    }
    return std::nullopt;
}

std::optional<int> accelerator_for_key(int virtual_key, KeyModifiers modifiers) {
    return accelerator_for_key(kAccelerators, virtual_key, modifiers);
}

std::optional<int> accelerator_for_char(std::uint8_t c) { return accelerator_for_char(kAccelerators, c); }

}  // namespace pos::shell
