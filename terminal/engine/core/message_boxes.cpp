/*
 * Turns beeps, stored messages and callers' texts into requests to the window side and hands back
 * the operator's answer. The box functions beep first, fetch or copy their text and pass it to
 * box(), whose result is the button pressed. The length travels with the text, because some forms
 * send a closing zero and count it while others send bare characters. confirm_step builds on the
 * OK/Cancel box and turns the answer into a flag that is 1 when the step is not confirmed.
 */
#include "terminal/engine/core/message_boxes.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/shell/core/bridge_text.h"

namespace pos::engine {

namespace {

constexpr char kBeepActive[] = "Beep Active - CLEAR";
constexpr int kBeepActiveLength = 19;
constexpr std::uint8_t kClear = 20;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kBell = 7;
constexpr int kBoxText = 20;
constexpr int kLongBox = 100;
constexpr int kPromptBox = 40;

std::uint16_t box(Engine& e, shell::RequestCode code, const char* text, std::size_t n) {
    return request_text(e, code, text, n);
}

}  // namespace

void sound_beep(Engine& e) {
    if (e.state.terminal.sound_off > 0) return;
    request(e, shell::REQ_PLAY_SOUND);
}

void beep_until_clear(Engine& e, std::int16_t mode) {
    // A flag above 1 silences sound_beep but not this beep, so the two tests cannot be swapped.
    if (e.state.terminal.sound_off != 1) request(e, shell::REQ_PLAY_SOUND);
    if (mode == 1) return;
    display_text(e, kBeepActive, kBeepActiveLength);
    if (mode >= 2) return;
    // Keys other than CLEAR and Enter are read and dropped here, so nothing typed during the alarm
    // reaches the entry that follows.
    for (;;) {
        auto key = static_cast<std::uint8_t>(request(e, shell::REQ_GET_INPUT_BYTE));
        if (key == kEnter) {
            request(e, shell::REQ_TOP_FIELD_CHAR_3, kEnter);
            request(e, shell::REQ_TOP_FIELD_CHAR_3, kBell);
        }
        if (key == kEnter || key == kClear) break;
    }
    display_message(e, 0);
}

void show_message_box(Engine& e, std::int16_t number) {
    sound_beep(e);
    char text[kBoxText + 1];
    get_message_text(e, number, kBoxText, text);
    // get_message_text does not terminate what it copies, so the zero is added here and sent as
    // the 21st byte.
    text[kBoxText] = '\0';
    box(e, shell::REQ_MESSAGE_BOX, text, sizeof text);
    focus_key_screen(e);
}

void beep_message(Engine& e, const char* text) {
    sound_beep(e);
    // The length is 20 whatever the text holds, so a caller needs at least 20 readable characters
    // behind the pointer.
    box(e, shell::REQ_MESSAGE_BOX, text, kBoxText);
}

void show_long_text_box(Engine& e, const char* text, std::int16_t n) {
    sound_beep(e);
    // The test follows the beep, so a refused length still sounds; the upper limit keeps the copy
    // and its zero inside 101 bytes.
    if (n < 1 || n > kLongBox) return;
    char copy[kLongBox + 1];
    std::memcpy(copy, text, static_cast<std::size_t>(n));
    copy[n] = '\0';
    box(e, shell::REQ_MESSAGE_BOX, copy, static_cast<std::size_t>(n) + 1);
}

void show_prompt_box(Engine& e, std::int16_t number) {
    sound_beep(e);
    request(e, shell::REQ_GET_PROMPT_TEXT, static_cast<std::uint16_t>(number));
    char prompt[kLongBox];
    // The request above has to come first: its prompt text is picked up from the bridge here.
    e.bridge.get_bridge_text(prompt, sizeof prompt);
    box(e, shell::REQ_MESSAGE_BOX, prompt, kPromptBox);
}

std::uint16_t ask_ok_cancel(Engine& e, std::int16_t number) {
    sound_beep(e);
    char text[kBoxText];
    get_message_text(e, number, kBoxText, text);
    return box(e, shell::REQ_ASK_OK_CANCEL, text, kBoxText);
}

std::uint16_t ask_ok_cancel_text(Engine& e, const char* text, std::int16_t n) {
    sound_beep(e);
    // The text is cut to n - 1 characters in a copy of its own: callers pass literals.
    char copy[shell::kBridgeTextSize];
    // The length counts the closing zero: n = 10 copies 9 characters, puts the zero at index 9 and
    // sends 10 bytes. With n below 1 nothing is copied and the length sent is 0.
    int length = n < 1 ? 0 : (n > static_cast<int>(sizeof copy) - 1 ? static_cast<int>(sizeof copy) - 1 : n);
    if (length > 0) {
        std::memcpy(copy, text, static_cast<std::size_t>(length - 1));
        copy[length - 1] = '\0';
    }
    return box(e, shell::REQ_ASK_OK_CANCEL, copy, static_cast<std::size_t>(length));
}

std::uint16_t ask_yes_no(Engine& e, std::int16_t number) {
    sound_beep(e);
    char text[kBoxText];
    get_message_text(e, number, kBoxText, text);
    return box(e, shell::REQ_ASK_YES_NO, text, kBoxText);
}

std::uint16_t ask_yes_no_text(Engine& e, const char* text) {
    sound_beep(e);
    return box(e, shell::REQ_ASK_YES_NO, text, kBoxText);
}

std::int16_t confirm_step(Engine& e, std::int16_t number) {
    // A replayed order is confirmed without a beep or a box, so the replay does not wait for an
    // operator.
    if (e.state.order.order_source == 'K') return 0;
    return ask_ok_cancel(e, number) != kAnswerOk ? 1 : 0;
}

}  // namespace pos::engine
