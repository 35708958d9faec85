/*
 * Defines the keys of three touch pads as constant tables and the accelerator table that maps
 * physical keys to their ids. A touch supplies an id directly, while a physical key goes through
 * keypad_command to get one; find_pad_key then turns the id into the key with its bytes. The same
 * id can stand for different keys on different pads, so an id must be looked up in the table of
 * the pad it came from.
 */
#include "terminal/shell/window/model/pad_keys.h"

#include <array>

namespace pos::shell {

namespace {

// The codes view ends at the first zero byte of its literal, so a zero byte cannot be sent from
// these tables.
constexpr PadKey key(int id, std::string_view caption, DluPlace place, std::string_view codes) {
    return {id, caption, place, true, codes};
}
constexpr PadKey hidden(int id, std::string_view caption, std::string_view codes) {
    return {id, caption, {}, false, codes};
}

// Form 225: five rows of keys 30 x 24 units, each row set a little further right.
constexpr int kKeyW = 30;
constexpr int kKeyH = 24;
constexpr int kPitchX = 31;
constexpr int kPitchY = 26;
// Key "R" is row 1, column 3, indent 6: x = 4 + 6 + 3 * 31 = 103 and y = 4 + 26 = 30. The pitches
// leave gaps of 1 unit across and 2 down.
constexpr DluPlace at(int row, int column, int indent) {
    return {4 + indent + column * kPitchX, 4 + row * kPitchY, kKeyW, kKeyH};
}

// The array size must equal the number of entries: too small does not compile, and too large adds
// default keys with id 0 that count as shown. In the bottom row CLEAR covers columns 0 and 1, from
// x = 4 to 65, so the slash starts in column 2 at 66.
constexpr std::array<PadKey, 43> kKeyboard{{
    key(1049, "1", at(0, 0, 0), "1"), key(1050, "2", at(0, 1, 0), "2"), key(1051, "3", at(0, 2, 0), "3"),
    key(1052, "4", at(0, 3, 0), "4"), key(1053, "5", at(0, 4, 0), "5"), key(1054, "6", at(0, 5, 0), "6"),
    key(1055, "7", at(0, 6, 0), "7"), key(1056, "8", at(0, 7, 0), "8"), key(1057, "9", at(0, 8, 0), "9"),
    key(1058, "0", at(0, 9, 0), "0"),
    key(1060, "Q", at(1, 0, 6), "Q"), key(1061, "W", at(1, 1, 6), "W"), key(1062, "E", at(1, 2, 6), "E"),
    key(1063, "R", at(1, 3, 6), "R"), key(1064, "T", at(1, 4, 6), "T"), key(1065, "Y", at(1, 5, 6), "Y"),
    key(1066, "U", at(1, 6, 6), "U"), key(1067, "I", at(1, 7, 6), "I"), key(1068, "O", at(1, 8, 6), "O"),
    key(1069, "P", at(1, 9, 6), "P"),
    key(1038, "A", at(2, 0, 12), "A"), key(1039, "S", at(2, 1, 12), "S"), key(1040, "D", at(2, 2, 12), "D"),
    key(1041, "F", at(2, 3, 12), "F"), key(1042, "G", at(2, 4, 12), "G"), key(1043, "H", at(2, 5, 12), "H"),
    key(1044, "J", at(2, 6, 12), "J"), key(1045, "K", at(2, 7, 12), "K"), key(1046, "L", at(2, 8, 12), "L"),
    key(1047, "<=", at(2, 9, 12), "\x15"),
    key(1071, "Z", at(3, 0, 18), "Z"), key(1072, "X", at(3, 1, 18), "X"), key(1073, "C", at(3, 2, 18), "C"),
    key(1074, "V", at(3, 3, 18), "V"), key(1075, "B", at(3, 4, 18), "B"), key(1076, "N", at(3, 5, 18), "N"),
    key(1077, "M", at(3, 6, 18), "M"), key(1078, ",", at(3, 7, 18), ","), key(1079, ".", at(3, 8, 18), "."),
    // CLEAR (20), two keys wide for its caption, as the key screen's CLEAR under the keyboard
    // sends it: a text prompt is left by touch as it is sent.
    key(pad_id::kKeyboardClear, "CLEAR", {4, 4 + 4 * kPitchY, kKeyW + kPitchX, kKeyH}, "\x14"),
    // A folio's charge code ("H/1234") is a letter and a slash: the slash left of the space bar.
    key(pad_id::kKeyboardSlash, "/", at(4, 2, 0), "/"),
    key(1070, "", {101, 4 + 4 * kPitchY, 149, kKeyH}, " "),
    key(pad_id::kKeyboardEnter, "Enter", {256, 4 + 4 * kPitchY, 60, kKeyH}, "\r"),
}};

// Form 209: the prompt and the display beside two rows of keys. The keys have no place on the
// form of their own: keypad_form::layout spreads them over the room the pad gets on the key screen.
constexpr DluPlace kLaidOut{};

// The hidden keys have no touch area; the accelerators reach them by id, for ';', '=' and '?' and
// for V with Ctrl or Ctrl+Shift. "00" is one press that sends two bytes.
constexpr std::array<PadKey, 18> kKeypad{{
    key(1036, "7", kLaidOut, "7"), key(1037, "8", kLaidOut, "8"), key(1038, "9", kLaidOut, "9"),
    key(pad_id::kEnter, "Enter", kLaidOut, "\r"),
    key(1039, "4", kLaidOut, "4"), key(1040, "5", kLaidOut, "5"), key(7, "6", kLaidOut, "6"),
    key(1042, "1", kLaidOut, "1"), key(1043, "2", kLaidOut, "2"), key(1044, "3", kLaidOut, "3"),
    key(pad_id::kZero, "0", kLaidOut, "0"), key(pad_id::kDoubleZero, "00", kLaidOut, "00"),
    key(pad_id::kBack, "BACK ", kLaidOut, "\x15"),
    hidden(1026, ";", ";"), hidden(1027, "=", "="), hidden(1028, "?", "?"),
    hidden(1526, "SCN", "\x11"), hidden(1527, "SCN2", "\x11"),
}};

// Form 270: digits in three columns, "<<--" beside "0" and "00", Enter and X at the bottom.
constexpr int kPad2X[3] = {2, 29, 56};
constexpr int kPad2Y[5] = {32, 49, 66, 83, 100};
// A key spanning several columns also covers the 1-unit gaps between them: Enter spans two, so it
// is 26 * 2 + 1 = 53 wide, running from x = 2 to 55, just short of X at 56.
constexpr DluPlace pad2(int row, int column, int columns = 1) {
    return {kPad2X[column], kPad2Y[row], 26 * columns + (columns - 1), 16};
}

// Keys with empty codes type nothing. EntryKeypad::press handles rub-out, Enter and X by id before
// it looks at this table, so changing one of those ids means changing its case there too.
constexpr std::array<PadKey, 15> kKeypad2{{
    key(1036, "7", pad2(0, 0), "7"), key(1037, "8", pad2(0, 1), "8"), key(1038, "9", pad2(0, 2), "9"),
    key(1039, "4", pad2(1, 0), "4"), key(1040, "5", pad2(1, 1), "5"), key(7, "6", pad2(1, 2), "6"),
    key(1042, "1", pad2(2, 0), "1"), key(1043, "2", pad2(2, 1), "2"), key(1044, "3", pad2(2, 2), "3"),
    key(pad_id::kZero, "0", pad2(3, 0), "0"), key(pad_id::kDoubleZero, "00", pad2(3, 1), "00"),
    key(pad_id::kRubOut, "<<--", pad2(3, 2), ""),
    key(pad_id::kEnter, "Enter", pad2(4, 0, 2), ""), key(pad_id::kClose, "X", pad2(4, 2), ""),
    hidden(pad_id::kPadEdit, "", ""),
}};

constexpr KeyModifiers kNone{};
// The fields are positional: shift, ctrl, alt.
constexpr KeyModifiers kCtrl{false, true, false};
constexpr KeyModifiers kCtrlShift{true, true, false};

constexpr Accelerator ch(int c, int command) { return {AccelKind::kChar, c, kNone, command}; }
constexpr Accelerator vkey(int k, KeyModifiers m, int command) { return {AccelKind::kKey, k, m, command}; }

// The digit keys 0 to 9.
constexpr int kDigit[10] = {pad_id::kZero, 1042, 1043, 1044, 1039, 1040, 7, 1036, 1037, 1038};

// Digit and letter virtual keys have the numbers of their ASCII characters, hence '0' and 'V' as
// keys. Modifiers must match exactly, so Shift+5 does not press "5". Both keypads share the table,
// though neither has a key for every command: rub-out exists only on the entry keypad, and the
// hidden scan and punctuation keys only on the numeric one.
constexpr std::array<Accelerator, 28> kAccelerators{{
    vkey('0', kNone, kDigit[0]), vkey('1', kNone, kDigit[1]), vkey('2', kNone, kDigit[2]),
    vkey('3', kNone, kDigit[3]), vkey('4', kNone, kDigit[4]), vkey('5', kNone, kDigit[5]),
    vkey('6', kNone, kDigit[6]), vkey('7', kNone, kDigit[7]), vkey('8', kNone, kDigit[8]),
    vkey('9', kNone, kDigit[9]),
    vkey(vk::kNumpad0 + 0, kNone, kDigit[0]), vkey(vk::kNumpad0 + 1, kNone, kDigit[1]),
    vkey(vk::kNumpad0 + 2, kNone, kDigit[2]), vkey(vk::kNumpad0 + 3, kNone, kDigit[3]),
    vkey(vk::kNumpad0 + 4, kNone, kDigit[4]), vkey(vk::kNumpad0 + 5, kNone, kDigit[5]),
    vkey(vk::kNumpad0 + 6, kNone, kDigit[6]), vkey(vk::kNumpad0 + 7, kNone, kDigit[7]),
    vkey(vk::kNumpad0 + 8, kNone, kDigit[8]), vkey(vk::kNumpad0 + 9, kNone, kDigit[9]),
    ch(';', 1026), ch('=', 1027), ch('?', 1028),
    vkey('V', kCtrl, 1526), vkey('V', kCtrlShift, 1527),
    vkey(vk::kBack, kNone, pad_id::kRubOut), vkey(vk::kLeft, kNone, pad_id::kRubOut),
    vkey(vk::kReturn, kNone, pad_id::kEnter),
}};

}  // namespace

std::span<const PadKey> keyboard_keys() { return kKeyboard; }
std::span<const PadKey> keypad_keys() { return kKeypad; }
std::span<const PadKey> keypad2_keys() { return kKeypad2; }

// The table matters as much as the id: 1050 is "2" on the on-screen keyboard but Enter on both
// keypads. The result points into the given table, or is null when the id is not in it.
const PadKey* find_pad_key(std::span<const PadKey> keys, int id) {
    for (const auto& k : keys) {
        if (k.id == id) return &k;
    }
    return nullptr;
}

std::span<const Accelerator> keypad_accelerators() { return kAccelerators; }

// The key entries go first and the character is tried only if they fail. A typed '?' has no key
// entry and falls through to command 1028; a typed value of 0 means no character and is not looked
// up.
std::optional<int> keypad_command(int virtual_key, KeyModifiers modifiers, std::uint8_t typed) {
    std::optional<int> command = accelerator_for_key(kAccelerators, virtual_key, modifiers);
    if (!command && typed != 0) command = accelerator_for_char(kAccelerators, typed);
    return command;
}

}  // namespace pos::shell
