#include "terminal/engine/core/top_display.h"

#include <algorithm>
#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/unbuilt_notice.h"

namespace pos::engine {

namespace {

int clamp(int n, int low, int high) {
    return n < low ? low : (n > high ? high : n);
}

}  // namespace

std::uint16_t display_message(Engine& e, std::int16_t number) {
    DisplayState& d = e.state.display;
    std::memset(d.line1, ' ', kLine1);
    // The message fills at most 20 of the 30 columns, so the spaces set above are what clears the
    // rest.
    if (number > 0) get_message_text(e, number, kMessageRecordLength, d.line1);
    // Copied last so that held text wins over whatever message was asked for.
    if (d.kept_line1_flag > 0) std::memcpy(d.line1, d.kept_line1, kLine1);
    d.line1_result = request_text(e, shell::REQ_TOP_FIELD_TEXT_1, d.line1, kLine1);
    return d.line1_result;
}

std::uint16_t display_text(Engine& e, const char* text, std::int16_t n) {
    DisplayState& d = e.state.display;
    std::memset(d.line1, ' ', kLine1);
    std::memcpy(d.line1, text, static_cast<std::size_t>(clamp(n, 0, kLine1)));
    return request_text(e, shell::REQ_TOP_FIELD_TEXT_1, d.line1, kLine1);
}

std::uint16_t display_text_line2(Engine& e, const char* text) {
    DisplayState& d = e.state.display;
    // Reads 50 characters whatever the text's length, so the caller must supply that many; memmove
    // allows the text to be line2 itself.
    std::memmove(d.line2, text, kLine2);
    return request_text(e, shell::REQ_TOP_FIELD_TEXT_2, d.line2, kLine2);
}

std::uint16_t display_text_line4(Engine& e, const char* text, std::int16_t n) {
    DisplayState& d = e.state.display;
    std::memset(d.line4, ' ', kLine4);
    std::memcpy(d.line4, text, static_cast<std::size_t>(clamp(n, 0, kLine4)));
    // The window side adds the text up to its first NUL to what the field shows: a record's field
    // padded with NULs (a name) would leave the field's earlier text in front of a short line.
    std::replace(d.line4, d.line4 + kLine4, '\0', ' ');
    return request_text(e, shell::REQ_TOP_FIELD_TEXT_4, d.line4, kLine4);
}

std::uint16_t clear_display_line4(Engine& e) {
    DisplayState& d = e.state.display;
    if (d.kept_line1_flag > 0) return 0;
    std::memcpy(d.line4, e.state.text.blank_field, kLine4);
    return request_text(e, shell::REQ_TOP_FIELD_TEXT_4, d.line4, kLine4);
}

void hold_line1_until_next_key(Engine& e, const char* text, std::int16_t n) {
    DisplayState& d = e.state.display;
    std::memset(d.kept_line1, ' ', kLine1);
    std::memcpy(d.kept_line1, text, static_cast<std::size_t>(clamp(n, 0, kLine1)));
    // Must be set before display_message, which copies the kept text only while the flag is
    // positive; message 0 adds nothing of its own.
    d.kept_line1_flag = 1;
    display_message(e, 0);
}

void release_held_line1(Engine& e) {
    DisplayState& d = e.state.display;
    if (d.kept_line1_flag <= 0) return;
    // Dropped first: with the flag still set, display_message would show the held text again and
    // clear_display_line4 would return early.
    d.kept_line1_flag = 0;
    display_message(e, 0);
    clear_display_line4(e);
}

std::uint16_t show_prompt(Engine& e, std::int16_t number, char mask, std::int16_t width) {
    DisplayState& d = e.state.display;
    if (number != 0) {
        int w = clamp(width, 0, kPromptLine);
        // The message's column counted from 1, after the mask and one blank. Width 4 gives start 6
        // and length 20; width 9 gives start 11 and length 19; from width 28 on the length is 0 or
        // less and no message is placed.
        int start = w + 2;
        int length = kPromptLine - start < kMessageRecordLength ? kPromptLine - start : kMessageRecordLength;
        d.prompt_start = static_cast<std::int16_t>(start);
        d.prompt_length = static_cast<std::int16_t>(length);
        std::memset(d.prompt, ' ', kPromptLine);
        std::memset(d.prompt, static_cast<unsigned char>(mask), static_cast<std::size_t>(w));
        CheckKeysState& k = e.state.modifiers.keys;
        // plain_prompt gets the mask and the message even when a note takes the message's place in
        // prompt.
        std::memcpy(d.plain_prompt, d.prompt, kPromptLine);
        if (length > 0)
            get_message_text(e, number, static_cast<std::int16_t>(length), d.plain_prompt + start - 1);
        // Worked out before the branches below reset the flags it reads.
        d.prompt_note_shown = d.unbuilt_notice > 0 || (k.held_prompt > 0 && length > 0);
        if (d.unbuilt_notice > 0) {
            // The operator's last key found its routine not built: this prompt says so once.
            place_unbuilt_notice(d.prompt, start - 1);
            d.unbuilt_notice = 0;
        } else if (k.held_prompt > 0 && length > 0) {
            // A restricted item asked for the ID check: the next prompt shows it in place of its
            // message, so that the check stays on the prompt line until the operator's next key.
            std::memcpy(d.prompt + start - 1, k.held_prompt_text,
                        static_cast<std::size_t>(std::min(length, 20)));
            // Reached only when the text was placed: behind an unbuilt notice, or with no room,
            // the held text waits for a later prompt.
            k.held_prompt = 0;
        } else if (length > 0) {
            get_message_text(e, number, static_cast<std::int16_t>(length), d.prompt + start - 1);
        }
    }
    d.prompt_result = request_text(e, shell::REQ_TOP_FIELD_TEXT_3, d.prompt, kPromptLine);
    return d.prompt_result;
}

std::uint16_t show_prompt_text(Engine& e, const char* text, std::int16_t n) {
    DisplayState& d = e.state.display;
    if (e.state.keys.prompt_suppression == 1) return 0;
    // New or restored text replaces a note on the line; saving with -2 leaves the note and its
    // mark alone.
    if (n > 0 || n == -1) d.prompt_note_shown = false;
    if (n > 0) {
        // Only the first n columns change, and the rest of the prompt stays; an n above 30 is cut
        // to 30.
        std::memcpy(d.prompt, text, static_cast<std::size_t>(clamp(n, 0, kPromptLine)));
    } else if (n == -1) {
        std::memcpy(d.prompt, d.saved_prompt, kPromptLine);
    } else if (n == -2) {
        std::memcpy(d.saved_prompt, d.prompt, kPromptLine);
        return 0;
    } else {
        return 0;
    }
    return request_text(e, shell::REQ_TOP_FIELD_TEXT_3, d.prompt, kPromptLine);
}

std::uint16_t focus_key_screen(Engine& e) {
    e.state.display.focus_result = request(e, shell::REQ_FOCUS_BUTTON_VIEW);
    return e.state.display.focus_result;
}

std::uint16_t pop_display_window(Engine& e) {
    return request(e, shell::REQ_LIST_FOCUS);
}

}  // namespace pos::engine
