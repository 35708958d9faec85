// The item-found steps of item entry: from a found PLU index entry to a filled entry record (or a
// refusal), and check_special_item.
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/clock_service.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/items/plu_entry_steps.h"
#include "terminal/engine/core/plu_index.h"
#include "terminal/engine/items/plu_item_entry.h"
#include "terminal/engine/items/quantity_price.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/items/item_seams.h"

namespace pos::engine {

namespace {

using plu_entry::End;
using ir = ItemRecord;
using er = ItemEntryRecord;

constexpr std::int16_t kManagerLevel = 9;
constexpr int kDigitsName = 6;   // digits field columns 7-14: the short name after a find
constexpr int kDigitsTax = 15;   // column 16: the tax code digit
constexpr int kGroupLimit = 100;
constexpr std::int16_t kMacroKind = 1;
constexpr std::int16_t kPriceEntryMode = 3;
constexpr std::int16_t kFromKeyMacro = 4;

// The item being entered.
struct Found {
    std::int16_t entry = 0;
    std::uint8_t key = 0;
    char index[PluIndexEntry::kSize];
    std::uint8_t item[ir::kSize];
    double so_far = 0;  // the amount typed so far, converted into the entry record
    int level = 1;
    const char* code() const { return index + PluIndexEntry::kCode; }
    const char* name() const { return index + PluIndexEntry::kShortName; }
    int at(int offset) const { return item[offset]; }
    // The option byte is read as signed: a stored 255 is -1. The callers distinguish negative,
    // zero and positive.
    std::int8_t option() const { return static_cast<std::int8_t>(item[ir::kOptions]); }
};

// Only the first three characters count, so "97100" matches "971".
bool code_is(const char* code, const char* three) { return std::memcmp(code, three, 3) == 0; }

// A preset's key macro is its item's description: the macro player copies it when it starts.
void start_key_macro(Engine& e, const Found& f) {
    std::memcpy(e.state.scanner.macro_source, f.item + ir::kDescription, kMacroText);
}

int digit_of(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

constexpr int kTimeOfDayRows = 8;

// Declared ahead because price_entry and special_function both end in it.
End finish_amount(Engine& e, Found& f, double line, std::int16_t& outcome);

// The price level from the time-of-day table: the terminal's default row, then seven rows that
// the day's schedule for the code's first digit fills when time pricing is on. An item without a
// schedule finds the rows as the last scheduled item left them (the terminal's own until then).
int time_of_day_level(Engine& e, const Found& f) {
    FacilityParameters& p = e.state.facility;
    std::int16_t ticks = 0;
    clock_service(e, kClockRead, ticks);
    const ClockState& c = e.state.clock;
    // The time becomes one number, hours times 100 plus minutes: 14:35 is 1435.
    int now = digit_of(c.hour[0]) * 1000 + digit_of(c.hour[1]) * 100 + digit_of(c.minute[0]) * 10 +
              digit_of(c.minute[1]);
    int d = digit_of(f.code()[0]);
    int weekday = c.weekday;
    // A first digit outside 1-8 or a weekday outside 1-7 gives schedule 0, which means no schedule
    // and also keeps the table index in range.
    int schedule = d >= 1 && d <= 8 && weekday >= 1 && weekday <= 7 ? e.state.items.day_schedules[d - 1][weekday - 1] : 0;
    bool scheduled = p.time_pricing == 1 && schedule >= 1 && schedule <= 4 && p.time_schedules_present > 0;
    if (scheduled) std::memcpy(p.time_rows[1], p.time_schedules[schedule - 1], sizeof p.time_schedules[0]);
    for (int row = 0; row < kTimeOfDayRows; ++row) {
        const std::int16_t* r = p.time_rows[row];
        // A row holds level, start and end, with the end excluded: a row of 2, 1100, 1400 gives
        // level 2 at 1100 but not at 1400. The first fitting row wins, so row 0 goes before the
        // scheduled ones. A span over midnight needs two rows, since no time is both past 2200 and
        // before 200.
        if (r[1] <= now && r[2] > now) return r[0];
    }
    return 1;
}

// Steps 10.2 to 10.5: the price level of an ordinary item.
bool choose_level(Engine& e, Found& f, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    std::int16_t group = index_group(f.index);
    f.level = 1;
    // In the seat or modifier loop the current group is left alone here, so looking up a modifier
    // does not move it.
    if (e.state.loop.seat_or_modifier_loop != 1) s.current_group = group;
    // A size prefix taken earlier decides the level by itself: the special-item check, the
    // time-of-day table and the delivery charge are all passed over.
    if (s.pending_size_level > 0) {
        f.level = s.pending_size_level;
        std::memcpy(s.entry + er::kText, s.pending_size_name, 8);
        s.entry[er::kClassMark] = 'S';
        s.current_group = static_cast<std::int16_t>(e.state.facility.groups_by_size ? group + f.level : group);
        // Used up before the price is tested, so the size applies to one item even when that item
        // is refused.
        s.pending_size_level = -1;
        // A size without a price is refused, unlike a time-of-day level without one, which falls
        // back to level 1 below.
        if (item_price(f.item, f.level) == 0) {
            plu_entry::refuse_over_limit(e, outcome);
            return false;
        }
    } else {
        std::int16_t special = 0;
        check_special_item(e, special);
        if (special == 1) {
            outcome = kItemPrefixTaken;
            return false;
        }
        s.price_level = static_cast<std::int16_t>(time_of_day_level(e, f));
        add_delivery_charge(e, 0);
        // Read back from the shared state after add_delivery_charge, so a level changed there
        // would count.
        f.level = s.price_level;
    }
    // Level 1 is the fallback for a level out of range and for one with a zero price. An item
    // priced at level 1 alone sells at that price when the table says 3.
    if (f.level < 2 || f.level > ir::kPriceLevels) f.level = 1;
    if (item_price(f.item, f.level) == 0) f.level = 1;
    s.price_level = static_cast<std::int16_t>(f.level);
    return true;
}

// A tax level of '1' to '9' in the entry state replaces the item's own code. Codes 1-3 go through
// the facility's table, 4 and 5 stay, and others become 0: level '2' gives tax_codes[1], while '7'
// gives '0'. A table value that is not one digit also gives '0'.
char tax_digit(Engine& e, const Found& f) {
    int code = f.at(ir::kTaxCode);
    char level = e.state.item.tax_level;
    if (level >= '1' && level <= '9') code = level - '0';
    if (code >= 1 && code <= 3) code = e.state.facility.totals.tax_codes[code - 1];
    else if (code != 4 && code != 5) code = 0;
    return code >= 0 && code <= 9 ? static_cast<char>('0' + code) : '0';
}

// Step 11.3: the item's marks in the entry record.
void mark_entry(Engine& e, const Found& f) {
    ItemEntryState& s = e.state.item;
    char* entry = s.entry;
    if (f.at(ir::kStateMark) == 1) entry[er::kStateMark] = 'H';
    if (f.at(ir::kEligibleFlag) == 1) entry[er::kStateMark] = 'e';
    if (f.at(ir::kMarkFlag) == 1) entry[er::kOneMark] = '1';
    if (f.at(ir::kMarkFlag) == 3) entry[er::kClassMark] = 'b';
    if (f.at(ir::kKind) == item_kind::kBigB) entry[er::kClassMark] = 'B';
    if (f.at(ir::kPromptKind) == 7) entry[er::kDealMark] = 'd';
    if (f.at(ir::kKind) == item_kind::kCredit) {
        entry[er::kCreditMark] = 'c';
        s.sign_word = -1;
    }
    if (f.at(ir::kKind) == item_kind::kTwoSlips) s.slip_flags[0] = s.slip_flags[1] = 1;
    if (f.at(ir::kKind) == item_kind::kFirstSlip) s.slip_flags[0] = 1;
}

void show_prompt_kind_text(Engine& e, const Found& f) {
    ItemEntryState& s = e.state.item;
    const char* text = reinterpret_cast<const char*>(f.item) + ir::kDescription;
    // When the panel already shows this text nothing is pushed; a repeat would otherwise overwrite
    // the saved earlier text with the same one.
    if (std::memcmp(text, s.prompt_panel_text, ir::kPromptText) == 0) return;
    std::memcpy(s.pushed_prompt_text, s.prompt_panel_text, sizeof s.pushed_prompt_text);
    std::memcpy(s.prompt_panel_text, text, ir::kPromptText);
}

End price_entry(Engine& e, Found& f, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    // Repeated from mark_entry because sell comes straight here for kinds other than kEntryLookUp,
    // without the marking step.
    if (f.at(ir::kKind) == item_kind::kCredit) s.sign_word = -1;
    double line = 0;
    char text[ItemEntryRecord::kAmountLength];
    std::int16_t answer = 0;
    // An answer other than 0 means that no price was accepted; otherwise line holds the amount
    // that finish_amount adds to the one typed so far.
    enter_item_price(e, kPriceEntryMode, s.function_number, 0, item_price(f.item, f.level), line, text, answer);
    // A refused price leaves nothing to enter: back to the prompt, without the limit box.
    if (answer != 0) {
        outcome = kItemNothingEntered;
        return End::kUnchecked;
    }
    return finish_amount(e, f, line, outcome);
}

// The answer decides how the item goes on: 1 uses the returned amount as the line, 2 is finished,
// 3 asks for the price as for an ordinary item, 5 and 6 mean a tender code, and 9 is the limit
// refusal.
End special_function(Engine& e, Found& f, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    double amount_out = 0;
    // A name the dispatch does not know is an ordinary item (answer 3).
    std::int16_t answer = 3;
    dispatch_special_function(e, s.function_number, f.so_far, amount_out, answer);
    switch (answer) {
        case 1:
            // This flag makes limit_check refuse the amount whatever the item's limit is, even
            // when it has none.
            if (f.at(ir::kKind) == item_kind::kLimitOnAnswer1) s.limit_answer = 1;
            return finish_amount(e, f, amount_out, outcome);
        case 2:
            outcome = kItemDone;
            return End::kChecked;
        case 3:
            return price_entry(e, f, outcome);
        case 5:
        case 6:
            outcome = kItemTenderCode;
            return End::kChecked;
        case 9:
            plu_entry::refuse_over_limit(e, outcome);
            return End::kChecked;
        default:
            break;
    }
    // These answers are passed on unchanged as the outcome. 14 alone ends unchecked, so an
    // overflow does not turn it into the limit refusal. What remains, such as 0, 4 or 20, is
    // refused.
    if (answer == 7 || answer == 8 || (answer >= 10 && answer <= 19)) {
        outcome = answer;
        return answer == 14 ? End::kUnchecked : End::kChecked;
    }
    outcome = kItemRefused;
    return End::kChecked;
}

// Step 15: the item's price limit.
End limit_check(Engine& e, const Found& f, double amount, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    // The limit is stored in hundredths and applies to both signs: 5000 allows 50.00 and -50.00
    // but not 50.01 or -50.01. Zero or less means no limit.
    std::int32_t limit = platform::get_i32(f.item + ir::kLimit);
    bool broken = false;
    if (limit > 0) {
        double l = limit / 100.0;
        s.limit_value = l;
        if (amount < 0) broken = amount + l < 0;
        if (amount > 0) broken = amount - l > 0;
    }
    if (broken || s.limit_answer) plu_entry::refuse_over_limit(e, outcome);
    return End::kChecked;
}

// Step 14: the amount of the line into the entry record.
End finish_amount(Engine& e, Found& f, double line, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    char* entry = s.entry;
    if (code_is(s.digits, "802") || code_is(s.digits, "803")) {
        // Only the first three characters change: 802 becomes 971 and 803 becomes 973. It has to
        // happen before the return test below, so that an 802 entry can count as a return.
        std::memcpy(s.digits, s.digits[2] == '2' ? "971" : "973", 3);
        entry[er::kCreditMark] = 'b';
        if (f.at(ir::kClass) == 2) {
            std::int16_t length = 0;
            std::int16_t status = 0;
            enter_document_number(e, 1, line, entry + er::kDocument, length, status);
        }
        int mark = f.at(ir::kStateMark);
        if (mark >= 2 && mark <= 4) entry[er::kClassMark] = static_cast<char>('0' + mark);
    }
    // A return and a reversal together flip the sign once, not twice. The flip covers the line
    // alone; so_far keeps its sign.
    bool returned = code_is(s.digits, "971") && e.state.tender_options.on(kOptionReturn);
    if (returned || e.state.modes.reversal == '1') line = -line;
    double amount = f.so_far + line;
    if (s.double_flag) amount *= 2;
    char* field = entry + er::kAmount;
    format_amount_field(e, amount, 2, er::kAmountLength, field);
    if (f.at(ir::kKind) == item_kind::kFiveCents) {
        char& last = field[er::kAmountLength - 1];
        // The last digit drops to 0 or 5, working on the text: 12.37 becomes 12.35 and 12.33
        // becomes 12.30.
        if (last >= '0' && last <= '9') last = last >= '5' ? '5' : '0';
    }
    // Read back from the field so that the limit test uses the amount the record shows, after
    // formatting and the five-cent step.
    parse_real_field(e, field, er::kAmountLength, amount);
    std::memcpy(entry + er::kAmountCopy, field, er::kAmountLength);
    s.limit_amount = amount;
    outcome = kItemDone;
    return limit_check(e, f, amount, outcome);
}

End note_item(Engine& e, const Found& f, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    outcome = kItemDone;
    // Inside the seat or modifier loop no note is asked for, and the item ends as done with the
    // record untouched.
    if (e.state.loop.seat_or_modifier_loop == 1) return End::kChecked;
    char note[er::kTextLength];
    // Blanks first, so a short note is padded to the full text length when it is copied into the
    // record.
    std::memset(note, ' ', sizeof note);
    std::int16_t length = 0;
    prompt_seat_or_note(e, note, length);
    if (length <= 0) {
        outcome = kItemNothingEntered;
        return End::kChecked;
    }
    outcome = kItemNote;
    std::memcpy(s.entry + er::kCode, f.code(), PluIndexEntry::kCodeLength);
    s.entry[er::kTaxDigit] = '0';
    std::memcpy(s.entry + er::kText, note, er::kTextLength);
    std::memcpy(s.entry + er::kDescription, note, 8);
    return End::kChecked;
}

// Step 9: a header code (second digit '0') is an ordinary item, a prefix, or nothing.
bool header_code_goes_on(Engine& e, const Found& f, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    if (f.code()[1] != '0') return true;
    std::int8_t option = f.option();
    // A false return leaves the outcome alone here, so the caller's value stands: kItemNoCode from
    // look_up, kItemDone from work_code_look_up. With option 0 a header sells only through
    // kEntryWorkDigit5.
    if (option < 0) return false;
    if (option == 0) return s.kind == kEntryWorkDigit5;
    // For a prefix item the low 16 bits of the level 1 price hold a number, not an amount: a
    // stored 3 with kSizePrefix makes choose_level use level 3 for the next item.
    auto low = static_cast<std::int16_t>(item_price(f.item, 1) & 0xFFFF);
    if (f.at(ir::kKind) == item_kind::kSizePrefix) {
        s.pending_size_level = low;
        std::memcpy(s.pending_size_name, f.name(), 8);
        outcome = kItemPrefixTaken;
        return false;
    }
    if (f.at(ir::kKind) == item_kind::kNumberPrefix) {
        s.pending_number = low;
        outcome = kItemPrefixTaken;
        return false;
    }
    return true;
}

// Step 11 for the complete code of kind 5.
End complete_code(Engine& e, Found& f, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    s.digits[kDigitsTax] = tax_digit(e, f);
    std::memcpy(s.attributes, f.item + ir::kAttributes, sizeof s.attributes);
    s.attribute_digit = static_cast<char>(f.item[ir::kModifierPage]);
    s.current_entry = f.entry;
    mark_entry(e, f);
    // This return precedes the count, the level digits and the price, so such an item leaves with
    // its marks and tax digit set but no amount worked out here.
    if (f.at(ir::kEligibleFlag) == 1 && f.code()[0] == '9') return End::kUnchecked;
    // A blank sorts below '0', so both a blank and a zero count become 1; a count already entered
    // is kept.
    if (s.entry[er::kCount] <= '0') s.entry[er::kCount] = '1';
    s.level_digits[0] = ' ';
    s.level_digits[1] = static_cast<char>('0' + f.level);
    // The later tests win: a positive option brings the modifiers back even for a preset key, a
    // negative one skips them for typed codes too, and 0 leaves the choice to the key.
    if (f.key >= 128) s.skip_modifiers = 1;
    if (f.option() < 0) s.skip_modifiers = 1;
    if (f.option() > 0) s.skip_modifiers = 0;
    if (f.at(ir::kClass) == 5) {
        outcome = kItemRefused;
        return End::kChecked;
    }
    // Function 6 is only a mark. Clearing the number keeps it out of the special-function
    // dispatch, so the item goes on to its prompt kind or price.
    if (s.function_number == 6) {
        s.entry[er::kClassMark] = '^';
        s.function_number = 0;
    }
    if (s.function_number > 0) return special_function(e, f, outcome);
    int prompt = f.at(ir::kPromptKind);
    if (prompt == kFromKeyMacro) {
        std::int16_t out = 0;
        std::int16_t key = -1;
        start_key_macro(e, f);
        play_key_macro(e, kMacroKind, out, key);
        outcome = out;
        return End::kUnchecked;
    }
    // These kinds stop before the price: the outcome tells the caller which prompt is wanted, and
    // kinds 2 and 3 also set the SKU or UPC look-up flag.
    if (prompt >= 1 && prompt <= 3) {
        outcome = prompt == 1 ? kItemPromptKind1 : kItemPromptText;
        if (prompt == 2) s.sku_lookup = 1;
        if (prompt == 3) s.upc_lookup = 1;
        show_prompt_kind_text(e, f);
        return End::kUnchecked;
    }
    return price_entry(e, f, outcome);
}

// Steps 7 to 13, once the item is known to be sold.
End sell(Engine& e, Found& f, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    s.function_number = static_cast<std::int16_t>(f.at(ir::kFunction));
    if (s.function_number == 9) {
        outcome = kItemPrefixTaken;
        return End::kChecked;
    }
    // Must come before the branches below, because special_function passes so_far on and
    // finish_amount later overwrites the same record field with the total.
    convert_entered_amount(e, 3, s.entry + er::kAmount, er::kAmountLength, 0, 0, f.so_far, s.entry + er::kAmount);
    if (e.state.order.order_source == 'K') s.entry[er::kClassMark] = 'k';
    if (code_is(f.code(), "804")) {
        std::int16_t out = 0;
        std::int16_t key = -1;
        start_key_macro(e, f);
        play_key_macro(e, kMacroKind, out, key);
        outcome = out;
        return End::kChecked;
    }
    if (code_is(f.code(), "801")) {
        outcome = kItemCode801;
        return End::kChecked;
    }
    // Order-key results above look-up mode go straight to the special function, so neither the
    // header test nor the price level choice runs for them.
    if (e.state.loop.order_key_result > kLookUpMode) return special_function(e, f, outcome);
    std::memcpy(s.options, f.item + ir::kOptions, sizeof s.options);
    s.start_entry = platform::get_i16(f.item + ir::kStartEntry);
    // Prefix items have to leave before choose_level, which would otherwise use up the pending
    // size on the prefix itself.
    if (!header_code_goes_on(e, f, outcome)) return End::kChecked;
    if (!choose_level(e, f, outcome)) return End::kChecked;
    if (f.name()[0] == '*') return special_function(e, f, outcome);
    // The marks, tax digit, count and prompt kinds of complete_code belong to kEntryLookUp; the
    // other kinds go directly to the price.
    if (s.kind != kEntryLookUp) return price_entry(e, f, outcome);
    return complete_code(e, f, outcome);
}

}  // namespace

namespace plu_entry {

void refuse_over_limit(Engine& e, std::int16_t& outcome) {
    const ItemEntryState& s = e.state.item;
    outcome = kItemOverLimit;
    char text[kLimitText + 1] = "$$$$.$$ ENTRY Exceeds PLU $$$$.$$ Limit ";
    // The amounts overwrite the two seven-character patterns, at offset 0 and at offset 26, where
    // the second begins. The assertion ties the literal to kLimitText, so rewording the text means
    // checking both offsets.
    static_assert(sizeof text == kLimitText + 1);
    format_amount_field(e, s.limit_amount, 2, 7, text);
    format_amount_field(e, s.limit_value, 2, 7, text + 26);
    show_long_text_box(e, text, kLimitText);
}

// Reads the index entry and item record, then sorts out the cases that need no sale: group header,
// out of stock, plain look-up and note. What is left goes to sell. The short name and found_entry
// are stored only after the header and stock tests.
End item_found(Engine& e, std::int16_t entry, std::uint8_t key, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    Found f;
    f.entry = entry;
    f.key = key;
    std::memset(f.index, ' ', sizeof f.index);
    std::memset(f.item, 0, sizeof f.item);
    read_plu_index(e, entry, f.index);
    read_item_record(e, entry, f.item);
    show_prompt_text(e, f.code(), PluIndexEntry::kCodeLength);
    if (e.state.loop.seat_or_modifier_loop == 1) s.seat_page = static_cast<char>(f.item[ir::kModifierPage]);
    std::memcpy(s.last_found, f.code(), sizeof s.last_found);
    // The first character becomes '*' for codes starting with '9', for header codes and for names
    // starting with '*', so last_found then no longer holds the plain code.
    if (f.code()[0] == '9' || f.code()[1] == '0' || f.name()[0] == '*') s.last_found[0] = '*';
    int first = digit_of(f.code()[0]);
    s.header_position = e.state.items.third_level_start[first];
    const bool look_up = e.state.loop.order_key_result == kLookUpMode;
    if (f.name()[0] == '&' && !look_up) {
        std::int16_t group = index_group(f.index);
        // Group numbers above 100 are replaced by the facility's default group: 47 stays 47, while
        // 147 becomes the default.
        s.current_group = group > kGroupLimit ? e.state.facility.default_group : group;
        e.state.loop.group_page = 0;
        outcome = kItemGroupHeader;
        return End::kUnchecked;
    }
    // While out_of_stock_edit is 1 the item passes, so an item marked out of stock can still be
    // reached.
    if (f.index[PluIndexEntry::kStock] == 1 && s.out_of_stock_edit != 1) {
        show_message_box(e, kOutOfStockMessage);
        outcome = kItemOutOfStock;
        return End::kChecked;
    }
    std::memcpy(s.digits + kDigitsName, f.name(), PluIndexEntry::kShortNameLength);
    // Set before sell, because choose_level calls check_special_item, which reads its item through
    // this field.
    s.found_entry = entry;
    // In look-up mode the work ends with the code and name known; no price is asked for and no
    // amount is written.
    if (look_up) {
        outcome = kItemDone;
        return End::kChecked;
    }
    if (f.name()[0] == '?') return note_item(e, f, outcome);
    return sell(e, f, outcome);
}

}  // namespace plu_entry

// Works on found_entry, not on an argument, so the caller must set that first. The callers turn a
// 1 into different outcomes: media_search into kItemRefused, choose_level into kItemPrefixTaken.
void check_special_item(Engine& e, std::int16_t& outcome) {
    outcome = 0;
    std::uint8_t item[ir::kSize] = {};
    read_item_record(e, e.state.item.found_entry, item);
    // A funds-on-deposit item: the deposit account's message and default number do not outlast
    // the call, so only the totals remain to be refreshed.
    if (item[ir::kClass] > 8) refresh_check_totals(e, 0);
    if (item[ir::kMarkFlag] == 2 && e.state.order.employee_level != kManagerLevel) {
        outcome = 1;
        show_message_box(e, kManagerMessage);
    }
}

}  // namespace pos::engine
