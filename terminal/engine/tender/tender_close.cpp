// The closing of a paid check: the pending credits, the drawer and the slips, the customer
// display's text, the order closed in its operator's list and in its header, the day totals,
// the charge media marks, and the change shown to the operator and the guest.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "terminal/engine/core/card_tender_lines.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/pole_display.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/server/server_seams.h"
#include "terminal/engine/tender/tender_screen.h"
#include "terminal/engine/tender/tender_seams.h"

namespace pos::engine {

namespace {

namespace tm = tender_message;

constexpr std::int16_t kCloseOpenOrder = 2;
constexpr std::int16_t kOpenDrawer = 1;
constexpr std::int16_t kPoleBothLines = 1;
constexpr std::int16_t kCustomerMirrorCheckType = 4;
constexpr int kDisplayText = 40;
constexpr int kMessageText = 20;
constexpr int kAmountAt = 12;  // "Cash CHANGE 12345678": the amount's 8 places
constexpr double kCent = 0.005;
constexpr std::int16_t kLoyaltyCloseKinds[] = {10, 7, 8, 9};

void amount_text(double v, char* text8) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%8.2f", std::fabs(v) < kCent ? 0.0 : v);
    std::memcpy(text8, buffer, 8);
}

std::int16_t now_hhmm(Engine& e) {
    std::tm t = e.clock.local_time();
    return static_cast<std::int16_t>(t.tm_hour * 100 + t.tm_min);
}

// The order closed in its header, with its amounts and its closing time, so that the server
// posts its totals and takes it off the open orders when the lines go.
void close_header(Engine& e, double change) {
    char* h = e.state.order.header;
    const CheckTotals& t = e.state.check_totals.totals;
    const std::int16_t now = now_hhmm(e);
    update_server_open_orders(e, kCloseOpenOrder, h + oq::kOrderNumber.at, now);
    e.state.orders.operator_record_due = true;
    h[oq::kHdrClosed] = '1';
    h[oq::kHdrChanged] = '1';
    amount_text(t.SubTotal, h + oq::kHdrSales.at);
    amount_text(t.TaxTotal, h + oq::kHdrTax.at);
    amount_text(change, h + oq::kHdrExtra.at);
    put_digits(h + oq::kHdrClosedTime.at, now, 4);
}

// "Cash CHANGE 12345678" (or the food-stamp one) with the amount, on line 1 and for the guest.
// The cash change stays on line 1 until the operator's next key or touch, with the totals on
// line 4, while the terminal goes back to its sign-on.
void change_text(Engine& e, std::int16_t message, double change, char* text) {
    std::memset(text, ' ', kDisplayText);
    get_message_text(e, message, kMessageText, text);
    amount_text(change, text + kAmountAt);
}

void show_change(Engine& e, std::int16_t message, double change, double paid) {
    char text[kDisplayText];
    change_text(e, message, change, text);
    if (message == tm::kCashChange) {
        hold_line1_until_next_key(e, text, kMessageText);
    } else {
        display_text(e, text, kMessageText);
    }
    std::memcpy(text + kMessageText, "Paid", 4);
    amount_text(paid, text + kMessageText + kAmountAt);
    show_pole_display(e, kPoleBothLines, text);
    compose_customer_display_text(e, kPoleBothLines, text);
}

// A room charge the hotel never took, left on a check that other tenders paid, charged no one:
// it closes as a void, so that nothing counts it as money received.
void void_unposted_room_charges(Engine& e) {
    char line[CheckLine::kSize];
    for (std::int16_t n = 1; n <= e.state.check.line_count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, line);
        if (line[CheckLine::kStatus] != '1' || !unposted_room_charge(line)) continue;
        line[CheckLine::kVoid] = 'V';
        line[CheckLine::kChanged] = '1';
        e.state.tables.write(Role::kCheckLines, n, line);
    }
}

}  // namespace

void close_tendered_check(Engine& e, std::uint16_t& status) {
    TenderState& t = e.state.tender;
    void_unposted_room_charges(e);
    post_pending_credit_lines(e);
    std::int16_t out = 0;
    if (t.settings.drawer_at_settlement == 1) open_cash_drawer(e, kOpenDrawer, out);
    // Printing is on while both of the terminal's printing switches are (the print services'
    // own test); a replayed check prints whatever they say.
    const bool printing_on = e.state.terminal.print_switches[0] > 0 && e.state.terminal.print_switches[1] > 0;
    // The cashier hands the change back as soon as the cash is taken: line 1 shows it before the
    // slips, which a slow printer may take a while over.
    if (const double early = -tender_balance(e); early > 0) {
        char text[kDisplayText];
        change_text(e, tm::kCashChange, early, text);
        hold_line1_until_next_key(e, text, kMessageText);
    }
    if (printing_on || e.state.writer.replay) print_check_slips(e);
    char text[kDisplayText];
    std::memset(text, '.', sizeof text);
    std::memcpy(text, "  ", 2);
    std::memcpy(text + 2, e.state.order.header + oq::kOrderNumber.at, 6);
    std::memcpy(text + 8, " Tender ", 8);
    std::memcpy(text + kDisplayText - 2, "  ", 2);
    if (e.state.writer.check_type == kCustomerMirrorCheckType)
        request_text(e, shell::REQ_CUSTOMER_DISPLAY_OPEN, text, sizeof text);
    const CheckTotals& totals = e.state.check_totals.totals;
    const double balance = tender_balance(e);
    const double change = balance < 0 ? -balance : 0.0;
    update_client_account(e);
    close_header(e, change);
    add_check_to_day_totals(e);
    mark_charge_media_lines(e);
    status = kTenderClosed;
    const double paid = totals.DiscountTotal;
    if (change > 0) {
        show_change(e, tm::kCashChange, change, paid);
        open_cash_drawer(e, kOpenDrawer, out);
    }
    // The loyalty host hears of the check: its items, coupons, charge media and stored-value lines.
    for (const std::int16_t kind : kLoyaltyCloseKinds) {
        std::int16_t reply = 0;
        send_loyalty_message(e, kind, reply);
    }
    // The customer and the funds were this check's: the next check has none until its *Loy.
    e.state.loyalty = LoyaltyState{};
    if (t.entry.food_stamp_change > 0) show_change(e, tm::kFoodStampChange, t.entry.food_stamp_change, paid);
    t.pending_credits = 0;
    t.credits_posted = 0;
}

}  // namespace pos::engine
