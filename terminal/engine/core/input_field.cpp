#include "terminal/engine/core/input_field.h"

#include <cstring>

#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/raw_key_read.h"
#include "terminal/engine/core/scale_weight.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

constexpr std::uint8_t kEmpty = 255;
constexpr std::uint8_t kDone = 7;
constexpr std::uint8_t kClear = 20;
constexpr std::uint8_t kFunction3 = 3;
constexpr std::uint8_t kBang = '!';
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kLongCode = 24;
constexpr std::uint8_t kAt = '@';
constexpr std::uint8_t kSoftKeys = 2;
constexpr std::uint8_t kBackspace = 21;
constexpr std::uint8_t kKey6 = 6;
constexpr std::uint8_t kKey10 = 10;
constexpr std::int16_t kSoftKeyMenuKind = 2;
constexpr std::int16_t kKeypadMode = 1;
constexpr int kMostWidth = 24;
constexpr int kCodeField = 12;
constexpr int kShortestCode = 5;
// A product code typed at a code prompt may run past the field: an EAN-13 has 13 digits.
constexpr int kLongestCode = 13;
constexpr std::int16_t kImproperEntry = 34;  // "Improper data entry "
constexpr int kLongestPart = 10;
constexpr int kLongEntryPart = 10;
constexpr int kListLine = 80;
constexpr int kWeightFieldWidth = 6;
// A read of the queue that took longer held the engine on work of its own (the first
// housekeeping copies the server's files): keys touched meanwhile wait in the queue.
constexpr std::int64_t kBusyReadMs = 2000;
constexpr std::int16_t kStreamOrderType = 5;
constexpr std::int16_t kOpenOrderType = 4;
constexpr std::int16_t kTableOrderType = 9;
constexpr char kTransferMark = '^';
constexpr std::uint8_t kTableMark = '^';  // a touched table's number follows
constexpr char kTransferPending[] = "Transfer Pending, QUERY Destination Order";

struct Field {
    char* text = nullptr;
    int width = 1;
    int room = 1;  // the most characters typed: the width, or a whole code at a code prompt
    int typed = 0;
    int echo_at = 0;  // the prompt line's column of the first typed character
    char mask = 0;    // shown for each typed character of a secret field; 0: the character
    std::int16_t mode = 0;
    std::int16_t outcome = -1;
    char prompt_line[kPromptLine];
};

bool digit(std::uint8_t k) {
    return k >= '0' && k <= '9';
}

bool takes(const Field& f, std::uint8_t k) {
    switch (f.mode) {
        case kFieldAnyCharacter:
        case kFieldCharacterOrSwipe:
            return k >= 32 && k <= 127;
        case kFieldDigitsOrSign:
            return digit(k) || k == '.' || (k == '-' && f.typed == 0);
        case kFieldDigitsOrWeight:
        case kFieldDigitsOrScan:
            return digit(k) || k == '.';
        default:
            return digit(k);
    }
}

// The typed characters over the prompt line, from its start or from the echo column.
void show_field(Engine& e, const Field& f) {
    char line[kPromptLine];
    std::memcpy(line, f.prompt_line, sizeof line);
    const int room = kPromptLine - f.echo_at;
    const int shown_typed = f.typed < room ? f.typed : room;
    if (f.mask != 0)
        std::memset(line + f.echo_at, static_cast<unsigned char>(f.mask),
                    static_cast<std::size_t>(shown_typed));
    else
        std::memcpy(line + f.echo_at, f.text, static_cast<std::size_t>(shown_typed));
    const int shown = f.echo_at + (f.typed > f.width ? f.typed : f.width);
    show_prompt_text(e, line, static_cast<std::int16_t>(shown < kPromptLine ? shown : kPromptLine));
}

// Mode 5's Enter or at sign after 1-10 characters while the entry step word is 1: the typed
// part goes into the long entry field and the entry goes on.
bool store_long_part(Engine& e, Field& f) {
    KeyEntryState& k = e.state.keys;
    if (f.mode != kFieldDigitsOrScan || k.entry_step != 1 || f.typed < 1 || f.typed > kLongestPart ||
        k.long_entry_part >= 2)
        return false;
    char* part = k.long_entry + k.long_entry_part * kLongEntryPart;
    std::memset(part, ' ', kLongEntryPart);
    std::memcpy(part, f.text, static_cast<std::size_t>(f.typed));
    ++k.long_entry_part;
    k.long_entry_length = static_cast<std::int16_t>(k.long_entry_part * kLongEntryPart);
    std::memset(f.text, ' ', static_cast<std::size_t>(f.room));
    f.typed = 0;
    return true;
}

// A code of at least 5 characters before the first blank becomes the 12-character code field;
// the entry length is the code's own (13 for an EAN-13, whose first 12 digits are the field),
// so that the scanned-code path can tell a code with its check digit.
bool take_code(Engine& e, Field& f) {
    int end = 0;
    while (end < f.typed && f.text[end] != ' ') ++end;
    if (end < kShortestCode) return false;
    char* code = e.state.keys.current_entry;
    std::memset(code, ' ', kCodeField);
    std::memcpy(code, f.text, static_cast<std::size_t>(end < kCodeField ? end : kCodeField));
    e.state.keys.current_entry_length = static_cast<std::int16_t>(end);
    return true;
}

// A typed text that fills the field or runs past it is a product code only when it is all digits.
bool whole_code(const Field& f) {
    for (int i = 0; i < f.typed; ++i)
        if (!digit(static_cast<std::uint8_t>(f.text[i]))) return false;
    return true;
}

// A key that a full code field cannot take is refused where the cashier sees it: the message
// on line 1 (it beeps and drops the keys typed ahead); the typed text stays, to be ended with
// Enter or cleared.
void refuse_key(Engine& e) {
    display_message(e, kImproperEntry);
}

// What an empty poll brings: a picked line, a swipe or a scanned code, the idle timeout. The
// idle wait does not run while the table map is up: the operator is at work on the floor plan
// (picking a table, placing tables, reading their status), and its fifteen seconds run from when
// the map is left.
void empty_poll(Engine& e, Field& f, std::int64_t& started) {
    KeyEntryState& k = e.state.keys;
    const OrderState& o = e.state.order;
    if (f.mode == kFieldDigitsOrScan) {
        std::int16_t scanned = 0;
        read_scanner_code(e, 0, scanned);
        if (scanned == 1) {
            std::memset(f.text, ' ', static_cast<std::size_t>(f.room));
            std::memcpy(f.text, k.upc_field,
                        static_cast<std::size_t>(f.width < kCodeField ? f.width : kCodeField));
            f.typed = kCodeField < f.width ? kCodeField : f.width;
            f.outcome = kFieldCode;
            return;
        }
    }
    if (f.typed > 0) return;
    if (e.state.facility.order_stream_option > 0 || o.order_type == kStreamOrderType) {
        show_active_orders(e);
        return;
    }
    if (e.state.panels.table_map_shown == 1) {
        started = e.clock.monotonic_ms();
        return;
    }
    bool waits = o.order_type == kOpenOrderType || (o.order_type == kTableOrderType && o.table_terminal > 0);
    if (!waits && e.clock.monotonic_ms() - started > kFieldIdleMs) f.outcome = kFieldIdle;
}

void enter_key(Engine& e, Field& f, std::uint8_t key) {
    if (key == kEnter && store_long_part(e, f)) return;
    if (f.room > f.width && f.typed >= f.width && !whole_code(f)) return refuse_key(e);
    if (f.mode == kFieldDigitsOrScan && f.typed >= 6 && take_code(e, f)) {
        f.outcome = kFieldCode;
        return;
    }
    f.outcome = kFieldEnded;
}

// The keys that end, drop or shorten a code in a full code field, and the code's characters.
bool code_key(const Field& f, std::uint8_t key) {
    return key == kEnter || key == kLongCode || key == kClear || key == kFunction3 || key == kBang ||
           key == kBackspace || takes(f, key);
}

void typed_key(Engine& e, Field& f, std::uint8_t key, std::int16_t& length, bool takes_table) {
    // A full field at a code prompt holds a code: only the code's keys go on.
    if (f.room > f.width && f.typed >= f.width && !code_key(f, key)) return refuse_key(e);
    if (key == kDone) {
        f.outcome = kFieldDone;
    } else if (key == kClear || key == kFunction3 || key == kBang) {
        f.outcome = f.typed == 0 ? kFieldEnded : kFieldCleared;
    } else if (key == kEnter || (key == kLongCode && f.mode == kFieldDigitsOrScan)) {
        enter_key(e, f, key);
    } else if (key == kAt && f.mode == kFieldDigitsOrSign) {
        f.outcome = kFieldEnded;
    } else if (key == kAt && f.mode == kFieldDigitsOrScan) {
        store_long_part(e, f);
    } else if (key == kSoftKeys) {
        std::int16_t result = 0;
        run_soft_key_menu(e, kSoftKeyMenuKind, result);
        length = result;
        f.outcome = kFieldSoftKey;
    } else if (key == 0 || key >= 128) {
        f.outcome = kFieldPresetKey;
    } else if (key == kKey6 && f.typed == 0) {
        f.outcome = kFieldKey6;
    } else if (key == kKey10 && f.typed == 0) {
        f.outcome = kFieldKey10;
    } else if (key == kBackspace) {
        if (f.typed > 0) f.text[--f.typed] = ' ';
        show_field(e, f);
    } else if (key == kTableMark && takes_table) {
        std::memset(f.text, ' ', static_cast<std::size_t>(f.room));
        f.typed = 0;
        show_field(e, f);
    } else if (takes(f, key)) {
        if (f.typed >= f.room) return refuse_key(e);
        f.text[f.typed++] = static_cast<char>(key);
        show_field(e, f);
        // At a code prompt a full field goes on: a whole product code is ended with Enter.
        if (f.typed >= f.width && f.room == f.width) f.outcome = kFieldDone;
    } else if (key < ' ' || (key < '-' && f.mode != kFieldAnyCharacter && f.mode != kFieldCharacterOrSwipe)) {
        f.outcome = kFieldControlKey;
    }
}

bool text_mode(std::int16_t mode) {
    return mode == kFieldAnyCharacter || mode == kFieldCharacterOrSwipe;
}

bool swipe_field(const Field& f) {
    return f.mode == kFieldCharacterOrSwipe || f.mode == kFieldDigitsOrSwipe;
}

// A weighed item's units field reads the scale first when the terminal has one; a weight ends the
// field as a full field does. Without one the operator types the weight.
bool take_scale_weight(Engine& e, Field& f) {
    if (!e.state.item.units_prompt || f.mode != kFieldDigitsOrWeight || f.width < kWeightFieldWidth ||
        !scale_configured(e))
        return false;
    char weight[kScaleWeightField];
    std::int16_t length = 0;
    std::int16_t status = 0;
    read_scale_weight(e, weight, length, status);
    e.state.item.scale_quantity = status == 1 ? 1 : 0;
    if (status != 1) return false;
    std::memcpy(f.text, weight, kScaleWeightLength);
    f.typed = kScaleWeightLength;
    f.outcome = kFieldDone;
    show_field(e, f);
    return true;
}

}  // namespace

void offer_entry_pad(Engine& e, std::int16_t width, std::int16_t mode, const char* prompt_line) {
    PanelState& p = e.state.panels;
    if (text_mode(mode)) {
        hide_keypad(e);
        if (!p.keyboard_shown) request(e, shell::REQ_KEYBOARD_SHOW);
        p.keyboard_shown = 1;
        return;
    }
    std::memset(p.keypad_prompt.data(), ' ', p.keypad_prompt.size());
    std::memcpy(p.keypad_prompt.data(), prompt_line,
                static_cast<std::size_t>(kPromptLine) < p.keypad_prompt.size() ? kPromptLine : p.keypad_prompt.size());
    p.keypad_message = 0;
    request_text(e, shell::REQ_KEYPAD_SET_MODE, p.keypad_prompt.data(), p.keypad_prompt.size(),
                 static_cast<std::uint16_t>(width), 0);
    p.keypad_open = 1;
}

PromptPad::PromptPad(Engine& e, std::int16_t width, std::int16_t mode) : e_(e), width_(width), mode_(mode) {
    e.state.keys.keypad_wait = 0;
    offer_entry_pad(e, width, mode, e.state.display.prompt);
}

PromptPad::~PromptPad() {
    if (text_mode(mode_))
        hide_keyboard(e_);
    else
        hide_keypad(e_);
}

void PromptPad::keep_up() {
    const PanelState& p = e_.state.panels;
    if (text_mode(mode_) ? p.keyboard_shown != 0 : p.keypad_open > 0) return;
    offer_entry_pad(e_, width_, mode_, e_.state.display.prompt);
}

void input_field(Engine& e, std::uint8_t& key, std::int16_t width, std::int16_t prompt, std::int16_t mode,
                 char* text, std::int16_t& length, std::int16_t& outcome) {
    KeyEntryState& k = e.state.keys;
    Field f;
    // The typed text is kept here: at a code prompt it may run past the caller's field.
    char typed[kMostWidth];
    f.text = typed;
    f.width = width < 1 ? 1 : (width > kMostWidth ? kMostWidth : width);
    f.room = mode == kFieldDigitsOrScan && f.width < kLongestCode ? kLongestCode : f.width;
    f.mode = mode;
    f.echo_at = k.field_echo_column >= 0 && k.field_echo_column < kPromptLine ? k.field_echo_column : 0;
    k.field_echo_column = 0;
    f.mask = k.field_echo_mask;
    k.field_echo_mask = 0;
    const bool leaves_swipe = k.field_leaves_swipe;
    k.field_leaves_swipe = false;
    const bool takes_table = k.field_takes_table;
    k.field_takes_table = false;
    std::memcpy(f.prompt_line, e.state.display.prompt, sizeof f.prompt_line);
    std::memset(typed, ' ', sizeof typed);
    std::memset(text, ' ', static_cast<std::size_t>(f.width));
    std::memset(k.long_entry, ' ', sizeof k.long_entry);
    k.long_entry_length = 0;
    k.long_entry_part = 0;
    std::int16_t outer_mode = k.field_input_mode;
    k.field_input_mode = mode;
    k.keypad_wait = 0;
    // The history ring counts the characters of this field.
    std::memset(k.history, ' ', sizeof k.history);
    k.history_position = 1;
    bool scanner = mode == kFieldDigitsOrScan && e.state.facility.display_scanner_port > 0;
    auto port = static_cast<std::uint16_t>(e.state.facility.display_scanner_port);
    if (scanner) request(e, shell::REQ_SET_COM_DEVICE_ENABLE, port, 1);
    if (mode == kFieldCharacterOrSwipe || mode == kFieldDigitsOrSwipe || mode == kFieldDigitsOrScan)
        request(e, shell::REQ_MSR_ENABLE);
    if (prompt > 0) {
        set_keypad_prompt(e, kKeypadMode, prompt);
    } else if (e.state.panels.keypad_open <= 0 && e.state.panels.keyboard_shown == 0 &&
               e.state.loop.inventory_edit <= 0 && !(f.width == 1 && text_mode(mode))) {
        // A touch terminal has no keyboard: a field whose caller put up no pad gets one (the
        // inventory panel carries its own; a one-character text is a choice the screen's own
        // keys give, which a keyboard would cover).
        offer_entry_pad(e, static_cast<std::int16_t>(f.room), mode, f.prompt_line);
    }
    length = 0;
    // The idle wait runs from the last key: a field emptied again (BACK) waits its full time.
    std::int64_t started = e.clock.monotonic_ms();
    std::uint8_t last = kEmpty;
    if (take_scale_weight(e, f)) last = kDone;
    while (f.outcome < 0) {
        const std::int64_t before = e.clock.monotonic_ms();
        last = read_key(e);
        const std::int64_t after = e.clock.monotonic_ms();
        if (last != kEmpty) started = after;
        if (k.selected_line >= 0) {
            std::int16_t picked = 1;
            std::int16_t picked_length = 0;
            char line[kListLine];
            if (k.pick_mode >= 1) list_line_pick(e, line, picked_length, picked);
            if (picked == 0) {
                int n = picked_length < f.width ? picked_length : f.width;
                std::memset(f.text, ' ', static_cast<std::size_t>(f.room));
                std::memcpy(f.text, line, static_cast<std::size_t>(n));
                f.typed = n;
            }
            // A selected line ends the field either way: the caller acts on it.
            f.outcome = kFieldDone;
            break;
        }
        if (last == kEmpty) {
            if (swipe_field(f) && k.last_raw_status == kRawTrack2 && leaves_swipe) {
                f.outcome = kFieldDone;
                break;
            }
            if (swipe_field(f) && k.last_raw_status == kRawTrack2) {
                char card[kTrack2Kept];
                std::int16_t count = take_card_swipe(e, card);
                int n = count < f.width ? count : f.width;
                std::memcpy(f.text, card, static_cast<std::size_t>(n));
                std::memset(card, 0, sizeof card);
                f.typed = n;
                f.outcome = kFieldDone;
                break;
            }
            // A read that held the engine on work of its own is no time the operator left the
            // field alone, and what was touched meanwhile may reach the queue only a read or two
            // later: the wait runs again from the busy read's end.
            if (after - before > kBusyReadMs) {
                started = after;
                continue;
            }
            empty_poll(e, f, started);
            continue;
        }
        if (e.state.loop.inventory_edit > 0 && last >= 128 && last < kEmpty && f.typed < f.width) {
            f.text[f.typed++] = static_cast<char>(last);
            continue;
        }
        typed_key(e, f, last, length, takes_table);
    }
    if (scanner) request(e, shell::REQ_SET_COM_DEVICE_ENABLE, port, 0);
    hide_keyboard(e);
    k.keypad_wait = 1;
    hide_keypad(e);
    k.field_input_mode = outer_mode;
    key = last;
    outcome = f.outcome;
    // The caller's field holds its width; a longer text left the field only as a code or cleared.
    std::memcpy(text, f.text, static_cast<std::size_t>(f.width));
    std::memset(f.text, 0, sizeof typed);  // a swiped card's characters too
    if (f.outcome != kFieldSoftKey) length = static_cast<std::int16_t>(f.typed < f.width ? f.typed : f.width);
}

ScopedPickMode::ScopedPickMode(Engine& e, std::int16_t mode) : e_(e), before_(e.state.keys.pick_mode) {
    e.state.keys.pick_mode = mode;
}

ScopedPickMode::~ScopedPickMode() { e_.state.keys.pick_mode = before_; }

void list_line_pick(Engine& e, char* destination, std::int16_t& length, std::int16_t& status) {
    KeyEntryState& k = e.state.keys;
    status = 1;
    length = 0;
    std::int16_t mode = k.pick_mode;
    if (mode < 1 || mode > 11 || k.selected_line < 0) return;
    char number[3];
    shell::short_to_field(k.selected_line, number, 3);
    k.selected_line = -1;
    char line[kListLine];
    std::memset(line, ' ', sizeof line);
    request_text(e, shell::REQ_LIST_READ_LINE, number, sizeof number);
    e.bridge.take_bridge_text(line, sizeof line);
    struct Columns {
        int first;  // from 1
        int length;
    };
    static constexpr Columns kColumns[12] = {{0, 0},  {9, 6}, {1, 2}, {1, 2}, {65, 4}, {21, 8},
                                             {34, 5}, {1, 3}, {1, 1}, {1, 6}, {1, 40}, {2, 40}};
    if (mode == 1 && std::memchr(line, kTransferMark, sizeof line) != nullptr) {
        // An order whose transfer is still pending cannot be taken up.
        show_long_text_box(e, kTransferPending, static_cast<std::int16_t>(sizeof kTransferPending - 1));
        return;
    }
    if (mode == 5) {
        k.pick_count = static_cast<std::int16_t>(shell::field_to_int(line + 3, 1));
        display_text(e, line, kLine1);
    }
    const Columns c = kColumns[mode];
    std::memcpy(destination, line + c.first - 1, static_cast<std::size_t>(c.length));
    length = static_cast<std::int16_t>(c.length);
    status = 0;
}

std::int16_t entry_hook_zero(Engine&) {
    return 0;
}

void entry_hook_empty(Engine&) {}

}  // namespace pos::engine
