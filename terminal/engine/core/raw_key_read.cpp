#include "terminal/engine/core/raw_key_read.h"

#include <string.h>

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/order_list.h"

namespace pos::engine {

namespace {

constexpr std::uint8_t kEmpty = 255;
constexpr std::uint8_t kAbort = 'x';
constexpr std::uint8_t kTrack2Start = ';';
constexpr std::uint8_t kTrack1Start = '%';
constexpr std::uint8_t kTextLineStart = 'T';
constexpr std::uint8_t kReturn = 13;
constexpr std::uint8_t kAt = '@';
constexpr std::uint8_t kClearList = 15;
constexpr std::uint8_t kShowPresets = 26;
constexpr std::uint8_t kHidePresets = 25;
constexpr std::uint8_t kLongCode = 24;
constexpr std::uint16_t kNoSelection = 0xFFFF;
constexpr int kHistory = 80;
constexpr std::int16_t kScannedFieldMode = 5;
constexpr int kShortestCode = 5;
constexpr std::int16_t kMessageWindowMode = 1;
constexpr std::int16_t kMessageWindowPrompt = 1;
// Field input modes in which the operator types any character: ';', '%' and 'T' are typed
// there, not the start of a swipe or a text line.
constexpr std::int16_t kAnyCharacterField = 1;
constexpr std::int16_t kCharacterOrSwipeField = 2;

bool empty(std::uint8_t b) { return b == 0 || b == kEmpty; }

std::uint8_t input_byte(Engine& e) { return static_cast<std::uint8_t>(request(e, shell::REQ_GET_INPUT_BYTE)); }

// Card data stays out of the key history and leaves no copy behind in the collectors.
void wipe(void* p, std::size_t n) { explicit_bzero(p, n); }

// An empty poll inside a track waits a moment: a keyboard reader's characters come some
// milliseconds apart, and a busy window side hands them on later still, so a track ends only
// after the queue stayed empty for about kTrackEmptyPolls milliseconds, never in the middle of a
// swipe for want of polls taking time.
void pause_after_empty_poll(Engine& e) {
    e.clock.sleep_ms(kTrackEmptyPollMs);
}

// Reads bytes until the end byte (kept), an empty queue for kTrackEmptyPolls polls in a row or
// kTrackMostBytes bytes. Returns the count kept (at most `room`) and whether the end came.
int collect(Engine& e, std::uint8_t* into, int count, int room, std::uint8_t end1, std::uint8_t end2, bool& ended) {
    ended = false;
    int empties = 0;
    for (int taken = 0; taken < kTrackMostBytes && empties < kTrackEmptyPolls;) {
        std::uint8_t b = input_byte(e);
        if (empty(b)) {
            ++empties;
            pause_after_empty_poll(e);
            continue;
        }
        empties = 0;
        ++taken;
        if (count < room) into[count++] = b;
        if (b == end1 || b == end2) {
            ended = true;
            break;
        }
    }
    return count;
}

// After a track, whatever the reader still sends is dropped until the queue stays empty.
void drain(Engine& e) {
    int empties = 0;
    for (int reads = 0; reads < kTrackMostBytes && empties < kTrackEmptyPolls; ++reads) {
        if (!empty(input_byte(e))) {
            empties = 0;
            continue;
        }
        ++empties;
        pause_after_empty_poll(e);
    }
}

void read_track2(Engine& e) {
    KeyEntryState& k = e.state.keys;
    std::uint8_t work[kTrackLongKept];
    work[0] = kTrack2Start;
    bool ended = false;
    int count = collect(e, work, 1, kTrackLongKept, kReturn, kReturn, ended);
    std::memset(k.card_text, ' ', sizeof k.card_text);
    std::memset(k.card_text_long, ' ', sizeof k.card_text_long);
    int kept = count < kTrack2Kept ? count : kTrack2Kept;
    std::memcpy(k.card_text, work, static_cast<std::size_t>(kept));
    std::memcpy(k.card_text_long, work, static_cast<std::size_t>(count));
    k.card_text_count = static_cast<std::int16_t>(kept);
    wipe(work, sizeof work);
    if (ended) drain(e);
}

void read_track1(Engine& e) {
    KeyEntryState& k = e.state.keys;
    std::memset(k.track1, ' ', sizeof k.track1);
    k.track1[0] = static_cast<char>(kTrack1Start);
    bool ended = false;
    int count = collect(e, reinterpret_cast<std::uint8_t*>(k.track1), 1, kTrack1Kept, '=', '?', ended);
    k.track1_length = static_cast<std::int16_t>(count);
    if (!ended) return;
    // The rest of track 1 is dropped; a track 2 that follows is read as one.
    int empties = 0;
    for (int reads = 0; reads < kTrackMostBytes && empties < kTrackEmptyPolls; ++reads) {
        std::uint8_t b = input_byte(e);
        if (empty(b)) {
            ++empties;
            pause_after_empty_poll(e);
            continue;
        }
        empties = 0;
        if (b == kTrack2Start) {
            read_track2(e);
            return;
        }
    }
}

void read_text_line(Engine& e) {
    KeyEntryState& k = e.state.keys;
    std::memset(k.text_line, ' ', sizeof k.text_line);
    k.text_line[0] = static_cast<char>(kTextLineStart);
    bool ended = false;
    int count = collect(e, reinterpret_cast<std::uint8_t*>(k.text_line), 1, kTextLineKept, kReturn, kReturn, ended);
    if (ended && count > 0 && k.text_line[count - 1] == static_cast<char>(kReturn)) k.text_line[--count] = ' ';
    k.text_line_length = static_cast<std::int16_t>(count);
    if (ended) drain(e);
}

void append_history(KeyEntryState& k, std::uint8_t b) {
    if (k.history_position < 1 || k.history_position > kHistory) k.history_position = 1;
    k.history[k.history_position - 1] = static_cast<char>(b);
    k.history_position = static_cast<std::int16_t>(k.history_position % kHistory + 1);
}

std::uint8_t ordinary_key(Engine& e, std::uint8_t b) {
    KeyEntryState& k = e.state.keys;
    int typed = k.history_position - 1;
    append_history(k, b);
    if (b == kClearList && e.state.loop.seat_or_modifier_loop != 1) clear_list_view(e);
    if (b == kShowPresets) show_preset_panel(e);
    if (b == kHidePresets) hide_preset_panel(e);
    if (k.keypad_wait == 1) return b == kReturn || b == kAt ? kEmpty : b;
    if (b == kAt) set_keypad_prompt(e, kMessageWindowMode, kMessageWindowPrompt);
    if (b == kReturn) {
        hide_keypad(e);
        if (k.field_input_mode == kScannedFieldMode && typed > kShortestCode) return kLongCode;
    }
    return b;
}

void read_queue(Engine& e, std::int16_t& status, std::uint8_t& key) {
    KeyEntryState& k = e.state.keys;
    if (!k.history_started) {
        std::memset(k.history, ' ', sizeof k.history);
        k.history_position = 1;
        k.history_started = true;
    }
    if (k.raw_poll_counter < kMostRawPolls) ++k.raw_poll_counter;
    poll_order_feed(e, 0, k.raw_poll_counter);
    status = kRawNothing;
    key = kEmpty;
    std::uint8_t b = input_byte(e);
    if (empty(b)) {
        std::uint16_t line = request(e, shell::REQ_GET_SELECTED_LINE, static_cast<std::uint16_t>(k.raw_poll_counter));
        if (line != kNoSelection) {
            k.selected_line = static_cast<std::int16_t>(line);
            k.raw_poll_counter = 0;
            k.empty_read_counter = 0;
        }
        return;
    }
    if (b == kAbort) throw shell::engine_abort{};
    bool swipes = k.field_input_mode != kAnyCharacterField;
    bool text_lines = swipes && k.field_input_mode != kCharacterOrSwipeField;
    if (swipes && b == kTrack2Start) {
        read_track2(e);
        status = kRawTrack2;
        return;
    }
    if (swipes && b == kTrack1Start) {
        read_track1(e);
        status = kRawTrack1;
        return;
    }
    if (text_lines && b == kTextLineStart) {
        read_text_line(e);
        status = kRawTextLine;
        return;
    }
    key = ordinary_key(e, b);
    status = key == kEmpty ? kRawNothing : kRawKey;
}

}  // namespace

void raw_key_read(Engine& e, std::int16_t& status, std::uint8_t& key) {
    read_queue(e, status, key);
    e.state.keys.last_raw_status = status;
}



std::uint8_t read_echo_key(Engine& e) {
    std::uint8_t b = input_byte(e);
    if (b != kEmpty) request(e, shell::REQ_TOP_FIELD_CHAR_3, b);
    return b;
}

std::int16_t take_card_swipe(Engine& e, char* destination) {
    KeyEntryState& k = e.state.keys;
    std::int16_t count = k.card_text_count;
    if (count > 0) std::memcpy(destination, k.card_text, sizeof k.card_text);
    wipe(k.card_text, sizeof k.card_text);
    wipe(k.card_text_long, sizeof k.card_text_long);
    wipe(k.track1, sizeof k.track1);
    std::memset(k.track1, ' ', sizeof k.track1);
    k.track1_length = 0;
    std::memset(k.card_text, ' ', sizeof k.card_text);
    std::memset(k.card_text_long, ' ', sizeof k.card_text_long);
    k.card_text_count = 0;
    return count;
}

}  // namespace pos::engine
