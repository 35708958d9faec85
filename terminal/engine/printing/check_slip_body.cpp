// One check's slip: its lines, its totals, its tender lines with their card details, the payment
// lines and the closing lines of a receipt (tip, trailer, cut).
#include <cmath>
#include <cstring>

#include "terminal/engine/printing/amount_in_words.h"
#include "terminal/engine/printing/card_slip_line.h"
#include "terminal/engine/printing/check_slip_account.h"
#include "terminal/engine/printing/check_slips.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/field_helpers.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/printing/payment_lines.h"
#include "terminal/engine/printing/receipt_columns.h"
#include "terminal/engine/printing/receipt_lines.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/printing/suggested_gratuity.h"
#include "terminal/engine/check/check_seams.h"

namespace pos::engine {

namespace slip_body {

// Check-line columns (from 0): the receipt's own, and the slip's besides.
using namespace receipt_columns;
constexpr int kQuantityDigit = 28;
constexpr int kFuelPrice = 50;  // 51-55
constexpr int kOverage = 57;    // 58-69
constexpr int kFuelMark = 62;   // '@'
constexpr int kCardCode = 63;   // 64-69
constexpr int kQuantity = 61;   // 62-65
constexpr int kQuantityField = 60;  // "qqqqq.qq"
constexpr int kCardPoint = 66;
constexpr int kModifierPoint = 74;
constexpr int kPrinted = 78;  // '1': printed by check
constexpr int kFirstAfterCard = 29;  // column 30: a blank after the card field

constexpr std::int16_t kSubtotal = 141;
constexpr std::int16_t kTax = 142;
constexpr std::int16_t kChargedTips = 143;
constexpr std::int16_t kService = 146;
constexpr std::int16_t kRule = 242;
constexpr std::int16_t kLiquor = 680;
constexpr std::int16_t kFood = 681;
constexpr std::int16_t kOther = 682;
constexpr std::int16_t kVoucherMode = 5;
constexpr std::int16_t kNeverMask = 1;
constexpr std::int16_t kAllChecks = 3;
constexpr int kChecks = 9;

bool special(const char* l) {
    return l[kItem] > '8';
}
int kind(const char* l) {
    const char t = l[kType];
    if (t == 'h' || t < '0' || t > '9') return 0;
    return t - '0';
}
bool blank(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ') return false;
    return true;
}
double amount(Engine& e, const char* p, int n = 8) {
    double v = 0;
    parse_real_field(e, p, static_cast<std::int16_t>(n), v);
    return v;
}
void put(Engine& e, char* at, double v, int w = 8) {
    char field[14];
    format_amount_field(e, v, 2, static_cast<std::int16_t>(w), field);
    trim_decimal_zero(e, field, static_cast<std::int16_t>(w));
    std::memcpy(at, field, static_cast<std::size_t>(w));
}

struct Slip {
    Engine& e;
    std::int16_t code;
    char digit;                  // the current check's digit
    bool vouchers;               // card lines are listed and the voucher mode is 5: no body lines
    double total = 0;            // subtotal + tax + service less the tender lines of pass 1
    std::int16_t no_tender = 1;  // no tender of kind 3 or more among the tender lines

    bool of_this_check(const char* l) const { return code == kAllChecks || l[kSplit] == digit; }
};

void header_if_pending(Engine& e) {
    if (e.state.receipt.state.header_pending != 0) print_check_header(e);
}

// 2 to 99 of the line's quantity, else 0.
int slip_quantity(const char* l) {
    int q = 0;
    if (l[kPoint] == '.') {
        for (int i = 0; i < 4; ++i)
            if (l[kQuantity + i] >= '0' && l[kQuantity + i] <= '9') q = q * 10 + (l[kQuantity + i] - '0');
    } else if (l[kQuantityDigit] >= '0' && l[kQuantityDigit] <= '9') {
        q = l[kQuantityDigit] - '0';
    }
    return q >= 2 && q <= 99 ? q : 0;
}

// A modifier line the way the check slip lays it out; false: the line is not printed.
bool compose_modifier(Slip& s, const char* l, char* buf, bool& done) {
    Engine& e = s.e;
    const ReceiptSettings& set = e.state.receipt.settings;
    done = false;
    if (set.dollar_text > 0 && std::memchr(l + kText46, '$', 20) != nullptr) {
        if (!compose_receipt_body(e, l, buf, false)) return false;
        std::memset(buf + 3, ' ', 8);
        std::memcpy(buf + 11, l + kText46, 20);
        done = true;
        return true;
    }
    if (set.description_mode > 2) {
        std::memset(buf, ' ', 80);
        std::memcpy(buf + 7, l + kText46, 24);
        if (e.state.orders.reopen_state > 0) std::memset(buf + 26, ' ', 5);
        if (l[kMark45] == 'm') std::memcpy(buf + 31, l + kAmount, 8);
        done = true;
        return true;
    }
    if (l[kModifierPoint] != '.' && set.description_mode == 2) return false;
    return true;
}

// Step 3 for one body line.
void print_body_line(Slip& s, std::int16_t n, char* l) {
    Engine& e = s.e;
    ReceiptState& st = e.state.receipt.state;
    if (st.print_by_check != 0) {
        if (l[kPrinted] == '1') return;
        l[kPrinted] = '1';
        e.state.tables.write(Role::kCheckLines, n, l);
        s.code = kAllChecks;
    }
    if (!s.of_this_check(l)) return;
    char buf[80];
    std::memset(buf, ' ', sizeof buf);
    // A quantity that is no whole count (a weight, "1.25#") prints at its price ("1.25#@ 7.99"):
    // the slip's count in columns 1-2 cannot show it, and the text left from another line (or
    // none, at the close of a check entered earlier) would print the line without its price.
    st.quantity_present = 0;
    if (l[kPoint] == '.') {
        const double q = amount(e, l + kQuantityField);
        if (std::lround(q * 100.0) % 100 != 0) format_quantity_at_price(e, l + kSplit);
    }
    bool done = false;
    if (l[kType] == 'm') {
        if (!compose_modifier(s, l, buf, done)) return;
    }
    // A modifier left to here prints as an ordinary line, with its own text: the long description
    // its columns 123-126 name is its item's, which only a line of blank type prints.
    if (!done && !compose_receipt_body(e, l, buf, false)) return;
    if (st.print_by_check != 0) std::memset(buf + 31, ' ', 8);
    if (const int q = slip_quantity(l); q != 0) {
        buf[0] = q >= 10 ? static_cast<char>('0' + q / 10) : ' ';
        buf[1] = static_cast<char>('0' + q % 10);
    }
    header_if_pending(e);
    if (l[kType] == 'S') {
        std::memcpy(buf + 3, l + kText46, 24);
        if (std::memcmp(l + kAmount, l + kCardText, 8) != 0) std::memcpy(buf + 26, l + 84, 6);
    }
    const bool fuel = l[kFuelMark] == '@';
    if (fuel) {
        put(e, buf + 31, amount(e, l + kFuelPrice, 5));
        std::memcpy(buf + 27, l + kMark45, 4);
    }
    if (s.vouchers) return;
    if (!blank(buf, 40)) print_bytes(e, buf, 40);
    if (fuel) {
        char over[40];
        std::memcpy(over, "      Overage  nnoz @ &d.dd    $$$$$.$$ ", 40);
        std::memcpy(over + 15, l + kOverage, 12);
        put(e, over + 31, amount(e, l + kAmount) - amount(e, l + kFuelPrice, 5));
        print_bytes(e, over, 40);
    } else if (!blank(buf + 40, 40)) {
        print_bytes(e, buf + 40, 40);
    }
}

void print_debit_details(Slip& s, double line_amount) {
    Engine& e = s.e;
    const SlipCardDetails& d = e.state.receipt.state.card_details;
    char line[40];
    std::memcpy(line, "   Ref#00000000  Trace#00000000         ", 40);
    std::memcpy(line + 7, d.debit_reference, 8);
    std::memcpy(line + 23, d.trace_number, 8);
    print_bytes(e, line, 40);
    const double fee = amount(e, d.fee);
    const char* captions[] = {"      Charges  ", "      Cash Back", "      Fee      "};
    const double values[] = {line_amount - fee, amount(e, d.cash_back), fee};
    for (int i = 0; i < 3; ++i) {
        std::memset(line, ' ', sizeof line);
        std::memcpy(line, captions[i], 15);
        put(e, line + 15, values[i]);
        print_bytes(e, line, 23);
    }
}

void print_gift_details(Slip& s, const char* l) {
    Engine& e = s.e;
    const SlipCardDetails& d = e.state.receipt.state.card_details;
    for (int i = 0; i < d.gift_count && i < SlipCardDetails::kGiftEntries; ++i) {
        if (std::memcmp(d.gift_keys[i], l + kCardText, 8) != 0) continue;
        char line[40];
        std::memcpy(line, "   Ref#00000000  Trace#00000000         ", 40);
        std::memcpy(line + 23, d.gift_references[i][0], 8);
        std::memcpy(line + 7, d.gift_references[i][1], 8);
        print_bytes(e, line, 40);
        std::memcpy(line, "   Authurization Code    000000         ", 40);
        std::memcpy(line + 25, l + kCardCode, 6);
        print_bytes(e, line, 40);
        return;
    }
}

// Step 5: one tender line of a pass with what its line type adds.
void print_slip_tender(Slip& s, const char* l) {
    Engine& e = s.e;
    char line[40];
    compose_slip_tender_line(e, l, line);
    const char type = l[kType];
    if (type == '4' || type == '6') {
        if (l[kFlag] == 'd') print_debit_details(s, s.total);
        if (l[kCardPoint] != '.') {
            // Only the amount's characters move, and never nearer than a blank after the card
            // field (columns 13-28): its leading blanks would cover the number's last digits.
            char moved[8];
            std::memcpy(moved, line + 31, 8);
            std::memset(line + 31, ' ', 8);
            int first = 0;
            while (first < 8 && moved[first] == ' ') ++first;
            int at = 27 + first < kFirstAfterCard ? kFirstAfterCard : 27 + first;
            for (int i = first; i < 8; ++i) line[at++] = moved[i];
        }
        print_bytes(e, line, 40);
        char detail[40];
        std::memset(detail, ' ', sizeof detail);
        // Columns 103-106 hold a card's expiry, card data that no copy shows; a gift line keeps
        // the gift card request's value there, on the first copy (every copy when never masked).
        const ReceiptPrint& r = e.state.receipt;
        if (l[kFlag] == 'g' && (r.state.copy_kind <= 1 || r.settings.masking_mode == kNeverMask))
            std::memcpy(detail + 16, l + kCardTail, 4);
        std::memcpy(detail + 21, l + 61, 8);
        std::memcpy(detail + 9, l + kCardText, 6);
        print_bytes(e, detail, 40);
    } else {
        if (type == '5') {
            std::memcpy(line, l + kDescription, 25);
            line[8] = ' ';
        }
        if (l[kCardPoint] == '.') std::memcpy(line + 25, l + 63, 6);
        print_bytes(e, line, 40);
        const SlipCardDetails& d = e.state.receipt.state.card_details;
        if (type == '5' && !blank(d.account_text, 16)) {
            char account[40];
            std::memset(account, ' ', sizeof account);
            std::memcpy(account + 12, d.account_text, 16);
            print_bytes(e, account, 40);
        }
    }
    if (l[kFlag] == 'g') print_gift_details(s, l);
}

// Pass 1 (kinds 1 and 2) or pass 2 (the other special items) over the check's lines.
void print_pass(Slip& s, int pass) {
    Engine& e = s.e;
    char* l = e.state.check.working_line;
    for (std::int16_t n = 1; n <= e.state.check.line_count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, l);
        if (!special(l) || !s.of_this_check(l)) continue;
        // A voided tender paid nothing; the gratuity is a charge, in the service line above.
        if (l[kState] == 'V' || gratuity_line(l)) continue;
        const int k = kind(l);
        if ((k == 1 || k == 2) != (pass == 1)) continue;
        print_slip_tender(s, l);
        const double value = amount(e, l + kAmount);
        // (The balance the passes also keep feeds a payments line that the slip does not print.)
        if (pass == 1) {
            s.total -= value;
        } else {
            note_card_line_for_slip(e, n);
            if (k >= 3) s.no_tender = 0;
        }
    }
}

// The check's five totals (all nine checks' for code 3) in place of the whole check's.
void take_check_totals(Slip& s) {
    CheckTotalsState& ts = s.e.state.check_totals;
    CheckTotals& t = ts.totals;
    for (int c = 0; c < kChecks; ++c) {
        if (s.code != kAllChecks && c != s.digit - '1') continue;
        const SplitCheckTotals& x = ts.split[c];
        t.SubTotal += x.sub_total;
        t.TaxTotal += x.tax;
        t.DiscountTotal += x.discount;
        t.AmountDue += x.due;
        t.ChargeTotal += x.charge;
    }
}

void print_totals_and_tenders(Slip& s) {
    Engine& e = s.e;
    const CheckTotals& t = e.state.check_totals.totals;
    const ReceiptSettings& set = e.state.receipt.settings;
    take_check_totals(s);
    header_if_pending(e);
    char line[40];
    print_message_amount_line(e, kSubtotal, t.SubTotal, line, 40);
    s.total = t.SubTotal + t.TaxTotal + t.ChargeTotal;
    print_pass(s, 1);
    print_message_amount_line(e, kTax, t.TaxTotal, line, 40);
    if (t.ChargeTotal != 0)
        print_message_amount_line(e, set.document_mode != 0 ? kService : kChargedTips, t.ChargeTotal, line,
                                  40);
    print_message_amount_line(e, kTotalMessage, s.total, line, 40);
    print_blank_line(e);
    char words[kWordsLineSize];
    print_amount_in_words(e, t.SubTotal + t.TaxTotal + t.ChargeTotal, words);
    print_pass(s, 2);
}

// Step 6: the payment lines, the gratuity, the liquor and food breakdown and the closing lines.
void print_slip_closing(Slip& s) {
    Engine& e = s.e;
    CheckTotalsState& ts = e.state.check_totals;
    CheckTotals& t = ts.totals;
    print_message_line(e, kRule, 40);
    if (t.AmountDue * t.AmountDue < 0.00009) t.AmountDue = 0;
    char words_line[kPaymentWordsLine];
    std::memset(words_line, ' ', sizeof words_line);
    words_line[0] = kSO;
    words_line[21] = receipt_end_byte(receipt_printer_type(e));
    print_payment_lines(e, s.no_tender, words_line);
    print_suggested_gratuity(e);
    const int c = s.digit - '1';
    if (e.state.receipt.settings.breakdown != 1 && c >= 0 && c < kChecks && ts.split_item_count[c] > 0) {
        const double liquor = ts.SplitClassSales[c][0];
        const double food = ts.SplitClassSales[c][1];
        char line[40];
        print_message_amount_line(e, kLiquor, liquor, line, 40);
        print_message_amount_line(e, kFood, food, line, 40);
        print_message_amount_line(e, kOther, s.total - liquor - food, line, 40);
    }
    compute_coupon_savings(e, 1);
    print_savings_section(e, 3, 0);
    print_tip_and_total_lines(e);
}

}  // namespace slip_body

void print_check_slip_body(Engine& e, std::int16_t code) {
    namespace sb = slip_body;
    ReceiptPrint& r = e.state.receipt;
    ReceiptState& st = r.state;
    CheckState& check = e.state.check;
    // The slip works on the check's own totals; the whole check's are the tender's and stay.
    const CheckTotals whole = e.state.check_totals.totals;
    char working[sizeof check.working_line];
    std::memcpy(working, check.working_line, sizeof working);

    // A receipt routine: the trailer and the header's receipt templates go with print mode 2.
    r.settings.print_mode = 2;
    sb::Slip s{e, code, st.check_digit, st.slip_count > 0 && r.settings.voucher_mode == sb::kVoucherMode};
    CheckTotals& t = e.state.check_totals.totals;
    t.SubTotal = t.TaxTotal = t.DiscountTotal = t.AmountDue = t.ChargeTotal = 0;
    bool has_special = false;
    char* l = check.working_line;
    for (std::int16_t n = 1; n <= check.line_count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, l);
        if (sb::special(l)) {
            if (s.of_this_check(l) && l[sb::kState] != 'V') has_special = true;
            continue;
        }
        if (l[sb::kState] == 'V' || l[sb::kMark45] == '^') continue;
        sb::print_body_line(s, n, l);
    }
    st.quantity_present = 0;
    if (st.print_by_check == 1) {
        cut_receipt_paper(e);
    } else {
        if (has_special) sb::print_totals_and_tenders(s);
        sb::print_slip_closing(s);
        st.header_pending = 1;
    }
    e.state.check_totals.totals = whole;
    std::memcpy(check.working_line, working, sizeof working);
}

}  // namespace pos::engine
