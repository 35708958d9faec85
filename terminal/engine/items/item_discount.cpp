// The discounts of one item: the choice from the item discount menu for the item being entered, a
// line chosen in the list or the tender screen, and *CMP's percentage off the last item.
#include <cmath>
#include <cstring>

#include "terminal/engine/check/check_menus.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/items/discounts.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

using cl = CheckLine;
using er = ItemEntryRecord;

constexpr int kPercentEntryField = 13;
constexpr int kLevelPositions = 6;
constexpr int kDscLevels = 4;  // the *Dsc key's name carries its level digits after the mnemonic

constexpr std::int16_t kWholePrice = 1000;  // tenths of a percent: 100 % off

// To the cent as the amount editing rounds: a half cent and up goes up, so 50 % of 8.95 is 4.48
// although 4.475 is a hair under it in binary.
double whole_cents(double v) {
    const double cents = std::floor(std::fabs(v) * 100.0 + 0.501);
    return (v < 0 ? -cents : cents) / 100.0;
}

// A discount never takes more than the item costs: at most 100 % off, an amount at most the
// price it comes off. A choice beyond is refused, as *CMP refuses a percentage above 100.
bool beyond_the_price(Engine& e, double price, double off) {
    if (off <= price + 0.005) return false;
    show_message_box(e, kNotAcceptable);
    return true;
}

bool discount_check_type(const Engine& e) {
    const std::int16_t t = e.state.writer.check_type;
    return t == kDiscountCheckTypeA || t == kDiscountCheckTypeB;
}

// The fields of the item that the choice changes: a check line, or the entry record of the item
// being entered (columns 27-90 of its line to come).
struct Target {
    char* base;  // column 1 of the line (the entry record sits at column 27)
    bool whole_line;
    char* amount() const { return base + cl::kAmount; }
    char* list_price() const { return base + cl::kListPrice; }
};

// Reads a number of `width` digits after the prompt; false when CLEAR left.
bool read_number(Engine& e, std::int16_t prompt, std::int16_t width, double& value) {
    show_prompt(e, prompt, 'x', width);
    std::uint8_t key = 0;
    char text[8] = {};
    std::int16_t length = 0;
    std::int16_t outcome = 0;
    input_field(e, key, width, 0, kFieldDigitsOrSign, text, length, outcome);
    if (key == kDiscountClear || outcome == kFieldCleared || outcome == kFieldIdle || length <= 0)
        return false;
    value = discount_field_amount(e, text, length);
    return true;
}

}  // namespace

void choose_item_discount_for(Engine& e, std::int16_t mode, TenderDiscountChoice* tender) {
    // On an item being entered the menu comes only while the *Dsc key is on.
    if (mode == kDiscountEnteredItem && e.state.functions.discount_marker != '2') return;
    if (mode == kDiscountListLine && !discount_check_type(e)) {
        show_message_box(e, kSeeManager);
        return;
    }
    char line[cl::kSize];
    std::memset(line, ' ', sizeof line);
    int n = 0;
    if (mode == kDiscountListLine) {
        n = e.state.main_loop.pending_line_edit;
        if (n < 1 || n > e.state.check.line_count) return;
        e.state.tables.read(Role::kCheckLines, n, line);
    } else if (mode == kDiscountEnteredItem) {
        std::memcpy(line + cl::kEntry, e.state.item.entry, er::kSize);
    }
    // The menu's level captions show the line's item's levels.
    char saved_attributes[sizeof e.state.item.attributes];
    std::memcpy(saved_attributes, e.state.item.attributes, sizeof saved_attributes);
    if (mode == kDiscountListLine) {
        std::uint8_t record[ItemRecord::kSize] = {};
        int index = shell::field_to_int(line + cl::kItemIndex, 4);
        if (index > 0) e.state.tables.read(Role::kItems, index, record);
        std::memcpy(e.state.item.attributes, record + ItemRecord::kAttributes, sizeof saved_attributes);
    }
    char caption[kLine1];
    std::memset(caption, ' ', sizeof caption);
    get_message_text(e, kDiscountsTitle, 10, caption);
    std::memcpy(caption + 10, line + cl::kDescription, 8);
    std::memcpy(caption + 20, line + cl::kListPrice, cl::kAmountLength);
    display_text(e, caption, kLine1);

    const double list = discount_field_amount(e, line + cl::kListPrice, cl::kAmountLength);
    const char* levels = e.state.item.attributes;
    char key = ' ';
    double price = list;
    std::int16_t percent = 0;
    double off = 0;
    bool chosen = false;
    while (!chosen) {
        show_check_options(e, mode == kDiscountTender ? kOptionsTenderDiscount : kOptionsItemDiscount);
        key = static_cast<char>(e.state.check_options.choice);
        if (key == 'V') {
            levels = e.state.item.attributes;
        } else if (key == 'H') {
            levels = e.state.functions.discount_name + 4;
        } else if (key >= '1' && key <= '6') {
            int position = key - '0';
            char digit =
                levels == e.state.item.attributes || position <= kDscLevels ? levels[position - 1] : ' ';
            if (position > kLevelPositions || digit < '1' || digit > '9' ||
                !discount_level_usable(e, digit - '0')) {
                show_message_box(e, kNoDiscount);
                continue;
            }
            percent = discount_level_percent(e, digit - '0');
            if (line[cl::kLineType] == 'F' && mode == kDiscountListLine) {
                // Fuel: the level's value in cents off the unit price, times the volume.
                if (beyond_the_price(e, list, percent / 100.0)) continue;
                const double unit = list - percent / 100.0;
                const double volume = discount_field_amount(e, line + kFuelVolumeColumn, 7);
                price = whole_cents(unit * volume);
                format_amount_field(e, unit, 3, 5, line + kFuelUnitPriceColumn);
            } else {
                price = whole_cents(list * (1.0 - percent / 1000.0));
            }
            chosen = true;
        } else if (key == 'R') {
            double typed = 0;
            if (!read_number(e, kEnterPercent, 3, typed)) break;
            if (typed * 10 > kWholePrice) {
                show_message_box(e, kNotAcceptable);
                continue;
            }
            percent = static_cast<std::int16_t>(typed * 10);
            price = whole_cents(list * (1.0 - percent / 1000.0));
            chosen = true;
        } else if (key == '7' || key == '8') {
            double typed = 0;
            if (!read_number(e, key == '7' ? kEnterDiscount : kEnterIncrease, 5, typed)) break;
            // From the tender screen the amount comes off the whole check, which the tender
            // screen weighs against the amount due.
            if (key == '7' && mode != kDiscountTender && beyond_the_price(e, list, typed / 100.0)) continue;
            off = key == '7' ? typed / 100.0 : -typed / 100.0;
            price = whole_cents(list - off);
            chosen = true;
        } else if (key == '9') {
            price = list;
            chosen = true;
        } else {
            break;  // CLEAR: nothing changes
        }
    }
    std::memcpy(e.state.item.attributes, saved_attributes, sizeof saved_attributes);
    if (!chosen) return;
    if (mode == kDiscountTender) {
        if (tender) {
            tender->key = key;
            tender->percent = percent;
            tender->amount = off;
        }
        return;
    }
    format_amount_field(e, price, 2, cl::kAmountLength, line + cl::kAmount);
    line[cl::kChanged] = '1';
    line[cl::kPriceMark] = line[cl::kMark] == 's' ? '9' : key;
    line[kDiscountDigitColumn] = key;
    if (mode == kDiscountListLine) {
        e.state.tables.write(Role::kCheckLines, n, line);
        show_check_line(e, line);
    } else {
        std::memcpy(e.state.item.entry, line + cl::kEntry, er::kSize);
    }
    refresh_check_totals(e, 0);
}

void percent_off_last_item_entry(Engine& e) {
    if (!discount_check_type(e)) {
        show_message_box(e, kSeeManager);
        return;
    }
    char line[cl::kSize];
    int n = e.state.check.line_count;
    for (; n >= 1; --n) {
        e.state.tables.read(Role::kCheckLines, n, line);
        if (line[cl::kItem] != '9' && line[cl::kLineType] != 'm' && line[cl::kVoid] != 'V' &&
            line[cl::kStatus] == '1' && line[cl::kMark] != 's')
            break;
    }
    const char* field = e.state.keys.long_entry;
    const char* sign = static_cast<const char*>(std::memchr(field, '%', kPercentEntryField - 3));
    std::int32_t p = 0;
    if (sign) parse_integer_field(p, sign + 1, 3);
    if (n < 1 || !sign || p < 1 || p > 100) {
        show_message_box(e, kNotAcceptable);
        return;
    }
    const double list = discount_field_amount(e, line + cl::kListPrice, cl::kAmountLength);
    format_amount_field(e, whole_cents(list * (1.0 - p / 100.0)), 2, cl::kAmountLength, line + cl::kAmount);
    line[cl::kChanged] = '1';
    e.state.tables.write(Role::kCheckLines, n, line);
    show_check_line(e, line);
    refresh_check_totals(e, 0);
}

}  // namespace pos::engine
