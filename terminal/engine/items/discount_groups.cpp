/*
 * Turns active discount definitions into amounts off the check. Activation marks a definition in
 * the shared DiscountGroups state; the apply pass then tests its requirements against the check
 * lines, works out one discount by the definition's method and has the booking step rebuild the
 * group totals. Quantity and amount per definition must stand in that state before the apply pass,
 * except for definitions counted together, whose sums the requirement check stores itself. Table
 * records and check lines are numbered from 1, the state arrays from 0.
 */
#include "terminal/engine/items/discount_groups.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

using cl = CheckLine;
namespace dd = discount_definition;

constexpr int kDefinitionSize = 128;
constexpr int kRequirements = 3;
constexpr int kRequirementStep = 9;
constexpr int kRequirementCount = 6;  // the 2-digit minimum after each code
constexpr int kLargestNumber = 100;
constexpr int kRefundMark = 121;

// Capped at the array size, so a larger loaded count can't index past the per-definition arrays.
int definitions(const Engine& e) {
    int n = e.state.documents.discount_count;
    return n < kDiscountDefinitions ? n : kDiscountDefinitions;
}

int digits(const char* f, int n) { return shell::field_to_int(f, static_cast<std::int16_t>(n)); }

double real_field(Engine& e, const char* f, int n) {
    double v = 0;
    parse_real_field(e, f, static_cast<std::int16_t>(n), v);
    return v;
}

// A requirement's code matches over the characters before its first blank (1 to 3), else all 5.
bool code_matches(const char* code, const char* item) {
    // With "12   " the blank at index 2 gives length 2, so item "12345" matches. A blank first
    // character is not looked for here; the caller rules it out.
    int length = 5;
    for (int i = 1; i <= 3; ++i)
        if (code[i] == ' ') {
            length = i;
            break;
        }
    return std::memcmp(code, item, static_cast<std::size_t>(length)) == 0;
}

// One failing test keeps the line out of both the counts and the amounts.
bool counted_line(const char* line) {
    return line[cl::kVoid] != 'V' && line[cl::kItem] != '9' && line[cl::kStatus] == '1' &&
           line[cl::kPriceMark] != 'd' && line[kRefundMark] != 's' && line[cl::kQuantityPoint] == '.' &&
           line[cl::kLineType] != 'm';
}

}  // namespace

void find_discount_definition_run(Engine& e, const char* number, std::int16_t& out) {
    out = 0;
    const int count = definitions(e);
    if (count <= 0) return;
    int wanted = digits(number, 3);
    if (wanted >= kLargestNumber) wanted = 1;
    DiscountGroups& g = e.state.discount_groups;
    char record[kDefinitionSize];
    for (int k = 1; k <= count; ++k) {
        e.state.tables.read(Role::kDiscountDefinitions, k, record);
        if (digits(record + dd::kNumber, 3) != wanted) continue;
        g.active[k - 1] = static_cast<std::int16_t>(wanted);
        g.current = static_cast<std::int16_t>(k);
        out = static_cast<std::int16_t>(k);
    }
}

// Lowest must come in as 0, which stands for "no price yet".
std::int16_t check_group_requirements(Engine& e, int k, double& lowest) {
    const char* block = e.state.documents.discount_texts[static_cast<std::size_t>(k - 1)].data();
    // With no requirements to test the definition passes at once: lowest stays as passed in, and
    // the stored quantity and amount are kept.
    if (block[1] == ' ') return 0;
    int counts[kRequirements] = {};
    int minimums[kRequirements] = {};
    for (int r = 0; r < kRequirements; ++r) minimums[r] = digits(block + r * kRequirementStep + kRequirementCount, 2);
    double sum = 0;
    char line[cl::kSize];
    for (int n = 1; n <= e.state.check.line_count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, line);
        if (!counted_line(line)) continue;
        for (int r = 0; r < kRequirements; ++r) {
            const char* code = block + r * kRequirementStep;
            if (code[0] == ' ' || !code_matches(code, line + cl::kItem)) continue;
            counts[r] += digits(line + cl::kDealQuantity, 3);
            const double amount = real_field(e, line + cl::kAmount, cl::kAmountLength);
            const double quantity = real_field(e, line + cl::kQuantity, cl::kAmountLength);
            // Keeps the division away from zero and leaves unpriced lines out of the sum, though
            // their deal quantity has already been counted.
            if (amount > 0 && quantity >= 1) {
                sum += amount;
                const double unit = amount / quantity;
                if (lowest == 0 || unit < lowest) lowest = unit;
            }
            // A line counts toward the first requirement it matches, so overlapping codes don't
            // count it twice.
            break;
        }
    }
    std::int16_t result = 0;
    int count_sum = 0;
    int minimum_sum = 0;
    for (int r = 0; r < kRequirements; ++r) {
        if (minimums[r] > 0 && counts[r] < minimums[r]) result = 1;
        count_sum += counts[r];
        minimum_sum += minimums[r];
    }
    char record[kDefinitionSize];
    e.state.tables.read(Role::kDiscountDefinitions, k, record);
    // Counting together lets one item make up for another: minimums 2 and 1 with counts 3 and 0
    // fail singly, but 3 >= 3 passes.
    if (record[dd::kTogether] == 'Y') {
        if (count_sum >= minimum_sum) result = 0;
        DiscountGroups& g = e.state.discount_groups;
        g.quantity[k - 1] = count_sum;
        g.amount[k - 1] = sum;
    }
    return result;
}

void apply_discount_groups_run(Engine& e) {
    DiscountGroups& g = e.state.discount_groups;
    if (g.off) return;
    const int count = definitions(e);
    char record[kDefinitionSize];
    for (int k = 1; k <= count; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        // Cleared before any skip, so a definition that no longer qualifies books nothing from an
        // earlier pass.
        g.discount[i] = 0;
        double lowest = 0;
        e.state.tables.read(Role::kDiscountDefinitions, k, record);
        if (g.active[i] == 0) continue;
        if (check_group_requirements(e, k, lowest) != 0) continue;
        if (g.amount[i] == 0 || g.quantity[i] == 0) continue;
        const int method = record[dd::kMethod] - '0';
        // A minimum of 0 counts as 1: the multiples divide by it.
        int minimum = digits(record + dd::kMinimum, 2);
        if (minimum <= 0) minimum = 1;
        const int maximum = digits(record + dd::kMaximum, 2);
        const double q = g.quantity[i];
        if (q < minimum) continue;
        // Quantity above the maximum earns nothing more: with minimum 3, maximum 6 and quantity 8,
        // cut is 6 and multiples 2. An override count replaces the result without this cap.
        const double cut = q > maximum ? maximum : q;
        double multiples = static_cast<double>(static_cast<long>(cut / minimum));
        if (g.override_on) multiples = g.override_count[i];
        const double unit = g.amount[i] / q;
        const int p = digits(record + dd::kItems, 2);
        const double a = real_field(e, record + dd::kAmount, 5);
        const double b = real_field(e, record + dd::kBundlePrice, 5);
        const double pct = digits(record + dd::kPercent, 3);
        // All or nothing: p items once the multiples reach p, otherwise none.
        const double within = multiples >= p ? p : 0;
        double d = 0;
        switch (method) {
            // Lowest is 0 when no line was scanned for requirements; the average unit price then
            // stands in.
            case 1: d = lowest != 0 ? p * lowest : p * unit; break;
            case 2: d = a * multiples; break;
            case 3: d = pct / 100 * unit * p; break;
            case 4: d = lowest != 0 ? lowest * multiples : unit * multiples; break;
            case 5: d = a * multiples; break;
            case 6: d = pct / 100 * unit * within; break;
            // Each full bundle saves its regular price less the bundle price: unit 4.00, minimum
            // 3, b 10.00 and 2 multiples give 2 * (12.00 - 10.00) = 4.00.
            case 7: d = multiples * (unit * minimum - b); break;
            case 8: d = b * within; break;
            default: d = 0;
        }
        // A bundle price above the regular price would otherwise add to the check.
        if (d < 0) d = 0;
        g.discount[i] += d;
    }
    book_group_discounts(e);
}

// Rebuilds the totals from zero, so repeated calls don't add up.
void book_group_discounts(Engine& e) {
    CheckTotalsState& t = e.state.check_totals;
    DiscountGroups& g = e.state.discount_groups;
    t.GroupDiscountTotal = 0;
    std::memset(t.GroupDiscountByTaxClass, 0, sizeof t.GroupDiscountByTaxClass);
    t.GroupDiscountBySplit[0] = 0;
    const int count = definitions(e);
    for (int k = 0; k < count; ++k) {
        const double d = g.discount[k];
        t.GroupDiscountTotal += d;
        const int tax_class = g.tax_code[k];
        // A tax code outside 0 to 8 still counts in the total and the split, but in no tax class.
        if (tax_class >= 0 && tax_class < 9) t.GroupDiscountByTaxClass[tax_class] += d;
        t.GroupDiscountBySplit[0] += d;
    }
}

// Stored quantities and amounts, and the off and override_on switches, are left as they are.
void clear_discount_group_marks(Engine& e) {
    DiscountGroups& g = e.state.discount_groups;
    std::memset(g.active, 0, sizeof g.active);
    for (double& c : g.override_count) c = 0;
    for (double& d : g.discount) d = 0;
    g.current = 0;
}

}  // namespace pos::engine
