// The three routes by which an order reaches posting. Each takes the order in whole (every line
// read and checked) before posting_order numbers and writes anything:
//   receive_order_by_message  Type 1 functions 4 and 6: one Transaction frame per line;
//   receive_order_by_blocks   Type 1 function 15: the header and up to eight records a request;
//   rcvtrmf                   Type 1 function 16: the terminal server's spool file.
// The header is in the order header buffer when a route is called. Each returns the number of
// lines taken, or -1 when the order failed (nothing of it is then written).
#pragma once

#include <cstdint>
#include <memory>

#include "fileserver/service/queues/posting_context.h"

namespace pos::queues {

// Waits of the two terminal routes for their next message.
inline constexpr int kMessageWaitMs = 15000;
inline constexpr int kBlockWaitMs = 5000;
inline constexpr std::size_t kTransactionBytes = 134;
// The scratch file of the two terminal routes; its texts name it "t:\trans.tmp".
inline constexpr char kTransTmpPath[] = "C:\\tdrive\\trans.tmp";

// An open spool file "C:\tdrive\trans%02.2d".
struct TransactionSpool {
    std::unique_ptr<platform::RandomFile> file;
};

int receive_order_by_message(ServerContext& ctx, int terminal);
int receive_order_by_blocks(ServerContext& ctx, int terminal);

// Opens the spool of terminal nn and reads its first record (the header) into `buffer`: 1 with
// the spool open, -1 when it cannot be opened, -2 (closed) when the first record is short.
int open_transaction_spool(ServerContext& ctx, int terminal_number, std::uint8_t* buffer, TransactionSpool* spool);
// Closes the spool in all cases.
int rcvtrmf(ServerContext& ctx, TransactionSpool spool, int terminal);

}  // namespace pos::queues
