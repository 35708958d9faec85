// The frequent-shopper account step at the end of a check: an account whose number begins "888"
// is posted to the card terminal (terminal option 242), and the receipt gets the account's
// purchases, redemptions and balance, or the off-line and decline notices.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// The step (the check room's hook authorize_deposit_account runs it before the receipt's funds
// lines). With the account and the option, a check that has not used the card terminal yet gets
// its posting request ('^' 'F', the account, the check's purchase and its redemptions in cents,
// '^') kept with status 1; a kept request is sent (mode 1) and its answer read as a mode-2 reply;
// a kept reply is read: 'O' off line, 'D' declined (a "5509" account at its positions 30-33 is
// offered a new card), 'R' the balance ('N' at its 5th position: the account does not take
// part). The kept characters are blanked once used.
void authorize_deposit_account_run(Engine& e);

}  // namespace pos::engine
