// The three routes by which an order reaches posting. Each takes the order in whole (every line
// read and checked) before posting_order numbers and writes anything:
//   receive_order_by_message  Type 1 functions 4 and 6: one Transaction frame per line;
//   receive_order_by_blocks   Type 1 function 15: the header and up to eight records a request;
//   rcvtrmf                   Type 1 function 16: the terminal server's spool file.
// The header is in the order header buffer when a route is called. Each returns the number of
// lines taken, or -1 when the order failed (nothing of it is then written).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "fileserver/service/queues/order_queue_fields.h"
#include "fileserver/service/queues/posting_context.h"

namespace pos::queues {

// Waits of the two terminal routes for their next message.
inline constexpr int kMessageWaitMs = 15000;
inline constexpr int kBlockWaitMs = 5000;
inline constexpr std::size_t kTransactionBytes = 134;
// The scratch file of the two terminal routes; its texts name it "t:\trans.tmp".
inline constexpr char kTransTmpPath[] = "C:\\tdrive\\trans.tmp";

// The file server's note in a spool it posts: two records appended after the lines and synced
// before anything of the order is written to ORDER.QUE, left in place until the spool is removed
// once the posting is durable. The mark begins with the fill byte, which no order record does;
// the record after it is the image of the record the posting writes last. A spool whose noted
// record holds that image was posted already, before a crash kept it from being removed.
namespace spool_note {
inline constexpr QueueField kMark{1, 15};
inline constexpr char kMarkText[] = "TKV_FS POSTING ";
inline constexpr QueueField kRecord{16, 5};
}  // namespace spool_note

// A spool "C:\tdrive\trans%02.2d" as read: its header and lines (whole records, the note left
// out), and the note when it holds one.
struct TransactionSpool {
    std::filesystem::path path;
    std::vector<std::uint8_t> records;
    long noted_record = -1;  // -1: no note
    QueueRecord noted_image = {};
    bool is_open() const { return records.size() >= oq::kRecordBytes; }
};

int receive_order_by_message(ServerContext& ctx, int terminal);
int receive_order_by_blocks(ServerContext& ctx, int terminal);

// Reads the spool of terminal nn and its first record (the header) into `buffer`: 1 with the
// spool read, -1 when it cannot be opened, -2 when the first record is short.
int open_transaction_spool(ServerContext& ctx, int terminal_number, std::uint8_t* buffer, TransactionSpool* spool);
// Whether the spool's noted posting is in ORDER.QUE, or in Order1.que when a closing has moved
// that day on since.
bool spool_already_posted(ServerContext& ctx, const TransactionSpool& spool);
bool remove_transaction_spool(ServerContext& ctx, const TransactionSpool& spool);
// Posts the spool; once the posting is durable the spool is removed, so that its card lines do
// not stay on disk and a repeated function 16 finds nothing to post again.
int rcvtrmf(ServerContext& ctx, TransactionSpool spool, int terminal);

}  // namespace pos::queues
