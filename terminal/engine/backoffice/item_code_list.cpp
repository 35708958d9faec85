/*
 * Keeps the out-of-stock list as one server record and mirrors it in the stock byte of the item
 * index. The helpers work on the engine's one server record buffer, so that buffer must hold the
 * list before codes are looked for, added or removed; take_list sees to this and starts a new list
 * when the read fails. Slot changes stay in the buffer until write_list sends it, while the index
 * byte is written at once. The back-office editor gathers many changes before one write; the
 * toggle from item entry writes after its single change.
 */
#include "terminal/engine/backoffice/item_code_list.h"

#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/plu_index.h"
#include "terminal/engine/core/server_layouts.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

namespace {

// The list's own names, apart from the other back-office files' (one unity build).
namespace code_list {

using ix = PluIndexEntry;

// The list record: 20 slots of a code and a blank from 22, the item's index entry of each slot
// (u16) from 202, the changed mark at 254.
constexpr char kListKey[] = "008881";
constexpr int kSlots = 20;
constexpr std::size_t kSlotText = 22;
constexpr std::size_t kSlotSize = 6;
constexpr std::size_t kClearedPart = 142;  // 142-201, cleared at every change
constexpr std::size_t kClearedSize = 60;
constexpr std::size_t kSlotWords = 202;
constexpr std::size_t kChangedMark = 254;
// The slots end where the cleared part starts, 22 + 20 * 6 = 142, and that part ends where the
// slot words start, 142 + 60 = 202. Changing one of these numbers alone stops the build instead of
// letting the areas overlap.
static_assert(kSlotText + kSlots * kSlotSize == kClearedPart && kClearedPart + kClearedSize == kSlotWords);

constexpr int kCodeLength = ix::kCodeLength;
constexpr int kListedLine = 16;
constexpr int kListedName = 8;
constexpr int kIndexShown = 15;
constexpr char kListed = 1;
constexpr char kNotListed = 0;

constexpr std::int16_t kListSoftKeys = 7;
constexpr std::int16_t kCodePrompt = 218;  // "ENTER Product CHANGE"
constexpr std::int16_t kNotAnItem = 36;    // "PLUcode not in table"
constexpr std::int16_t kListFull = 35;     // "Entry not acceptable"
constexpr std::uint8_t kEnterKey = 13;
constexpr std::uint8_t kClearKey = 20;

std::uint8_t* record(Engine& e) {
    return e.state.server.record;
}

void list_key(char* key) {
    std::memset(key, ' ', server_record::kKeySize);
    std::memcpy(key, kListKey, sizeof kListKey - 1);
}

// Only the key is compared, so a list with changes not yet written also counts as held, and
// showing it does not read the server's copy over them.
bool buffer_holds_list(Engine& e) {
    char key[server_record::kKeySize];
    list_key(key);
    return std::memcmp(record(e), key, sizeof key) == 0;
}

char* slot(Engine& e, int s) {
    return reinterpret_cast<char*>(record(e) + kSlotText + kSlotSize * static_cast<std::size_t>(s));
}
// Slot 3, for example, has its text at 22 + 6 * 3 = 40 and its word at 202 + 2 * 3 = 208.
std::size_t slot_word(int s) {
    return kSlotWords + 2 * static_cast<std::size_t>(s);
}

// A new list: blank up to the slot words' start, NUL bytes after, record number 0.
void start_new_list(Engine& e) {
    // The widest fill goes first, since the blanks and then the key are laid over it. A free slot
    // is recognised by its blanks, and a zero word is passed over when the list is shown.
    std::memset(record(e), 0, server_record::kSize);
    std::memset(record(e), ' ', kClearedPart);
    list_key(reinterpret_cast<char*>(record(e)));
}

bool read_list(Engine& e) {
    char key[server_record::kKeySize];
    list_key(key);
    // Starts as a failure, so the list counts as read only when the call itself sets 0.
    std::int16_t status = 1;
    read_server_record(e, key, 1, status);
    return status == 0;
}

// The list record in the buffer: read, or a new one created on the server.
void take_list(Engine& e) {
    if (read_list(e)) return;
    start_new_list(e);
    std::int16_t out = 1;
    write_server_record(e, out);
}

void set_flag(Engine& e, std::int16_t entry, char flag) {
    // An entry outside 1 to plu_count, such as the 0 of an emptied slot, is ignored.
    if (entry < 1 || entry > e.state.items.plu_count) return;
    char index[ix::kSize];
    // The whole entry is read, one byte changed and the entry written back, so the item's other
    // fields keep their values.
    e.state.tables.read(Role::kPluIndex, entry, index);
    index[ix::kStock] = flag;
    e.state.tables.write(Role::kPluIndex, entry, index);
}

bool listed(Engine& e, const char* code) {
    for (int s = 0; s < kSlots; ++s)
        if (std::memcmp(slot(e, s), code, kCodeLength) == 0) return true;
    return false;
}

bool full(Engine& e) {
    for (int s = 0; s < kSlots; ++s)
        if (all_blank(slot(e, s), kCodeLength)) return false;
    return true;
}

// The code put on the list; a refusal is told and leaves the list as it is.
bool add_or_refuse(Engine& e, const char* code) {
    // Needed only to choose the box, because add_item_code reports a full list and an unknown code
    // by the same failed 1. On a full list the list-full box is shown even for a code that is no
    // item.
    const bool no_room = full(e);
    std::int16_t failed = 0;
    add_item_code(e, code, failed);
    if (failed == 0) return true;
    show_message_box(e, no_room ? kListFull : kNotAnItem);
    return false;
}

// An unchanged list is written as well, with its changed mark left as it was.
void write_list(Engine& e, bool changed) {
    if (changed) platform::put_i16(record(e) + kChangedMark, 1);
    std::int16_t out = 1;
    write_server_record(e, out);
}

}  // namespace code_list

}  // namespace

void show_item_code_list(Engine& e) {
    using namespace code_list;
    clear_list_view(e);
    // The view is already cleared here, so a failed read leaves it empty.
    if (!buffer_holds_list(e) && !read_list(e)) return;
    for (int s = 0; s < kSlots; ++s) {
        const std::int16_t entry = platform::get_i16(record(e) + slot_word(s));
        // A slot is shown only when it has both a code and an entry number. The code and name on
        // the line then come from the index entry, not from the slot's text.
        if (all_blank(slot(e, s), kCodeLength) || entry <= 0) continue;
        char index[ix::kSize];
        read_plu_index(e, entry, index);
        char line[kListedLine];
        std::memset(line, ' ', sizeof line);
        std::memcpy(line, index + ix::kCode, kCodeLength);
        std::memcpy(line + kListedName, index + ix::kShortName, ix::kShortNameLength);
        add_list_line(e, line, kListedLine);
    }
}

void add_item_code(Engine& e, const char* code, std::int16_t& failed) {
    using namespace code_list;
    failed = 1;
    int free = -1;
    // Stops at the first slot that fits, so a gap left by a removal is filled before later slots
    // are reached.
    for (int s = 0; s < kSlots && free < 0; ++s)
        if (std::memcmp(slot(e, s), code, kCodeLength) == 0 || all_blank(slot(e, s), kCodeLength)) free = s;
    if (free < 0) return;
    std::int16_t entry = 0;
    std::int16_t not_found = 1;
    find_plu_index_code(e, code, entry, not_found);
    // The record is untouched up to this point, so a caller can go on with the same list after
    // failed 1.
    if (not_found != 0 || entry < 1) return;
    platform::put_i16(record(e) + slot_word(free), entry);
    std::memcpy(slot(e, free), code, kCodeLength);
    slot(e, free)[kCodeLength] = ' ';
    std::memset(record(e) + kClearedPart, 0, kClearedSize);
    set_flag(e, entry, kListed);
    failed = 0;
}

// An item found in the index is unmarked once, at the end, by its present entry. For a code no
// longer found there, the entry number kept in the slot is used instead. The search does not stop
// at the first match, so a code held in two slots leaves neither behind.
void remove_item_code(Engine& e, const char* code) {
    using namespace code_list;
    std::int16_t entry = 0;
    std::int16_t not_found = 1;
    find_plu_index_code(e, code, entry, not_found);
    for (int s = 0; s < kSlots; ++s) {
        if (std::memcmp(slot(e, s), code, kCodeLength) != 0) continue;
        // Read before the word is zeroed below, because it is the only link to the index entry
        // when the code is not found.
        const std::int16_t held = platform::get_i16(record(e) + slot_word(s));
        if (not_found != 0) set_flag(e, held, kNotListed);
        std::memset(slot(e, s), ' ', kSlotSize);
        platform::put_i16(record(e) + slot_word(s), 0);
    }
    std::memset(record(e) + kClearedPart, 0, kClearedSize);
    if (not_found == 0) set_flag(e, entry, kNotListed);
}

void edit_item_code_list(Engine& e) {
    using namespace code_list;
    show_item_code_list(e);
    select_soft_keys(e, kListSoftKeys);
    // Reads the server's copy even if the list was just shown from the buffer, so a successful
    // read drops changes left there unwritten. It has to precede the loop, which compares codes
    // with the slots in the buffer.
    take_list(e);
    bool changed = false;
    for (;;) {
        show_prompt(e, kCodePrompt, ' ', kCodeLength);
        std::uint8_t key = 0;
        char code[24];
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, kCodeLength, 0, kFieldDigitsOrWeight, code, length, outcome);
        if (outcome == kFieldIdle) {
            // An idle field is asked again; a stop returns without writing the record.
            if (stop_requested(e)) return;
            continue;
        }
        // Only a full-length code is looked up. A shorter entry drops to the key test below and
        // ends the edit, with the list written if the key was Enter.
        if (outcome == kFieldDone && length == kCodeLength) {
            if (listed(e, code)) {
                remove_item_code(e, code);
                changed = true;
            } else if (add_or_refuse(e, code)) {
                changed = true;
            }
            show_item_code_list(e);
            continue;
        }
        // CLEAR writes the list only from an empty field that it ended; any other ending returns
        // without a write.
        if (key == kEnterKey || (key == kClearKey && length == 0 && outcome == kFieldEnded))
            write_list(e, changed);
        return;
    }
}

void toggle_item_code_list_entry_run(Engine& e, std::int16_t& handled) {
    using namespace code_list;
    const ItemEntryState& s = e.state.item;
    // The early returns leave handled as it came in, so the caller must set it beforehand to tell
    // them from a handled item.
    if (s.out_of_stock_edit != 1 || e.state.check.line_count > 0) return;
    const char* code = s.digits;
    if (code[0] == '*') return;
    std::int16_t entry = 0;
    std::int16_t not_found = 1;
    find_plu_index_code(e, code, entry, not_found);
    if (not_found != 0 || entry < 1) return;
    if (!buffer_holds_list(e)) take_list(e);
    show_item_code_list(e);
    char index[ix::kSize];
    read_plu_index(e, entry, index);
    display_text(e, index, kIndexShown);
    // Set before the change is tried, so a refused code, already told in a box, still counts as
    // handled.
    handled = 1;
    // The index mark decides the direction here, where the editor looks in the slots.
    if (index[ix::kStock] == kListed)
        remove_item_code(e, code);
    else if (!add_or_refuse(e, code))
        return;
    write_list(e, true);
    show_item_code_list(e);
}

}  // namespace pos::engine
