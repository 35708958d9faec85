/*
 * Turns check lines into receipt rows and pole text, and prints the block that closes the check.
 * print_receipt_line passes the working line to compose_body, which fills two 40-character rows in
 * one buffer, then prints them and adds the amount to the running sums. Codes 0 and 4 go to
 * print_closing_block instead, which compares those sums with the check's totals and lists the
 * tenders. In document mode the body goes to the pole first and often no further. quantity_present
 * and quantity_text carry a quantity between calls, so a step that does not want it must clear the
 * flag.
 */
#include "terminal/engine/printing/receipt_lines.h"

#include <cstring>

#include "terminal/engine/printing/amount_in_words.h"
#include "terminal/engine/printing/card_slip_line.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/field_helpers.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/printing/payment_lines.h"
#include "terminal/engine/core/pole_display.h"
#include "terminal/engine/printing/receipt_columns.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/check/check_seams.h"

namespace pos::engine {

namespace {

// Check-line columns (from 0).
namespace col {
using namespace receipt_columns;
constexpr int kStatus = 8;
constexpr int kHouse = 27;
constexpr int kTape = 48;
constexpr int kQuantity = 60;
constexpr int kBeforeAt = 68;
constexpr int kTaxMark = 77;
constexpr int kReturn = 105;
constexpr int kRefund = 106;
constexpr int kLongDescription = 122;
}  // namespace col

constexpr std::int16_t kReturnWord = 293;
constexpr std::int16_t kRefundWord = 294;
constexpr std::int16_t kVoidWord = 295;
constexpr std::int16_t kReturnTape = 608;
constexpr std::int16_t kRentalTape = 609;
constexpr std::int16_t kBalanceForward = 226;
constexpr std::int16_t kSubtotal = 141;
constexpr std::int16_t kTax = 142;
constexpr std::int16_t kService = 146;
constexpr std::int16_t kPayments = 145;
constexpr std::int16_t kRule = 242;
// The messages from here on are for the pole in alternate-mark mode; the paper keeps 293-295.
constexpr std::int16_t kPoleReturn = 895;
constexpr std::int16_t kPoleRefund = 896;
constexpr std::int16_t kPoleVoid = 897;
constexpr std::int16_t kPoleMember = 853;
constexpr std::int16_t kPoleCard = 899;

// The first character of the item number decides, by character order: anything above '8' is
// special.
bool special_item(const char* l) { return l[col::kItem] > '8'; }
bool blank(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ') return false;
    return true;
}
// A letter and '0' both give 0. The closing block takes kinds 1 and 2 off before the total and
// counts kinds from 3 up as payments.
int kind_of(const char* l) {
    const char t = l[col::kType];
    if (t == 'h' || t < '0' || t > '9') return 0;
    return t - '0';
}

double amount_of(Engine& e, const char* l) {
    double v = 0;
    parse_real_field(e, l + col::kAmount, 8, v);
    return v;
}

// at is the address itself, not a column, and exactly w characters are written there without an
// ending zero; w must fit the 14-byte field.
void put_amount(Engine& e, char* at, double amount, int w = 8) {
    char field[14];
    format_amount_field(e, amount, 2, static_cast<std::int16_t>(w), field);
    trim_decimal_zero(e, field, static_cast<std::int16_t>(w));
    std::memcpy(at, field, static_cast<std::size_t>(w));
}

// compose_body calls this after its early returns, so a line it refuses does not bring the header
// out.
void header_if_pending(Engine& e) {
    if (e.state.receipt.state.header_pending != 0) print_check_header(e);
}

// Twelve characters from buf + 3 end just before buf + 15, where the quantity and the return,
// refund and void words go.
int description_width(const char* l) {
    const char t = l[col::kType];
    if (t == 'G' || t == 'c' || t == 'R' || t == 'T' || t == 't' || l[col::kHouse] == 'h') return 12;
    return 8;
}

// Body steps 4-7 into the 80-character buffer. false: the line is not printed at all.
bool compose_body(Engine& e, const char* l, char* buf, bool document) {
    ReceiptPrint& r = e.state.receipt;
    const ReceiptSettings& s = r.settings;
    // One buffer holds both rows: 0-39 the first, 40-79 the second. Later steps write over earlier
    // ones, so their order decides what shows.
    std::memset(buf, ' ', 80);
    char* second = buf + 40;
    if (l[col::kTaxMark] > '0') buf[0] = 't';
    if (s.food_stamp_mark != 0 && l[col::kState] != 'e') buf[1] = 'f';
    if (s.alternate_mark != 0) {
        // Index 74 is where the point of an amount with two decimals stands in the field at 69-76;
        // a 'U' line without it has no such amount and is left out.
        if ((l[col::kMark45] == 'U' && l[74] != '.') || l[col::kFlag] == 'i') return false;
        const char m = l[col::kTaxMark];
        // This replaces the 't' set above: in this mode column 1 shows '#', '@' or nothing.
        buf[0] = m == '2' ? '#' : m == '3' ? '@' : ' ';
    }
    if (l[col::kFlag] > '0' && l[col::kFlag] <= '9') buf[39] = 'd';
    const char type = l[col::kType];
    // A quantity left by an earlier line must not show on a line of type 'm'.
    if (type == 'm') r.state.quantity_present = 0;
    if (type == 'F') std::memcpy(buf + 11, l + col::kText46, 20);
    if (type == 'R' && l[48] == '0' && l[49] == '2') r.state.quantity_present = 0;
    if (type == 'T' || type == 't') {
        // The digits only mark places: the message takes 1-8 and the line's own number 18-29,
        // leaving "Tape #" between them.
        std::memcpy(second, " 12345678  Tape # 123456789012", 30);
        std::memcpy(second + 18, l + col::kTape, 12);
        get_message_text(e, type == 'T' ? kReturnTape : kRentalTape, 8, second + 1);
    } else if (type != 'F' && type != 'm' && type != 'R') {
        // Types 'T', 't', 'F', 'm' and 'R' do not come through here, so they are composed even
        // when their item number is a special one.
        if (special_item(l)) return false;
        if (l[col::kState] == 'V' || col::void_digit(l) == '1') get_message_text(e, kVoidWord, 8, second + 1);
    }
    if (type == 'w') std::memcpy(buf + 18, l + col::kText46, 12);
    bool first_line_empty = false;
    if (s.description_mode < 2) {
        std::memcpy(buf + 11, l + col::kMark45, 20);
        std::memcpy(second + 11, l + 64, 5);
    }
    if (s.description_mode > 2 && r.state.quantity_present == 0 && type == 'm') {
        // A quantity of exactly 1.00 needs no second row. If the description is blank as well, the
        // first row gets neither text nor amount.
        if (std::memcmp(l + col::kQuantity + 3, " 1.00", 5) != 0) std::memcpy(second + 7, l + col::kMark45, 25);
        if (blank(l + col::kDescription, 8)) first_line_empty = true;
    }
    if (!first_line_empty) {
        char text[24];
        std::memset(text, ' ', sizeof text);
        int n = 0;
        std::int32_t record = 0;
        if (type == ' ' && l[col::kLongDescription] >= '0' && l[col::kLongDescription] <= '9')
            parse_integer_field(record, l + col::kLongDescription, 4);
        char item[85];
        if (record > 0) {
            e.state.tables.read(Role::kItems, record, item);
            // The record must still carry the line's own item number; otherwise n stays 0 and the
            // line's short description is used.
            if (!blank(item, 24) && std::memcmp(item + 24, l + col::kItem, 5) == 0) {
                std::memcpy(text, item, 24);
                n = 24;
            }
        }
        if (n == 0) {
            n = description_width(l);
            std::memcpy(text, l + col::kDescription, static_cast<std::size_t>(n));
            if (l[col::kHouse] == 'h') buf[39] = 'A';
            if (type == 'd') buf[39] = 'D';
        }
        std::memcpy(buf + 3, text, static_cast<std::size_t>(n));
        put_amount(e, buf + 31, amount_of(e, l));
    }
    // The flag is cleared first because format_quantity_at_price returns without touching it when
    // there is nothing to show; a quantity of the line before would otherwise stay. It expects the
    // address of column 27, hence the offset.
    if (col::has_void_digit(l)) {
        r.state.quantity_present = 0;
        format_quantity_at_price(e, l + col::kSplit);
    }
    // The text is right-aligned in 19 characters, so skipping 3 keeps its end, the price, and
    // fills 15-30 up to the amount. It covers a long description from its 13th character on.
    if (r.state.quantity_present != 0) std::memcpy(buf + 15, r.state.quantity_text + 3, 16);
    if (!document) header_if_pending(e);
    if (l[col::kReturn] == 'R') get_message_text(e, kReturnWord, 8, buf + 15);
    if (l[col::kRefund] == 'R') get_message_text(e, kRefundWord, 8, buf + 15);
    // Return, refund and void share one place, and the last one written wins, so void comes after
    // the others.
    if (col::has_void_digit(l) || l[col::kState] == 'V') get_message_text(e, kVoidWord, 8, buf + 15);
    if (col::has_void_digit(l)) buf[39] = '-';
    if (type == 'A') std::memcpy(buf + 15, l + 50, 10);
    // The blanking also removes the marks in columns 1-2 and any quantity or word set above; with
    // flag 'c' the text at 20 goes too and the 24 characters at 3 replace it.
    if (type == 'c') {
        std::memset(buf, ' ', 20);
        std::memcpy(buf + 20, l + col::kDescription, 12);
        if (l[col::kFlag] == 'c') {
            std::memset(buf, ' ', 32);
            std::memcpy(buf + 3, l + col::kText46, 24);
        }
    }
    if (type == 'C') {
        std::memcpy(buf + 20, l + col::kCardText, 8);
        std::memcpy(buf + 28, l + col::kCardTail, 4);
    }
    return true;
}

// A special item as a tender line: its sign reversed in column 40.
void print_tender_line(Engine& e, const char* l) {
    const ReceiptSettings& s = e.state.receipt.settings;
    char buf[40];
    std::memset(buf, ' ', sizeof buf);
    // Item numbers that begin with 91 show the text at 45 in alternate-mark mode, and the
    // description otherwise.
    const bool media = l[col::kItem] == '9' && l[col::kItem + 1] == '1';
    std::memcpy(buf + 3, l + (s.alternate_mark != 0 && media ? col::kText46 : col::kDescription), 8);
    if (l[col::kType] == 'c') std::memcpy(buf + 3, l + col::kDescription, 12);
    if (l[col::kType] == 'C') {
        std::memcpy(buf + 11, l + col::kCardText, 8);
        std::memcpy(buf + 19, l + col::kCardTail, 4);
    }
    put_amount(e, buf + 31, amount_of(e, l));
    const char type = l[col::kType];
    if ((type == '6' || type == '4' || l[col::kFlag] == 'g') && !blank(l + col::kText46, 9))
        format_card_slip_line(e, buf);
    // The two tests below write over the card text placed at 11-22, so they have to follow it.
    if (l[59] == '#') std::memcpy(buf + 17, l + 55, 14);
    if (std::memcmp(l + 53, "Doc", 3) == 0) std::memcpy(buf + 12, l + 53, 16);
    bool negative = false;
    // The minus is taken out of the amount and the opposite sign goes to column 40: 20.00 prints
    // with '-' since it lowers what is due, and -20.00 prints as 20.00 with '+'.
    for (int i = 31; i < 39; ++i)
        if (buf[i] == '-') {
            buf[i] = ' ';
            negative = true;
        }
    buf[39] = negative ? '+' : '-';
    print_bytes(e, buf, 40);
    // The digit at 44, from 1 to 5, is the number of empty frames printed under the line.
    if (type == 'b' && l[col::kMark45] >= '1' && l[col::kMark45] <= '5') {
        for (int i = 0; i < l[col::kMark45] - '0'; ++i) print_bytes(e, "  [                                    ]", 40);
    }
}

void print_closing_block(Engine& e, std::int16_t code) {
    ReceiptPrint& r = e.state.receipt;
    CheckTotals& t = e.state.check_totals.totals;
    header_if_pending(e);
    const double service = t.ChargeTotal;
    double total = t.SubTotal + t.TaxTotal + service + r.state.house_sum;
    const double base = t.SubTotal + r.state.house_sum;
    char line[40];
    // What the totals hold beyond the lines printed on this receipt: with a subtotal of 30.00 and
    // 12.00 printed, 18.00 is brought forward. The square makes the test work for both signs, and
    // 0.0001 stands for one cent.
    const double forward = base - r.state.printed_sum;
    if (forward * forward >= 0.0001) print_message_amount_line(e, kBalanceForward, forward, line, 40);
    // The two differ when there is tax or service; without them the total row alone is enough.
    if (base != total) print_message_amount_line(e, kSubtotal, base, line, 40);

    double due = t.AmountDue;
    int tender_lines = 0;
    char saved[128];
    // Both passes read the check lines into the working line, where print_savings_section looks
    // for them, so the caller's line is kept here and put back after the second pass.
    std::memcpy(saved, e.state.check.working_line, sizeof saved);
    char* l = e.state.check.working_line;
    const std::int16_t count = e.state.check.line_count;
    for (std::int16_t n = 1; n <= count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, l);
        print_savings_section(e, 1, n);
        // Tenders of kind 1 and 2 print before the tax and total rows and lower both total and
        // due, so the total row already shows the check without them.
        if (special_item(l) && l[col::kStatus] == '1' && l[col::kState] != 'V' &&
            (kind_of(l) == 1 || kind_of(l) == 2)) {
            print_tender_line(e, l);
            ++tender_lines;
            total -= amount_of(e, l);
            due -= amount_of(e, l);
        }
        note_slip_item_line(e, n);
    }
    if (t.TaxTotal != 0) print_message_amount_line(e, kTax, t.TaxTotal, line, 40);
    if (service != 0) print_message_amount_line(e, kService, service, line, 40);
    if (total != 0) print_message_amount_line(e, kTotalMessage, total, line, 40);
    print_blank_line(e);
    char words[kWordsLineSize];
    print_amount_in_words(e, t.SubTotal + t.TaxTotal, words);
    // While a reprint prints the savings from the 'M' lines, the promotions are only computed.
    const bool duplicate = e.state.functions.reprint_word == 1;
    compute_coupon_savings(e, duplicate ? -1 : 0);
    print_savings_section(e, 2, 0);

    // Starts at 1 and drops to 0 at the first payment of kind 3 or more; print_payment_lines then
    // chooses between its two texts for a check with nothing due.
    std::int16_t no_tender = 1;
    for (std::int16_t n = 1; n <= count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, l);
        if (!special_item(l) || l[col::kStatus] != '1' || l[col::kState] == 'V') continue;
        const int kind = kind_of(l);
        if (kind == 1 || kind == 2) continue;
        // The gratuity is a charge, in the service line above, not a payment.
        if (gratuity_line(l)) continue;
        note_card_line_for_slip(e, n);
        if (kind >= 3) no_tender = 0;
        // These lines are not printed, but the test comes after the two steps above, so they still
        // count as payments and are noted for the slip.
        if (l[col::kState] == 'M' || l[col::kHouse] == 'h') continue;
        print_tender_line(e, l);
        ++tender_lines;
    }
    std::memcpy(e.state.check.working_line, saved, sizeof saved);

    char payments[40];
    std::memset(payments, ' ', sizeof payments);
    get_message_text(e, kPayments, 17, payments + 14);
    payments[39] = '-';
    const double balance = due + r.state.house_sum - r.state.coupon_savings;
    put_amount(e, payments + 31, balance);
    // With a single tender line the sum of payments would tell nothing new.
    if (tender_lines > 1 && r.settings.alternate_mark == 0 && balance != 0) print_bytes(e, payments, 40);
    print_message_line(e, kRule, 40);
    // Anything under about 0.0095 either way is cleared in the engine's totals themselves, before
    // print_payment_lines reads them.
    if (t.AmountDue * t.AmountDue < 0.00009) t.AmountDue = 0;
    char words_line[kPaymentWordsLine];
    std::memset(words_line, ' ', sizeof words_line);
    // print_payment_lines rewrites only the text between these two bytes, so they are set once for
    // all its rows.
    words_line[0] = kSO;
    words_line[21] = receipt_end_byte(receipt_printer_type(e));
    print_payment_lines(e, no_tender, words_line);
    compute_coupon_savings(e, duplicate ? -1 : 1);
    print_savings_section(e, 3, 0);
    print_tip_and_total_lines(e);
    (void)code;
}

// In alternate-mark mode the pole shows its own words for the line just printed.
void compose_alternate_pole_text(Engine& e, const char* l, char* buf) {
    const char type = l[col::kType];
    if (l[col::kReturn] == 'R') get_message_text(e, kPoleReturn, 8, buf + 15);
    if (l[col::kRefund] == 'R') get_message_text(e, kPoleRefund, 8, buf + 15);
    if (col::has_void_digit(l) || l[col::kState] == 'V') get_message_text(e, kPoleVoid, 8, buf + 15);
    if (type == 'A') {
        // The 40-character message replaces the whole row, so the line's own fields are laid in
        // after it.
        get_message_text(e, kPoleMember, 40, buf);
        std::memcpy(buf + 26, l + 50, 10);
    }
    if (type == 'C') {
        get_message_text(e, kPoleCard, 40, buf);
        std::memcpy(buf + 32, l + col::kAmount, 8);
        std::memcpy(buf + 20, l + col::kCardText, 8);
        std::memcpy(buf + 28, l + col::kCardTail, 4);
    }
}

}  // namespace

bool compose_receipt_body(Engine& e, const char* l, char* buf, bool document) {
    return compose_body(e, l, buf, document);
}

void format_quantity_at_price(Engine& e, const char* line) {
    // The pointer must lie inside a whole check line: fields on both sides of column 27 are read
    // from here.
    const char* l = line - col::kSplit;  // the caller passes the address of column 27
    ReceiptState& st = e.state.receipt.state;
    if (l[col::kPoint] != '.') return;
    double quantity = 0;
    parse_real_field(e, l + col::kQuantity, 8, quantity);
    // Outside document mode, a quantity of 0 or 1 adds nothing to the amount. In document mode it
    // is shown, and a quantity of 0 gets a unit price of 0 instead of a division by zero.
    if (e.state.receipt.settings.document_mode == 0 && (quantity == 0 || quantity == 1)) return;
    // The unit price is derived and not read: 3 for 7.50 gives 2.50.
    const double unit = quantity != 0 ? amount_of(e, l) / quantity : 0;
    char text[24];
    std::memset(text, ' ', sizeof text);
    format_amount_field(e, quantity, 2, 7, text);
    // Whole quantities lose their decimals: 3.00 shows as 3, while 1.50 stays.
    if (std::memcmp(text + 4, ".00", 3) == 0) std::memset(text + 4, ' ', 3);
    text[7] = l[col::kBeforeAt];
    text[8] = '@';
    put_amount(e, text + 9, unit, 12);
    compress_blanks(text, 21);
    int end = 21;
    while (end > 0 && text[end - 1] == ' ') --end;
    int start = text[0] == ' ' ? 1 : 0;
    // Longer text keeps its first 19 characters; shorter text is moved to the right end of the
    // field.
    const int n = end - start > 19 ? 19 : end - start;
    std::memset(st.quantity_text, ' ', 19);
    std::memcpy(st.quantity_text + 19 - n, text + start, static_cast<std::size_t>(n));
    st.quantity_present = 1;
}

void show_document_line(Engine& e, std::int16_t code) {
    const char* l = e.state.check.working_line;
    if (l[col::kFlag] == 'L') return;
    e.state.receipt.settings.print_mode = 2;
    e.state.receipt.state.check_digit = '1';
    if (code < 1 || code == 4) return;
    if (l[col::kState] == 'V' || (special_item(l) && !col::has_void_digit(l))) return;
    char buf[80];
    // With document true the check header is not printed, so this path writes to the pole alone.
    if (!compose_body(e, l, buf, true)) return;
    show_pole_display(e, 1, buf);
}

void print_receipt_line(Engine& e, std::int16_t code) {
    ReceiptPrint& r = e.state.receipt;
    // These three are set before the first return, so they hold even after a call that prints
    // nothing.
    r.state.last_tender = 0;
    r.settings.print_mode = 2;
    r.state.check_digit = '1';
    if (r.state.receipt_state != 1 && r.settings.document_mode == 0) return;
    if (r.settings.document_mode != 0) {
        show_document_line(e, code);
        // In document mode the paper gets the line only for a gift request or a recall; otherwise
        // the pole text was all.
        if (r.state.gift_request == 0 && r.state.recall_kind <= 0) return;
    }
    if (code == 0 || code == 4) {
        print_closing_block(e, code);
        return;
    }
    const char* l = e.state.check.working_line;
    if (r.state.receipt_state == 2 && special_item(l)) return;
    if (l[col::kMark45] == '^' || l[col::kState] == 'V') return;
    if (special_item(l) && !col::has_void_digit(l)) return;
    // On a reprint the member line supplies the member number, taken before the composition can
    // refuse the line.
    if (l[col::kType] == 'A' && e.state.functions.reprint_word != 0) std::memcpy(r.state.member_number, l + col::kTape, 12);
    char buf[80];
    if (!compose_body(e, l, buf, false)) return;
    // 39 and not 40: a mark in the last column alone does not make a row. A row left out adds
    // nothing to the sums either.
    if (!blank(buf, 39)) {
        print_bytes(e, buf, 40);
        if (r.settings.alternate_mark != 0) compose_alternate_pole_text(e, l, buf);
        show_pole_display(e, 1, buf);
        double amount = amount_of(e, l);
        if (col::has_void_digit(l)) amount = -amount;
        // A house line goes into both sums. The closing block adds house_sum to the subtotal
        // before it subtracts printed_sum, so the line cancels out of the amount brought forward.
        if (l[col::kType] == 'h') r.state.house_sum += amount;
        if (l[col::kState] != 'V') r.state.printed_sum += amount;
    }
    if (!blank(buf + 40, 40)) print_bytes(e, buf + 40, 40);
}

}  // namespace pos::engine
