/*
 * Turns a scanned coupon code into a coupon entry in the shared item entry record. The code's
 * first digits choose between two paths: one matches manufacturer digits and marks the check lines
 * it used, the other matches family digits and counts the coupon lines already on the check. Both
 * take the terms from message texts or the operator and test value and quantity. The entry is
 * ready only when result is 1; 0 means nothing to add, 2 a refusal and 3 no member account. The
 * second path can count a coupon later only if note_offer_on_coupon_line ran while its line was
 * last.
 */
#include "terminal/engine/scanning/manufacturer_coupons.h"

#include <cstring>
#include <vector>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/top_display.h"

namespace pos::engine {

namespace {

using cl = CheckLine;
using er = ItemEntryRecord;
namespace cc = coupon_code;
namespace cn = coupon_line;

constexpr std::int16_t kValuePrompt = 157;      // "Enter $  xxxxxxx"
constexpr std::int16_t kCouponText = 365;       // "Mfg Coupon"
constexpr std::int16_t kValueTableStart = 408;  // row r is messages 408 + 2r and 409 + 2r
constexpr std::int16_t kValueField = 7;
constexpr int kEntriesPerRow = 5;
constexpr int kRowLength = kEntriesPerRow * kCouponEntrySize;
constexpr int kDescriptionLength = 12;
constexpr int kTypedPart = 10;  // the two parts of the long entry: a quantity typed before the scan
constexpr int kCouponGroupOffset = 3000;
constexpr std::uint8_t kClearKey = 20;

// The code must be at least as long as the prefix, since memcmp does not stop at a terminator.
bool starts_with(const char* code, const char* prefix) {
    return std::memcmp(code, prefix, std::strlen(prefix)) == 0;
}

// With the void option on, the same paths undo a coupon: the amount's sign turns, and a coupon
// must already have been given.
bool taking_back(const Engine& e) {
    return e.state.tender_options.on(kOptionVoid);
}

std::int32_t digits_of(const char* field, int n) {
    std::int32_t v = 0;
    parse_integer_field(v, field, static_cast<std::int16_t>(n));
    return v;
}

double real_of(Engine& e, const char* field, int n) {
    double v = 0;
    parse_real_field(e, field, static_cast<std::int16_t>(n), v);
    return v;
}

// Marks share the numbering of the check lines. 'c' means a coupon was given on the line, '1' that
// it was taken back, which lets the line take a coupon again.
char line_mark(Engine& e, int n) {
    char mark = ' ';
    e.state.tables.read(Role::kLineMarks, n, &mark);
    return mark;
}

// The quantity typed before the scan: the first part of the long entry, or the second when the
// first is 0. 0 when none was typed.
double typed_quantity(Engine& e) {
    const char* typed = e.state.keys.long_entry;
    double q = real_of(e, typed, kTypedPart);
    if (q == 0) q = real_of(e, typed + kTypedPart, kTypedPart);
    return q > 0 ? q : 0;
}

// The operator keys the coupon's value; a value typed without a point is in cents. false when
// the operator gave up (CLEAR, an empty entry, a value of 0 or less).
bool ask_coupon_value(Engine& e, double& value) {
    show_prompt(e, kValuePrompt, 'x', kValueField);
    std::uint8_t key = 0;
    char text[kValueField + 1] = {};
    std::int16_t length = 0;
    std::int16_t outcome = 0;
    input_field(e, key, kValueField, 0, kFieldDigitsOrSign, text, length, outcome);
    if (key == kClearKey || outcome == kFieldCleared || outcome == kFieldIdle || length <= 0) return false;
    value = real_of(e, text, length);
    // The flag describes the field parsed last, so no other parse may come between: 150 gives
    // 1.50, while 1.50 stays as it is.
    if (!e.state.numbers.decimal_point) value /= 100.0;
    return value > 0;
}

// The value of a money entry: its 5 characters with their point, or cents without one.
double entry_money(Engine& e, const char* entry) {
    double v = real_of(e, entry, 5);
    return e.state.numbers.decimal_point ? v : v / 100.0;
}

// The amount fills the first five characters, so two decimals put the point third, as in " 1.50".
bool money_entry(const char* entry) {
    return entry[2] == '.';
}
bool percent_entry(const char* entry) {
    return std::memchr(entry, '%', kCouponEntrySize) != nullptr;
}

void put_amount(Engine& e, double v, char* field) {
    format_amount_field(e, v, 2, er::kAmountLength, field);
}

// The coupon line in the entry record, built from check line `line`: the coupon's value
// negated (positive when the coupon is taken back), the multiplier as its quantity, the coupon's
// text, its line type, and the line's group + 3000 as the current group.
void build_coupon_entry(Engine& e, const char* line, double value, double multiplier) {
    // Starting from a full copy of the item's entry lets the coupon keep each field not replaced
    // below. The shared record is overwritten here, before the callers have made their last check.
    char* entry = e.state.item.entry;
    std::memcpy(entry, line + cl::kEntry, er::kSize);
    const double amount = taking_back(e) ? value : -value;
    put_amount(e, amount, entry + er::kAmountCopy);
    put_amount(e, amount, entry + er::kAmount);
    // A coupon without a typed quantity shows it as 0, where an edited 0 would be blank.
    if (multiplier == 0)
        std::memcpy(entry + er::kQuantity, "    0.00", er::kAmountLength);
    else
        put_amount(e, multiplier, entry + er::kQuantity);
    entry[er::kCreditMark] = 'c';
    entry[er::kLineMark] = ' ';
    entry[er::kTaxDigit] = '0';
    get_message_text(e, kCouponText, kDescriptionLength, entry + er::kDescription);
    // Category 12, for example, gives group 3012.
    e.state.item.current_group =
        static_cast<std::int16_t>(digits_of(line + cl::kCategory, 4) + kCouponGroupOffset);
}

// The coupon's quantity does not exceed the line's (compared as text, as the fields stand).
bool within_quantity(const char* entry, const char* line) {
    // Text order matches number order while both fields are right-aligned with two decimals,
    // because a blank sorts before a digit: "    2.00" comes before "   10.00".
    return std::memcmp(entry + er::kQuantity, line + cl::kQuantity, 8) <= 0;
}

bool scanned_item(const char* line) {
    return line[cl::kLineType] == 'G' || line[cl::kLineType] == 'R';
}
bool void_line(const char* line) {
    return line[cl::kVoid] == 'V';
}

// The manufacturer coupon of number system 5.
void redeem_manufacturer_coupon(Engine& e, const char* code, std::int16_t& result) {
    result = 0;
    char entry[kCouponEntrySize];
    std::memset(entry, ' ', sizeof entry);
    const std::int32_t value_code = digits_of(code + cc::kValueCode, 2);
    if (value_code > 0) {
        std::int16_t ignored = 0;
        lookup_coupon_value(e, code, entry, ignored);
    }
    // The operator sets the value when the code carries none or when its table entry starts with
    // 'K'.
    const bool keyed = value_code == 0 || entry[0] == 'K';
    bool asked = false;
    double keyed_value = 0;
    std::vector<int> listed;
    int bought = 0;
    for (int n = 1; n <= e.state.check.line_count; ++n) {
        char line[cl::kSize];
        e.state.tables.read(Role::kCheckLines, n, line);
        if (!scanned_item(line) || void_line(line) || line[cn::kCouponedMark] >= '1' ||
            std::memcmp(line + cn::kManufacturer, code + cc::kManufacturer, cc::kManufacturerLength) != 0)
            continue;
        // A couponed item takes no second coupon; taking a coupon back needs one that was given.
        if ((line_mark(e, n) == 'c') != taking_back(e)) continue;
        const std::int32_t quantity = digits_of(line + cl::kDealQuantity, 3);
        const double amount = real_of(e, line + cl::kAmount, cl::kAmountLength);
        double value = 0;
        double multiplier = 1;
        if (keyed) {
            // Asked only once a matching line is found, and then reused for later lines. Giving up
            // returns with result 0.
            if (!asked) {
                if (!ask_coupon_value(e, keyed_value)) return;
                asked = true;
            }
            listed.push_back(n);
            value = keyed_value;
        } else {
            if (entry[0] == 'R') {
                result = 2;
                return;
            }
            // A free item is a whole one: a weighed part of one takes no such coupon.
            if (entry[0] == 'F' && quantity < 1) continue;
            listed.push_back(n);
            // Quantities add up over the matching lines until the entry's seventh character is
            // reached. If 3 are required and the lines hold 1 and 2, the first is only listed and
            // the second carries the coupon.
            bought += quantity;
            if (bought < entry[6] - '0') continue;
            if (entry[0] == 'F') {
                // A line of 3 for 6.00 gives a value of 2.00, the price of one, with 3 as the
                // coupon's quantity.
                value = amount / quantity;
                multiplier = quantity;
            } else if (money_entry(entry)) {
                value = entry_money(e, entry);
                multiplier = typed_quantity(e);
                if (multiplier > 0) value *= multiplier;
            } else {
                result = 2;
                return;
            }
        }
        // Half a cent of slack absorbs floating-point error. A coupon worth more than this line is
        // tried on the next matching one.
        if (value > amount + 0.005) continue;
        build_coupon_entry(e, line, value, multiplier);
        char* coupon = e.state.item.entry;
        std::memcpy(coupon + cn::kEntryCode, code, cc::kSize);
        // Result is still 0 and no line has been marked at this point.
        if (!within_quantity(coupon, line)) return;
        result = 1;
        const char* mark = taking_back(e) ? "1" : "c";
        // Marks the lines that helped to reach the required quantity as well as the one that
        // carries the coupon, so none of them counts for a second coupon.
        for (int listed_line : listed) e.state.tables.write(Role::kLineMarks, listed_line, mark);
        return;
    }
    result = 2;
}

bool extended_coupons(const Engine& e) {
    return e.state.facility.totals.member_savings > 0;
}

bool has_account(const Engine& e) {
    for (char c : e.state.check_totals.member_account)
        if (c != ' ' && c != '\0') return true;
    return false;
}

}  // namespace

// Fills the entry with the coupon's terms and sets required to the quantity that must be bought.
// Zero means there are no usable terms: the operator gave up, or the entry has no digit in its
// seventh place.
void lookup_coupon_value(Engine& e, const char* code, char* entry, std::int16_t& required) {
    std::memset(entry, ' ', kCouponEntrySize);
    required = 0;
    const std::int32_t v = digits_of(code + cc::kValueCode, 2);
    if (v == 0) {
        double value = 0;
        if (!ask_coupon_value(e, value)) return;
        char cents[cl::kAmountLength];
        // Stored as cents without a point, which entry_money later divides by 100: 1.50 is kept as
        // 150 and read back as 1.50.
        format_amount_field(e, value * 100.0, 0, cl::kAmountLength, cents);
        std::memcpy(entry, cents + 3, 5);
        entry[6] = '1';
        required = 1;
        return;
    }
    // Value code 7 falls in row 2, message 412, as the second entry of that row.
    const int row = (v - 1) / kEntriesPerRow + 1;
    char text[kRowLength];
    get_message_text(e, static_cast<std::int16_t>(kValueTableStart + 2 * row), kRowLength, text);
    std::memcpy(entry, text + ((v - 1) % kEntriesPerRow) * kCouponEntrySize, kCouponEntrySize);
    const char digit = entry[6];
    required = digit >= '0' && digit <= '9' ? static_cast<std::int16_t>(digit - '0') : 0;
}

void find_coupon_line(Engine& e, const char* offer, std::int16_t& count) {
    count = 0;
    for (int n = 1; n <= e.state.check.line_count; ++n) {
        char line[cl::kSize];
        e.state.tables.read(Role::kCheckLines, n, line);
        if (line[cl::kLineType] != 'c' || void_line(line) ||
            std::memcmp(line + cn::kFamily, offer, cc::kFamilyLength) != 0)
            continue;
        // A given coupon has a negative amount and adds 1; one taken back has a positive amount
        // and subtracts 1. Two given and one taken back leave a count of 1.
        count += real_of(e, line + cl::kAmount, cl::kAmountLength) > 0 ? -1 : 1;
    }
}

void redeem_offer_coupon(Engine& e, const char* code, std::int16_t& result) {
    if (!has_account(e)) {
        result = 3;
        return;
    }
    // Refusal is the default, so the plain returns below all report 2.
    result = 2;
    // The quantity typed before the scan belongs to this coupon.
    const double typed = typed_quantity(e);
    KeyEntryState& k = e.state.keys;
    std::memset(k.long_entry, ' ', sizeof k.long_entry);
    k.long_entry_length = 0;
    k.long_entry_part = 0;
    const char* offer = code + cc::kFamily;
    char entry[kCouponEntrySize];
    std::int16_t required = 0;
    lookup_coupon_value(e, code, entry, required);
    if (required <= 0) {
        // With value code 0, no terms means that the operator gave up, which is not a refusal.
        result = digits_of(code + cc::kValueCode, 2) == 0 ? 0 : 2;
        return;
    }
    if (entry[0] == 'R') return;
    int count = 0;
    int referenced = 0;
    char ref[cl::kSize];
    for (int n = 1; n <= e.state.check.line_count; ++n) {
        char line[cl::kSize];
        e.state.tables.read(Role::kCheckLines, n, line);
        if (void_line(line) || !scanned_item(line) ||
            std::memcmp(line + cn::kFamily, offer, cc::kFamilyLength) != 0)
            continue;
        count += digits_of(line + cl::kDealQuantity, 3);
        // The last matching line wins: its amount sets the value of a free or percentage coupon,
        // and its fields become the base of the coupon entry.
        referenced = n;
        std::memcpy(ref, line, sizeof ref);
    }
    std::int16_t applied = 0;
    find_coupon_line(e, offer, applied);
    // Items used up by earlier coupons no longer count. With 5 bought, 2 required and 1 coupon
    // applied, 3 remain and another coupon fits; after that only 1 remains and the next is
    // refused.
    count -= applied * required;
    const bool applies = taking_back(e) ? applied > 0 : count >= required;
    if (!applies || referenced == 0) return;
    const double amount = real_of(e, ref + cl::kAmount, cl::kAmountLength);
    double value = 0;
    if (entry[0] == 'F') {
        value = amount / required;
    } else if (entry[0] == 'K') {
        if (!ask_coupon_value(e, value)) {
            result = 0;
            return;
        }
    } else if (percent_entry(entry)) {
        value = real_of(e, entry, 5) * amount / 100.0;
    } else {
        value = entry_money(e, entry);
    }
    double multiplier = 0;
    // A typed 3 triples the value but shows quantity 1; a typed 0.5 halves the value and shows
    // 0.50. Without a typed quantity the multiplier stays 0 and the field reads 0.00.
    if (typed > 0) {
        value *= typed;
        multiplier = typed < 1 ? typed : 1;
    }
    char rounded[cl::kAmountLength];
    round_amount(e, value, 2, cl::kAmountLength, rounded);
    // The limit is the amount due on the whole check, not the amount of the matching line.
    if (value > e.state.check_totals.totals.AmountDue + 0.005) return;
    build_coupon_entry(e, ref, value, multiplier);
    e.state.item.entry[er::kStateMark] = 'C';
    if (within_quantity(e.state.item.entry, ref)) result = 1;
}

void select_item_by_code(Engine& e, const char* code, std::int16_t& result) {
    result = 0;
    // Codes starting with 981 take the member path only while the option is on; otherwise they are
    // handled like those starting with 05. Other codes leave result at 0.
    if (extended_coupons(e) && starts_with(code, "981")) {
        redeem_offer_coupon(e, code, result);
        return;
    }
    if (starts_with(code, "05") || starts_with(code, "981")) redeem_manufacturer_coupon(e, code, result);
}

// Copies the code's family digits into the check's last line, where find_coupon_line looks for
// them. It has to run after the coupon line is added and before another line follows.
void note_offer_on_coupon_line(Engine& e, const char* code) {
    const int n = e.state.check.line_count;
    if (!extended_coupons(e) || !starts_with(code, "981") || n < 1) return;
    char line[cl::kSize];
    e.state.tables.read(Role::kCheckLines, n, line);
    // A last line of another type is left alone, so an item's own family digits are not
    // overwritten.
    if (line[cl::kLineType] != 'c') return;
    std::memcpy(line + cn::kFamily, code + cc::kFamily, cc::kFamilyLength);
    e.state.tables.write(Role::kCheckLines, n, line);
}

}  // namespace pos::engine
