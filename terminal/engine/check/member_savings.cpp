/*
 * Turns member-priced check lines into promotion savings, receipt text and savings lines of the
 * check. The stages share the promotion and pair records, the two counts of the state record and
 * the totals in CheckTotalsState. A restart zeroes the booked count, member lines are then booked
 * into the reals of their promotions, and computing replaces the booked price of each entry with
 * its saving. Adding the savings lines reads that same real, so it has to come after computing.
 */
#include "terminal/engine/check/member_savings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/field_helpers.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/print_line.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

namespace pr = promotion;
using cl = CheckLine;
using er = ItemEntryRecord;

constexpr int kStateRecord = 1;  // table 9 record 1001
constexpr int kBookedAt = 0;
constexpr int kPairsAt = 2;
constexpr int kTotalAt = 4;
constexpr int kMatchCompared = 12;
constexpr int kPriceEmbeddedCompared = 7;
constexpr int kAccountLength = 10;
constexpr int kAccountColumn = 49;  // columns 50-59
constexpr std::int16_t kMemberModeCheck = 2;

constexpr std::int16_t kLabels = 461;
constexpr char kDefaultLabels[] = "CentsOff1/2Price1 CentSlFree    ";
constexpr std::int16_t kBanner = 463;
constexpr std::int16_t kSavingLine = 466;
constexpr std::int16_t kNoAccount1 = 471;
constexpr std::int16_t kNoAccount2 = 473;
constexpr std::int16_t kMemberSavingsLine = 475;
constexpr std::int16_t kMemberTotal = 477;
constexpr std::int16_t kRule = 479;
constexpr std::int16_t kNetTotal = 481;
constexpr std::int16_t kStamps = 485;
constexpr std::int16_t kSavingsEntry = 487;
constexpr std::int16_t kCouponLabel = 660;
constexpr std::int16_t kListPriceSavings = 662;
constexpr std::int16_t kTotalWord = 600;
constexpr char kCouponSavings[] = "### Coupon    S A V I N G S $$$$$.$$ ###";
constexpr char kCompWord[] = "Comp    ";
constexpr char kOnDeposit[] = "#####   Funds On Deposit $$$$$.$$  #####";
constexpr char kDeposited[] = "#####   Funds Deposited +$$$$$.$$  #####";
constexpr char kRedeemed[] = "#####   Funds Redeemed  -$$$$$.$$  #####";
constexpr char kRemaining[] = "#####   Funds Remaining +$$$$$.$$  #####";
constexpr std::int16_t kSavingsCategory = 7011;
constexpr int kLine = 40;

// State record 1001.
std::int16_t state_word(Engine& e, int at) {
    std::uint8_t r[pr::kSize];
    e.state.tables.read(Role::kEntryState, kStateRecord, r);
    return platform::get_i16(r + at);
}
void set_state_word(Engine& e, int at, std::int16_t v) {
    // Two counts share this record, so it is read whole and written back; writing a fresh record
    // would lose the other count.
    std::uint8_t r[pr::kSize];
    e.state.tables.read(Role::kEntryState, kStateRecord, r);
    platform::put_i16(r + at, v);
    e.state.tables.write(Role::kEntryState, kStateRecord, r);
}

int digits(const char* f, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + (f[i] >= '0' && f[i] <= '9' ? f[i] - '0' : 0);
    return v;
}

// One promotion or pair entry: its record and the reals kept beside it.
struct Entry {
    Role role;
    int n;
    char r[pr::kSize];
    double units(Engine& e) const { return e.state.tables.real(role, n, pr::kUnits); }
    double price(Engine& e) const { return e.state.tables.real(role, n, pr::kPrice); }
    double lines(Engine& e) const { return e.state.tables.real(role, n, pr::kLines); }
    void set(Engine& e, int at, double v) const { e.state.tables.set_real(role, n, at, v); }
    bool on(int at) const { return r[at] == '1'; }
    int tax_type() const {
        const int t = static_cast<unsigned char>(r[pr::kTaxType]);
        return t >= 1 && t <= 5 ? t : 0;
    }
    double value() const {
        return platform::get_i32(reinterpret_cast<const std::uint8_t*>(r) + pr::kValue) / 100.0;
    }
    // The label's number in message 461: 1 cents off, 2 half price, 3 one-cent sale, 4 free.
    int label() const {
        // The order matters when several marks are set: free wins over one-cent, and one-cent over
        // half price. A record with none of these marks is labelled as cents off.
        if (on(pr::kPairFree) || on(pr::kFree)) return 4;
        if (on(pr::kOneCent)) return 3;
        if (on(pr::kHalfPrice)) return 2;
        return 1;
    }
};

// Calls f for every promotion up to the end marker and then every pair entry; f returns false
// to stop.
template <typename F>
void for_each_entry(Engine& e, F f) {
    for (int n = 1; n <= pr::kCount; ++n) {
        Entry x{Role::kPromotions, n, {}};
        e.state.tables.read(Role::kPromotions, n, x.r);
        if (x.r[0] == '\0') break;
        if (!f(x)) return;
    }
    const int pairs = state_word(e, kPairsAt);
    for (int n = 1; n <= pairs && n <= pr::kPairCount; ++n) {
        Entry x{Role::kPairEntries, n, {}};
        e.state.tables.read(Role::kPairEntries, n, x.r);
        if (x.r[0] == '\0') break;
        if (!f(x)) return;
    }
}

bool has_member_account(const Engine& e) {
    const char* a = e.state.check_totals.member_account;
    // Zeros alone do not make an account: "0000000000" and ten blanks both count as none.
    for (int i = 0; i < kAccountLength; ++i)
        if (a[i] >= '1' && a[i] <= '9') return true;
    return false;
}

void put_amount(Engine& e, char* line, int column, double amount) {
    char field[8];
    format_amount_field(e, amount, 2, 8, field);
    trim_decimal_zero(e, field, 8);
    // The column counts from 1 and the field is 8 wide: column 32 fills offsets 31 to 38 and
    // leaves the last byte of a 40-character line untouched.
    std::memcpy(line + column - 1, field, 8);
}

bool blank_text(const char* text, int n) {
    for (int i = 0; i < n; ++i)
        if (text[i] != ' ' && text[i] != '\0') return false;
    return true;
}

void label_text(Engine& e, int number, char* to) {
    char labels[32];
    get_message_text(e, kLabels, 32, labels);
    if (blank_text(labels, 32)) std::memcpy(labels, kDefaultLabels, 32);
    // Each label takes 8 characters, so number 3 starts at offset 16, which is "1 CentSl" in the
    // default text.
    std::memcpy(to, labels + (number - 1) * 8, 8);
}

// The member account: columns 50-59 of the line.
void take_account(Engine& e, const char* w) {
    std::memcpy(e.state.check_totals.member_account, w + kAccountColumn, kAccountLength);
}

// The promotion whose match code is the line's columns 49-60 (7 characters for a code of prefix
// "02"); 0 when none.
int matching_promotion(Engine& e, const char* w) {
    const char* code = w + cl::kText + 3;
    const int compared = std::memcmp(code, "02", 2) == 0 ? kPriceEmbeddedCompared : kMatchCompared;
    for (int n = 1; n <= pr::kCount; ++n) {
        char p[pr::kSize];
        e.state.tables.read(Role::kPromotions, n, p);
        if (p[0] == '\0') return 0;
        char match[pr::kSize];
        // Match record n belongs to promotion n, so the number returned indexes both. The first
        // match wins.
        e.state.tables.read(Role::kMatchCodes, n, match);
        if (std::memcmp(match, code, static_cast<std::size_t>(compared)) == 0) return n;
    }
    return 0;
}

// The first booked line of a pass: every promotion starts again and the pair entries are gone.
void clear_bookings(Engine& e) {
    // Only the reals of the promotions are zeroed; their records stay as they are. Pair entries
    // need no such step, since the NUL first entry and the zero count below empty their list.
    for_each_entry(e, [&](const Entry& x) {
        if (x.role == Role::kPromotions) {
            x.set(e, pr::kUnits, 0);
            x.set(e, pr::kPrice, 0);
            x.set(e, pr::kLines, 0);
        }
        return true;
    });
    char nul[pr::kSize] = {};
    e.state.tables.write(Role::kPairEntries, 1, nul);
    set_state_word(e, kPairsAt, 0);
}

// Two items of a pair were booked: the promotion's copy (kind '2') becomes the next pair entry.
void write_pair_entry(Engine& e, const Entry& x) {
    const std::int16_t pairs = state_word(e, kPairsAt);
    if (pairs >= pr::kPairCount) return;
    const int n = pairs + 1;
    char copy[pr::kSize];
    std::memcpy(copy, x.r, sizeof copy);
    // The reward of a pair promotion is paid only for kind '2', so this mark is what lets the copy
    // earn a saving.
    copy[pr::kKind] = '2';
    e.state.tables.write(Role::kPairEntries, n, copy);
    e.state.tables.clear_reals(Role::kPairEntries, n);
    e.state.tables.set_real(Role::kPairEntries, n, pr::kUnits, x.units(e));
    e.state.tables.set_real(Role::kPairEntries, n, pr::kPrice, x.price(e));
    e.state.tables.set_real(Role::kPairEntries, n, pr::kLines, x.lines(e));
    if (n < pr::kPairCount) {
        char nul[pr::kSize] = {};
        e.state.tables.write(Role::kPairEntries, n + 1, nul);
    }
    set_state_word(e, kPairsAt, static_cast<std::int16_t>(n));
}

// Books one line of amount a and quantity q. What the price real holds depends on the marks: a sum
// for uncounted and plain counted promotions, the highest amount for a free item, the lowest
// non-zero amount for half price, and the lower of two amounts for a pair. The free mark is tested
// first, then half price, then pair.
void book(Engine& e, const Entry& x, double a, double q) {
    double units = x.units(e);
    double price = x.price(e);
    double lines = x.lines(e);
    if (!x.on(pr::kCounted)) {
        price += a;
        units += q;
    } else if (x.on(pr::kFree)) {
        if (a > price) price = a;
        lines += 1;
        units += q;
    } else if (x.on(pr::kHalfPrice)) {
        if (a != 0 && (price == 0 || a < price)) price = a;
        lines += 1;
        units += q;
    } else if (x.on(pr::kPairFree)) {
        // The cheaper item brings its own quantity: after 3.00 and then 2.00, the price is 2.00
        // and the units are those of the second item.
        if (lines == 0 || a < price) {
            price = a;
            units = q;
        }
        lines += 1;
    } else {
        price += a;
        units += q;
    }
    x.set(e, pr::kUnits, units);
    x.set(e, pr::kPrice, price);
    x.set(e, pr::kLines, lines);
    // The marks are tested again in full because free and half-price promotions count lines too. A
    // completed pair moves to an entry of its own and the promotion returns to zero, so four items
    // make two pairs and a fifth waits with a line count of 1.
    if (x.on(pr::kCounted) && x.on(pr::kPairFree) && !x.on(pr::kFree) && !x.on(pr::kHalfPrice) &&
        lines >= 2) {
        write_pair_entry(e, x);
        x.set(e, pr::kUnits, 0);
        x.set(e, pr::kPrice, 0);
        x.set(e, pr::kLines, 0);
    }
}

// The reward of an entry: how many times its value is saved.
double reward(Engine& e, const Entry& x, double& value) {
    const double units = x.units(e);
    const double subtotal = e.state.check_totals.totals.SubTotal;
    // The small addend keeps a stored real such as 2.999 from being cut down to 2.
    const int n = static_cast<int>(units + 0.005);
    // Counted promotions take these limits in tenths and the others in whole units, so 020 means
    // 2.0 or 20. The subtotal tests below read digits from the same six positions, offsets 24 to
    // 29, as an amount instead.
    const int minimum = digits(x.r + pr::kMinimum, 3);
    const int maximum = digits(x.r + pr::kMaximum, 3);
    const char kind = x.r[pr::kKind];
    if (x.on(pr::kCounted)) {
        // Kind 9: once the units reach positions 29-30 in tenths.
        if (kind == '9') return digits(x.r + 28, 2) / 10.0 <= units ? 1 : 0;
        // A free item once the subtotal reaches positions 26-30 in cents: the price kept.
        if (x.on(pr::kFree)) {
            if (digits(x.r + 25, 5) / 100.0 > subtotal) return 0;
            // Overwrites the caller's value, so the saving becomes the highest amount booked
            // instead of the promotion's own value.
            value = x.price(e);
            return 1;
        }
        if (x.on(pr::kPairFree)) {
            // A promotion of another kind stops here, so a first item still waiting for its
            // partner saves nothing.
            if (kind != '2' || units < minimum / 10.0) return 0;
            return std::min(units, maximum / 10.0);
        }
        if (units < minimum / 10.0) return 0;
        // Units beyond the minimum count by half, up to the maximum: 3 units with a minimum of 1.0
        // and a maximum of 4.0 give min(2, 4) / 2 = 1.
        if (x.on(pr::kHalfPrice)) return std::min(units - minimum / 10.0, maximum / 10.0) / 2;
        return std::min(units, maximum / 10.0);
    }
    // Kind 6 pays for each unit once the minimum is met: 7 units with a minimum of 3 and a maximum
    // of 5 give 5.
    if (kind == '6') return n >= minimum ? std::min(n, maximum) : 0;
    // Free once the subtotal reaches positions 25-28 in dollars and 29-30 in cents.
    if (x.on(pr::kFree)) return digits(x.r + 24, 4) + digits(x.r + 28, 2) / 100.0 <= subtotal ? 1 : 0;
    if (n < minimum) return 0;
    // Integer division pays per full group: 7 units at a minimum of 3 give 2, if the maximum
    // allows it. A minimum of 0 is taken as 1, which avoids a division by zero.
    return std::min(n / (minimum < 1 ? 1 : minimum), maximum);
}

// The promotion an entry stands for: itself, or for a pair entry the promotion of its code.
int promotion_of(Engine& e, const Entry& x) {
    if (x.role == Role::kPromotions) return x.n;
    // Pair entries are numbered on their own, so a pair's number does not lead to its promotion;
    // the code copied with the record does.
    for (int n = 1; n <= pr::kCount; ++n) {
        char p[pr::kSize];
        e.state.tables.read(Role::kPromotions, n, p);
        if (p[0] == '\0') return 0;
        if (std::memcmp(p, x.r, pr::kCodeLength) == 0) return n;
    }
    return 0;
}

// The check holds its savings lines already (a split order prints a slip per check, each ending
// with the summary): they are added once.
bool has_savings_lines(Engine& e) {
    char l[cl::kSize];
    for (std::int16_t n = 1; n <= e.state.check.line_count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, l);
        // These are the two marks add_savings_lines sets on its lines, so a change to either one
        // there has to be made here too.
        if (l[cl::kLineType] == 'G' && l[cl::kVoid] == 'M') return true;
    }
    return false;
}

struct Printed {
    bool any = false;
};

void print_saving_line(Engine& e, const Entry& x, double saving, Printed& p) {
    char line[kLine];
    // The banner waits for the first saving that is not zero, and the flag set here also tells
    // compute whether to print the member totals.
    if (!p.any) {
        get_message_text(e, kBanner, kLine, line);
        std::memcpy(line + 28, e.state.check_totals.member_account, kAccountLength);
        print_line(e, line, kLine);
        p.any = true;
    }
    get_message_text(e, kSavingLine, kLine, line);
    std::memcpy(line + 1, x.r + pr::kCode, pr::kCodeLength);
    label_text(e, x.label(), line + 10);
    // Rounding touches only this copy. The total is built from unrounded savings, so two savings
    // of 0.125 add 0.25 whatever each line shows.
    double shown = std::fabs(saving);
    char field[8];
    round_amount(e, shown, 2, 8, field);  // the saving rounded to the cent
    put_amount(e, line, 32, shown);
    // A negative saving is printed without its sign and marked in column 40, which the amount
    // field does not reach.
    if (saving < 0) line[39] = '+';
    print_line(e, line, kLine);
}

void print_member_totals(Engine& e) {
    const CheckTotalsState& t = e.state.check_totals;
    char line[kLine];
    get_message_text(e, kMemberTotal, kLine, line);
    put_amount(e, line, 32, t.member_savings_total);
    print_line(e, line, kLine);
    print_message_line(e, kRule, kLine);
    get_message_text(e, kNetTotal, kLine, line);
    const DisplayTotals& d = t.display;
    put_amount(e, line, 32,
               d.sub_total + d.tax + d.charge - t.member_savings_total - e.state.receipt.state.last_tender);
    print_line(e, line, kLine);
}

// Rewards each entry and stores the saving over its booked price. A second run with the same
// account and subtotal gives the same savings, because the stored figure keeps its sign and a free
// item's value is read back from it. An entry that saved nothing now holds 0 and stays at nothing
// until it is booked again.
void compute(Engine& e, std::int16_t mode) {
    CheckTotalsState& t = e.state.check_totals;
    char state[pr::kSize] = {};
    platform::put_i16(reinterpret_cast<std::uint8_t*>(state) + kBookedAt, state_word(e, kBookedAt));
    platform::put_i16(reinterpret_cast<std::uint8_t*>(state) + kPairsAt, state_word(e, kPairsAt));
    e.state.tables.write(Role::kEntryState, kStateRecord, state);
    t.member_savings_total = 0;
    t.member_tax_credit = 0;
    // With nothing booked in this pass the entries may still hold the figures of an earlier one,
    // so the totals stay at zero and no entry is read.
    if (state_word(e, kBookedAt) <= 0) return;
    const bool account = has_member_account(e);
    Printed printed;
    for_each_entry(e, [&](const Entry& x) {
        double value = x.value();
        const double r = reward(e, x, value);
        const double price = x.price(e);
        // A price of zero means there is nothing to save, and a negative price turns the sign; the
        // size comes from reward times value. A reward of 2 at a value of 0.50 saves 1.00, or
        // -1.00 on a negative price.
        double saving = price == 0 ? 0 : std::fabs(r * value);
        if (price < 0) saving = -saving;
        // Without a member account, kind 9 is the one kind that still earns a saving.
        if (!account && x.r[pr::kKind] != '9') saving = 0;
        t.member_savings_total += saving;
        if (x.tax_type() > 0) t.member_tax_credit += saving;
        x.set(e, pr::kPrice, saving);
        if (mode == 0 && saving != 0) print_saving_line(e, x, saving, printed);
        return true;
    });
    if (mode == 0 && printed.any) print_member_totals(e);
    e.state.tables.set_real(Role::kEntryState, kStateRecord, kTotalAt, t.member_savings_total);
}

// The label overwrites n characters of the coupon template, counted from column at. A text of 25
// from column 4 ends at column 28, just before the amount; the shorter words from column 5 leave
// the spaced-out word of the template standing.
void templated_line(Engine& e, const char* label, int at, int n, double amount) {
    char line[kLine];
    std::memcpy(line, kCouponSavings, kLine);
    std::memcpy(line + at - 1, label, static_cast<std::size_t>(n));
    put_amount(e, line, 29, amount);
    print_line(e, line, kLine);
}

void funds_line(Engine& e, const char* text, double amount) {
    char line[kLine];
    std::memcpy(line, text, kLine);
    put_amount(e, line, 26, amount);
    print_line(e, line, kLine);
}

}  // namespace

void restart_member_savings(Engine& e) {
    // Old bookings are left in place; the next member line finds a count of 0 and clears them.
    set_state_word(e, kBookedAt, 0);
}

void accumulate_member_savings_run(Engine& e, std::int16_t line, double amount) {
    (void)line;
    const char* w = e.state.check.working_line;
    const bool member_line = w[cl::kMark] == 'h';
    // Lines that supply the account return before the count is raised, so they neither clear old
    // bookings nor bring about a summary by themselves.
    if (w[cl::kLineType] == 'A' || (member_line && w[cl::kText + 14] == '#')) {
        take_account(e, w);
        return;
    }
    if (!member_line) return;
    const std::int16_t booked = state_word(e, kBookedAt);
    if (booked == 0) clear_bookings(e);
    const int n = matching_promotion(e, w);
    if (n > 0) {
        Entry x{Role::kPromotions, n, {}};
        e.state.tables.read(Role::kPromotions, n, x.r);
        double q = 0;
        parse_real_field(e, w + cl::kQuantity, 8, q);
        book(e, x, amount, q);
    }
    // Member lines count even when no promotion matched, so the summary can still print for them.
    set_state_word(e, kBookedAt, static_cast<std::int16_t>(booked + 1));
}

void compute_coupon_savings_run(Engine& e, std::int16_t mode) {
    if (e.state.facility.totals.member_savings <= 0) return;
    if (mode == -1 || mode == 0) {
        compute(e, mode);
        return;
    }
    if (mode != 1) return;
    // The summary is printed for the member items booked, and also for a check whose lines were
    // sold below their list prices (a level discount or a comp): its saving is printed there.
    const CheckTotalsState& t = e.state.check_totals;
    if (state_word(e, kBookedAt) <= 0 && t.SavingsAtListPrice == 0 && t.CouponSavingsAtListPrice == 0) return;
    print_savings_lines(e);
    add_savings_lines(e, 1);
}

void print_savings_lines(Engine& e) {
    const CheckTotalsState& t = e.state.check_totals;
    char line[kLine];
    if (has_member_account(e)) {
        get_message_text(e, kMemberSavingsLine, kLine, line);
        put_amount(e, line, 29, t.member_savings_total);
        print_line(e, line, kLine);
    } else {
        print_message_line(e, kNoAccount1, kLine);
        print_message_line(e, kNoAccount2, kLine);
    }
    // The coupon total's label is message 660 where the site gives one (as on a reprint).
    if (t.CouponTotal != 0) {
        char text[25];
        get_message_text(e, kCouponLabel, 25, text);
        // Without a message text the template supplies its own label: the 25 characters from
        // offset 3 go back to the place they came from.
        if (blank_text(text, 25))
            templated_line(e, kCouponSavings + 3, 4, 25, t.CouponTotal);
        else
            templated_line(e, text, 4, 25, t.CouponTotal);
    }
    if (t.SavingsAtListPrice != 0) {
        char text[25];
        get_message_text(e, kListPriceSavings, 25, text);
        templated_line(e, text, 4, 25, t.SavingsAtListPrice);
    }
    if (t.CouponSavingsAtListPrice != 0) templated_line(e, kCompWord, 5, 8, t.CouponSavingsAtListPrice);
    const double sum = t.member_savings_total + t.CouponTotal + t.SavingsAtListPrice;
    if (sum != 0) {
        char word[6];
        get_message_text(e, kTotalWord, 6, word);
        templated_line(e, word, 5, 6, sum);
    }
    if (e.state.receipt.settings.stamps_option == 1) {
        const double x = t.totals.SubTotal - t.member_savings_total - t.SavingsAtListPrice;
        // One stamp per 5.00, rounded to the nearest: 7.49 gives 9 / 5 = 1 and 7.50 gives 10 / 5 =
        // 2. The cast comes before the division, and the extra 0.001 keeps an inexact 7.50 from
        // falling short.
        const std::int32_t stamps = x > 0 ? static_cast<std::int32_t>(x + 2.501) / 5 : 0;
        if (stamps > 0) {
            get_message_text(e, kStamps, kLine, line);
            line[31] = static_cast<char>('0' + stamps / 100 % 10);
            line[32] = static_cast<char>('0' + stamps / 10 % 10);
            line[33] = static_cast<char>('0' + stamps % 10);
            print_line(e, line, kLine);
        }
    }
    // The account step runs for every check: a frequent-shopper account posts without funds.
    authorize_deposit_account(e);
    const CheckKeysState& k = e.state.modifiers.keys;
    if (k.funds_on_deposit == 0 && k.funds_deposited == 0 && k.funds_redeemed == 0) return;
    funds_line(e, kOnDeposit, k.funds_on_deposit);
    if (k.funds_deposited != 0) funds_line(e, kDeposited, k.funds_deposited);
    if (k.funds_redeemed != 0) funds_line(e, kRedeemed, k.funds_redeemed);
    // With 20.00 on deposit, 10.00 deposited and 5.00 redeemed, this prints 25.00.
    funds_line(e, kRemaining, k.funds_on_deposit + k.funds_deposited - k.funds_redeemed);
}

void add_savings_lines(Engine& e, std::int16_t flag) {
    if (flag != 1 || e.state.check_totals.check_mode >= kMemberModeCheck) return;
    if (state_word(e, kBookedAt) <= 0 || has_savings_lines(e)) return;
    ItemEntryState& item = e.state.item;
    char kept_entry[er::kSize];
    // The entry buffer and its group are borrowed to hand each savings line to add_check_line, so
    // both are kept here and put back after the loop.
    std::memcpy(kept_entry, item.entry, sizeof kept_entry);
    const std::int16_t kept_group = item.current_group;
    const std::int16_t count_before = e.state.check.line_count;
    for_each_entry(e, [&](const Entry& x) {
        const double saving = x.price(e);
        // Negative savings and entries with a blank code get no line, though their savings are
        // still part of the member total.
        if (x.r[pr::kCode] == ' ' || !(saving > 0)) return true;
        char* en = item.entry;
        std::memset(en, ' ', er::kSize);
        // The message text lays down the first 40 characters of the blanked entry, so the fields
        // have to be written after it.
        get_message_text(e, kSavingsEntry, kLine, en);
        en[cl::kVoid - cl::kEntry] = 'M';
        char field[8];
        format_amount_field(e, x.units(e), 2, 8, field);
        std::memcpy(en + cl::kQuantity - cl::kEntry, field, 8);
        format_amount_field(e, saving, 2, 8, field);
        std::memcpy(en + cl::kAmount - cl::kEntry, field, 8);
        std::memcpy(en + cl::kDescription - cl::kEntry, x.r + pr::kCode, pr::kCodeLength);
        const std::int16_t number =
            platform::get_i16(reinterpret_cast<const std::uint8_t*>(x.r) + pr::kNumber);
        shell::short_to_field(number, en + cl::kItemClass - cl::kEntry, 4);
        // The match code from column 49; the member account and its '#' stay in 50-60, so the
        // next totals pass reads the account from this line and books nothing.
        char match[pr::kSize];
        std::memset(match, ' ', sizeof match);
        const int match_record = promotion_of(e, x);
        if (match_record > 0) e.state.tables.read(Role::kMatchCodes, match_record, match);
        en[cl::kText + 3 - cl::kEntry] = match[0];
        std::memcpy(en + kAccountColumn - cl::kEntry, e.state.check_totals.member_account, kAccountLength);
        en[cl::kText + 14 - cl::kEntry] = '#';
        label_text(e, x.label(), en + cl::kListPrice - cl::kEntry);
        const int tax = x.tax_type();
        en[cl::kTaxCode - cl::kEntry] = static_cast<char>('0' + tax);
        en[cl::kLineType - 1 - cl::kEntry] = tax == 3 || tax == 5 ? '1' : ' ';
        en[cl::kDescription - 1 - cl::kEntry] = static_cast<char>('0' + x.label());
        // The leading '9' makes accumulate_discount_groups pass over this line.
        en[cl::kItem - cl::kEntry] = '9';
        std::memcpy(en + cl::kItem + 1 - cl::kEntry, match, 4);
        en[cl::kLineType - cl::kEntry] = 'G';
        item.current_group = kSavingsCategory;
        std::int16_t result = 0;
        add_check_line(e, result);
        return true;
    });
    item.current_group = kept_group;
    std::memcpy(item.entry, kept_entry, sizeof kept_entry);
    const CheckState& c = e.state.check;
    if (c.line_count == count_before) return;
    char kept_line[cl::kSize];
    std::memcpy(kept_line, e.state.check.working_line, sizeof kept_line);
    // Counting works on the working line, so each check line is loaded there in turn and the kept
    // one is restored at the end. Without clearing first, lines counted earlier would count twice.
    count_lines_to_send(e, 0, 0);
    for (std::int16_t n = 1; n <= c.line_count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, e.state.check.working_line);
        count_lines_to_send(e, 1, n);
    }
    std::memcpy(e.state.check.working_line, kept_line, sizeof kept_line);
}

}  // namespace pos::engine
