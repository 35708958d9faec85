// Posting an order once it has been taken in whole: the order is identified in the order index,
// its new lines are numbered after the last record and chained to the header, the lines and then
// the header are written to ORDER.QUE, and only then is each record posted (kitchen routing,
// item records, the charge queue, table status and totals, fuel, the printed journal).
//
// Nothing is allocated before the order is complete, and a failure while writing takes back the
// records and the index key that the order had taken, so a failed posting leaves nothing that
// the start-up rebuild would stop at or post, and the terminal's resend posts the order once. A
// crash between the writes leaves lines that no header's chain reaches (a new order's header
// was not written, or the header still names its old last line), which the rebuild takes back.
// New lines are chained only to a line of the order's own: a last-line pointer that leads
// elsewhere (a queue cut since) is cut and reported.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "fileserver/service/queues/posting_context.h"

namespace pos::queues {

using OrderLine = std::array<std::uint8_t, oq::kRecordBytes>;

// The queue grows by this many empty records when an order is written past its allocation.
inline constexpr long kQueueGrowthRecords = 1000;

// Told, once the order is numbered and before anything of it is written, which record the
// posting writes last and its image: once that record holds the image the order is in ORDER.QUE
// (the header is written after its lines). False stops the posting with nothing written.
using PostingNote = std::function<bool(long record, const std::uint8_t* image)>;

// What post_taken_order answers when the order needs records past ORDER.QUE's last (64 999):
// nothing of it is written, and no order can be posted until the day is closed.
inline constexpr int kPostingQueueFull = -2;

// Posts the header in the order header buffer with its lines. `from_spool` selects the trace
// lines and the stored-pointer step of rcvtrmf. The number of lines, -1 when the order could not
// be written, or kPostingQueueFull (nothing of it is then kept or posted).
int post_taken_order(ServerContext& ctx, std::vector<OrderLine>& lines, bool from_spool,
                     const PostingNote& note = {});

}  // namespace pos::queues
