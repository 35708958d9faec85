// Sending an order's lines to the terminal that opened it: sndtrm walks the order's chain back
// from the header's last-line pointer and sends every line, newest first, as Transaction
// messages, or writes them to C:\TDRIVE\ORD<tt>.DAT.
#pragma once

#include "fileserver/service/queues/posting_context.h"

namespace pos::queues {

inline constexpr int kSendTries = 50;

// The header is the one in the order header buffer. File flag 1 writes the output file instead
// of sending; archive number 1-9 reads "C:\POS\ORDER%d.QUE" instead of ORDER.QUE. Returns the
// order's line count when the walk ended normally with a line out, else -1.
int sndtrm(ServerContext& ctx, int file_flag, int archive_number);

}  // namespace pos::queues
