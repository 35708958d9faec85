// The soft-key menu: the options of the function-key menu last selected (table 6 record 800)
// become soft keys '1' to '9', with the menu's own extra keys and CLEAR, and the key touched is
// the answer.
#include "terminal/engine/loop/soft_key_menu.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/core/top_display.h"

namespace pos::engine {

namespace {

// Builds a block of soft-key entries in the engine's shared soft-key state, sends it to the window
// side, and turns the key touched into a number from 1 to 10. Unless the mode picks a ready-made
// set, the block is filled in layers: empty entries, the nine options, the mode's own changes, and
// CLEAR last, so a later layer may overwrite an earlier one. The last key read is then looked at
// again, because some keys end the wait without giving a number.
constexpr int kCaption = 10;
constexpr int kOptions = 9;
constexpr std::int16_t kSelectPrompt = 33;  // "SELECT function only"
constexpr std::uint8_t kMenuKey = 2;
constexpr std::uint8_t kClear = 20;
constexpr std::uint8_t kDelivery = 31;
constexpr std::uint8_t kCashKey = 7;
constexpr std::uint8_t kSecondOption = 50;
constexpr std::int16_t kClearValue = 8;
constexpr std::int16_t kVoidSaleMessage = 615;
constexpr std::int16_t kTransactionMenuKeys = 12;
constexpr std::int16_t kMenuSevenKeys = 22;
constexpr std::int16_t kManagerLevel = 9;
constexpr std::int16_t kOrderScreenOption = 9;
// The records the nine options take, by option.
constexpr int kOptionRecord[kOptions] = {1, 4, 7, 2, 5, 8, 3, 6, 9};

// Records count from 1, so record 1 is at offset 0; the caller keeps the number between 1 and
// kSoftKeys.
std::uint8_t* entry_of(Engine& e, int record) {
    return e.state.soft_keys.block.data() + kSoftKeyEntrySize * (record - 1);
}

// The caption field is padded with blanks and has no closing NUL; a caption over ten characters is
// cut.
void put_key(Engine& e, int record, std::uint8_t key, const char* caption) {
    std::uint8_t* entry = entry_of(e, record);
    entry[0] = key;
    std::memset(entry + 1, ' ', kCaption);
    std::memcpy(entry + 1, caption, ::strnlen(caption, kCaption));
}

void empty_key(Engine& e, int record) {
    put_key(e, record, kEmptyKey, "");
}

void move_key(Engine& e, int from, int to) {
    std::memcpy(entry_of(e, to), entry_of(e, from), kSoftKeyEntrySize);
    empty_key(e, from);
}

// Step 4: the keys of the menu, sent with request 50 (mode 4 and 7 select a set instead).
void show_menu_keys(Engine& e, std::int16_t mode) {
    if (mode == 4) {
        select_soft_keys(e, kTransactionMenuKeys);
        return;
    }
    if (mode == 7) {
        select_soft_keys(e, kMenuSevenKeys);
        return;
    }
    for (int r = 1; r <= kSoftKeys; ++r) empty_key(e, r);
    char line[128];
    e.state.tables.read(Role::kFunctionKeyMenu, 1, line);
    // Captions lie end to end in the record: option 2 (i = 1) takes bytes 10 to 19, key '2' and
    // soft-key record 4.
    for (int i = 0; i < kOptions; ++i) {
        char caption[kCaption + 1] = {};
        std::memcpy(caption, line + i * kCaption, kCaption);
        put_key(e, kOptionRecord[i], static_cast<std::uint8_t>('1' + i), caption);
    }
    if (mode == 1) {
        char text[20];
        get_message_text(e, kVoidSaleMessage, sizeof text, text);
        char caption[kCaption + 1] = {};
        std::memcpy(caption, text, kCaption);
        // CLEAR will overwrite option 9's record below, so key '9' is offered here instead.
        put_key(e, 12, '9', caption);
        put_key(e, 10, kDelivery, "Delivery  ");
        put_key(e, 11, ':', "Guest~Name");
        if (e.state.orders.settings.order_mode == kOrderScreenOption) {
            empty_key(e, 3);
            empty_key(e, 8);
        }
    } else if (mode == 2) {
        // Options 3, 6 and 9 move to records 11, 12 and 10, which frees record 9 for CLEAR.
        move_key(e, 7, 11);
        move_key(e, 8, 12);
        move_key(e, 9, 10);
        // Record 3 holds option 7, kept for the manager level alone.
        if (e.state.order.employee_level != kManagerLevel) empty_key(e, 3);
    } else if (mode == 5) {
        put_key(e, 10, '9', "HTML~help ");
        put_key(e, 11, '7', "EmplyeeRpt");
        put_key(e, 12, ':', "Close~App ");
        // Key '7' now sits on record 11, so option 7's own record is emptied.
        empty_key(e, 3);
    }
    // This must follow the moves: set earlier, CLEAR would be carried to record 10 in mode 2.
    put_key(e, 9, kClear, " CLEAR    ");
    request_text(e, shell::REQ_LOAD_PROGRAM_KEYS, e.state.soft_keys.block.data(), kSoftKeyBlockSize);
}

// Step 5: keys until an option, CLEAR or the mode's ending key; true when the ending key came.
bool read_choice(Engine& e, std::int16_t mode, std::int16_t& out) {
    for (;;) {
        const std::uint8_t key = read_key(e);
        if (key == kEmptyKey || key == kMenuKey) continue;
        // The ending key leaves out untouched.
        if ((mode == 1 && key == kDelivery) || (mode == 3 && key == kCashKey)) return true;
        std::int16_t value = 0;
        if (key == kClear)
            value = kClearValue;
        else if (key >= '0' && key <= ':')
            value = static_cast<std::int16_t>(key - '0');
        // ':' comes right after '9' in ASCII and gives 10; '0' and unknown keys stay at 0 and are
        // passed over.
        if (value >= 1 && value <= 10) {
            out = value;
            return false;
        }
    }
}

}  // namespace

void run_soft_key_menu_run(Engine& e, std::int16_t kind, std::int16_t& out) {
    SoftKeyState& s = e.state.soft_keys;
    const std::int16_t mode = s.menu_mode;
    s.current_set = 0;
    focus_key_screen(e);
    if (kind < 3) {
        if (kind == 0 || kind == 1) show_prompt(e, kSelectPrompt, 'x', 1);
        if (kind == 1)
            while (read_key(e) != kMenuKey) {
            }
        if (kind != 0) show_menu_keys(e, mode);
        read_choice(e, mode, out);
    }
    // Step 6: what the menu leaves for its caller.
    const std::uint8_t last = e.state.keys.last_key;
    s.menu_follow_up = e.state.facility.loaded.item_count_option < 1 ? 4 : 0;
    if (mode == 1) {
        s.menu_state = 1;
        // For kind 3 and above no choice was read, so this is where option 2 reaches out.
        if (last == kSecondOption) {
            s.menu_state = 2;
            out = 2;
        }
    }
    if (last == kDelivery) out = 2;
    s.menu_last_key = last;
}

}  // namespace pos::engine
