// enter_item_quantity: the typed values arranged into q at u for p, the units and amount prompts,
// the deal records, the amount with the engine's deal rounding and the quantity line.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/field_helpers.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/items/quantity_price.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

namespace qr = quantity_request;
namespace dr = deal_record;

// Each part of long_entry takes ten characters, of which the first eight are examined and parsed
// as the value.
constexpr int kTyped = 8;
constexpr int kLongPart = 10;
constexpr std::int16_t kUnitsMessage = 199;
constexpr std::int16_t kAmountMessage = 592;
constexpr int kPromptWidth = 7;
constexpr std::uint8_t kClear = 20;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kAt = '@';
constexpr int kLineTemplate = 23;
// In cents, so 99999.99, the largest positive amount that fits the eight-character amount field.
constexpr std::int64_t kLineCeiling = 9999999;
constexpr std::int16_t kScannedMode = 2;
constexpr int kScannedKeyChars = 3;

struct Request {
    // Holds the request until the line is priced, then is blanked and reused for the answer.
    std::uint8_t rec[qr::kSize];
    std::int16_t mode = 0;
    std::int32_t price = 0;
    std::int16_t count = 0;
    int function = 0;
    bool sale = true;
    double tare = 0;  // in weight units
};

// The values of one entry.
struct Values {
    // The line costs q / u * p: 6 at 3 for 1.00 comes to 2.00. With u at 1, p is simply the unit
    // price.
    double q = 1;
    double u = 1;
    double p = 0;
    bool ask_units = false;
    bool ask_amount = false;
};

// Typed values, newest first: the field being typed, then the parts the entry kept before it.
struct Typed {
    // Filled from index 0 without gaps, so a blank part moves the later ones down; entries from
    // count on stay null.
    const char* value[3] = {nullptr, nullptr, nullptr};  // oldest, previous, newest
    int count = 0;
    const char* last = nullptr;
};

bool blank(const char* f) {
    for (int i = 0; i < kTyped; ++i)
        if (f[i] != ' ') return false;
    return true;
}

// The pointers lead into the key entry state itself, so they must be used before those fields are
// cleared or typed over.
Typed typed_values(Engine& e) {
    const KeyEntryState& k = e.state.keys;
    const char* first = k.long_entry;
    const char* second = k.long_entry + kLongPart;
    const char* newest = k.current_entry;
    Typed t;
    const char* in_order[3] = {first, second, newest};
    for (const char* v : in_order)
        if (!blank(v)) t.value[t.count++] = v;
    t.last = t.count > 0 ? t.value[t.count - 1] : nullptr;
    return t;
}

// A null pointer, meaning nothing was typed, gives 0.
double read_value(Engine& e, const char* f, int width = kTyped) {
    double v = 0;
    if (f) parse_real_field(e, f, static_cast<std::int16_t>(width), v);
    return v;
}

// A typed price without a decimal point is in cents.
double read_price(Engine& e, const char* f, int width = kTyped) {
    double v = read_value(e, f, width);
    // The decimal_point flag must be consulted right after the value is parsed, before another
    // parse can change it. "500" and "5.00" both give 5.00.
    return e.state.numbers.decimal_point ? v : v / 100.0;
}

double item_price_value(const Request& r) {
    double p = r.price / 100.0;
    return r.mode < 3 ? p / 10.0 : p;
}

bool seat_mode(const Engine& e) { return e.state.loop.seat_or_modifier_loop == 1; }

// Step 2: a new check's working records.
void reset_for_new_check(Engine& e) {
    WorkingTables& t = e.state.tables;
    std::uint8_t nul[qr::kSize] = {};
    t.write(Role::kPromotions, 1, nul);
    for (int n = 1; n <= 3; ++n) t.write(Role::kEntryState, n, nul);
    std::memset(e.state.check_totals.member_account, 0, sizeof e.state.check_totals.member_account);
    t.write_bytes(Role::kAgeCheckFlags, 0, 4, nul);
    // find_deal takes a zero kFree byte as an empty slot. The charged reals are cleared as well,
    // or a new check's deals would continue from the previous check's totals.
    for (int n = 1; n <= kDealSlots; ++n) {
        t.write(Role::kDeals, n, nul);
        t.clear_reals(Role::kDeals, n);
    }
    t.write_bytes(Role::kCardTerminalStatus, 0, 14, nul);
}

// The units prompt of a weighed item: q is the entry less the tare. false on CLEAR.
bool ask_units(Engine& e, const Request& r, double& q) {
    show_prompt(e, kUnitsMessage, 'u', kPromptWidth);
    std::uint8_t key = 0;
    char text[kPromptWidth];
    std::int16_t length = 0;
    std::int16_t outcome = 0;
    // The flag is up just while the field is being read and must come down on every way out, so it
    // is lowered before the result is examined.
    e.state.item.units_prompt = true;
    input_field(e, key, kPromptWidth, 0, kFieldDigitsOrWeight, text, length, outcome);
    e.state.item.units_prompt = false;
    if (key == kClear || outcome == kFieldIdle) return false;
    // With a tare of 0.05 an entry of 1.25 leaves 1.20. An entry at or below the tare gives 0, not
    // a negative quantity.
    q = read_value(e, text, kPromptWidth) - r.tare;
    if (!(q > 0)) q = 0;
    return true;
}

// The amount prompt: values ended by the at sign are q and then u, Enter takes the price.
bool ask_amount(Engine& e, Values& v) {
    show_prompt(e, kAmountMessage, 'a', kPromptWidth);
    char shown[20];
    std::memcpy(shown, "        @        For", 20);
    double at[2] = {0, 0};
    int ats = 0;
    // Typing 2, at sign, 3, at sign, 500, Enter gives q 2, u 3 and p 5.00. An empty entry, a third
    // at sign or another key just asks again.
    for (;;) {
        std::uint8_t key = 0;
        char text[kPromptWidth];
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, kPromptWidth, 0, kFieldDigitsOrSign, text, length, outcome);
        if (key == kClear || outcome == kFieldIdle) return false;
        if (length <= 0) continue;
        if (key == kAt && ats < 2) {
            at[ats] = read_value(e, text, kPromptWidth);
            std::memcpy(shown + (ats == 0 ? 1 : 10), text, kPromptWidth);
            show_prompt_text(e, shown, 19);
            ++ats;
            continue;
        }
        if (key != kEnter) continue;
        v.p = read_price(e, text, kPromptWidth);
        // Without an at sign q keeps its earlier value, such as the weight from the units prompt,
        // and u keeps the 1 set by amount_step.
        if (ats >= 1) v.q = at[0];
        if (ats >= 2) v.u = at[1];
        return true;
    }
}

// Steps 5 and 6 for the coupon codes and function 4: a price of -1, 0 or 1 cent counts the price
// and takes the amount typed.
void coupon_values(Engine& e, const Request& r, const Typed& t, Values& v) {
    // A price outside this range is used as it stands, one at one, and whatever was typed is
    // ignored.
    if (r.price < -1 || r.price > 1) {
        v.q = v.u = 1;
        v.p = item_price_value(r);
        return;
    }
    // A price of -1 makes q negative, which price_the_line turns into a negative amount.
    v.q = r.price == 0 ? 1 : r.price;
    v.u = 1;
    v.p = read_price(e, t.last);
    if (v.p != 0) return;
    if (r.function == 5)
        v.q = 1;
    else
        v.ask_amount = true;
}

// Step 6's tables: plain items and weighed items (functions 2 and 3).
void table_values(Engine& e, const Request& r, const Typed& t, Values& v) {
    const char* x = nullptr;
    const char* y = nullptr;
    const char* z = nullptr;
    if (t.count == 3) {
        x = t.value[0];
        y = t.value[1];
        z = t.value[2];
    } else if (t.count == 2) {
        y = t.value[0];
        x = t.value[1];
    } else if (t.count == 1) {
        y = t.value[0];
    }
    int count_class = t.count == 3 ? 1 : (t.count == 2 ? 2 : (t.count == 1 ? 3 : 4));
    // The case number is 1 to 4 for three, two, one or no typed values, plus 4 without an item
    // count and plus 8 without an item price. One value typed for an item with neither is 3 + 4 +
    // 8 = 15: a typed price for one.
    int which = count_class + (r.price == 0 ? 8 : 0) + (r.count == 0 ? 4 : 0);
    bool weighed = r.function == 2 || r.function == 3;
    double item = item_price_value(r);
    switch (which) {
        // Assigning the braces also resets both ask flags to false, so in every case the flags
        // have to be set after v.
        case 1: case 2: case 3: v = {read_value(e, y), static_cast<double>(r.count), item}; break;
        case 4: v = {1, static_cast<double>(r.count), item}; v.ask_units = weighed; break;
        case 5: v = {read_value(e, y), read_value(e, x), item}; break;
        case 6: case 7: v = {read_value(e, y), 1, item}; break;
        case 8: v = {1, 1, item}; v.ask_units = weighed; break;
        case 9: case 13: v = {read_value(e, y), read_value(e, x), read_price(e, z)}; break;
        case 10: case 14: v = {read_value(e, y), 1, read_price(e, x)}; break;
        // Without a price from the item or the keys, a weighed item asks for its units first and
        // its amount second.
        case 11:
            v = weighed ? Values{1, 1, read_price(e, y)} : Values{read_value(e, y), 1, 0};
            v.ask_units = weighed;
            v.ask_amount = !weighed;
            break;
        case 12: case 16: v = {1, 1, 0}; v.ask_units = weighed; v.ask_amount = true; break;
        case 15:
            v = {1, 1, read_price(e, y)};
            v.ask_units = weighed;
            if (!weighed && seat_mode(e)) v.p = 0;
            break;
        default: break;
    }
}

// Step 8: the amount of an open-priced entry.
bool amount_step(Engine& e, const Request& r, Values& v) {
    // Clears u and p before the early returns, so an entry that skips the prompt goes on with a
    // zero price. That happens for function 0, for function 5 without a quantity, and in seat
    // mode.
    v.u = 1;
    v.p = 0;
    if (r.function == 0) return true;
    if (r.function == 5 && v.q == 0) {
        v.q = 1;
        return true;
    }
    if (seat_mode(e)) return true;
    return ask_amount(e, v);
}

// Step 9: the deal record of a multi-buy (0 when the deal is priced without one).
int find_deal(Engine& e, const Request& r, const Values& v) {
    std::uint8_t key[dr::kSize];
    std::memset(key, ' ', sizeof key);
    char price[16];
    // Cents, right-justified: 1.00 is "     100". The width of 8 guarantees at least eight
    // characters, so the offset below cannot be negative, and a longer number keeps its last
    // eight.
    std::snprintf(price, sizeof price, "%8lld", static_cast<long long>(std::llround(v.p * 100.0)));
    std::memcpy(key + dr::kPrice, price + std::strlen(price) - 8, 8);
    if (r.function > 0) {
        char u[4];
        // Two digits, so 3 gives "03"; the remainder keeps a larger u within the two bytes. With
        // function 0 these bytes stay blank.
        std::snprintf(u, sizeof u, "%02d", static_cast<int>(v.u) % 100);
        std::memcpy(key, u, 2);
    }
    // A scanned entry's deal is its scanned number's (three characters of it, whatever the
    // function number); an item with a function number keys its deal by its code.
    if (r.mode == kScannedMode)
        std::memcpy(key + dr::kCode, r.rec + qr::kCode, kScannedKeyChars);
    else if (r.function > 0)
        std::memcpy(key + dr::kCode, r.rec + qr::kCode, 5);
    WorkingTables& t = e.state.tables;
    for (int n = 1; n <= kDealSlots; ++n) {
        std::uint8_t deal[dr::kSize];
        t.read(Role::kDeals, n, deal);
        // Slots are filled from the first upwards, so a free one means no later slot can hold this
        // deal and the search may stop.
        if (deal[dr::kFree] == 0) {
            // A new deal: its key, the rest of the request, nothing charged yet.
            std::memcpy(key + dr::kRest, r.rec + dr::kRest, 12);
            std::memset(key + dr::kQuantityCharged, 0, 8);
            t.write(Role::kDeals, n, key);
            t.clear_reals(Role::kDeals, n);
            return n;
        }
        if (std::memcmp(deal, key, dr::kKey) == 0) return n;
    }
    // Past the fiftieth deal of a check the line is priced on its own.
    return 0;
}

// Step 12: "qqq.qq @uuu.uu/$$$$$.$$" compressed and right-justified into 19 characters.
void quantity_line(Engine& e, const Request& r, const Values& v, char* out) {
    // q sits in columns 0 to 5, the at sign in 7, u in 8 to 13, the slash in 14 and p in 15 to 22.
    // The offsets below depend on this layout.
    char line[kLineTemplate];
    std::memcpy(line, "qqq.qq @uuu.uu/$$$$$.$$", kLineTemplate);
    format_amount_field(e, v.q, 2, 6, line);
    format_amount_field(e, v.u, 2, 6, line + 8);
    format_amount_field(e, v.p, 2, 8, line + 15);
    trim_decimal_zero(e, line + 15, 8);
    // A unit price needs no u, so it is blanked along with its slash.
    if (v.u == 1) std::memset(line + 8, ' ', 7);
    // Whole numbers lose their decimals: "  2.00" becomes "     2" once justified. The comparison
    // includes the blank in column 6, so the '#' must be placed after it.
    if (std::memcmp(line + 3, ".00 ", 4) == 0) std::memset(line + 3, ' ', 3);
    if (std::memcmp(line + 11, ".00/", 4) == 0) std::memset(line + 11, ' ', 3);
    shell::right_justify_field(line, 6);
    if (e.state.item.scale_quantity) line[6] = '#';
    if (r.function == 4) std::memset(line, ' ', quantity_result::kLineLength);
    compress_blanks(line, kLineTemplate);
    std::memcpy(out, line, quantity_result::kLineLength);
    shell::right_justify_field(out, quantity_result::kLineLength);
}

// Steps 9 to 13.
void price_the_line(Engine& e, Request& r, Values& v) {
    WorkingTables& t = e.state.tables;
    // Must run before the record is blanked below, because find_deal takes the code and the rest
    // of a new deal from the request. An entry with u at 1 has no deal.
    int deal = v.u != 1 ? find_deal(e, r, v) : 0;
    double charged_q = deal ? t.real(Role::kDeals, deal, dr::kQuantityCharged) : 0;
    double charged = deal ? t.real(Role::kDeals, deal, dr::kAmountCharged) : 0;
    // A zero u would divide by zero in the total.
    if (v.u == 0) v.u = 1;
    bool negative = !r.sale;
    // The signs do not cancel: a negative q, a negative p or a return each make the line negative,
    // and so does a combination. The calculation itself uses positive values.
    if (v.q < 0) v.q = -v.q, negative = true;
    if (v.p < 0) v.p = -v.p, negative = true;
    // The whole deal is priced anew and what was already charged is taken off, so the parts add up
    // to the deal price. Single items at 3 for 1.00 cost 0.33, then 67 - 33 = 0.34, then 100 - 67
    // = 0.33.
    double exact = (charged_q + v.q) / v.u * v.p * 100.0;
    // Above 1.00 a fraction of about a fifth of a cent goes up: four at 3 for 1.00 is 133.33, plus
    // 0.80 cut to 134. Below 1.00 it takes about half a cent.
    double bias = exact > 100 ? 0.80 : (exact < 100 ? 0.51 : 0.95);
    auto total = static_cast<std::int64_t>(exact + bias);
    // The extra 0.51 keeps the cast from losing a cent when the charged amount, held in binary,
    // comes out slightly high.
    auto cents = static_cast<std::int64_t>(static_cast<double>(total) - charged * 100.0 + (v.u != 1 ? 0.51 : 0.0));
    // A line at the ceiling gets amount 0, and the deal's earlier charges are dropped.
    if (cents >= kLineCeiling) {
        cents = 0;
        charged_q = charged = 0;
    }
    double amount = static_cast<double>(cents) / 100.0;
    if (negative) {
        amount = -amount;
        v.q = -v.q;
    }
    // Stored after the signs are applied, so a negative line lowers the deal's charged quantity
    // and amount.
    if (deal) {
        t.set_real(Role::kDeals, deal, dr::kQuantityCharged, charged_q + v.q);
        t.set_real(Role::kDeals, deal, dr::kAmountCharged, charged + amount);
    }
    std::uint8_t* rec = r.rec;
    std::memset(rec, ' ', qr::kSize);
    quantity_line(e, r, v, reinterpret_cast<char*>(rec) + quantity_result::kLine);
    rec[quantity_result::kBuilt] = 'w';
    format_amount_field(e, amount, 2, 8, reinterpret_cast<char*>(rec) + quantity_result::kAmount);
    format_amount_field(e, v.q, 2, 8, reinterpret_cast<char*>(rec) + quantity_result::kQuantity);
    // One at one needs no quantity line unless decimal quantities are on; the blank tells
    // enter_item_price not to keep it. A negative single item still keeps its line.
    if (e.state.facility.decimal_quantities != 1 && v.q == 1 && v.u == 1) rec[quantity_result::kBuilt] = ' ';
    t.write(Role::kQuantityEntry, 1, rec);
}

Request read_request(Engine& e) {
    Request r;
    e.state.tables.read(Role::kQuantityEntry, 1, r.rec);
    r.mode = static_cast<std::int16_t>(platform::get_u16(r.rec + qr::kMode));
    r.price = platform::get_i32(r.rec + qr::kPrice);
    r.count = static_cast<std::int16_t>(platform::get_u16(r.rec + qr::kCount));
    r.function = r.rec[qr::kFunction];
    r.sale = r.rec[qr::kSign] != 0;
    // The request carries thousandths, so 50 is 0.05. Below function 2 the field was not filled in
    // and the tare stays 0.
    if (r.function >= 2) r.tare = platform::get_i32(r.rec + qr::kTare) / 1000.0;
    return r;
}

bool typed_decimal(const char* f) { return std::memchr(f, '.', kTyped) != nullptr; }

}  // namespace

void enter_item_quantity(Engine& e, std::int16_t& result) {
    result = 0;
    Request r = read_request(e);
    if (r.mode == 1) {
        reset_for_new_check(e);
        return;
    }
    ItemEntryState& s = e.state.item;
    // Only this item's units prompt can take its quantity from the scale.
    s.scale_quantity = 0;
    // A decimal point in the current entry of a function 0 item is refused unless decimal
    // quantities are on or seat mode is active. Result 1 then lets enter_item_price clear the
    // other entry fields.
    if (typed_decimal(e.state.keys.current_entry) && !seat_mode(e) && r.function == 0 &&
        e.state.facility.decimal_quantities != 1) {
        beep_until_clear(e, 1);
        result = 1;
        std::memset(s.digits, ' ', sizeof s.digits);
        return;
    }
    Typed t = typed_values(e);
    Values v;
    // The typed digits decide here before the function number does, so these codes are priced as
    // coupons even with function 5.
    bool coupon = std::memcmp(s.digits, "802", 3) == 0 || std::memcmp(s.digits, "803", 3) == 0;
    if (coupon || r.function == 4) {
        coupon_values(e, r, t, v);
    } else if (r.function == 5) {
        // Nothing typed gives 0, which amount_step turns into a quantity of 1 without prompting.
        v.q = read_value(e, t.last);
        v.ask_amount = true;
    } else {
        table_values(e, r, t, v);
    }
    // Units come before the amount, so the amount prompt starts from the weighed q. Leaving either
    // prompt returns before price_the_line, so no deal or quantity record has been changed.
    if (v.ask_units && !ask_units(e, r, v.q)) {
        result = 1;
        return;
    }
    if (v.ask_amount && !amount_step(e, r, v)) {
        result = 1;
        return;
    }
    price_the_line(e, r, v);
}

}  // namespace pos::engine
