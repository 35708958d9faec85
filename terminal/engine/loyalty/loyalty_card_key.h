// The *Loy key: the loyalty card (swiped or keyed), the loyalty host's account and offers, the
// loyalty line on the check, and the stored-value limit of the customer's funds.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Columns (from 0) of the host's replies that the key reads; the rest is the host's own.
namespace loyalty_reply {
inline constexpr int kCustomer = 21;     // the account's customer number, 8 characters
inline constexpr int kSecondField = 31;  // 8 characters (the start of the customer's name)
inline constexpr int kName = 31;         // "No cus..." when the host has no such customer
inline constexpr int kNameLength = 24;
inline constexpr int kFundsAfter = 50;  // a '$' beyond it is followed by the funds
// The offers follow the account in the same reply.
inline constexpr int kOffers = 200;
inline constexpr int kOffersLength = 200;
// Within the offers: group and count pairs from 0, ended by 'e'; then these fields.
inline constexpr int kOfferCustomer = 180;  // 8 characters
inline constexpr int kOfferAmount = 190;    // 8 characters, taken when its sixth is '.'
}  // namespace loyalty_reply

// The panel's record after the operator's answer: the funds added at the panel.
inline constexpr int kAcceptRecordSize = 135;
inline constexpr int kAddedFunds = 41;  // "%8.2f"

// Panel answers read as keys.
inline constexpr std::uint8_t kLoyaltyAccepted = 1;
inline constexpr std::uint8_t kLoyaltyAcceptedNew = 2;
inline constexpr std::uint8_t kLoyaltyIgnored = 3;

inline constexpr std::int16_t kCustomerQueryFailed = 857;
inline constexpr char kExceededBankFunds[] = "Exceeded Bank Funds ";
inline constexpr std::int16_t kLoyaltyTries = 4;

// mode: the card mode (5 takes the number after the '=' of a swipe). amount: the offers' amount
// (0 none), which the caller books as a loyalty line.
void loyalty_card_key_run(Engine& e, std::int16_t mode, double& amount);

// The swipe dialog. outcome 1: a card is kept (track and name field); 0: cancelled; 2: no reader
// (the no-reader flag is set). key: the dialog's answer.
void read_loyalty_card(Engine& e, std::int16_t& key, std::int16_t& outcome);

// The loyalty line of the customer the host answered for; nothing for a customer the host does
// not know.
void add_loyalty_line(Engine& e);

// Limits the stored-value tender being entered to the customer's funds. result 0 taken, 1
// refused ("Exceeded Bank Funds ").
void check_bank_funds_run(Engine& e, std::int16_t& result);

}  // namespace pos::engine
