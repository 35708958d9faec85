// The employee's checkout from the sales record in the operator record area: the order lists
// (kinds 1 open, 2 closed), the checkout shown (3) or printed and shown (4).
#include "terminal/engine/labor/checkout_slip.h"

#include <cstdlib>
#include <cstring>

#include "common/records/employee_layout.h"
#include "platform/byte_order.h"
#include "terminal/engine/core/clock_service.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/field_helpers.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/labor/labor_settings.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

namespace er = employee_record;

constexpr std::int16_t kOpenList = 1;
constexpr std::int16_t kClosedList = 2;
constexpr std::int16_t kShown = 3;
constexpr std::int16_t kPrinted = 4;

// The order lists.
constexpr std::int16_t kOrdersMessage = 150;  // "ORDERS"
constexpr std::int16_t kClosedMessage = 154;  // " Closed"
constexpr std::int16_t kOpenMessage = 155;    // " Open"
constexpr int kOrderLine = 70;
constexpr int kOrderNumberAt = 8;
constexpr int kOrderNumberWidth = 6;
constexpr int kHoursAt = 15;
constexpr int kMinutesAt = 18;
constexpr int kColonAt = 17;
constexpr int kSecondColonAt = 69;
constexpr int kNameAt = 21;
constexpr int kNameLength = 8;
constexpr int kStatusAt = 1;
constexpr int kOpenStatusLength = 6;
constexpr int kClosedStatusLength = 7;
// Orders numbered 901 to 999 are listed under the operator's four-digit employee number instead of
// their own.
constexpr int kFirstEmployeeOrder = 901;
constexpr int kLastEmployeeOrder = 999;
// Slot values in this range are transfers: the time sits in the last four digits, so 11745 is a
// transfer at 17:45.
constexpr int kFirstTransfer = 10000;
constexpr int kLastTransfer = 19999;
constexpr char kOrderRule[] = "----------------------------------     ";
// Only the first 20 characters of the rule are listed.
constexpr int kOrderRuleListed = 20;
constexpr int kCountLine = 40;
constexpr int kOpenCountAt = 15;
constexpr int kClosedCountAt = 8;
constexpr int kCountWidth = 6;

// The checkout.
constexpr int kSlipLine = 26;
constexpr int kHeaderEmployeeAt = 1;
constexpr int kHeaderNameAt = 6;
constexpr int kHeaderNameLength = 8;
constexpr int kHeaderHourAt = 14;
constexpr int kHeaderColonAt = 16;
constexpr int kHeaderMinuteAt = 17;
constexpr int kHeaderDateAt = 20;
constexpr int kLongNameLength = 24;
constexpr char kSlipRule[] = "--------------------------";
constexpr char kBreakTitle[] = "-Temp Time slip for BREAK-";
static_assert(sizeof kSlipRule == kSlipLine + 1 && sizeof kBreakTitle == kSlipLine + 1);
constexpr int kSlipAmountAt = 18;
constexpr int kSlipAmountWidth = 8;
// The first of a run of consecutive messages: show_checkout counts up from here, so the order of
// its amounts must match the order of the message texts.
constexpr std::int16_t kCashTenderedMessage = 111;
constexpr std::int16_t kTotalDueMessage = 127;
constexpr std::int16_t kTipsMessage = 129;
constexpr std::int16_t kTimeMessage = 130;
constexpr std::int16_t kUnapprovedCode = 3;
constexpr std::int16_t kManagerLevel = 9;
// With this tip setting the slip has no line for the reported tips.
constexpr std::int16_t kTipsNotReported = 1;
// labelled_line copies the first 18 characters of a label, up to where the amount begins, so no
// label may be shorter than that.
constexpr char kCashMedia[] = "  Cash   Media     ";
constexpr char kChargeMedia[] = "  Charge Media +   ";
constexpr char kMeals[] = "     Meals, Etc -  ";
constexpr char kReceiptsRule[] = "               -----------";
constexpr char kReceipts[] = "         RECEIPTS ";

// The pieces of the last time-record display: (line, column, length).
struct TimePiece {
    int line;
    int at;
    int length;
};
// In printing order: the piece at column 22 of the first line comes before the one at its start.
constexpr TimePiece kTimePieces[] = {{0, 22, 20}, {0, 0, 20}, {1, 0, 20}, {1, 22, 27}};

// The eight charge amounts, outside charges to coupons.
constexpr std::size_t kCharges[] = {er::sales::kOutsideCharges, er::sales::kInsideCharges,
                                    er::sales::kAdjustments,    er::sales::kGiftCertificates,
                                    er::sales::kMiscellaneous,  er::sales::kBanking,
                                    er::sales::kRoomCharges,    er::sales::kCoupons};

std::int32_t sales_amount(const Engine& e, std::size_t at) {
    return platform::get_i32(e.state.orders.employee + at);
}

std::int16_t sales_word(const Engine& e, std::size_t at) {
    return platform::get_i16(e.state.orders.employee + at);
}

// `text` needs no closing zero, but `n` must not exceed kListLine, the size of the blank line it
// is copied into.
void list_text(Engine& e, const char* text, int n) {
    char line[kListLine];
    std::memset(line, ' ', sizeof line);
    std::memcpy(line, text, static_cast<std::size_t>(n));
    add_list_line(e, line, static_cast<std::int16_t>(n));
}

// The order slots, open (kind 1) or closed (kind 2).
void list_orders(Engine& e, std::int16_t kind) {
    const LaborSettings& settings = e.state.labor.settings;
    display_message(e, kOrdersMessage);
    int listed = 0;
    for (int slot = 0; slot < er::sales::kOrderSlotCount; ++slot) {
        // The sign of a slot tells its state: above zero is an open order, below zero a closed
        // one, and zero an empty slot that neither list shows.
        const std::int16_t order = sales_word(e, er::sales::kOrderSlots + 2 * static_cast<std::size_t>(slot));
        const std::int16_t value =
            sales_word(e, er::sales::kOrderValues + 2 * static_cast<std::size_t>(slot));
        const bool open = order > 0;
        if (order == 0 || open != (kind == kOpenList)) continue;
        char line[kOrderLine];
        std::memset(line, ' ', sizeof line);
        const int number = std::abs(static_cast<int>(order));
        // The four digits go to columns 10 to 13, the right end of the six-character number field.
        if (number >= kFirstEmployeeOrder && number <= kLastEmployeeOrder)
            std::memcpy(line + kOrderNumberAt + kOrderNumberWidth - 4, e.state.orders.employee + er::kNumber,
                        4);
        else
            shell::int_to_field(static_cast<std::int16_t>(number), line + kOrderNumberAt, kOrderNumberWidth);
        // Widened to int before the sign is turned, so even the lowest 16-bit value does not
        // overflow. The remainder by 100 on the hours then drops a transfer's leading digit.
        const int v = value < 0 ? -static_cast<int>(value) : value;
        put_digits(line + kHoursAt, (v / 100) % 100, 2);
        put_digits(line + kMinutesAt, v % 100, 2);
        line[kColonAt] = ':';
        line[kSecondColonAt] = ':';
        // When order names are set up, the slot's name takes this place and the word for a
        // transfer is not shown, even if the name is blank.
        if (settings.order_name_count > 0) {
            // A name never set is blank.
            for (int i = 0; i < kNameLength; ++i) {
                const char ch = settings.order_names[slot][i];
                line[kNameAt + i] = ch == '\0' ? ' ' : ch;
            }
        } else if (value >= kFirstTransfer && value <= kLastTransfer)
            std::memcpy(line + kNameAt, "Transfer", kNameLength);
        // The status is at column 1; the seven characters of the closed one end at column 7, right
        // before the order number.
        if (open)
            get_message_text(e, kOpenMessage, kOpenStatusLength, line + kStatusAt);
        else
            get_message_text(e, kClosedMessage, kClosedStatusLength, line + kStatusAt);
        list_text(e, line, kOrderLine);
        ++listed;
    }
    list_text(e, kOrderRule, kOrderRuleListed);
    char count[kCountLine];
    std::memset(count, ' ', sizeof count);
    if (kind == kOpenList) {
        get_message_text(e, kOpenMessage, kOpenStatusLength, count);
        shell::int_to_field(static_cast<std::int16_t>(listed), count + kOpenCountAt, kCountWidth);
    } else {
        get_message_text(e, kClosedMessage, kClosedStatusLength, count);
        shell::int_to_field(static_cast<std::int16_t>(listed), count + kClosedCountAt, kCountWidth);
    }
    list_text(e, count, kCountLine);
}

// The amount in cents / 100 with 2 decimals in the 8 characters at 18, trimmed by the decimal
// mode.
void put_slip_amount(Engine& e, char* line, std::int32_t cents) {
    char field[kSlipAmountWidth];
    format_amount_field(e, cents / 100.0, 2, kSlipAmountWidth, field);
    trim_decimal_zero(e, field, kSlipAmountWidth);
    std::memcpy(line + kSlipAmountAt, field, kSlipAmountWidth);
}

// Sends every line of the amounts to the list and, for kind 4, to the printer as well, so that the
// screen and the paper cannot drift apart.
struct Slip {
    Engine& e;
    bool amounts_printed;  // kind 4

    // A line of the checkout: listed, and printed on kind 4's slip.
    void line(const char* text) {
        list_text(e, text, kSlipLine);
        if (amounts_printed) print_bytes(e, text, kSlipLine);
    }
    void amount_line(std::int16_t message, std::int32_t cents) {
        char text[kSlipLine];
        std::memset(text, ' ', sizeof text);
        // The label is 20 characters long and reaches into the amount's columns, so the amount,
        // which starts at 18, has to be written after it.
        get_message_text(e, message, 20, text);
        put_slip_amount(e, text, cents);
        line(text);
    }
    void labelled_line(const char* label, std::int32_t cents) {
        char text[kSlipLine];
        std::memset(text, ' ', sizeof text);
        std::memcpy(text, label, kSlipAmountAt);
        put_slip_amount(e, text, cents);
        line(text);
    }
    void blank_line() {
        char text[kSlipLine];
        std::memset(text, ' ', sizeof text);
        list_text(e, text, kSlipLine);
        if (amounts_printed) print_blank_line(e);
    }
};

// A blank line and the four pieces of the last time-record display on the slip.
void print_time_lines(Engine& e) {
    print_blank_line(e);
    for (const TimePiece& p : kTimePieces)
        print_bytes(e, e.state.labor.time_lines[p.line] + p.at, static_cast<std::int16_t>(p.length));
}

// Puts the header on the display and the list first, then decides whether the amounts may follow.
// Kind 4 prints its own heading lines before that decision, so even a slip without amounts carries
// the name, the rule and the time lines.
void show_checkout(Engine& e, std::int16_t kind) {
    const std::uint8_t* op = e.state.orders.employee;
    const ClockState& c = e.state.clock;
    const bool printed = kind == kPrinted;
    const bool on_break = e.state.labor.on_break != 0;

    char header[kSlipLine];
    std::memset(header, ' ', sizeof header);
    std::memcpy(header + kHeaderEmployeeAt, op + er::kNumber, 4);
    // Eight characters of the name fill columns 6 to 13 and the hour follows at 14 without a gap.
    // The date's six digits from column 20 end exactly at the 26 of the line.
    std::memcpy(header + kHeaderNameAt, op + er::kShortName, kHeaderNameLength);
    std::memcpy(header + kHeaderHourAt, c.hour, 2);
    header[kHeaderColonAt] = ':';
    std::memcpy(header + kHeaderMinuteAt, c.minute, 2);
    std::memcpy(header + kHeaderDateAt, c.month, 2);
    std::memcpy(header + kHeaderDateAt + 2, c.day, 2);
    std::memcpy(header + kHeaderDateAt + 4, c.year, 2);
    display_text_line4(e, header, kSlipLine);
    list_text(e, header, kSlipLine);

    if (printed) {
        print_blank_line(e);
        print_blank_line(e);
        print_bytes(e, header, kSlipLine);
        if (e.state.labor.settings.terminal_mode > 0)
            print_bytes(e, reinterpret_cast<const char*>(op + er::kLongName), kLongNameLength);
        print_bytes(e, kSlipRule, kSlipLine);
        if (on_break) {
            print_bytes(e, kBreakTitle, kSlipLine);
            print_bytes(e, kSlipRule, kSlipLine);
        }
    }

    // Accountability code 3 withholds the amounts from the operator, unless the employee level in
    // the order state is 9.
    const bool approved = e.state.order.employee_level == kManagerLevel ||
                          platform::get_i16(op + er::kAccountability) != kUnapprovedCode;
    // A slip printed during a break ends with the time lines and has no amounts; the checkout
    // shown on the screen (kind 3) has them even then.
    if (!approved || (printed && on_break)) {
        if (printed) print_time_lines(e);
        return;
    }

    const std::int32_t tendered = sales_amount(e, er::sales::kCashTendered);
    const std::int32_t change = sales_amount(e, er::sales::kChangeGiven);
    const std::int32_t charge_tips = sales_amount(e, er::sales::kChargeTips);
    // The change is added, so it counts against the cash only as a negative amount: 50000 tendered
    // and -12000 change make 38000.
    const std::int32_t net_cash = tendered + change;
    // The rate is in hundredths of a percent and the fraction of a cent is cut off: 250 on tips of
    // 1999 gives 49. The product is formed in 64 bits, since 32 could overflow.
    const std::int32_t fee =
        static_cast<std::int32_t>(static_cast<std::int64_t>(card_fee_rate(e)) * charge_tips / 10000);
    // The charged tips leave the cash and the fee on them comes back: 38000 - 2000 + 50 = 36050.
    const std::int32_t cash_due = net_cash - charge_tips + fee;
    std::int32_t charges[8];
    std::int32_t total_charges = 0;
    // The charges are kept in the order of kCharges, because each is later shown under the next
    // message in turn.
    for (int i = 0; i < 8; ++i) {
        charges[i] = sales_amount(e, kCharges[i]);
        total_charges += charges[i];
    }
    const std::int32_t total_due = cash_due + total_charges;
    const std::int32_t gifts = sales_amount(e, er::sales::kGiftCertificates);

    Slip slip{e, printed};
    // The closing 0 takes message 117, so that the eight charges start at 118.
    const std::int32_t amounts[] = {tendered, change, net_cash, charge_tips, fee, cash_due, 0};
    std::int16_t message = kCashTenderedMessage;
    for (std::int32_t a : amounts) slip.amount_line(message++, a);
    for (std::int32_t a : charges) slip.amount_line(message++, a);
    slip.amount_line(message++, total_charges);
    slip.amount_line(message++, total_due);
    // Seven amounts, eight charges and two totals are 17 lines, so the total due has message 111 +
    // 16 = 127. An amount added or removed above has to keep this count; the sales below rely on
    // it to get message 128.
    static_assert(kCashTenderedMessage + 16 == kTotalDueMessage);
    slip.blank_line();
    slip.labelled_line(kCashMedia, net_cash);
    slip.labelled_line(kChargeMedia, total_charges);
    slip.labelled_line(kMeals, gifts);
    slip.line(kReceiptsRule);
    // The gift certificates are one of the eight charges and are taken out again here: 38000 net
    // cash and 15000 charges with 1000 of gifts give 52000. The charged tips and the fee do not
    // enter, since net_cash is used and not cash_due.
    slip.labelled_line(kReceipts, net_cash + total_charges - gifts);
    slip.blank_line();
    slip.amount_line(message++, sales_amount(e, er::sales::kSales));
    if (tips_reported_setting(e) != kTipsNotReported)
        slip.amount_line(kTipsMessage, sales_amount(e, er::sales::kTipsReported));
    // The printed slip ends with the time lines; the shown checkout gets the text of message 130
    // on the list instead.
    if (printed) {
        print_time_lines(e);
    } else {
        char text[kSlipLine];
        std::memset(text, ' ', sizeof text);
        get_message_text(e, kTimeMessage, 20, text);
        list_text(e, text, kSlipLine);
    }
}

}  // namespace

// Reads the clock first, because the header takes its time and date from the clock state, and
// clears the list so that the new content stands alone. Kinds 1 and 2 list the orders, 3 and 4
// show the checkout; with any other kind the list is left empty.
void print_checkout_slip(Engine& e, std::int16_t kind) {
    std::int16_t ticks = 0;
    clock_service(e, kClockRead, ticks);
    clear_list_view(e);
    pop_display_window(e);
    if (kind == kOpenList || kind == kClosedList) list_orders(e, kind);
    if (kind == kShown || kind == kPrinted) show_checkout(e, kind);
    // The paper is cut after everything is printed, also when show_checkout returned early without
    // the amounts.
    if (kind == kPrinted) cut_receipt_paper(e);
    // The next soft-key selection is sent again, whatever screen it names.
    e.state.soft_keys.current_set = 0;
}

}  // namespace pos::engine
