/*
 * Turns a Qt key event into the Windows virtual key, the modifiers and the code page byte that
 * make up a KeyStroke. A key that Qt marks as a keypad key is looked up among the keypad codes
 * first, then among the main keys, and last among the symbols typed with Shift; one found nowhere
 * gives virtual key 0. The typed byte comes separately from the event's text, so a stroke can have
 * a key without a character, or a character without a key.
 */
#include "terminal/shell/window/qt_key_stroke.h"

#include "common/ui/qt_text.h"

namespace pos::shell {

namespace {

// Windows virtual key codes. The punctuation codes stand for a key position, not a character, so
// kOemPlus serves both '=' and '+'.
constexpr int kOemPlus = 0xBB;
constexpr int kOemComma = 0xBC;
constexpr int kOemMinus = 0xBD;
constexpr int kOemPeriod = 0xBE;
constexpr int kOemSemicolon = 0xBA;
constexpr int kOemQuote = 0xDE;
constexpr int kOemBackquote = 0xC0;
constexpr int kOemOpenBracket = 0xDB;
constexpr int kOemBackslash = 0xDC;
constexpr int kOemCloseBracket = 0xDD;
constexpr int kMultiply = 0x6A;
constexpr int kAdd = 0x6B;
constexpr int kSubtract = 0x6D;
constexpr int kDivide = 0x6F;
constexpr int kBackspace = 0x08;
constexpr int kEscape = 0x1B;
constexpr int kRight = 0x27;
constexpr int kDelete = 0x2E;

// The key of a US keyboard that types each shifted symbol.
int shifted_symbol_key(int qt_key) {
    switch (qt_key) {
        case Qt::Key_Exclam: return '1';
        case Qt::Key_At: return '2';
        case Qt::Key_NumberSign: return '3';
        case Qt::Key_Dollar: return '4';
        case Qt::Key_Percent: return '5';
        case Qt::Key_AsciiCircum: return '6';
        case Qt::Key_Ampersand: return '7';
        case Qt::Key_Asterisk: return '8';
        case Qt::Key_ParenLeft: return '9';
        case Qt::Key_ParenRight: return '0';
        case Qt::Key_Question: return vk::kSlash;
        case Qt::Key_Plus: return kOemPlus;
        case Qt::Key_Underscore: return kOemMinus;
        case Qt::Key_Colon: return kOemSemicolon;
        case Qt::Key_QuoteDbl: return kOemQuote;
        case Qt::Key_Less: return kOemComma;
        case Qt::Key_Greater: return kOemPeriod;
        case Qt::Key_AsciiTilde: return kOemBackquote;
        case Qt::Key_BraceLeft: return kOemOpenBracket;
        case Qt::Key_Bar: return kOemBackslash;
        case Qt::Key_BraceRight: return kOemCloseBracket;
        default: return 0;
    }
}

// Returns 0 for a key with no keypad code here, such as an arrow, which sends key_stroke on to
// plain_key. Key_5 gives vk::kNumpad0 + 5.
int keypad_key(int qt_key) {
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return vk::kNumpad0 + (qt_key - Qt::Key_0);
    switch (qt_key) {
        case Qt::Key_Period:
        case Qt::Key_Comma:
        case Qt::Key_Delete: return vk::kDecimal;
        case Qt::Key_Enter:
        case Qt::Key_Return: return vk::kReturn;
        case Qt::Key_Plus: return kAdd;
        case Qt::Key_Minus: return kSubtract;
        case Qt::Key_Asterisk: return kMultiply;
        case Qt::Key_Slash: return kDivide;
        default: return 0;
    }
}

int plain_key(int qt_key) {
    // Virtual key codes of letters and digits equal their ASCII capitals and digits, so Key_C
    // gives 'C' with or without Shift.
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return 'A' + (qt_key - Qt::Key_A);
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return '0' + (qt_key - Qt::Key_0);
    switch (qt_key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return vk::kReturn;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return vk::kTab;
        case Qt::Key_Space: return vk::kSpace;
        case Qt::Key_Left: return vk::kLeft;
        case Qt::Key_Right: return kRight;
        case Qt::Key_Up: return vk::kUp;
        case Qt::Key_Down: return vk::kDown;
        case Qt::Key_Backspace: return kBackspace;
        case Qt::Key_Escape: return kEscape;
        case Qt::Key_Delete: return kDelete;
        case Qt::Key_Slash: return vk::kSlash;
        case Qt::Key_Equal: return kOemPlus;
        case Qt::Key_Minus: return kOemMinus;
        case Qt::Key_Comma: return kOemComma;
        case Qt::Key_Period: return kOemPeriod;
        case Qt::Key_Semicolon: return kOemSemicolon;
        case Qt::Key_Apostrophe: return kOemQuote;
        case Qt::Key_QuoteLeft: return kOemBackquote;
        case Qt::Key_BracketLeft: return kOemOpenBracket;
        case Qt::Key_Backslash: return kOemBackslash;
        case Qt::Key_BracketRight: return kOemCloseBracket;
        default: return shifted_symbol_key(qt_key);
    }
}

}  // namespace

KeyStroke key_stroke(const QKeyEvent& e) {
    KeyStroke s;
    const Qt::KeyboardModifiers m = e.modifiers();
    // Qt reports Shift+Tab as Key_Backtab, which plain_key turns into the Tab key; setting shift
    // here keeps it distinct from a plain Tab.
    s.modifiers.shift = m.testFlag(Qt::ShiftModifier) || e.key() == Qt::Key_Backtab;
    s.modifiers.ctrl = m.testFlag(Qt::ControlModifier);
    s.modifiers.alt = m.testFlag(Qt::AltModifier);
    s.virtual_key = m.testFlag(Qt::KeypadModifier) ? keypad_key(e.key()) : 0;
    if (s.virtual_key == 0) s.virtual_key = plain_key(e.key());
    // Only a printable character counts as typed; control keys type nothing the table names.
    // A character the code page has no byte for types nothing.
    const std::string text = system_text(e.text());
    // A '?' out of the conversion counts as a failed one unless the key really typed '?'.
    const bool unmapped = text == "?" && e.text() != QStringLiteral("?");
    // The cast matters where char is signed: byte 0xE9 would compare as negative and be dropped.
    // Empty or multi-byte text leaves typed at 0.
    if (text.size() == 1 && !unmapped && static_cast<std::uint8_t>(text[0]) >= 0x20) {
        s.typed = static_cast<std::uint8_t>(text[0]);
    }
    return s;
}

}  // namespace pos::shell
