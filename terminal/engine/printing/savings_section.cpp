#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/field_helpers.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/printing/payment_lines.h"
#include "terminal/engine/printing/receipt_print.h"

namespace pos::engine {

namespace {

constexpr std::int16_t kSavingsLine = 466;
constexpr std::int16_t kQuantityAtUnit = 468;
constexpr std::int16_t kMemberHeading = 463;
constexpr std::int16_t kSavingsTotal = 477;
constexpr std::int16_t kHashes = 479;
constexpr std::int16_t kNetTotal = 481;
constexpr std::int16_t kMemberSavings = 475;
constexpr std::int16_t kCouponLines = 660;
constexpr std::int16_t kDiscountSavings = 662;
constexpr std::int16_t kTotalWord = 600;
constexpr std::int16_t kStamps = 485;
constexpr char kSavingsTemplate[] = "### Coupon    S A V I N G S $$$$$.$$ ###";

// column counts from 1: column 32 with the usual width of 8 fills bytes 31 to 38 and leaves byte
// 39 free for a sign.
void amount_at(Engine& e, char* line, int column, double amount, int w = 8) {
    char field[14];
    format_amount_field(e, amount, 2, static_cast<std::int16_t>(w), field);
    trim_decimal_zero(e, field, static_cast<std::int16_t>(w));
    std::memcpy(line + column - 1, field, static_cast<std::size_t>(w));
}

double line_amount(Engine& e, const char* l) {
    double v = 0;
    parse_real_field(e, l + 69, 8, v);
    return v;
}

void store_savings_line(Engine& e, const char* l, double amount) {
    ReceiptState& st = e.state.receipt.state;
    char line[40];
    get_message_text(e, kSavingsLine, 40, line);
    std::memcpy(line + 1, l + 36, 8);
    std::memcpy(line + 10, l + 82, 8);
    double quantity = 0;
    parse_real_field(e, l + 60, 8, quantity);
    // A zero quantity counts as 1, which also protects the division below.
    if (quantity == 0) quantity = 1;
    double unit = amount / quantity;
    // A negative saving prints as a positive amount with '+' in the last column: -3.00 for a
    // quantity of 2 gives a unit price of 1.50 and an amount of 3.00.
    if (amount < 0) {
        line[39] = '+';
        unit = -unit;
    }
    if (amount == 0) unit = 0;
    amount_at(e, line, 32, unit * quantity);
    char work[19];
    get_message_text(e, kQuantityAtUnit, 19, work);
    char q[8];
    format_amount_field(e, quantity, 2, 8, q);
    // A whole quantity loses its decimals and moves to the right edge: "    2.00" becomes "
    // 2".
    if (std::memcmp(q + 5, ".00", 3) == 0) {
        std::memmove(q + 3, q, 5);
        std::memset(q, ' ', 3);
    }
    std::memcpy(work, q, 8);
    char u[8];
    format_amount_field(e, unit, 2, 8, u);
    int first = 0;
    while (first < 8 && u[first] == ' ') ++first;
    std::memset(work + 11, ' ', 8);
    std::memcpy(work + 11, u + first, static_cast<std::size_t>(8 - first));
    // Takes the last 5 characters of the quantity, 3 of the message's own, and the first 6 of the
    // left-aligned price. Quantity 2 at 1.50 gives "    2", those 3 characters, then "1.50  ".
    std::memcpy(line + 18, work + 3, 14);
    // A full table drops the print line only. note_line has already added the amount, so the
    // printed total still includes it.
    if (st.savings_count < table_role(Role::kSavingsLines).count)
        e.state.tables.write(Role::kSavingsLines, ++st.savings_count, line);
}

void note_line(Engine& e, std::int16_t line_number) {
    ReceiptState& st = e.state.receipt.state;
    if (line_number == 1) {
        st.savings_count = 0;
        st.coupon_line_total = 0;
        st.coupon_savings = 0;
        st.discount_savings = 0;
    }
    const char* l = e.state.check.working_line;
    if (l[79] == 'h' || l[29] == 'V' || l[8] != '1') return;
    const double amount = line_amount(e, l);
    // Subtracted, so a line of -0.50 raises the total by 0.50.
    if (l[79] == 'c') st.coupon_line_total -= amount;
    if (l[79] == 'A') {
        std::memcpy(st.member_number, l + 48, 12);
        st.member_flag = 1;
    }
    if (l[29] == 'M') {
        st.coupon_savings += amount;
        store_savings_line(e, l, amount);
    }
}

void print_member_savings(Engine& e) {
    ReceiptState& st = e.state.receipt.state;
    if (st.savings_count <= 0) return;
    const CheckTotals& t = e.state.check_totals.totals;
    char line[40];
    get_message_text(e, kMemberHeading, 40, line);
    std::memcpy(line + 28, st.member_number + 2, 10);
    print_bytes(e, line, 40);
    for (int n = 1; n <= st.savings_count; ++n) {
        e.state.tables.read(Role::kSavingsLines, n, line);
        print_bytes(e, line, 40);
    }
    get_message_text(e, kSavingsTotal, 40, line);
    amount_at(e, line, 32, st.coupon_savings);
    print_bytes(e, line, 40);
    print_message_line(e, kHashes, 40);
    get_message_text(e, kNetTotal, 40, line);
    // For example, a subtotal of 20.00, tax of 1.50, no charge, coupon savings of 3.00 and no last
    // tender give 18.50.
    amount_at(e, line, 32, t.SubTotal + t.TaxTotal + t.ChargeTotal - st.coupon_savings - st.last_tender);
    print_bytes(e, line, 40);
    print_blank_line(e);
}

void print_savings_totals(Engine& e) {
    ReceiptState& st = e.state.receipt.state;
    const CheckTotals& t = e.state.check_totals.totals;
    // The discount savings are the check's saving at list price that the totals pass keeps: what
    // the level discounts took off the list prices of the lines.
    st.discount_savings = e.state.check_totals.SavingsAtListPrice;
    char line[40];
    if (st.coupon_savings > 0) {
        get_message_text(e, kMemberSavings, 40, line);
        amount_at(e, line, 29, st.coupon_savings);
        print_bytes(e, line, 40);
    }
    auto templated = [&](std::int16_t message, int column, int n, double amount) {
        std::memcpy(line, kSavingsTemplate, 40);
        // The caption overwrites the template in place. 25 characters from column 4 end at byte
        // 27, just before the amount, which starts at byte 28.
        get_message_text(e, message, static_cast<std::int16_t>(n), line + column - 1);
        amount_at(e, line, 29, amount);
        print_bytes(e, line, 40);
    };
    if (st.coupon_line_total != 0) templated(kCouponLines, 4, 25, st.coupon_line_total);
    if (st.discount_savings != 0) templated(kDiscountSavings, 4, 25, st.discount_savings);
    // The sum line depends on the coupon savings alone: with nothing but discount savings, their
    // own line is printed without a sum.
    if (st.coupon_savings != 0) {
        const double sum = st.coupon_savings + st.coupon_line_total + st.discount_savings;
        if (e.state.receipt.settings.alternate_mark != 0)
            templated(kTotalWord, 4, 5, sum);
        else
            templated(kTotalWord, 5, 6, sum);
    }
    print_blank_line(e);
    if (e.state.receipt.settings.stamps_option != 1) return;
    // Stamps are earned on what remains after coupon and discount savings; when nothing remains,
    // no stamp line is printed.
    const double x = t.SubTotal - st.coupon_savings - st.discount_savings;
    if (x <= 0) return;
    const std::int32_t stamps = stamps_earned(x);
    if (stamps < 1) return;
    get_message_text(e, kStamps, 40, line);
    // Three digits with leading zeros: 42 prints as 042, and of a larger number only the last
    // three digits appear.
    line[31] = static_cast<char>('0' + stamps / 100 % 10);
    line[32] = static_cast<char>('0' + stamps / 10 % 10);
    line[33] = static_cast<char>('0' + stamps % 10);
    print_bytes(e, line, 40);
    print_blank_line(e);
}

}  // namespace

void print_savings_section(Engine& e, std::int16_t code, std::int16_t line_number) {
    if (e.state.functions.reprint_word != 1) return;
    if (code == 1) note_line(e, line_number);
    if (code == 2) print_member_savings(e);
    if (code == 3) print_savings_totals(e);
}

}  // namespace pos::engine
