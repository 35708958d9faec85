// The frequent-shopper account step at the end of a check: an account whose number begins "888"
// is posted to the card terminal (terminal option 242), and the receipt gets the account's
// purchases, redemptions and balance, or the off-line and decline notices.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// The kept status after the posting request went out: nothing more to do for this check.
inline constexpr std::int16_t kFrequentShopperPosted = 8;

// The step (the check room's hook authorize_deposit_account runs it before the receipt's funds
// lines). With the account and the option, a check that has not used the card terminal yet gets
// its posting request (the account, the check's purchase and its redemptions) kept with status 1;
// a kept request is sent (mode 1), a kept reply read: 'O' off line, 'D' declined (a "5509"
// account at its positions 30-33 is offered a new card), 'R' the balance ('N' at its 5th
// position: the account does not take part). The kept characters are blanked once used.
void authorize_deposit_account_run(Engine& e);

}  // namespace pos::engine
