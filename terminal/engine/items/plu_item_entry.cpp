// Item entry's kinds: the type-ahead listings, the look-ups of complete codes and the preset keys.
#include "terminal/engine/items/plu_item_entry.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/screen/item_key_list.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/items/plu_entry_steps.h"
#include "terminal/engine/core/plu_index.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/screen/screen_seams.h"

namespace pos::engine {

namespace {

using plu_entry::End;

constexpr int kKeyEntryName = 6;  // columns 7-14 of the key entry
constexpr std::int16_t kQuickListing = 13;
constexpr std::int16_t kTypeAheadPanel = 3;
constexpr std::int16_t kItemGroupPanel = 4;

// Anything but a digit counts as 0, which keeps the result a valid index into the ten-digit start
// tables even for a blank code.
int digit_of(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

// Offers one found entry: its key part right-aligned in columns 1-5 of the key entry, the code
// character at the current level as the highest next digit, the short name in columns 7-14.
// With the mode word above 0 or a key macro running nothing is offered, but the highest next
// digit still follows what was found.
void offer(Engine& e, const char* record, int from, int length, int level) {
    // The part ends at column 5 whatever its length: one character lands in column 5, two in
    // columns 4-5, and five fill columns 1-5. A length above 5 would write before the field.
    ItemEntryState& s = e.state.item;
    std::memset(s.key_entry, ' ', sizeof s.key_entry);
    std::memcpy(s.key_entry + 5 - length, record + from, static_cast<std::size_t>(length));
    s.highest_digit = record[level];
    // A running macro suppresses the offer except in tender mode 1, where entries are listed even
    // while the macro plays.
    bool macro = e.state.keys.macro_position >= 1 && e.state.order.tender_mode != 1;
    if (e.state.loop.order_key_result > 0 || macro) return;
    std::memcpy(s.key_entry + kKeyEntryName, record + PluIndexEntry::kShortName, PluIndexEntry::kShortNameLength);
    add_item_to_key_list(e, s.key_entry);
}

// The outcome is kItemDone even when the listing found nothing, so callers cannot tell an empty
// list from a filled one by it.
std::int16_t end_listing(Engine& e, std::int16_t& outcome) {
    show_button_panel(e);
    outcome = kItemDone;
    return outcome;
}

void list_quick_items(Engine& e) {
    ItemEntryState& s = e.state.item;
    // The listing kind is switched for the length of the walk and put back at the end, so the
    // caller's own kind survives the quick items added in between.
    std::int16_t saved = s.listing_kind;
    s.listing_kind = kQuickListing;
    std::int16_t position = 0;
    std::int16_t result = kMatchGoOn;
    // A running key macro skips the whole walk. Nothing in the loop body moves position, so the
    // walk depends on next_quick_list_match to advance it and to leave the entry number in
    // found_entry.
    while (e.state.keys.macro_position < 1) {
        next_quick_list_match(e, position, result);
        if (result != kMatchGoOn) break;
        char r[PluIndexEntry::kSize];
        read_plu_index(e, s.found_entry, r);
        // Its key entry carries only the short name; the list stores "+" and the group.
        std::memset(s.key_entry, ' ', sizeof s.key_entry);
        if (e.state.loop.order_key_result > 0) continue;
        std::memcpy(s.key_entry + kKeyEntryName, r + PluIndexEntry::kShortName, PluIndexEntry::kShortNameLength);
        add_item_to_key_list(e, s.key_entry);
    }
    s.listing_kind = saved;
}

// Walks a list (mode 2) or the index (mode 1) from `position` while entries equal `code` over
// `length`, offering those whose character at `level` passes `offered`.
template <typename Offered>
bool list_matches(Engine& e, std::int16_t mode, const char* code, int length, const std::int16_t* list,
                  std::int16_t position, std::int16_t count, int from, int part, int level, Offered offered) {
    // The result tells whether an equal entry existed, not whether one was offered: matched is set
    // before the filter is asked. siblings relies on this, as its filter can turn down every
    // entry.
    bool matched = false;
    for (;;) {
        std::int16_t result = 0;
        char r[PluIndexEntry::kSize];
        next_plu_index_match(e, mode, code, static_cast<std::int16_t>(length), list, position, count, result, r);
        if (result == kMatchNoMore) return matched;
        // Entries that neither match nor end the search are passed over, so the loop stops only on
        // kMatchNoMore.
        if (result != kMatchEqual) continue;
        matched = true;
        if (offered(r)) offer(e, r, from, part, level);
    }
}

std::int16_t reset_listing(Engine& e, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    ItemTables& t = e.state.items;
    std::memset(s.digits, ' ', sizeof s.digits);
    std::memset(s.work_code, ' ', sizeof s.work_code);
    s.first_match = 0;
    // With the reset listing already up, only the typed codes and first_match are cleared. The
    // list is not rebuilt, and the outcome stays the kItemDone set by enter_plu_item_run.
    if (s.listing_state == 1) return outcome;
    s.listing_state = 1;
    s.listing_kind = kEntryReset;
    // Leaving the group page here, together with the change of panel half below, makes preset_key
    // read later panel keys from the preset map instead of a group's slots.
    e.state.loop.group_page = 0;
    e.state.item_keys.count = 0;
    e.state.presets.half = kTypeAheadPanel;
    reset_item_key_list(e, 0);
    // Every first-level entry is offered: one per leading digit.
    for (int i = 0; i < t.first_level_count && i < kFirstLevelEntries; ++i) {
        char r[PluIndexEntry::kSize];
        s.found_entry = t.first_level[i];
        read_plu_index(e, s.found_entry, r);
        offer(e, r, 0, 1, 0);
    }
    list_quick_items(e);
    return end_listing(e, outcome);
}

std::int16_t first_digit(Engine& e, std::uint8_t key, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    ItemTables& t = e.state.items;
    // Moving the state off 1 makes the next reset build its list again instead of returning early.
    s.listing_state = 2;
    s.listing_kind = kEntryFirstDigit;
    // A first digit starts a new code. The field still holds the code found last (a preset key,
    // the preset loaders' look-ups) where no reset listing ran before, as on a preset page; its
    // later digits would otherwise complete the code being typed.
    std::memset(s.digits, ' ', sizeof s.digits);
    s.digits[0] = static_cast<char>(key);
    show_prompt_text(e, s.digits, 1);
    // Start positions count from 1 and 0 means none, while the walk takes a position one lower:
    // start 5 walks from 4, and 0 walks from the beginning.
    std::int16_t start = t.second_level_start[digit_of(s.digits[0])];
    // Entries whose second character is '0' are headers and are left out. The others show their
    // second character, the digit that can be typed next.
    list_matches(e, 2, s.digits, 1, t.second_level, static_cast<std::int16_t>(start > 0 ? start - 1 : 0),
                 t.second_level_count, 1, 1, 1, [](const char* r) { return r[1] != '0'; });
    return end_listing(e, outcome);
}

std::int16_t second_digit(Engine& e, std::uint8_t key, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    ItemTables& t = e.state.items;
    s.listing_kind = kEntrySecondDigit;
    s.digits[1] = static_cast<char>(key);
    show_prompt_text(e, s.digits, 2);
    // The same two digits are also kept as a header code: 4 and then 5 give "405" in work_code,
    // while digits holds "45".
    s.work_code[0] = s.digits[0];
    s.work_code[1] = '0';
    s.work_code[2] = s.digits[1];
    std::int16_t start = t.third_level_start[digit_of(s.digits[0])];
    s.header_position = start;
    std::int16_t position = static_cast<std::int16_t>(start > 0 ? start - 1 : 0);
    s.first_match = 0;
    // first_match is taken before the filter, so it can be an entry that is not offered. look_up
    // later starts its search there; if nothing matched it stays 0 and the search begins at the
    // top of the index.
    list_matches(e, 2, s.digits, 2, t.third_level, position, t.third_level_count, 2, 1, 2, [&](const char* r) {
        if (s.first_match == 0) s.first_match = s.found_entry;
        return r[2] != '0';
    });
    return end_listing(e, outcome);
}

// The first third-level entry equal to the code over `length`, 0 when none.
std::int16_t third_level_entry(Engine& e, const char* code, int length) {
    ItemTables& t = e.state.items;
    std::int16_t start = t.third_level_start[digit_of(code[0])];
    std::int16_t position = static_cast<std::int16_t>(start > 0 ? start - 1 : 0);
    for (;;) {
        std::int16_t result = 0;
        next_plu_index_match(e, 2, code, static_cast<std::int16_t>(length), t.third_level, position,
                             t.third_level_count, result);
        // Returning 0 for no match is unambiguous because entry numbers start at 1. On a match the
        // number comes from found_entry, which the match call leaves in the engine state.
        if (result == kMatchNoMore) return 0;
        if (result == kMatchEqual) return e.state.item.found_entry;
    }
}

// Lists the whole index from `entry` on while it equals the code over three characters; an
// entry with a fourth character is offered with characters 4-5.
void list_four_five(Engine& e, const char* code, std::int16_t entry) {
    // Entry numbers count from 1, so entry - 1 makes the walk include the entry itself. For code
    // "412", an entry "41235" is offered as "35" in columns 4-5.
    list_matches(e, 1, code, 3, nullptr, static_cast<std::int16_t>(entry - 1), e.state.items.plu_count, 3, 2, 3,
                 [](const char* r) { return r[3] != ' '; });
}

std::int16_t third_digit(Engine& e, std::uint8_t key, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    s.listing_kind = kEntryThirdDigit;
    s.digits[2] = static_cast<char>(key);
    show_prompt_text(e, s.digits, 3);
    std::int16_t entry = third_level_entry(e, s.digits, 3);
    // With no match the panel is still redrawn and the outcome is kItemDone. first_match keeps the
    // value from the second digit, so a later look-up starts from there.
    if (entry == 0) return end_listing(e, outcome);
    s.first_match = entry;
    list_four_five(e, s.digits, entry);
    return end_listing(e, outcome);
}

// The whole index searched from `start` for the 5 characters of `code` (the index is sorted, so
// a higher code ends the search).
std::int16_t search_index(Engine& e, const char* code, std::int16_t start) {
    // A start of 0 searches from the first entry. A start above the wanted entry would miss it, so
    // callers pass the first match or a table start that lies at or before the code.
    std::int16_t position = static_cast<std::int16_t>(start > 0 ? start - 1 : 0);
    for (;;) {
        std::int16_t result = 0;
        next_plu_index_match(e, 1, code, 5, nullptr, position, e.state.items.plu_count, result);
        if (result == kMatchNoMore) return 0;
        if (result == kMatchEqual) return e.state.item.found_entry;
    }
}

// Declared ahead because look_up and media hand their high-bit keys to it.
End preset_key(Engine& e, std::uint8_t key, std::int16_t& outcome);

End look_up(Engine& e, std::uint8_t key, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    // Set before the key is examined, since preset_key returns without touching the outcome when a
    // slot is empty, and a failed search below does the same.
    outcome = kItemNoCode;
    if (key >= 128) return preset_key(e, key, outcome);
    // In tender mode a typed code is handed back to the caller unsearched. The preset test comes
    // first, so preset keys still work in that mode.
    if (e.state.order.tender_mode == 1) {
        outcome = kItemTenderCode;
        return End::kChecked;
    }
    std::int16_t entry = search_index(e, s.digits, s.first_match);
    if (entry == 0) return End::kChecked;
    return plu_entry::item_found(e, entry, key, outcome);
}

// Lists the entries next to the item in the entry record. Only two characters of work_code are
// compared: for an item code starting "45" without a start entry, work_code is "405" and entries
// under "40" are offered. With a start entry it is "450", and entries under "45" are looked for
// but not offered.
std::int16_t siblings(Engine& e, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    ItemTables& t = e.state.items;
    const char* code = s.entry + ItemEntryRecord::kCode;
    bool start_entry = s.start_entry > 0;
    s.work_code[0] = code[0];
    s.work_code[1] = start_entry ? code[1] : '0';
    s.work_code[2] = start_entry ? '0' : code[1];
    std::memset(s.digits, ' ', sizeof s.digits);
    e.state.item_keys.count = 0;
    s.listing_kind = kEntrySiblings;
    if (!start_entry) list_quick_items(e);
    std::int16_t position = static_cast<std::int16_t>(s.header_position > 0 ? s.header_position - 1 : 0);
    bool matched = list_matches(e, 2, s.work_code, 2, t.third_level, position, t.third_level_count, 2, 1, 2,
                                [&](const char*) { return !start_entry; });
    // The panel is redrawn only when an equal entry exists; otherwise the previous panel stays on
    // the screen.
    if (matched) show_button_panel(e);
    outcome = kItemDone;
    return outcome;
}

std::int16_t work_digit_3(Engine& e, std::uint8_t key, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    s.work_code[2] = static_cast<char>(key);
    show_prompt_text(e, s.work_code, 3);
    // While this kind's list is up, a further call only replaces the third character and redraws
    // the panel.
    if (s.listing_kind == kEntryWorkDigit3) return end_listing(e, outcome);
    s.listing_kind = kEntryWorkDigit3;
    // The entry is held in a local because list_quick_items, which runs before it is used, reads
    // its own entries through the shared found_entry.
    std::int16_t entry = third_level_entry(e, s.work_code, 3);
    list_quick_items(e);
    if (entry > 0) {
        s.first_match = entry;
        list_four_five(e, s.work_code, entry);
    }
    return end_listing(e, outcome);
}

std::int16_t work_digit_4(Engine& e, std::uint8_t key, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    s.work_code[3] = static_cast<char>(key);
    show_prompt_text(e, s.work_code + 3, 2);
    // digits stays blank while the work code is incomplete; work_code_look_up fills it once the
    // code is found.
    std::memset(s.digits, ' ', sizeof s.digits);
    outcome = kItemDone;
    return outcome;
}

End work_code_look_up(Engine& e, std::int16_t kind, std::uint8_t key, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    if (kind == kEntryWorkDigit5) {
        s.work_code[4] = static_cast<char>(key);
    } else {
        // A four-digit entry moves its last digit to the fifth place and puts '0' before it:
        // "4057" becomes "40507". The key itself is not used in this case.
        s.work_code[4] = s.work_code[3];
        s.work_code[3] = '0';
    }
    outcome = kItemNoCode;
    // The item's own start entry, when it has one, takes precedence over the first match of the
    // listing.
    std::int16_t start = s.start_entry > 0 ? s.start_entry : s.first_match;
    std::int16_t entry = search_index(e, s.work_code, start);
    if (entry == 0) {
        show_button_panel(e);
        return End::kChecked;
    }
    // The code must be in digits before item_found runs, because finish_amount tests and rewrites
    // that field. On a failed search digits is left as it was.
    std::memcpy(s.digits, s.work_code, 5);
    show_prompt_text(e, s.digits, 5);
    outcome = kItemDone;
    return plu_entry::item_found(e, entry, key, outcome);
}

std::int16_t tender_list(Engine& e, std::int16_t& outcome) {
    e.state.item.listing_kind = kEntryTenderList;
    std::int16_t start = e.state.items.nine_start;
    // The full five-character code is the key part here, and no entry is filtered out, so every
    // code starting with '9' from nine_start on is offered.
    list_matches(e, 1, "9", 1, nullptr, static_cast<std::int16_t>(start > 0 ? start - 1 : 0), e.state.items.plu_count,
                 0, 5, 0, [](const char*) { return true; });
    return end_listing(e, outcome);
}

End media(Engine& e, std::uint8_t key, std::int16_t& outcome) {
    outcome = kItemNoCode;
    e.state.item_keys.count = 0;
    if (key >= 128) return preset_key(e, key, outcome);
    return plu_entry::media_search(e, outcome);
}

// A preset or panel key: an item group's slot while a group page is shown, else the preset map's.
End preset_key(Engine& e, std::uint8_t key, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    ItemTables& t = e.state.items;
    // Each lookup below checks n against the size of its table first. A key outside the range or
    // an empty slot gives entry 0, and the function then returns with the kItemNoCode its caller
    // set.
    int n = panel_key_entry(key);
    std::int16_t group = e.state.loop.group_page;
    if (group > 0 && group <= kSpecialItems && e.state.presets.half == kItemGroupPanel) {
        const SpecialItem& item_group = t.special[static_cast<std::size_t>(group - 1)];
        std::int16_t entry = n >= 1 && n <= kSpecialItemKeys ? item_group.keys[static_cast<std::size_t>(n - 1)] : 0;
        if (entry <= 0) return End::kChecked;
        char r[PluIndexEntry::kSize];
        read_plu_index(e, entry, r);
        std::memcpy(s.digits, r + PluIndexEntry::kCode, 5);
        return plu_entry::item_found(e, entry, key, outcome);
    }
    std::int16_t entry = n >= 1 && n <= kPresetEntries ? preset_map(e)[n - 1] : 0;
    if (entry <= 0) return End::kChecked;
    char r[PluIndexEntry::kSize];
    read_plu_index(e, entry, r);
    std::memcpy(s.digits, r + PluIndexEntry::kCode, 5);
    // Group names go straight to item_found, which opens the group. This must precede the length
    // test below, which would end a short group code without opening it.
    if (r[PluIndexEntry::kShortName] == '&') return plu_entry::item_found(e, entry, key, outcome);
    // Counts what the code still lacks: a blank third character gives 2, a blank fourth gives 1,
    // and a longer code gives 0. A code starting with '9' is searched as it stands; another
    // incomplete one only fills digits and the positions, and no item is entered.
    int level = r[2] == ' ' ? 2 : (r[3] == ' ' ? 1 : 0);
    int first = digit_of(r[0]);
    s.second_level_position = t.second_level_start[first];
    s.third_level_position = t.third_level_start[first];
    if (r[0] == '9') return plu_entry::media_search(e, outcome);
    if (level > 0) {
        outcome = kItemDone;
        return End::kChecked;
    }
    return plu_entry::item_found(e, entry, key, outcome);
}

// The listing functions' return values are ignored because they repeat the outcome already written
// through the reference. Their ends count as checked, so an overflow during a listing also becomes
// the limit refusal.
End dispatch(Engine& e, std::int16_t kind, std::uint8_t key, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    switch (kind) {
        case kEntryReset:
            reset_listing(e, outcome);
            return End::kChecked;
        case kEntryFirstDigit:
            first_digit(e, key, outcome);
            return End::kChecked;
        case kEntrySecondDigit:
            second_digit(e, key, outcome);
            return End::kChecked;
        case kEntryThirdDigit:
            third_digit(e, key, outcome);
            return End::kChecked;
        case kEntryLookUp:
            return look_up(e, key, outcome);
        case kEntrySiblings:
            siblings(e, outcome);
            return End::kChecked;
        case kEntryWorkDigit3:
            work_digit_3(e, key, outcome);
            return End::kChecked;
        case kEntryWorkDigit4:
            work_digit_4(e, key, outcome);
            return End::kChecked;
        case kEntryWorkDigit5:
        case kEntryFourDigitWork:
            return work_code_look_up(e, kind, key, outcome);
        case kEntryTenderList:
            tender_list(e, outcome);
            return End::kChecked;
        case kEntryMedia:
            return media(e, key, outcome);
        // An unknown kind just blanks both codes, and the outcome stays the one set before the
        // dispatch.
        default:
            std::memset(s.digits, ' ', sizeof s.digits);
            std::memset(s.work_code, ' ', sizeof s.work_code);
            return End::kChecked;
    }
}

}  // namespace

namespace plu_entry {

// Finds a code from nine_start on without filling the entry record. If the search fails, the
// outcome stays as the caller set it.
End media_search(Engine& e, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    std::int16_t entry = search_index(e, s.digits, e.state.items.nine_start);
    if (entry == 0) {
        show_button_panel(e);
        return End::kChecked;
    }
    char r[PluIndexEntry::kSize];
    read_plu_index(e, entry, r);
    std::memcpy(s.digits + 6, r + PluIndexEntry::kShortName, PluIndexEntry::kShortNameLength);
    s.current_group = index_group(r);
    s.current_entry = entry;
    // check_special_item takes its item from found_entry, so this must be set before that call.
    s.found_entry = entry;
    std::uint8_t item[ItemRecord::kSize] = {};
    read_item_record(e, entry, item);
    std::int16_t special = 0;
    check_special_item(e, special);
    if (special == 1) {
        outcome = kItemRefused;
        return End::kChecked;
    }
    if (item[ItemRecord::kKind] == item_kind::kTwoSlips) s.slip_flags[0] = s.slip_flags[1] = 1;
    if (item[ItemRecord::kKind] == item_kind::kFirstSlip) s.slip_flags[0] = 1;
    outcome = kItemDone;
    return End::kChecked;
}

}  // namespace plu_entry

// The single way into the dispatch. It resets the per-call results first, so a branch that returns
// early leaves kItemDone, a highest digit of '9' and a blank key entry instead of values from the
// previous key.
void enter_plu_item_run(Engine& e, std::int16_t kind, std::uint8_t key, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    s.kind = kind;
    outcome = kItemDone;
    // Cleared before the dispatch so that the test after it sees an overflow raised by this key
    // alone.
    e.state.numbers.overflow = 0;
    s.highest_digit = '9';
    s.limit_answer = 0;
    std::memset(s.key_entry, ' ', sizeof s.key_entry);
    // A review, the back-office menu or a recalled order: nothing is entered, back to the prompt.
    if (e.state.order.review_flag) {
        outcome = kItemNothingEntered;
        return;
    }
    // last_kind remembers the listing kinds reset, first digit, second digit and siblings, plus
    // kinds out of range. The third digit, the look-ups and the work-code steps leave it alone,
    // and so does look-up mode.
    bool listing = kind == kEntryReset || kind == kEntryFirstDigit || kind == kEntrySecondDigit ||
                   kind == kEntrySiblings || kind < kEntryReset || kind > kEntryFourDigitWork;
    if (listing && e.state.loop.order_key_result != kLookUpMode) s.last_kind = kind;
    End end = dispatch(e, kind, key, outcome);
    // The outcome test keeps the limit box from being shown a second time when a step has already
    // refused the entry.
    if (end == End::kChecked && e.state.numbers.overflow && outcome != kItemOverLimit)
        plu_entry::refuse_over_limit(e, outcome);
}

}  // namespace pos::engine
