// The total and tender screen: the balance, the tender keys and amounts, the checks of an amount
// against the balance and the tender's allowance, the tender line, the change and the closing of
// the check; with the small helpers the screen and the order-open screen share.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Status of tender_payment.
inline constexpr std::uint16_t kTenderLeftOpen = 0;
inline constexpr std::uint16_t kTenderClosed = 2;

// Messages of the tender screen.
namespace tender_message {
inline constexpr std::int16_t kNotAcceptable = 35;
inline constexpr std::int16_t kNoCode = 36;
inline constexpr std::int16_t kExcess = 44;
inline constexpr std::int16_t kMultipleChecks = 45;
inline constexpr std::int16_t kRestricted = 68;
inline constexpr std::int16_t kBeverages = 69;
inline constexpr std::int16_t kBalanceDue = 147;
inline constexpr std::int16_t kCashCode = 158;
inline constexpr std::int16_t kNoCashWithCard = 164;
inline constexpr std::int16_t kReversals = 186;
inline constexpr std::int16_t kManager = 235;
inline constexpr std::int16_t kCashChange = 245;
inline constexpr std::int16_t kFoodStampChange = 246;
inline constexpr std::int16_t kExcessChange = 310;
inline constexpr std::int16_t kLocalCredit = 324;
inline constexpr std::int16_t kManagerRequired = 402;
inline constexpr std::int16_t kAuthorizationActive = 407;
inline constexpr std::int16_t kAmount = 592;
inline constexpr std::int16_t kNoOpenCredit = 641;
inline constexpr std::int16_t kCashOnly = 858;
inline constexpr std::int16_t kCreditLimit = 869;
}  // namespace tender_message

// The tender screen's key codes.
namespace tender_key {
inline constexpr std::uint8_t kCash = 7;
inline constexpr std::uint8_t kSettle = 8;
inline constexpr std::uint8_t kCardA = 4;
inline constexpr std::uint8_t kCardB = 5;
inline constexpr std::uint8_t kClear = 20;
inline constexpr std::uint8_t kTotal = 18;
inline constexpr std::uint8_t kEnter = 13;
}  // namespace tender_key


// result 0 ok, 1 over the tender's allowance, 2 over the charge account's credit limit.
inline constexpr std::int16_t kWithinLimits = 0;
inline constexpr std::int16_t kOverAllowance = 1;
inline constexpr std::int16_t kOverCreditLimit = 2;
void check_tender_limits(Engine& e, double amount, std::int16_t& result);

// The checks of step 8 for the tender in e.state.tender.entry: 0 when `amount` may be written,
// else the message that refuses it. A food-stamp tender above the eligible balance by more than
// 0.99 keeps the whole dollars of the excess as food-stamp change and counts for the rest.
std::int16_t check_tender_amount(Engine& e, double& amount);

// The balance the current tender pays against: the check's amount due (subtotal + tax + second
// due - paid), a magnitude below half a cent counting as 0.
double tender_balance(const Engine& e);
// The balance a tender pays against: on an order of split checks the current check's (its due
// less its card lines still waiting for their amount and tip; when it owes nothing the next check
// that owes becomes the current one), else tender_balance.
double current_check_balance(Engine& e);

// The check's eleven category amounts into the day's running cent totals (only while a check is
// open and the close flag is not '1').
void add_check_to_day_totals(Engine& e);
// Lines of a charge media ("93", kind '8') take the current mark character; the totals are
// refreshed when any changed.
void mark_charge_media_lines(Engine& e);
// With a total and the notice option on: the configured server message, its 4-character reply
// into the order header.
void send_tender_notice(Engine& e);
// result 1 when a drive-up order 1-899 was chosen: 3 digits at offset 3 of the order field.
void choose_drive_up_order(Engine& e, char* order_field, std::int16_t& result);
// Block 1-3 of the tender texts (memory table 10 from 24000, 26400, 28000) into the buffer,
// unless the screen is silent; false when nothing was copied.
bool load_tender_text_block(Engine& e, std::int16_t block, char* buffer);

// The closing of the check once it is paid: the pending credits, the drawer, the slips, the
// customer display text, the open-order list, the day totals and the change. status := 2.
void close_tendered_check(Engine& e, std::uint16_t& status);

// Once per check before it closes: the pending item credits become negative lines.
void post_pending_credit_lines(Engine& e);

// The routines the engine's seams of the same names call (the seams of the rooms that call them).
namespace tender {
// status 0: left without closing the check; 2: the check was closed.
void tender_payment(Engine& e, std::uint16_t& status);
// After every written line: the prepay tender line of a fuel prepay item.
void add_prepay_line(Engine& e);
// The recently entered item keys: the next panel slot (3-22, wrapping to 3), and the entry's
// code kept in the list (at most 40).
void next_item_key_slot(Engine& e);
void store_item_key_entry(Engine& e, std::int16_t mode);
}  // namespace tender

}  // namespace pos::engine
