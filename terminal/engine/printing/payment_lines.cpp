/*
 * Prints the rows of message text and amount that end a check. print_payment_lines works out what
 * is still due and picks the rows for change, balance, conversion and service; compose fills the
 * words line for those with a caption and an amount, and print_payment_line sends it in the size
 * the printer type allows. The words line belongs to the caller, who must have set its first
 * character and the end byte at index 21; the text is rewritten between those two for each row.
 */
#include "terminal/engine/printing/payment_lines.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/field_helpers.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/printing/receipt_print.h"

namespace pos::engine {

namespace {

constexpr std::int16_t kItems = 659;
constexpr std::int16_t kCashChange = 245;
constexpr std::int16_t kBalanceDue = 147;
constexpr std::int16_t kPaidInFull = 149;
constexpr std::int16_t kNoChange = 183;
constexpr std::int16_t kFoodStampChange = 246;
constexpr std::int16_t kConverted = 240;
constexpr std::int16_t kServiceCharges = 892;
constexpr std::int16_t kTotalLine = 288;

// amount with 2 decimals in w characters at column, as the decimal mode shows it.
void put_amount(Engine& e, char* line, int column, double amount, int w) {
    // These 14 bytes are the widest amount possible; the total under the service charges uses all
    // of them.
    char field[14];
    format_amount_field(e, amount, 2, static_cast<std::int16_t>(w), field);
    trim_decimal_zero(e, field, static_cast<std::int16_t>(w));
    std::memcpy(line + column - 1, field, static_cast<std::size_t>(w));
}

// Columns 2-21 of the words line: double size on the printers that have it, else the whole line.
void print_payment_line(Engine& e, const char* words_line) {
    const std::int16_t type = receipt_printer_type(e);
    // Type 11 gets no return to normal size here: it stays in this mode from row to row until
    // print_payment_lines sends ESC '!' 0x01 at its end.
    if (type == 11) {
        const char big[] = {kESC, '!', 0x21};
        print_bytes(e, big, 103);
        print_bytes(e, words_line + 1, 20);
        return;
    }
    if (type >= 13 && type <= 16) {
        const char font = type == 15 ? 0x01 : 0x00;
        // 0x30 joins double height and double width, so 20 characters fill 40 places; bit 0x01
        // keeps type 15 in its second font, both here and in the return to normal.
        const char big[] = {kESC, '!', static_cast<char>(0x30 | font)};
        print_bytes(e, big, 103);
        // Type 14 has a separate mode for its two-byte characters, so FS '!' must enlarge them too
        // and be set back afterwards.
        if (type == 14) {
            const char fs_big[] = {kFS, '!', 0x0C};
            print_bytes(e, fs_big, 103);
        }
        print_bytes(e, words_line + 1, 20);
        const char normal[] = {kESC, '!', font};
        print_bytes(e, normal, 103);
        if (type == 14) {
            const char fs_normal[] = {kFS, '!', 0x00};
            print_bytes(e, fs_normal, 103);
        }
        return;
    }
    print_bytes(e, words_line, 22);
}

// The amount takes indexes 13-20, so caption text past its twelfth character is overwritten.
// Indexes 0 and 21 stay as the caller set them.
void compose(Engine& e, char* words_line, std::int16_t message, double amount) {
    std::memset(words_line + 1, ' ', 20);
    get_message_text(e, message, 20, words_line + 1);
    put_amount(e, words_line, 14, amount, 8);
}

}  // namespace

void print_message_amount_line(Engine& e, std::int16_t message, double amount, char* line, std::int16_t count) {
    // The amount ends at index 38, so line and count must cover at least 39 characters; the
    // receipt passes 40.
    if (message > 0) {
        std::memset(line, ' ', static_cast<std::size_t>(count));
        get_message_text(e, message, 12, line + 14);
        put_amount(e, line, 32, amount, 8);
        if (message == kTotalMessage && e.state.receipt.settings.document_mode != 0 && e.state.order.header[26] < '2') {
            get_message_text(e, kItems, 5, line + 2);
            const int n = e.state.check_totals.ItemCount;
            // Three digits with leading zeros, the last three of the count: 7 prints as 007 and
            // 1234 as 234.
            line[8] = static_cast<char>('0' + n / 100 % 10);
            line[9] = static_cast<char>('0' + n / 10 % 10);
            line[10] = static_cast<char>('0' + n % 10);
        }
    }
    print_bytes(e, line, count);
}

void print_payment_lines(Engine& e, std::int16_t no_tender, char* words_line) {
    const CheckTotals& t = e.state.check_totals.totals;
    const ReceiptState& st = e.state.receipt.state;
    double due = t.AmountDue + st.extra_change;
    // Less than half a cent is left over from binary arithmetic and must not print as change or a
    // balance of 0.00.
    if (due > -0.005 && due < 0.005) due = 0;
    const bool recalled = st.recalled_order != 0;
    const double service = recalled ? 0 : t.ChargeTotal;

    if (due < 0) {
        compose(e, words_line, kCashChange, -due);
        print_payment_line(e, words_line);
    } else if (due > 0) {
        compose(e, words_line, kBalanceDue, due);
        print_payment_line(e, words_line);
    } else if (t.SubTotal > 0) {
        std::memset(words_line + 1, ' ', 20);
        get_message_text(e, no_tender != 0 ? kPaidInFull : kNoChange, 20, words_line + 1);
        print_payment_line(e, words_line);
    }

    bool go_on = true;
    if (t.FoodStampChange != 0) {
        compose(e, words_line, kFoodStampChange, t.FoodStampChange);
        print_payment_line(e, words_line);
    }
    const std::uint32_t rate = e.state.facility.loaded.currency_divisor;
    if (rate > 0) {
        if (due != 0) {
            // The divisor is in hundredths: 10.00 due at 125 converts to 8.00. The sign of due is
            // kept, so change converts to a negative amount.
            compose(e, words_line, kConverted, due / static_cast<double>(rate) * 100.0);
            print_payment_line(e, words_line);
        } else {
            go_on = false;
        }
    }
    // A recalled order has its service set to 0 above and so never gets these two rows.
    if (go_on && !recalled && due != 0 && service != 0) {
        print_blank_line(e);
        std::memset(words_line + 1, ' ', 20);
        get_message_text(e, kServiceCharges, 20, words_line + 1);
        put_amount(e, words_line, 15, service, 7);
        print_payment_line(e, words_line);
        std::memset(words_line + 1, ' ', 20);
        get_message_text(e, kTotalLine, 20, words_line + 1);
        put_amount(e, words_line, 8, due, 14);
        print_payment_line(e, words_line);
    }

    if (receipt_printer_type(e) == 11) {
        const char end[] = {kESC, '!', 0x01};
        print_bytes(e, end, 103);
    } else {
        const char end[] = {words_line[21]};
        print_bytes(e, end, 1);
    }
}

std::int32_t stamps_earned(double x) {
    if (x <= 0) return 0;
    // The cast cuts to whole units before the integer division, which rounds to the nearest five:
    // 2.49 gives 4 / 5 = 0, 2.50 gives 5 / 5 = 1 and 7.50 gives 10 / 5 = 2. The extra 0.001 keeps
    // a half that is stored slightly low from falling short.
    return static_cast<std::int32_t>(x + 2.501) / 5;
}

}  // namespace pos::engine
