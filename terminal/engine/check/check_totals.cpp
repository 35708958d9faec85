/*
 * Adds up the check's money from its stored lines and works out tax and amount due. A pass reads
 * lines from the check line table into the shared working line and books each as goods, deduction
 * or gratuity into sums kept by tax class and by split check. It then computes tax from those
 * sums, derives the amount due, shows the totals line and copies the results for display. A line
 * argument above 1 adds that one line to the standing sums; other values clear them first.
 * refresh_check_totals wraps the pass with the quantity deals and the check limit notice.
 */
#include "terminal/engine/check/check_totals.h"

#include <cmath>
#include <cstring>

#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/check/member_savings.h"
#include "terminal/engine/core/card_tender_lines.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/field_helpers.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

using cl = CheckLine;

// Rates belong to tax codes 1 to 5. Code 0 has no rate, so the arrays by tax class run from index
// 0 (untaxed) to 5, and rate r sits at TaxRates[r - 1].
constexpr int kTaxRates = 5;
constexpr int kSplits = 9;
constexpr int kDeductionKind = 9;
constexpr std::int16_t kMemberMode = 2;
constexpr std::int16_t kItemCountPanel = 50;
constexpr int kItemCountText = 4;

double field_amount(Engine& e, const char* f, int n) {
    double v = 0;
    parse_real_field(e, f, static_cast<std::int16_t>(n), v);
    return v;
}

// Returns the tax code plus 1, so callers index with cls - 1: digit '2' gives class 3, index 2.
// Goods with codes 0 to 3 take the line's effective code instead of the digit, and tax_state '1'
// forces them to code 1. Deductions keep their own digit. tax_state '2' makes both untaxed, and a
// character outside '0' to '5' falls back to class 1.
int tax_class(Engine& e, const char* w, int kind, int n) {
    const CheckTotalsState& t = e.state.check_totals;
    int code = w[cl::kTaxCode] - '0';
    if (kind != kDeductionKind) {
        if (code >= 0 && code <= 3) code = line_tax_code(e, static_cast<std::int16_t>(n), 1);
        if (t.tax_state == '1') code = 1;
    }
    if (t.tax_state == '2') code = 0;
    return code > 5 || code < 0 ? 1 : code + 1;
}

void show_item_count(Engine& e) {
    char text[kItemCountText];
    shell::int_to_field(e.state.check_totals.ItemCount, text, kItemCountText);
    update_active_panel(e, kItemCountPanel, text, kItemCountText);
}

// Books one line of kind 1 to 8. The same amount goes into the whole-check sums and the split
// check's sums, which must move together because compute_tax works from both.
void book_item(Engine& e, const char* w, int kind, int split, int cls, double amount) {
    CheckTotalsState& t = e.state.check_totals;
    CheckTotals& s = t.totals;
    char type = w[cl::kLineType];
    if (type != 'F' && type != 'f' && type != 'h' && type != 'w') {
        // The saving is list price less amount: 5.00 listed and 4.00 charged adds 1.00. Four line
        // types are left out.
        double saving = field_amount(e, w + cl::kListPrice, cl::kAmountLength) - amount;
        (w[cl::kItemClass] == 'c' ? t.CouponSavingsAtListPrice : t.SavingsAtListPrice) += saving;
    }
    s.SubTotal += amount;
    t.split[split - 1].sub_total += amount;
    int sales_class = e.state.facility.totals.SalesClassOfKind[kind - 1];
    if (sales_class == 1 || sales_class == 2) {
        t.SplitClassSales[split - 1][sales_class - 1] += amount;
        ++t.split_item_count[split - 1];
    }
    if (w[cl::kMark] != 's') t.NetSalesForServer += amount;
    s.SalesByTaxClass[cls - 1] += amount;
    t.SplitSalesByTaxClass[split - 1][cls - 1] += amount;
    if (w[cl::kVoid] != 'e') s.EligibleByTaxClass[cls - 1] += amount;
    // Coupons lower the subtotal through their amount, are totalled here as a positive figure, and
    // leave before the item counting.
    if (type == 'c') {
        t.CouponTotal += std::fabs(amount);
        return;
    }
    // The order of these tests matters. A return turns the quantity negative, but a fixed count or
    // type 'F' then sets it back to 1, and item class 'U' overrides both.
    int q = 1;
    if (w[cl::kQuantityPoint] == '.') q = shell::field_to_int(w + cl::kQuantity, 5);
    if (w[cl::kReturn] == 'R') q = -q;
    if (w[cl::kFixedCount] == '#' || type == 'F') q = 1;
    if (w[cl::kItemClass] == 'U') q = w[cl::kAmountPoint] == '.' ? 1 : 0;
    // Returns do not lower ItemCount, yet they do lower the two counts below: a return of 3 in
    // class 'b' leaves ItemCount alone and takes 3 from small_b_count.
    if (q > 0) t.ItemCount = static_cast<std::int16_t>(t.ItemCount + q);
    if (w[cl::kItemClass] == 'b') t.small_b_count = static_cast<std::int16_t>(t.small_b_count + q);
    if (w[cl::kItemClass] == 'B') t.big_b_count = static_cast<std::int16_t>(t.big_b_count + q);
    show_item_count(e);
}

void book_deduction(Engine& e, const char* w, int split, int cls, int code, double amount) {
    CheckTotalsState& t = e.state.check_totals;
    CheckTotals& s = t.totals;
    char type = w[cl::kLineType];
    t.special_lines = 't';
    bool charged = w[cl::kChargePoint] == '.';
    // These lines are payments. They go to TenderTotal only, which has no part in AmountDue, and
    // they do not set HasDeductions.
    if (!charged && (type == '4' || (type == '6' && w[cl::kItemClass] != 'C'))) {
        t.TenderTotal += amount;
        return;
    }
    t.HasDeductions = 1;
    s.DiscountTotal += amount;
    t.split[split - 1].discount += amount;
    int second = w[cl::kItem + 1] - '0';
    if (second >= 0 && second <= 9) t.DeductionByType[second] += amount;
    if (type == 'c') t.CouponTotal += amount;
    // In member mode a line marked 'M' still lowers the amount due through DiscountTotal, but it
    // leaves the taxed base as it was.
    if (t.check_mode == kMemberMode && w[cl::kVoid] == 'M') {
        ++t.MemberModeCount;
    } else {
        s.DiscountByTaxClass[cls - 1] += amount;
        t.SplitDiscountByTaxClass[split - 1][cls - 1] += amount;
    }
    if (type == '3') {
        s.FoodStampTenderByTaxClass[cls - 1] += amount;
        if (std::memcmp(w + cl::kFoodStampWord, "FdSt", 4) == 0) {
            // Change is what was tendered above the amount booked: 20.00 tendered against 17.50
            // adds 2.50.
            double change = field_amount(e, w + cl::kTendered, 8) - amount;
            if (change > 0) s.FoodStampChange += change;
        }
    }
    if (type == '8') t.ClassEightTotal += amount;
    if (charged) {
        double x = field_amount(e, w + cl::kCharge, 8);
        s.ChargeTotal += x;
        t.split[split - 1].charge += x;
        // A charge with no amount of its own is taxed by joining the sales of its class. Code 0
        // stays out, having no rate.
        if (w[cl::kAmountPoint] != '.' && code > 0) {
            s.SalesByTaxClass[cls - 1] += x;
            t.SplitSalesByTaxClass[split - 1][cls - 1] += x;
        }
    }
}

// The automatic gratuity is a charge to the guest, not a payment: it adds to what is due, and
// with a tax code above 0 to the taxed sales, as a charge line with no amount of its own does.
void book_gratuity(Engine& e, int split, int cls, int code, double amount) {
    CheckTotalsState& t = e.state.check_totals;
    t.special_lines = 't';
    t.totals.ChargeTotal += amount;
    t.split[split - 1].charge += amount;
    if (code > 0) {
        t.totals.SalesByTaxClass[cls - 1] += amount;
        t.SplitSalesByTaxClass[split - 1][cls - 1] += amount;
    }
}

// Step 4 for line n. Returns false for a modifier line (an incremental pass ends there).
bool book_line(Engine& e, std::int16_t n, std::int16_t caller_line) {
    CheckTotalsState& t = e.state.check_totals;
    char* w = e.state.check.working_line;
    e.state.tables.read(Role::kCheckLines, n, w);
    // This and the two calls below come before the status and void tests, so they happen for lines
    // that book no money too.
    if (w[cl::kLineType] == 'A' && t.check_mode == kMemberMode) std::memcpy(t.member_account, w + 48, 12);
    count_lines_to_send(e, 1, n);
    // A copy is passed because the callee takes a reference; n must still name this line further
    // down.
    std::int16_t noted = n;
    apply_quantity_deal(e, 1, noted);
    bool modifier = w[cl::kLineType] == 'm' && w[cl::kItemClass] != 'm';
    if (w[cl::kStatus] != '1') return !modifier;
    // A voided line books nothing, except that a changed line marked 's' and owned by the current
    // employee is taken off that employee's net sales.
    if (w[cl::kVoid] == 'V') {
        if (w[cl::kMark] == 's' && w[cl::kChanged] == '1' &&
            std::memcmp(w + cl::kOwner, e.state.order.employee_number, 4) == 0)
            t.NetSalesForServer -= field_amount(e, w + cl::kAmount, cl::kAmountLength);
        return !modifier;
    }
    // Other modifiers stop here. One with item digit '9' is booked as a deduction below, though
    // the function still returns false for it.
    if (w[cl::kLineType] == 'm' && w[cl::kItemClass] != 'm' && w[cl::kItem] != '9') return false;
    // A room charge the hotel has not taken pays nothing: the check owes its amount still.
    if (unposted_room_charge(w)) return !modifier;
    int kind = static_cast<unsigned char>(w[cl::kItem]) - '0';
    // A split character outside '1' to '9' counts as split check 1, which keeps the split - 1
    // indexes in range.
    int split = w[cl::kSplit] >= '1' && w[cl::kSplit] <= '9' ? w[cl::kSplit] - '0' : 1;
    // A deduction with a blank in that column has its amount read one column earlier, as nine
    // characters instead of eight.
    bool wide = kind == kDeductionKind && w[cl::kWideAmountBlank] == ' ';
    double amount = wide ? field_amount(e, w + cl::kAmount - 1, 9) : field_amount(e, w + cl::kAmount, 8);
    // The age check receives the caller's argument, which is 0 or below in a full pass, and not n.
    if (e.state.facility.totals.age_check == 1) prompt_age_check(e, caller_line);
    accumulate_discount_groups(e, amount);
    int cls = tax_class(e, w, kind, n);
    int code = cls - 1;
    if (kind > 0 && e.state.facility.totals.member_savings > 0) accumulate_member_savings(e, n, amount);
    if (kind >= 1 && kind <= 8) book_item(e, w, kind, split, cls, amount);
    if (kind == kDeductionKind && gratuity_line(w))
        book_gratuity(e, split, cls, code, amount);
    else if (kind == kDeductionKind)
        book_deduction(e, w, split, cls, code, amount);
    return !modifier;
}

// Every sum that book_line adds to must be reset here, or a full pass would add the check on top
// of its earlier figures.
void clear_accumulators(Engine& e) {
    CheckTotalsState& t = e.state.check_totals;
    t.totals = CheckTotals{};
    for (auto& s : t.split) s = SplitCheckTotals{};
    std::memset(t.SplitSalesByTaxClass, 0, sizeof t.SplitSalesByTaxClass);
    std::memset(t.SplitDiscountByTaxClass, 0, sizeof t.SplitDiscountByTaxClass);
    std::memset(t.SplitClassSales, 0, sizeof t.SplitClassSales);
    std::memset(t.split_item_count, 0, sizeof t.split_item_count);
    std::memset(t.DeductionByType, 0, sizeof t.DeductionByType);
    DiscountGroups& g = e.state.discount_groups;
    std::memset(g.amount, 0, sizeof g.amount);
    std::memset(g.quantity, 0, sizeof g.quantity);
    std::memset(g.tax_code, 0, sizeof g.tax_code);
    t.GroupDiscountTotal = 0;
    std::memset(t.GroupDiscountByTaxClass, 0, sizeof t.GroupDiscountByTaxClass);
    std::memset(t.GroupDiscountBySplit, 0, sizeof t.GroupDiscountBySplit);
    t.ItemCount = t.small_b_count = t.big_b_count = 0;
    t.TenderTotal = t.NetSalesForServer = t.ClassEightTotal = 0;
    t.SavingsAtListPrice = t.CouponSavingsAtListPrice = t.CouponTotal = 0;
    t.MemberModeCount = 0;
    t.HasDeductions = 0;
    t.special_lines = ' ';
    DealState& d = t.deals;
    d.count = d.voided = d.collected = 0;
    d.threshold = kDealThreshold;
    count_lines_to_send(e, 0, 0);
    restart_member_savings(e);
}

// The tax cut to the cent; 0.0005 only absorbs the representation error.
double cut_to_cent(double tax) {
    // The nudge matters where binary fractions fall just short: 0.29 * 100 comes out slightly
    // under 29 and would be cut to 0.28. A true 1.239 still becomes 1.23.
    double cents = tax * 100.0 + (tax < 0 ? -0.0005 : 0.0005);
    return std::trunc(cents) / 100.0;
}

// Consumes the food-stamp credit against a base (credit to the lowest rate numbers first).
void consume_credit(double& base, double& credit) {
    // With a base of 10.00, a credit of 4.00 leaves 6.00 to tax and no credit; a credit of 12.00
    // leaves no base and 2.00 for the next one. A base of zero or less uses no credit.
    if (!(base > 0 && credit > 0)) return;
    if (credit >= base) {
        credit -= base;
        base = 0;
    } else {
        base -= credit;
        credit = 0;
    }
}

// Steps 8 to 12: the food-stamp credit and the tax, per split check or over the whole check.
void compute_tax(Engine& e) {
    CheckTotalsState& t = e.state.check_totals;
    CheckTotals& s = t.totals;
    const TotalsParameters& f = e.state.facility.totals;
    // eligible_sum must already hold the taxed classes, which finish_pass fills just before; index
    // 0 adds the untaxed goods.
    double eligible = s.EligibleByTaxClass[0] + s.eligible_sum();
    double tendered = 0;
    for (int c = 0; c < 5; ++c) tendered += s.FoodStampTenderByTaxClass[c];
    s.FoodStampEligibleDue() = eligible - tendered > 0 ? eligible - tendered : 0;
    // The credit cannot exceed the eligible taxed goods: 20.00 tendered against 12.00 gives 12.00,
    // before the member credit is added.
    double credit = (tendered < s.eligible_sum() ? tendered : s.eligible_sum()) + t.member_tax_credit;
    // Per split check the credit is consumed the same way, split check by split check.
    double split_credit = credit;
    // Taxes are rebuilt from the standing sums on each pass, so an earlier pass's split taxes must
    // go first.
    for (auto& split : t.split) split.tax = 0;
    for (int r = 1; r <= kTaxRates; ++r) {
        double rate = f.TaxRates[r - 1];
        if (!(rate > 0)) continue;
        for (int c = 0; c < kSplits; ++c) {
            // Group discounts by tax class are not kept per split check, so split check 1 bears
            // them all.
            double base = t.SplitSalesByTaxClass[c][r] - t.SplitDiscountByTaxClass[c][r] -
                          (c == 0 ? t.GroupDiscountByTaxClass[r] : 0);
            consume_credit(base, split_credit);
            // Rates are in hundredths of a percent: 825 is 8.25%, which on 10.00 gives 0.825.
            t.split[c].tax += rate / 10000.0 * base;
        }
        double base = s.SalesByTaxClass[r] - s.DiscountByTaxClass[r] - t.GroupDiscountByTaxClass[r];
        consume_credit(base, credit);
        s.TaxTotal += base * rate / 10000.0;
    }
    bool retail = f.retail_mode == 1;
    if (retail) s.TaxTotal = cut_to_cent(s.TaxTotal);
    if (f.whole_check_tax > 0) {
        char text[8];
        round_amount(e, s.TaxTotal, 2, 8, text);
        return;
    }
    // Here the check's tax is the sum of the split taxes after each is brought to cents, so it can
    // differ from the whole-check figure. In retail mode two splits of 0.825 give 0.82 each, 1.64
    // together, where the whole check gives 1.65.
    s.TaxTotal = 0;
    for (int c = 0; c < kSplits; ++c) {
        SplitCheckTotals& split = t.split[c];
        if (split.tax != 0) {
            char text[8];
            if (retail)
                split.tax = cut_to_cent(split.tax);
            else
                round_amount(e, split.tax, 2, 8, text);
        }
        s.TaxTotal += split.tax;
        split.due = split.sub_total + split.tax + split.charge - split.discount - t.GroupDiscountBySplit[c];
    }
}

void show_totals_line(Engine& e) {
    CheckTotalsState& t = e.state.check_totals;
    const CheckTotals& s = t.totals;
    char line[kTotalsLine];
    std::memset(line, ' ', sizeof line);
    get_message_text(e, kSalesCaption, 10, line);
    format_amount_field(e, s.SubTotal - t.GroupDiscountTotal, 2, 8, line + 10);
    get_message_text(e, kTaxCaption, 3, line + 19);
    format_amount_field(e, s.TaxTotal, 2, 7, line + 22);
    // Anything under half a cent, an exactly settled check included, takes the change caption.
    bool change = s.AmountDue < 0.005;
    get_message_text(e, change ? kChangeCaption : kTotalCaption, 6, line + 35);
    // Rounding works on a copy so that AmountDue keeps its full precision.
    double due = s.AmountDue;
    round_amount(e, due, 2, 8, line + 41);
    trim_decimal_zero(e, line + 10, 8);
    trim_decimal_zero(e, line + 22, 7);
    trim_decimal_zero(e, line + 41, 8);
    display_text_line4(e, line, kTotalsLine);
    // On the tender screen a due below zero is the change, which the check's close shows on line 1
    // as the cashier reads it ("Cash CHANGE" and the amount to hand back), not as a negative due.
    const bool change_of_tender = s.AmountDue < 0 && e.state.order.tender_mode == 1;
    if (e.state.display.kept_line1_flag <= 0 && s.AmountDue != 0 && !change_of_tender)
        display_text(e, line + 30, 20);
}

// Steps 5 to 14, after the line loop.
void finish_pass(Engine& e, std::int16_t line) {
    CheckTotalsState& t = e.state.check_totals;
    CheckTotals& s = t.totals;
    s.eligible_sum() = 0;
    for (int c = 1; c <= 4; ++c) s.eligible_sum() += s.EligibleByTaxClass[c];
    if (line <= 0) {
        if (e.state.facility.totals.member_savings > 0) compute_coupon_savings(e, -1);
        s.DiscountTotal += t.member_savings_total;
    }
    // compute_tax adds to TaxTotal, and a single-line pass does not clear the totals, so it has to
    // start from zero here.
    s.TaxTotal = 0;
    // Group discounts come before the tax because compute_tax subtracts them from the taxed base.
    if (e.state.documents.discount_count > 0 && !e.state.discount_groups.off) apply_discount_groups(e);
    compute_tax(e);
    // For example, sales 20.00, tax 1.65, charges 3.00 and discounts 5.00 leave 19.65 due.
    s.AmountDue = s.SubTotal + s.TaxTotal + s.ChargeTotal - s.DiscountTotal - t.GroupDiscountTotal;
    if (e.state.facility.totals.totals_line_off != 1) show_totals_line(e);
}

}  // namespace

void recalculate_check_totals(Engine& e, std::int16_t line) {
    CheckTotalsState& t = e.state.check_totals;
    CheckState& c = e.state.check;
    char saved_account = t.member_account[0];
    std::uint8_t id_seen = 0;
    // This flag byte is read before the lines are booked and written back afterwards, so whatever
    // the pass does to it does not last.
    e.state.tables.read_bytes(Role::kAgeCheckFlags, 0, 1, &id_seen);
    bool incremental = line > 1;
    if (line < 0) t.member_account[0] = '0';
    if (!incremental) clear_accumulators(e);
    bool finish = true;
    if (c.line_count > 0) {
        std::int16_t first = line > 0 ? line : 1;
        std::int16_t last = line > 0 ? line : c.line_count;
        if (last > c.line_count) last = c.line_count;
        for (std::int16_t n = first; n <= last; ++n) {
            bool item = book_line(e, n, line);
            // A single-line pass over a modifier leaves tax, amount due and the totals line as
            // they were. An empty check still finishes, on cleared sums.
            if (line > 0 && !item) finish = false;
        }
    }
    if (finish) finish_pass(e, line);
    e.state.tables.write_bytes(Role::kAgeCheckFlags, 0, 1, &id_seen);
    DisplayTotals& d = t.display;
    d.due = t.totals.AmountDue;
    d.sub_total = t.totals.SubTotal;
    d.tax = t.totals.TaxTotal;
    d.discount = t.totals.DiscountTotal;
    d.charge = t.totals.ChargeTotal;
    // Only the pass that held the account at '0' gives it back; an account a line gave during
    // the pass is kept whole.
    if (line < 0) t.member_account[0] = saved_account;
}

void refresh_check_totals(Engine& e, std::int16_t line) {
    CheckTotalsState& t = e.state.check_totals;
    recalculate_check_totals(e, line);
    t.display.food_stamp_eligible_due = t.totals.FoodStampEligibleDue();
    t.display.eligible_sum = t.totals.eligible_sum();
    t.display.food_stamp_change = t.totals.FoodStampChange;
    std::int16_t rewrote = 0;
    apply_quantity_deal(e, 2, rewrote);
    // Rewritten lines make the sums stale, so the whole check is booked again, once.
    if (rewrote) recalculate_check_totals(e, 0);
    request(e, shell::REQ_GET_SELECTED_LINE);
    std::int16_t limit = e.state.facility.totals.check_limit;
    // The subtotal is cut to whole units before the comparison: with a limit of 100, 100.99 passes
    // and 101.00 gives the notice. A limit of 0 or less turns the test off, and going over it only
    // warns.
    if (limit > 0 && static_cast<long long>(t.totals.SubTotal) > limit) {
        beep_until_clear(e, 3);
        display_text(e, kCheckLimitNotice, 20);
    }
}

}  // namespace pos::engine
