// What the loyalty key keeps between its steps and for the check: the customer the loyalty host
// answered for, the funds the host gave, the host's last reply, and the discount lists that the
// key clears and the host messages empty.
#pragma once

#include <cstdint>

namespace pos::engine {

inline constexpr int kLoyaltyListEntries = 100;
inline constexpr int kLoyaltyReplyMax = 400;
inline constexpr int kLoyaltyTrack = 40;
inline constexpr int kLoyaltyNumber = 8;

struct LoyaltyState {
    // The card as read: the track and the name between '%' and '?', and a keyed number. Wiped
    // once the customer number is taken from them.
    char track[kLoyaltyTrack] = {};
    char card_name[kLoyaltyTrack] = {};
    char keyed[kLoyaltyNumber] = {};
    std::int16_t no_reader = 0;  // 1 once the swipe dialog said there is no reader
    // The customer number as the host messages carry it (right-justified, a leading '0' blank).
    char customer[kLoyaltyNumber] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    char second_field[kLoyaltyNumber] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    // The customer's stored value: the account's funds and the funds added on the panel.
    std::int16_t has_funds = 0;
    double funds = 0;
    double second_funds = 0;
    // The host's last reply (the account, then the offers from kLoyaltyOfferAt on).
    char reply[kLoyaltyReplyMax] = {};
    std::int16_t reply_length = 0;
    // The coupon list, the discount list and the pending discount list.
    std::int16_t coupons[kLoyaltyListEntries] = {};
    std::int16_t discounts[kLoyaltyListEntries] = {};
    std::int16_t pending[kLoyaltyListEntries] = {};
};

}  // namespace pos::engine
