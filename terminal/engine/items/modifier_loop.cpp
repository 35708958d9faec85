/*
 * Lets an operator attach modifier, note and seat lines to one item and charges the item for the
 * priced ones. Past its checks, an entry point copies the item's entry record into a Run, resets
 * the shared loop state with begin(), calls run_loop() and leaves through finish(). run_loop()
 * alternates between offer(), which shows the choices, and act_on_key(), whose Next result says
 * whether to read on, offer again or stop. Chosen lines gather in the modifier table and the
 * on-screen list. Changing or adding also loads the item's present modifiers first and rebuilds
 * the check from work copies afterwards.
 */
#include "terminal/engine/items/modifier_loop.h"

#include <cstring>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/core/plu_index.h"
#include "terminal/engine/items/plu_item_entry.h"
#include "terminal/engine/screen/preset_pages.h"
#include "terminal/engine/screen/preset_panel_build.h"
#include "terminal/engine/check/seat_prompts.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/screen/screen_seams.h"

namespace pos::engine::modifiers {

namespace {

using cl = CheckLine;
using er = ItemEntryRecord;
using ir = ItemRecord;
namespace ml = modifier_line;

constexpr int kShortName = 6;  // the found item's short name in the digits field
constexpr int kNoteEnd = 38;   // a NUL here marks a note line of table 8
constexpr int kItemAmount = 30;  // the item's amount text as it stood before the line
constexpr int kForcedPrice = 4;  // prices 5-8 carry the forced groups
constexpr std::int16_t kSeatMode = 20;
constexpr std::int16_t kLoopSoftKeys = 8;
constexpr std::int16_t kMainSoftKeys = 1;
constexpr std::int16_t kNoListValue = 9999;
constexpr std::uint8_t kFirstPageKey = 142;  // 142, 141, 140, 139: pages 1-4
constexpr std::uint8_t kLastPageKey = 139;
constexpr std::uint8_t kFirstSeatKey = 128;
constexpr std::uint8_t kSeatBase = 146;
constexpr std::uint8_t kFirstKeyListKey = 146;  // key-list entries 91-100 and the buttons above
constexpr int kKeyListOffset = 10;              // key list entry n has the key byte 256 - (n + 10)
constexpr int kSeatWidth = 2;
constexpr std::int16_t kItemGroupHalf = 4;
constexpr std::int16_t kToGoText = 321;  // "To Go"
constexpr char kToGoOrder = '5';

enum class Variant { kNew, kChange, kAdd };
// kRead waits for another key with the current offer left as it is, kRelist goes back through
// offer(), which also drops digits typed so far, and kEnd leaves the loop.
enum class Next { kRead, kRelist, kEnd };

// One pass of the loop over one item. The entry record here is the authoritative one: look-ups
// overwrite the engine's copy, and keep_entry() puts this one back after each of them.
struct Run {
    Engine& e;
    Variant variant;
    // The item's option byte, read as signed. 2 demands a chosen line and ends after one, 3 takes
    // forced groups from prices 5-8, and a negative value keeps a new item out of the loop.
    std::int8_t option = 0;
    std::uint8_t item[ir::kSize] = {};
    char entry[er::kSize] = {};  // the item's entry record as the loop keeps it
    // Holds the start of the last stored line, long enough for either name width, so that the
    // repeat key can enter it again.
    char last_name[ml::kLongText] = {};
    bool have_last = false;
    int auto_digits = 0;  // digits the loop entered itself, which the operator did not type

    bool change() const { return variant != Variant::kNew; }
    // The message for an unusable key differs by variant: the change and add loops answer "not
    // acceptable", the new-item loop "improper entry".
    std::int16_t wrong_key() const { return change() ? kNotAcceptable : kImproperEntry; }
    std::int16_t start_entry() const { return platform::get_i16(item + ir::kStartEntry); }
};

ModifierLoopState& state(Engine& e) { return e.state.modifiers.loop; }

// Chooses between two line forms: the long description from the item record, or the 8-character
// short name. It also brings in a lower limit on the number of lines.
bool long_text(const Engine& e) { return e.state.facility.long_text_modifiers == 1; }

// Item entry of a modifier fills the entry record; the loop's item keeps its own.
void keep_entry(Run& r) { std::memcpy(r.e.state.item.entry, r.entry, er::kSize); }

double amount_of(Engine& e, const char* f) {
    double v = 0;
    parse_real_field(e, f, er::kAmountLength, v);
    return v;
}

// The item's amount with a modifier's price on or off: both amount texts, so that the line is
// charged for its modifiers.
void set_amount(Run& r, double v) {
    char text[er::kAmountLength];
    format_amount_field(r.e, v, 2, er::kAmountLength, text);
    std::memcpy(r.entry + er::kAmount, text, er::kAmountLength);
    std::memcpy(r.entry + er::kAmountCopy, text, er::kAmountLength);
    keep_entry(r);
}

// The item's line as the list shows it while the loop runs.
void show_item_line(Run& r) {
    char line[cl::kSize];
    std::memset(line, ' ', sizeof line);
    std::memcpy(line + cl::kEntry, r.entry, er::kSize);
    // Fills in a split of 1 on the displayed copy only; the entry record kept in the Run stays
    // blank there.
    if (line[cl::kSplit] == ' ') line[cl::kSplit] = '1';
    show_check_line(r.e, line);
}

// An item group's keys: the group's own keys when it is one of the item groups, else its preset
// page (the modifier pages of a site are preset pages of groups 47-50).
void show_group(Run& r, int group) {
    Engine& e = r.e;
    char field[6];
    std::memset(field, ' ', sizeof field);
    // The group number takes the last three of the six characters and the first three stay blank.
    put_digits(field + 3, group, 3);
    std::memcpy(e.state.loop.entry_code, field, sizeof field);
    // Starts as nonzero so that the preset page is the fallback unless the call reports 0.
    std::int16_t shown = 1;
    show_item_group_keys(e, 1, shown);
    if (shown != 0) {
        // The preset page is drawn for current_group, so the wanted group is lent to it for the
        // call and the item's own group is put back afterwards.
        const std::int16_t current = e.state.item.current_group;
        e.state.item.current_group = static_cast<std::int16_t>(group);
        e.state.presets.half = 1;
        e.state.loop.group_page = 0;
        show_preset_key_page(e);
        e.state.item.current_group = current;
    }
    // From here on modifier_button() treats a button as a page key to look up, not as an entry of
    // the key list.
    state(e).page_shown = 1;
}

// Opens modifier page 1 to 4. While page is above 0, offer() leaves these keys on the screen and
// fetches nothing new, so the operator can take several modifiers from one page.
void show_page(Run& r, int page) {
    state(r.e).page = static_cast<std::int16_t>(page);
    r.e.state.loop.seat_loop_state = static_cast<std::int16_t>(page);
    show_group(r, kFirstModifierPage + page - 1);
}

// Step 5: the line into table 8 and the list.
Next add_line(Run& r, const char* name, int name_length, std::int16_t price, bool note) {
    // The price is in hundredths, so 150 is written as 1.50. The line is stored and shown before
    // the limits are tested, so the line that reaches a limit is kept and only the next one is
    // prevented.
    Engine& e = r.e;
    ModifierLoopState& L = state(e);
    char m[ml::kSize];
    std::memset(m, ' ', sizeof m);
    std::memcpy(m, name, static_cast<std::size_t>(name_length));
    // Must be copied before set_amount() runs below, because remove_last() relies on the amount as
    // it was without this modifier.
    std::memcpy(m + kItemAmount, r.entry + er::kAmountCopy, er::kAmountLength);
    if (note) m[kNoteEnd] = m[kNoteEnd + 1] = '\0';
    format_amount_field(e, price / 100.0, 2, ml::kPriceLength, m + ml::kPrice);
    if (price == 0) std::memcpy(m + ml::kPrice, "  0.00", ml::kPriceLength);
    ++L.line_counter;
    e.state.item.modifier_lines = L.line_counter;
    // The item is charged for the modifier now: line 1 and the row's running column show the
    // amount with it. Table 8 keeps the amount from before, which "+" puts back.
    if (price != 0) set_amount(r, amount_of(e, r.entry + er::kAmount) + price / 100.0);
    char line1[40];  // the customer display's two lines
    std::memset(line1, ' ', sizeof line1);
    std::memcpy(line1, r.item + ir::kDescription, 12);
    std::memcpy(line1 + 12, r.entry + er::kAmount, er::kAmountLength);
    display_text(e, line1, 20);
    // The pending quantity is set to zero just for composing the customer display text and then
    // restored, since the caller still needs it.
    const std::int16_t held = e.state.item.pending_quantity;
    e.state.item.pending_quantity = 0;
    compose_customer_display_text(e, 1, line1);
    e.state.item.pending_quantity = held;
    e.state.tables.write(Role::kModifierLines, L.line_counter, m);
    char row[ml::kSize];
    std::memcpy(row, m, sizeof row);
    std::memcpy(row + kItemAmount, r.entry + er::kAmountCopy, er::kAmountLength);
    add_list_line(e, row, ml::kSize);
    ++L.list_rows;
    std::memcpy(r.last_name, m, sizeof r.last_name);
    r.have_last = true;
    // An option 2 item is satisfied by a single line, so the loop ends as soon as one is stored.
    if (r.option == 2) return Next::kEnd;
    // This test is "greater than" while the next is "at least": with long text the line after
    // kMaxLongTextLines is still stored before the loop ends, unless the general limit comes
    // first.
    if (long_text(e) && L.line_counter > kMaxLongTextLines) return Next::kEnd;
    if (L.line_counter >= kMaxModifierLines) return Next::kEnd;
    return Next::kRelist;
}

// A modifier found by item entry (its short name in the digits field).
Next add_found(Run& r) {
    // Expects the look-up to have left the modifier's code and short name in the digits field. It
    // reads the modifier's record into a local buffer, so the loop's own item record is untouched.
    Engine& e = r.e;
    ItemEntryState& s = e.state.item;
    // The modifier by its code: the look-up kinds leave the current item's entry number as it
    // was (only a complete-code look-up takes the found one).
    std::int16_t position = 0;
    std::int16_t not_found = 1;
    find_plu_index_code(e, s.digits, position, not_found);
    if (not_found != 0) return Next::kRead;
    std::uint8_t modifier[ir::kSize] = {};
    read_item_record(e, position, modifier);
    // A price level outside the record's range falls back to level 1 instead of reading past the
    // prices.
    const int level = s.price_level >= 1 && s.price_level <= ir::kPriceLevels ? s.price_level : 1;
    const auto price = static_cast<std::int16_t>(item_price(modifier, level) & 0xFFFF);
    const char page = static_cast<char>(modifier[ir::kModifierPage]);
    keep_entry(r);
    Next next;
    // A short name that starts with '?' stands for free text: the operator is asked for a note,
    // which is stored without a price. An empty answer adds no line and returns to the offer.
    if (s.digits[kShortName] == '?') {
        char note[seats::kNoteLength];
        std::int16_t length = 0;
        prompt_seat_or_note(e, note, length);
        if (length <= 0) return Next::kRelist;
        next = add_line(r, note, seats::kNoteLength, 0, true);
    } else if (long_text(e)) {
        next = add_line(r, reinterpret_cast<const char*>(modifier + ir::kDescription), ml::kLongText, price, false);
    } else {
        next = add_line(r, s.digits + kShortName, 8, price, false);
    }
    if (next == Next::kEnd) return next;
    // A modifier can lead on to a page of further modifiers. The characters '/', '0', '1' and '2'
    // are consecutive codes and give pages 1 to 4; '1', for example, gives 3.
    if (page >= '/' && page <= '2') show_page(r, page - '/' + 1);
    return Next::kRelist;
}

// A seat marker is stored as an ordinary line without a price. The number is written with two
// digits, so seat 7 becomes "S#07".
Next add_seat(Run& r, int seat) {
    char name[8] = {'S', '#', ' ', ' ', ' ', ' ', ' ', ' '};
    name[2] = static_cast<char>('0' + (seat / 10) % 10);
    name[3] = static_cast<char>('0' + seat % 10);
    state(r.e).mode_word = kSeatMode;
    return add_line(r, name, sizeof name, 0, false);
}

// "+" of the new-item loop, key 10 of the change loops.
void remove_last(Run& r) {
    Engine& e = r.e;
    ModifierLoopState& L = state(e);
    if (L.line_counter <= 0) return;
    char m[ml::kSize];
    e.state.tables.read(Role::kModifierLines, L.line_counter, m);
    // The change variants look the price up again and subtract it. Lines loaded from the check
    // were all stored with the item's present amount, so that text cannot undo a single modifier.
    // If the code is not found, the amount stays as it is.
    if (r.change()) {
        double price = 0;
        std::int16_t not_found = 1;
        find_item_price_by_code(e, m, price, not_found);
        if (not_found == 0) set_amount(r, amount_of(e, r.entry + er::kAmount) - price / 100.0);
    } else if (m[kItemAmount + 5] == '.') {
        std::memcpy(r.entry + er::kAmount, m + kItemAmount, er::kAmountLength);
        std::memcpy(r.entry + er::kAmountCopy, m + kItemAmount, er::kAmountLength);
        keep_entry(r);
    }
    // In the new-item loop the row at line_count + 1 is the item itself and must not be deleted;
    // modifier rows start below it.
    if (r.change() || L.list_rows > e.state.check.line_count + 1) delete_list_row(e, L.list_rows);
    --L.list_rows;
    --L.line_counter;
    e.state.item.modifier_lines = L.line_counter;
}

Next typed_digit(Run& r, std::uint8_t key);

// A key-list button offers the digits that continue the work code (its key part): touching it
// types them.
Next key_list_button(Run& r, int n) {
    const char* part = r.e.state.item_keys.codes[n - 1];
    Next next = Next::kRead;
    // Characters that are not digits are skipped, and typing stops as soon as a digit completes
    // the code or ends the loop, so later characters cannot fall into the next offer.
    for (int i = 0; i < 5 && next == Next::kRead; ++i)
        if (part[i] >= '0' && part[i] <= '9') next = typed_digit(r, static_cast<std::uint8_t>(part[i]));
    return next;
}

Next modifier_button(Run& r, std::uint8_t key) {
    Engine& e = r.e;
    // Key bytes run downwards from the list entries: 245 is entry 1, 244 is entry 2 and 146 is
    // entry 100.
    const int n = 256 - key - kKeyListOffset;
    // The key list counts only while no page is shown; the same byte on a page belongs to the
    // page's own button and goes to the look-up below.
    if (state(e).page_shown == 0 && n >= 1 && n <= e.state.item_keys.count) return key_list_button(r, n);
    std::int16_t outcome = kItemNoCode;
    enter_plu_item(e, kEntryLookUp, key, outcome);
    keep_entry(r);
    if (outcome != kItemDone || e.state.item.current_entry <= 0) {
        display_message(e, r.wrong_key());
        return Next::kRead;
    }
    return add_found(r);
}

// Takes one digit of the modifier's code. The first digit clears the offered keys, the third
// completes the code and goes on to add_found(), and a digit that the look-up refuses ends the
// new-item loop.
Next typed_digit(Run& r, std::uint8_t key) {
    Engine& e = r.e;
    ModifierLoopState& L = state(e);
    static constexpr std::int16_t kKinds[3] = {kEntryWorkDigit3, kEntryWorkDigit4, kEntryWorkDigit5};
    std::int16_t outcome = kItemDone;
    // The first three digits each have their own entry kind; any further digit is entered with the
    // kind of the third.
    const int digit = L.digit_count < 3 ? L.digit_count : 2;
    if (digit == 0) {
        // The keys that continue the work code replace the family's.
        e.state.item_keys.count = 0;
        panels::clear_preset_table(e);
        L.page_shown = 0;
        e.state.modifiers.keys.preset_second_half = 0;
    }
    enter_plu_item(e, kKinds[digit], key, outcome);
    keep_entry(r);
    // Counted before the outcome is tested, so a refused digit also counts as typed.
    ++L.digit_count;
    if (outcome != kItemDone) {
        // An item with a start entry gets the modifier menu back and the loop ends, in every
        // variant; without one, the change variants only show a message and read on.
        if (r.start_entry() > 0) {
            show_function_key_menu(e, kModifierMenu);
            return Next::kEnd;
        }
        if (r.change()) {
            display_message(e, kNotAcceptable);
            return Next::kRead;
        }
        show_prompt_box(e, kHostFunctionPrompt);
        return Next::kEnd;
    }
    if (L.digit_count < 3) return Next::kRead;
    return add_found(r);
}

Next page_key(Run& r) {
    // The meaning depends on what is on the screen, tested in this order: an open modifier page,
    // forced groups, an item group's keys, and last the ordinary offered keys.
    Engine& e = r.e;
    ModifierLoopState& L = state(e);
    if (L.page > 0) {
        // The page's other half: its group keys are one panel, shown again.
        show_page(r, L.page);
        return Next::kRead;
    }
    // With forced groups this key passes over the current one: offering again shows the next
    // group, and after the last group the loop ends.
    if (L.forced_count > 0) return L.forced_index < L.forced_count ? Next::kRelist : Next::kEnd;
    if (e.state.loop.group_page > 0 || e.state.presets.half == kItemGroupHalf) {
        // With a start entry the first digit is the '0' that run_loop() typed itself, so one digit
        // there still means that the operator has typed nothing.
        if (L.digit_count == 0 || (L.digit_count == 1 && r.start_entry() > 0)) return Next::kEnd;
        // A single typed digit is too little for a look-up; offering again resets the digit count.
        if (L.digit_count == 1) return Next::kRelist;
        std::int16_t outcome = kItemNoCode;
        // With two or more digits the code is looked up as it stands, without waiting for the
        // rest.
        enter_plu_item(e, kEntryFourDigitWork, 0, outcome);
        keep_entry(r);
        if (outcome == kItemDone) return add_found(r);
        return Next::kRead;
    }
    // The other half of the offered keys.
    build_preset_panel(e);
    return Next::kRead;
}

Next act_on_key(Run& r, std::uint8_t key) {
    // The order of the tests matters. Named keys come first, then digits, and other codes below
    // 128 are refused; above that, page keys must be tested before seat keys because 139 to 142
    // lie inside the seat range.
    Engine& e = r.e;
    ModifierLoopState& L = state(e);
    const bool typed = L.digit_count > r.auto_digits;
    if (key == kRemoveKey) {
        // The same key has different work in the variants: here it moves on to the next position
        // of the item group's keys, while the new-item loop removes its last line.
        if (r.change()) {
            std::int16_t shown = 0;
            ++e.state.presets.group_position;
            show_item_group_keys(e, 2, shown);
        } else {
            remove_last(r);
        }
        return Next::kRead;
    }
    if (key == kPageKey || key == kPageKeyAlternate) {
        if (r.change()) {
            remove_last(r);
            return Next::kRead;
        }
        return page_key(r);
    }
    if (key == kPageKey6) return page_key(r);
    if (key == kRepeatKey) {
        if (r.change()) return page_key(r);
        if (!r.have_last) return Next::kRead;
        char name[ml::kLongText];
        std::memcpy(name, r.last_name, sizeof name);
        char m[ml::kSize];
        e.state.tables.read(Role::kModifierLines, L.line_counter > 0 ? L.line_counter : 1, m);
        double price = 0;
        parse_real_field(e, m + ml::kPrice, ml::kPriceLength, price);
        // Adding 0.5 before the cast rounds to the nearest hundredth. A price of 0.29 times 100
        // can come out just below 29 in binary and would otherwise be cut to 28.
        return add_line(r, name, long_text(e) ? ml::kLongText : 8, static_cast<std::int16_t>(price * 100 + 0.5),
                        false);
    }
    if (key == kEnterKey || key == kEnterKey21) {
        if (r.change()) {
            // In the change variants one Enter key only starts the offer again; the other ends the
            // loop, but not while digits typed by the operator are pending.
            if (key == kEnterKey21) return Next::kRelist;
            return typed ? Next::kRead : Next::kEnd;
        }
        // In the new-item loop Enter ends only when nothing is typed and no page is open.
        // Otherwise it closes the page, drops the digits and offers again.
        if (!typed && L.page == 0) return Next::kEnd;
        L.page = 0;
        e.state.loop.seat_loop_state = 0;
        return Next::kRelist;
    }
    if (key == kClearKey) return Next::kEnd;
    if (key == kSeatPromptKey) {
        show_prompt_text(e, "xx Seat#                      ", 30);
        char text[24];
        std::memset(text, ' ', sizeof text);
        std::uint8_t ended = 0;
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, ended, kSeatWidth, 0, kFieldAnyCharacter, text, length, outcome);
        if (length <= 0 || ended == kClearKey) return Next::kRead;
        int seat = 0;
        // Characters other than digits are ignored, so "1A" gives seat 1.
        for (int i = 0; i < length && i < kSeatWidth; ++i)
            if (text[i] >= '0' && text[i] <= '9') seat = seat * 10 + (text[i] - '0');
        // offer() has already moved past the current forced group. Stepping back makes it offer
        // that group again, since a seat line does not answer it.
        if (L.forced_index > 0) --L.forced_index;
        return add_seat(r, seat);
    }
    if (key >= '0' && key <= '9') return typed_digit(r, key);
    if (key < 128) {
        display_message(e, r.wrong_key());
        return Next::kRead;
    }
    if (key <= kFirstPageKey && key >= kLastPageKey) {
        // Key 142 gives page 1 and key 139 gives page 4.
        show_page(r, kFirstPageKey - key + 1);
        return Next::kRead;
    }
    if (key < kFirstKeyListKey) {
        if (L.forced_index > 0) --L.forced_index;
        // Seats also count downwards: key 145 is seat 1, 143 is seat 3, 138 is seat 8 and 128 is
        // seat 18. Seats 4 to 7 have no key here because the page keys take those codes; the seat
        // prompt can still enter them.
        return add_seat(r, kSeatBase - key);
    }
    if (key == kNoKey) return Next::kRead;
    return modifier_button(r, key);
}

// Step 1: an item of a to-go order gets a "To Go" line once per run; the change variants add
// "ToGo" once the item has one line.
void add_to_go_line(Run& r) {
    Engine& e = r.e;
    ModifierLoopState& L = state(e);
    namespace pr = parameter_record;
    // The layout offsets count bytes while option_words is indexed by 16-bit words, so the
    // distance is halved.
    const std::int16_t option = e.state.facility.loaded.option_words[(pr::kOptionToGo - pr::kOptionWords) / 2];
    if (L.to_go_added != 0 || option != 1 || e.state.order.header[order_header::kOrderType] != kToGoOrder) return;
    if (r.change() && L.line_counter != 1) return;
    char name[8];
    if (r.change())
        std::memcpy(name, "ToGo    ", sizeof name);
    else
        get_message_text(e, kToGoText, sizeof name, name);
    L.to_go_added = 1;
    // A line like a seat marker's: the loop goes on to offer the modifiers.
    add_line(r, name, sizeof name, 0, false);
}

// The lines the operator chose: the "To Go" line is none of them, so a required modifier is
// still asked for on a to-go order.
int chosen_lines(const ModifierLoopState& L) { return L.line_counter - (L.to_go_added != 0 ? 1 : 0); }

// Steps 1-3: what the loop offers before it reads keys. false: the loop ends.
bool offer(Run& r, bool& nothing_offered) {
    Engine& e = r.e;
    ModifierLoopState& L = state(e);
    L.digit_count = 0;
    L.mode_word = 0;
    add_to_go_line(r);
    nothing_offered = false;
    // With a modifier page open this whole block is skipped, and the page's keys stay valid for
    // the next choice.
    if (L.page == 0) {
        if (L.forced_count > 0) {
            if (L.forced_index >= L.forced_count) {
                nothing_offered = true;
                return false;
            }
            // The index advances when a group is offered, not when it is answered, so each return
            // to the offer brings the next forced group.
            const std::int16_t group = L.forced[L.forced_index++];
            if (group <= 0) {
                display_message(e, kImproperEntry);
            } else {
                show_group(r, group);
            }
        } else {
            std::int16_t outcome = 0;
            // The count is cleared first because the look-up's result is judged by it below;
            // entries left from an earlier item would look like an offer.
            e.state.item_keys.count = 0;
            panels::clear_preset_table(e);
            L.page_shown = 0;
            e.state.modifiers.keys.preset_second_half = 0;
            enter_plu_item(e, kEntrySiblings, 0, outcome);
            keep_entry(r);
            // Without continuing keys and without a start entry there is nothing to choose from,
            // so the loop ends before it reads a key.
            if (e.state.item_keys.count == 0 && r.start_entry() == 0) {
                nothing_offered = true;
                return false;
            }
        }
    }
    show_prompt(e, kModifiersPrompt, ' ', 3);
    return true;
}

// Reads keys until the loop ends; the first digit may come from the offer itself.
void run_loop(Run& r) {
    Engine& e = r.e;
    ModifierLoopState& L = state(e);
    // Prevents the required-modifier message from appearing again when the loop later ends because
    // nothing can be offered.
    bool warned = false;
    for (;;) {
        bool nothing = false;
        if (!offer(r, nothing)) {
            if (r.option == 2 && chosen_lines(L) <= 0 && !warned) display_message(e, kRequiredModifiers);
            return;
        }
        Next next = Next::kRead;
        r.auto_digits = 0;
        // Saves the operator a keystroke: a start entry gets its leading '0' typed, and a list
        // with one single entry is taken as if touched. The digit is recorded so that Enter does
        // not take it for the operator's typing.
        if (L.page == 0 && L.forced_count == 0) {
            if (r.start_entry() > 0) {
                r.auto_digits = 1;
                next = typed_digit(r, '0');
            } else if (e.state.item_keys.count == 1) {
                r.auto_digits = 1;
                next = key_list_button(r, 1);
            }
        }
        while (next == Next::kRead) {
            std::uint8_t key = read_key(e);
            if (key == kNoKey) continue;
            next = act_on_key(r, key);
            // When a key, Clear included, would end the loop for a new option 2 item without a
            // chosen line, the message appears and the offer starts again. The change variants may
            // leave without one.
            if (next == Next::kEnd && r.option == 2 && chosen_lines(L) <= 0 && !r.change()) {
                display_message(e, kRequiredModifiers);
                warned = true;
                next = Next::kRelist;
            }
        }
        if (next == Next::kEnd) return;
    }
}

void load_forced_groups(Run& r) {
    ModifierLoopState& L = state(r.e);
    L.forced_count = 0;
    L.forced_index = 0;
    std::memset(L.forced, 0, sizeof L.forced);
    if (r.option != 3) return;
    for (int k = 0; k < kForcedGroups; ++k) {
        // Only the low 16 bits of the price are the group number. Zero and negative values are
        // left out and the rest packed together, so prices 48, 0, 51, 0 give two groups, 48 and
        // 51.
        const auto group = static_cast<std::int16_t>(item_price(r.item, kForcedPrice + 1 + k) & 0xFFFF);
        if (group > 0) L.forced[L.forced_count++] = group;
    }
}

// Step 6 and the state every variant leaves.
void finish(Run& r, const ItemEntryState& saved, std::int16_t saved_half, std::int16_t saved_position) {
    // Puts back the item state saved before the loop and lays the loop's results over it: the line
    // count, the entry record with its changed amounts, and the quantity. Then the screen returns
    // to the keys that were shown before.
    Engine& e = r.e;
    ModifierLoopState& L = state(e);
    const std::int16_t lines = L.line_counter;
    e.state.item = saved;
    e.state.item.modifier_lines = lines;
    std::memcpy(e.state.item.entry, r.entry, er::kSize);
    double quantity = 0;
    parse_real_field(e, L.saved_quantity, 8, quantity);
    // The quantity from before the loop replaces the one in the entry only if it reads as more
    // than zero.
    if (quantity > 0) std::memcpy(e.state.item.entry + er::kQuantity, L.saved_quantity, 8);
    e.state.item.listing_state = 0;
    // The loop's rows go, the last first: the writer lists the item and its lines once each.
    if (!r.change())
        for (std::int16_t row = L.list_rows; row > e.state.check.line_count; --row) delete_list_row(e, row);
    e.state.presets.half = saved_half;
    e.state.presets.group_position = saved_position;
    e.state.loop.group_page = 0;
    if (e.state.items.layout_group != L.saved_layout_group) {
        // A modifier page took the layout: the page the operator was on comes back.
        const std::int16_t current = e.state.item.current_group;
        e.state.item.current_group = L.saved_layout_group;
        std::int16_t out = 0;
        check_preset_page(e, out);
        e.state.item.current_group = current;
    }
    if (saved_half == kItemGroupHalf) {
        std::int16_t shown = 0;
        show_item_group_keys(e, 2, shown);
    } else if (saved_half == 1 || saved_half == 2) {
        show_preset_key_page(e);
    }
    select_soft_keys(e, kMainSoftKeys);
    set_list_value(e, kNoListValue);
    e.state.loop.seat_or_modifier_loop = 0;
    e.state.loop.seat_loop_state = 0;
    L.page = 0;
    std::memset(e.state.loop.entry_code, ' ', sizeof e.state.loop.entry_code);
    display_message(e, 0);
}

void begin(Run& r) {
    // Needs the Run's item and entry already filled, because the forced groups and the saved
    // amount and quantity come from them. It resets the line counter, so present modifiers can be
    // loaded only after it.
    Engine& e = r.e;
    ModifierLoopState& L = state(e);
    L.line_counter = 0;
    L.page = 0;
    L.page_shown = 0;
    L.to_go_added = 0;
    // Remembered before a modifier page can replace the layout; finish() compares against it to
    // decide whether a page must be restored.
    L.saved_layout_group = e.state.items.layout_group;
    e.state.item.double_flag = 0;
    e.state.item.modifier_lines = 0;
    e.state.loop.seat_or_modifier_loop = 1;
    e.state.item_keys.count = 0;
    // The Enter that ended the item's own field is not the loop's.
    e.state.keys.keypad_wait = 0;
    load_forced_groups(r);
    std::memcpy(L.saved_amount, r.entry + er::kAmountCopy, 8);
    std::memcpy(L.saved_quantity, r.entry + er::kQuantity, 8);
    select_soft_keys(e, kLoopSoftKeys);
}

bool refused_line(const char* line) {
    // Modifiers belong to an item, so a line that is itself a modifier ('m') is refused, as are
    // lines with the other marks tested here and item numbers that begin with '9'.
    return line[cl::kVoid] == 'V' || line[cl::kMark] == 's' || line[cl::kLineType] == 'm' ||
           line[cl::kRefund] == 's' || line[cl::kRefund] == 'r' || line[cl::kItem] == '9';
}

// The item's present modifier lines (the 'm' lines right after it with its item number) into
// table 8 and the list.
int load_present_modifiers(Run& r, int item_line, const char* item_line_text) {
    Engine& e = r.e;
    ModifierLoopState& L = state(e);
    int n = item_line + 1;
    for (; n <= e.state.check.line_count; ++n) {
        char line[cl::kSize];
        e.state.tables.read(Role::kCheckLines, n, line);
        // Stops at the first line that is not a modifier of this item, so only the unbroken run
        // below the item is taken.
        if (line[cl::kLineType] != 'm' || std::memcmp(line + cl::kItem, item_line_text + cl::kItem, 5) != 0) break;
        const char* t = line + cl::kText;
        auto load = [&](const char* name, int length, const char* price) {
            char m[ml::kSize];
            std::memset(m, ' ', sizeof m);
            std::memcpy(m, name, static_cast<std::size_t>(length));
            std::memcpy(m + ml::kPrice, price, ml::kPriceLength);
            std::memcpy(m + kItemAmount, r.entry + er::kAmountCopy, er::kAmountLength);
            ++L.line_counter;
            e.state.tables.write(Role::kModifierLines, L.line_counter, m);
            add_list_line(e, m, ml::kSize);
            ++L.list_rows;
        };
        // Three text forms are possible: one long name, one 8-character name followed by a price
        // when a '$' occurs, or up to two names without a price at offsets 0 and 10.
        if (long_text(e)) {
            load(t, ml::kLongText, "  0.00");
        } else if (std::memchr(t, '$', cl::kTextLength) != nullptr) {
            load(t, 8, t + 8);
        } else {
            for (int at : {0, 10}) {
                bool blank = true;
                for (int i = 0; i < 8; ++i) blank = blank && t[at + i] == ' ';
                // Each name becomes a table row of its own, so a check line with two names adds
                // two rows; a blank half adds none.
                if (!blank) load(t + at, 8, "  0.00");
            }
        }
    }
    e.state.item.modifier_lines = L.line_counter;
    return n - item_line - 1;
}

// Step 5 of the change variants: the check again from the copies, the item with its new lines.
void rebuild_check(Run& r, int item_line, int old_count) {
    Engine& e = r.e;
    CheckState& c = e.state.check;
    // The check is refilled from its start, so the former number of lines must come in as
    // old_count. item_line and n both count in the old numbering of the copies.
    c.line_count = 0;
    clear_list_view(e);
    for (int n = 1; n <= old_count; ++n) {
        char line[cl::kSize];
        e.state.tables.read(Role::kCheckWorkCopies, n, line);
        if (n == item_line) {
            // add_check_line() works from the engine's item state, so the loop's entry record and
            // the line's own group are set there first.
            std::memcpy(e.state.item.entry, r.entry, er::kSize);
            std::int32_t group = 0;
            parse_integer_field(group, line + cl::kCategory, 4);
            e.state.item.current_group = static_cast<std::int16_t>(group);
            std::int16_t written = 0;
            add_check_line(e, written);
            // The item's old modifier lines are passed over in the copies, because the new set
            // takes their place.
            while (n + 1 <= old_count) {
                char next[cl::kSize];
                e.state.tables.read(Role::kCheckWorkCopies, n + 1, next);
                if (next[cl::kLineType] != 'm') break;
                ++n;
            }
            continue;
        }
        // Lines marked 'V' are dropped unless they also carry the mark 's'; the lines after them
        // move up.
        if (line[cl::kVoid] == 'V' && line[cl::kMark] != 's') continue;
        const int to = ++c.line_count;
        e.state.tables.write(Role::kCheckLines, to, line);
        e.state.tables.write(Role::kLineMarks, to, "1");
        show_check_line(e, line);
    }
}

void change_or_add(Engine& e, Variant variant, std::int16_t line_number) {
    CheckState& c = e.state.check;
    // Refusals come before any state is changed, so a bad line number or an unsuitable line leaves
    // nothing but a message.
    char line[cl::kSize];
    if (line_number < 1 || line_number > c.line_count) {
        display_message(e, kNotAcceptable);
        return;
    }
    e.state.tables.read(Role::kCheckLines, line_number, line);
    if (refused_line(line)) {
        display_message(e, kNotAcceptable);
        return;
    }
    const ItemEntryState saved = e.state.item;
    const std::int16_t saved_half = e.state.presets.half;
    const std::int16_t saved_position = e.state.presets.group_position;
    Run r{e, variant};
    std::memcpy(r.entry, line + cl::kEntry, er::kSize);
    std::int32_t index = 0;
    parse_integer_field(index, line + cl::kItemIndex, 4);
    e.state.item.current_entry = static_cast<std::int16_t>(index);
    read_item_record(e, e.state.item.current_entry, r.item);
    r.option = static_cast<std::int8_t>(r.item[ir::kOptions]);
    e.state.item.start_entry = r.start_entry();
    std::memcpy(e.state.item.work_code, line + cl::kItem, 5);
    keep_entry(r);
    const int old_count = c.line_count;
    for (int n = 1; n <= old_count; ++n) {
        char copy[cl::kSize];
        e.state.tables.read(Role::kCheckLines, n, copy);
        e.state.tables.write(Role::kCheckWorkCopies, n, copy);
    }
    begin(r);
    e.state.item.skip_modifiers = 0;
    ModifierLoopState& L = state(e);
    L.list_rows = c.line_count;
    // The mark is set around this one call, so that only the item's own row carries it.
    e.state.loop.list_mark = '^';
    show_item_line(r);
    e.state.loop.list_mark = ' ';
    load_present_modifiers(r, line_number, line);
    const char page = static_cast<char>(r.item[ir::kModifierPage]);
    // Adding opens the item's modifier page at once when its record names one; changing starts
    // from the ordinary offer.
    if (variant == Variant::kAdd && page >= '/' && page <= '2') show_page(r, page - '/' + 1);
    run_loop(r);
    // finish() must come before rebuild_check(): it restores the saved item state and leaves the
    // new number of modifier lines there, and the rebuild then writes the item from that state.
    finish(r, saved, saved_half, saved_position);
    rebuild_check(r, line_number, old_count);
    display_message(e, 0);
    const char* toggle = variant == Variant::kChange ? "*Cha    " : "*Add    ";
    update_active_panel(e, 1, toggle, 8);
    refresh_check_totals(e, 0);
}

}  // namespace

void enter_items_by_seat(Engine& e) {
    if (e.state.tender_options.on(kOptionVoid) || e.state.functions.show_word == 1) return;
    ItemEntryState& s = e.state.item;
    const char mark = s.entry[er::kCreditMark];
    if (mark == 'c' || mark == 'G') return;
    Run r{e, Variant::kNew};
    read_item_record(e, s.current_entry, r.item);
    r.option = static_cast<std::int8_t>(r.item[ir::kOptions]);
    // Option -2 makes the entry itself a modifier: it is marked 'm', takes its text from the item
    // description and its quantity from the last item, and no loop runs.
    if (r.option == -2) {
        s.entry[er::kClassMark] = 'm';
        s.entry[er::kCreditMark] = 'm';
        std::memcpy(s.entry + er::kText, r.item + ir::kDescription, 23);
        std::memcpy(s.entry + er::kQuantity, e.state.modifiers.combinations.last_item_quantity, 8);
        return;
    }
    if (r.option < 0) return;
    // In modifier mode even an option 0 item goes through the loop, because its skip flag is
    // cleared.
    if (r.option == 0 && e.state.functions.modifier_mode == 1) s.skip_modifiers = 0;
    std::memcpy(r.entry, s.entry, er::kSize);
    // Taken before the seat text is set and before look-ups disturb the item state; finish() lays
    // the Run's entry record over this copy.
    const ItemEntryState saved = s;
    const std::int16_t saved_half = e.state.presets.half;
    const std::int16_t saved_position = e.state.presets.group_position;
    state(e).line_counter = 0;
    // The seat text is set on a whole check line, so the entry is placed in a temporary line and
    // taken out again. This happens before the return below, so items that skip the loop get it
    // too.
    char line[cl::kSize];
    std::memset(line, ' ', sizeof line);
    std::memcpy(line + cl::kEntry, r.entry, er::kSize);
    seats::set_seat_line_text(e, line);
    std::memcpy(r.entry, line + cl::kEntry, er::kSize);
    keep_entry(r);
    if (r.entry[er::kCode] == '9' || s.skip_modifiers) return;
    begin(r);
    if (!e.state.tender_options.on(kOptionVoid)) e.state.item.pending_quantity = 2;
    ModifierLoopState& L = state(e);
    // The item's row follows the existing check lines, and modifier rows are counted on from
    // there.
    L.list_rows = static_cast<std::int16_t>(e.state.check.line_count + 1);
    set_list_value(e, static_cast<std::int16_t>(e.state.check.line_count + 1));
    show_item_line(r);
    run_loop(r);
    // finish() overwrites the item state with the saved copy, so the pending quantity as the loop
    // left it is carried across.
    const std::int16_t pending = e.state.item.pending_quantity;
    finish(r, saved, saved_half, saved_position);
    e.state.item.pending_quantity = pending;
}

void change_items_by_seat(Engine& e) {
    change_or_add(e, Variant::kChange, e.state.main_loop.pending_line_edit);
}

// The line number found is checked in change_or_add(), which refuses anything outside 1 to
// line_count.
void add_items_by_seat(Engine& e) { change_or_add(e, Variant::kAdd, seats::find_last_item_line(e)); }

}  // namespace pos::engine::modifiers
