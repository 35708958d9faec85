/*
 * Prompts for the value that comes before an item and, separately, keeps a list of member-priced
 * items in which no code is repeated. The prompt picks its message and width from the look-up
 * flags, loops until an entry is accepted or given up, and leaves its text in the key entry state.
 * The list sits in two parallel tables: record n of one holds the entry and record n of the other
 * its code. A record whose first byte is zero ends the list, so both tables have to be written
 * together.
 */
#include "terminal/engine/scanning/lookup_entry.h"

#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

constexpr std::int16_t kQuantityPrompt = 895;
constexpr std::int16_t kPluPrompt = 896;
constexpr std::int16_t kUpcPrompt = 897;
constexpr std::int16_t kSkuPrompt = 898;
constexpr std::uint8_t kLookUpClear = 20;
constexpr std::uint8_t kLookUpAt = '@';
constexpr int kLongestText = 12;
constexpr int kTypedText = 20;
constexpr int kTypedPart = 10;  // the previous and the oldest typed texts

// The previous text moves to the oldest, the entered text becomes the previous one; the typed
// entry is empty again and line 1 shows the text.
// `kept` is the previous text as it was before the prompt's field (which blanks the long entry).
void push_typed_text(Engine& e, const char* kept, const char* text, std::int16_t length) {
    // With "5" as the previous text and "12" just entered, the long entry ends up holding "5" in
    // its first ten characters and "12" in the next ten.
    KeyEntryState& k = e.state.keys;
    char* oldest = k.long_entry;
    char* previous = k.long_entry + kTypedPart;
    std::memcpy(oldest, kept, kTypedPart);
    std::memset(previous, ' ', kTypedPart);
    std::memcpy(previous, text, static_cast<std::size_t>(length < kTypedPart ? length : kTypedPart));
    e.state.scanner.previous_length = length;
    std::memset(k.current_entry, ' ', sizeof k.current_entry);
    k.current_entry_length = 0;
    display_text(e, text, length);
}

// Member savings list.
constexpr int kSavingRecord = 40;
constexpr int kMostEntries = 400;
constexpr int kTextPart = 8;
constexpr int kByteAt = 8;
constexpr int kNumberAt = 9;
constexpr int kCountAt = 11;
constexpr int kFieldsAt = 24;
constexpr int kAmountAt = 36;
constexpr int kCodeExtraAt = 35;
constexpr int kSavingCode = 12;
constexpr int kSavingShortCode = 7;  // codes of type 2 compare their first 7 characters
constexpr std::int16_t kPrinting = 1;

int code_width(const MemberSavingItem& m) {
    return m.code_type == 2 ? kSavingShortCode : kSavingCode;
}

}  // namespace

void enter_item_lookup_code_run(Engine& e, std::int16_t& result) {
    KeyEntryState& k = e.state.keys;
    ItemEntryState& items = e.state.item;
    // Digits typed at the order screen already are the entry's own.
    if (e.state.main_loop.digit_length > 0) {
        result = 0;
        return;
    }
    std::int16_t prompt = kQuantityPrompt;
    std::int16_t width = 6;
    if (items.plu_lookup > 0) prompt = kPluPrompt, width = 5;
    if (items.upc_lookup > 0) prompt = kUpcPrompt, width = 12;
    if (items.sku_lookup > 0) prompt = kSkuPrompt, width = 12;
    const bool quantity = prompt == kQuantityPrompt;
    result = 1;
    char text[kTypedText];
    char kept[kTypedPart];
    // Copied once, ahead of the loop, so that a repeated prompt cannot replace it with blanks.
    std::memcpy(kept, k.long_entry + kTypedPart, kTypedPart);
    for (;;) {
        show_prompt(e, prompt, ' ', width);
        std::memset(text, ' ', sizeof text);
        std::uint8_t key = 0;
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, width, prompt, kFieldDigitsOrSign, text, length, outcome);
        // The at sign leaves with result 1, but a quantity typed before it is still pushed, so the
        // number is not lost.
        if (key == kLookUpAt) {
            if (quantity) push_typed_text(e, kept, text, length);
            break;
        }
        if (key == kLookUpClear || outcome > kFieldEnded) break;
        if (length > kLongestText) continue;
        shell::left_justify_field(text, kTypedText);
        // For a quantity, the push below blanks this entry again and the value remains in the long
        // entry. A PLU, UPC or SKU value stays here, and its look-up flag stays set.
        std::memset(k.current_entry, ' ', sizeof k.current_entry);
        std::memcpy(k.current_entry, text, sizeof k.current_entry);
        k.current_entry_length = length;
        result = 0;
        if (quantity) push_typed_text(e, kept, text, length);
        return;
    }
    // Reached only by a break, so result is 1 here; an accepted entry has returned earlier with
    // the flags untouched.
    items.plu_lookup = 0;
    items.upc_lookup = 0;
    items.sku_lookup = 0;
}

void note_member_saving(Engine& e) {
    const MemberSavingItem& m = e.state.scanner.member_item;
    if (m.member_priced != 1 || e.state.facility.totals.member_savings != 1) return;
    ScannerState& s = e.state.scanner;
    WorkingTables& t = e.state.tables;
    std::uint8_t entry[kSavingRecord];
    std::uint8_t code[kSavingRecord];
    const std::uint8_t nul[kSavingRecord] = {};
    // With a count of 0 the tables may still hold records of an earlier list. A zero record in
    // first place makes the search below stop at once.
    if (s.member_list_count == 0) {
        t.write(Role::kPromotions, 1, nul);
        t.write(Role::kMatchCodes, 1, nul);
    }
    const int width = code_width(m);
    // Leaves n at the first free record: with two items listed, it stops at 3. The width comes
    // from the new item, not from the stored one.
    int n = 1;
    for (; n <= kMostEntries; ++n) {
        t.read(Role::kPromotions, n, entry);
        if (entry[0] == 0) break;
        t.read(Role::kMatchCodes, n, code);
        if (std::memcmp(code, m.code, static_cast<std::size_t>(width)) == 0) return;
    }
    if (n > kMostEntries) return;
    std::memset(entry, 0, sizeof entry);
    std::memcpy(entry, m.text, kTextPart);
    entry[kByteAt] = static_cast<std::uint8_t>(m.byte_field);
    platform::put_i16(entry + kNumberAt,
                      static_cast<std::int16_t>(shell::field_to_int(m.text + kTextPart, 4)));
    entry[kCountAt] = static_cast<std::uint8_t>(shell::field_to_int(m.count_digits, 3));
    std::memcpy(entry + kFieldsAt, m.fields, sizeof m.fields);
    platform::put_i32(entry + kAmountAt, m.amount);
    std::memset(code, 0, sizeof code);
    std::memcpy(code, m.code, static_cast<std::size_t>(width));
    std::memcpy(code + kCodeExtraAt, m.code_extra, sizeof m.code_extra);
    // Checked before the count and the tables are touched, so an item turned away here leaves no
    // half-written record.
    if (e.state.print.current > kPrinting) return;
    ++s.member_list_count;
    t.write(Role::kPromotions, n, entry);
    t.clear_reals(Role::kPromotions, n);
    t.write(Role::kMatchCodes, n, code);
    // Moves the end mark behind the new entry. Record 400 has none after it; there the search ends
    // by its own limit.
    if (n < kMostEntries) {
        t.write(Role::kPromotions, n + 1, nul);
        t.write(Role::kMatchCodes, n + 1, nul);
    }
}

}  // namespace pos::engine
