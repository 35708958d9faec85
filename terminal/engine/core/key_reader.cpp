#include "terminal/engine/core/key_reader.h"

#include <cstring>

#include "terminal/engine/core/clock_service.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/plu_index.h"
#include "terminal/engine/core/pole_display.h"
#include "terminal/engine/core/raw_key_read.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

constexpr std::uint8_t kEmpty = 255;
constexpr int kCodeField = 6;
constexpr int kCode = 5;
constexpr std::int16_t kPlayNextKey = 2;
constexpr int kMostReplayBytes = 200;
constexpr std::int16_t kReplayEnd = 'P';
constexpr std::uint16_t kSleepCount = 10;

// Step 1: the next character of an entered code, if one is left.
bool take_code_character(Engine& e, std::uint8_t& key) {
    KeyEntryState& k = e.state.keys;
    shell::left_justify_field(k.entered_code, kCodeField);
    if (k.entered_code[0] == ' ') return false;
    key = static_cast<std::uint8_t>(k.entered_code[0]);
    k.entered_code[0] = ' ';
    if (k.document_number_word == 1 && e.state.facility.check_service_level <= 0 && e.state.order.tender_mode <= 0 &&
        k.pending_entry <= 0)
        key = kEmpty;
    return true;
}

bool replayed_key(Engine& e, std::uint8_t& key) {
    KeyEntryState& k = e.state.keys;
    for (int n = 0; n < kMostReplayBytes; ++n) {
        std::int16_t b = 0;
        std::int16_t status = 0;
        next_replay_key(e, b, status);
        if (status != 1) return false;
        if (b == kReplayEnd || b <= 0) {
            key = b < 0 ? kEmpty : static_cast<std::uint8_t>(b);
            return true;
        }
        // A replayed item's quantity and code replace what the fields held: appended to an
        // earlier entry's digits (the order number typed to open the order) the code is another.
        if (n == 0) std::memset(k.long_entry, ' ', sizeof k.long_entry);
        if (n == 2) {
            std::memset(k.current_entry, ' ', sizeof k.current_entry);
            k.current_entry_length = 0;
        }
        if (n < 2) {
            k.long_entry[n] = static_cast<char>(b);
        } else if (k.current_entry_length < static_cast<std::int16_t>(sizeof k.current_entry)) {
            k.current_entry[k.current_entry_length++] = static_cast<char>(b);
        }
    }
    return false;
}

// The shift rule of the key reader option; true when the byte only shifts or unshifts.
bool shift_swallows(Engine& e, std::uint8_t b) {
    std::int16_t option = e.state.facility.key_reader_option;
    std::int16_t& shifted = e.state.keys.shifted;
    if (option == 1 || option == 2) return false;
    if (option == 3) {
        if (b == kShiftKey) {
            shifted = 1;
            return true;
        }
        if (b == kUnshiftKey && shifted == 1) {
            shifted = 0;
            return true;
        }
        return false;
    }
    // Options 4-7 and any other value: a shift lasts for one key.
    if (b == kShiftKey) {
        shifted = 1;
        return true;
    }
    shifted = 0;
    return false;
}

bool returned_as_read(Engine& e, std::uint8_t b) {
    const LoopState& loop = e.state.loop;
    const std::int16_t page_toggle = e.state.presets.half;
    if (b < 128) return true;
    if (loop.seat_or_modifier_loop == 1) return b < kShiftKey;
    bool tender_group = e.state.order.tender_mode == 1 && e.state.keys.tender_group_present;
    return (page_toggle == 1 || page_toggle == 2 || loop.check_edit) && !tender_group;
}

}  // namespace

// The own set's codes are kept also where no item answered them at the load; another group's
// page, once its key was touched, takes the items of its layout. The own set's codes under
// another group's keys typed the codes of other items (MARGHERITA's key typed the classic
// burger's code).
void preset_page_code(Engine& e, int n, char* code) {
    const ItemTables& t = e.state.items;
    if (t.layout_group == t.groups[0].number) {
        std::memcpy(code, e.state.keys.preset_codes[n - 1], kCode);
        return;
    }
    std::memset(code, ' ', kCode);
    const std::int16_t record = t.layout[static_cast<std::size_t>(n - 1)];
    if (record <= 0) return;
    char index[PluIndexEntry::kSize];
    read_plu_index(e, record, index);
    std::memcpy(code, index + PluIndexEntry::kCode, kCode);
}

namespace {

std::uint8_t preset_key(Engine& e, std::uint8_t b) {
    KeyEntryState& k = e.state.keys;
    std::memset(k.entered_code, ' ', kCodeField);
    // The modifier loops read their panel keys as they are: a key-list button, a modifier page
    // or a seat key.
    if ((e.state.loop.seat_loop_state >= 1 && e.state.loop.seat_loop_state <= 4) || e.state.loop.group_page > 0 ||
        e.state.loop.seat_or_modifier_loop == 1)
        return b;
    if (e.state.order.tender_mode == 1 && k.tender_group_present) {
        int n = 256 - b;
        if (n < 1 || n > kPresetCodes) return b;
        char index_record[16];
        std::memset(index_record, ' ', sizeof index_record);
        e.state.tables.read(Role::kPluIndex, k.tender_group_keys[n - 1], index_record);
        std::memcpy(k.entered_code, index_record, kCode);
    } else {
        int n = 256 - b - 10;
        if (n < 1 || n > kPresetCodes) return b;
        preset_page_code(e, n, k.entered_code);
        // The digits the operator already typed are not repeated.
        for (int i = 0; i < kCode; ++i)
            if (k.entered_code[i] == k.current_entry[i]) k.entered_code[i] = ' ';
    }
    std::uint8_t key = kEmpty;
    take_code_character(e, key);
    return key;
}

std::uint8_t queue_key(Engine& e) {
    KeyEntryState& k = e.state.keys;
    std::int16_t status = 0;
    std::uint8_t b = kEmpty;
    raw_key_read(e, status, b);
    bool real = b != 0 && b != kEmpty;
    if (real && e.state.display.banner_open > 0) {
        request(e, shell::REQ_LOGO_CLOSE);
        e.state.display.banner_open = 0;
    }
    if (b == kEmpty && ++k.empty_read_counter > kEmptyReadsPerSleep) {
        request(e, shell::REQ_SLEEP_10, kSleepCount);
        k.empty_read_counter = 0;
    }
    if (!real) {
        // Every wait for a key keeps the top view's clock going, the sign-on wait and direct
        // key reading as much as a field on the prompt line.
        clock_service(e, kClockTick, k.clock_ticks);
        run_housekeeping(e);
        return kEmpty;
    }
    k.empty_read_counter = 0;
    k.first_key = 1;
    if (shift_swallows(e, b)) return kEmpty;
    if (returned_as_read(e, b)) return b;
    return preset_key(e, b);
}

void next_entry_mode(Engine& e) {
    KeyEntryState& k = e.state.keys;
    std::int16_t& option = e.state.facility.key_reader_option;
    switch (option) {
        case 3:
            k.raw_entry_mode = k.shifted ? 4 : 3;
            break;
        case 4:
            k.raw_entry_mode = k.shifted ? 2 : 1;
            break;
        case 7:
            k.raw_entry_mode = 7;
            break;
        default:
            k.raw_entry_mode = (k.field_input_mode == 1 || k.field_input_mode == 2) &&
                                       e.state.facility.key_handling_option != 1
                                   ? 6
                                   : 5;
    }
    if (option < 1 || option > 7) option = 2;
}

}  // namespace

std::uint8_t read_key(Engine& e) {
    KeyEntryState& k = e.state.keys;
    std::uint8_t key = kEmpty;
    if (!take_code_character(e, key)) {
        if (k.macro_position >= 1) {
            std::int16_t out = 0;
            std::int16_t macro_key = -1;
            play_key_macro(e, kPlayNextKey, out, macro_key);
            key = macro_key >= 0 && macro_key <= 255 ? static_cast<std::uint8_t>(macro_key) : kEmpty;
        } else if (!(e.state.order.order_source == 'K' && replayed_key(e, key))) {
            key = queue_key(e);
        }
    }
    if (key == kEmpty) {
        if (++k.idle_counter >= kIdleReadsPerPoleStep) {
            rotate_pole_messages(e, 1);
            k.idle_counter = 0;
        }
    } else {
        k.idle_counter = 0;
        release_held_line1(e);
    }
    next_entry_mode(e);
    k.last_key = key;
    return key;
}

}  // namespace pos::engine
