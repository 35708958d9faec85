// Two item-level services of the order: the automatic gratuity line priced from the subtotal, and
// selling or redeeming a gift card through the window side's gift card dialog.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Outcomes of gift_card_request.
inline constexpr std::int16_t kGiftNothing = 0;
inline constexpr std::int16_t kGiftCancelled = 4;
inline constexpr std::int16_t kGiftDone = 11;

// The gift card request and its answer, as the dialog reads and writes them.
namespace gift_request {
inline constexpr int kSize = 50;
inline constexpr int kReplySize = 200;
inline constexpr int kLineCount = 0;  // 2 digits
inline constexpr int kOrder = 3;      // 6
inline constexpr int kOperator = 10;  // 4
inline constexpr int kAmount = 15;    // 8
inline constexpr int kKind = 24;      // the caller's mode digit, '2' for item 97392
inline constexpr int kAnswerKind = 9; // 'b' balance, 'g' gift card
inline constexpr int kStoredFirst = 56;
inline constexpr int kAmounts = 64;   // three of 8
inline constexpr int kStoredSecond = 88;
inline constexpr int kResponse = 98;  // 2 digits; 78 declined
inline constexpr int kCardMode = 110; // '1' or '2'
inline constexpr int kValue = 112;    // 4
}  // namespace gift_request

namespace tender {
// Mode 0 adds the gratuity line to an empty order; a mode above 0 prices it (percent 1-50 of the
// subtotal). Nothing unless the gratuity percent is above 5.
void add_gratuity_line(Engine& e, std::int16_t mode);
// Mode 1 for a gift card item in item entry (items 97391 and 97392 only), mode 0 for the gift
// card key. status 0 nothing, 4 cancelled, 11 done.
void gift_card_request(Engine& e, std::int16_t mode, std::int16_t& status);
}  // namespace tender

}  // namespace pos::engine
