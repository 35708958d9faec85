// The card tender record that the engine exchanges with the window side's card dialogs (and the
// check verification dialog), the debit service fee line an answer may add, and the card refund.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// The window side answers a card dialog request with this when it has no card dialogs; the
// exchange then answers kCardDialogMissing (the card entry runs instead).
inline constexpr std::uint16_t kNoCardDialog = 0xFFFF;
inline constexpr std::int16_t kCardDialogMissing = 2;

// Sends the working card line as a 200-byte record to the card dialog its kind calls for, takes
// the answer back, writes the line, handles the debit fee, refreshes the totals. result 0 done,
// 1 no answer.
void exchange_card_tender_record_run(Engine& e, std::int16_t call_kind, std::int16_t& result);
// The same exchange with the check verification dialog (the amount due at 137, 200 bytes back).
void exchange_check_verify_record(Engine& e, std::int16_t call_kind, std::int16_t& result);
// The *CCr key: the reversal of a written card line, read back from the server's order queue.
void refund_card_transaction_run(Engine& e);

}  // namespace pos::engine
