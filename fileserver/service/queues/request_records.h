// The control records ("Rpt Req ") that command and report requests (function 12) leave in the
// day's ORDER.QUE. Each request of a terminal was a record of its own, so one terminal sending
// requests without pause filled the queue's 64 999 records and every order after was refused.
// The day keeps one record per requesting address and command number instead: the first request
// of the pair appends it, and a later one rewrites it in place with its own time and sub-code,
// at most once a minute (the record's time has minutes only). And no request's record is ever
// written into the room that the day's orders keep at the end of the queue.
//
// Which record holds a pair is found again after a restart and after a closing: the index is
// rebuilt from the queue whenever its header record (creation time and date) says it is another
// file, and a record found changed is looked for again.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "fileserver/service/queues/posting_context.h"

namespace pos::queues {

// The last records of the queue, which requests' control records never take.
inline constexpr long kOrderRoomReserved = 10000;
inline constexpr long kLastRequestRecord = static_cast<long>(oq::kMaxRecord) - kOrderRoomReserved;

class RequestRecords {
public:
    enum class Noted {
        kAppended,   // the pair's first record
        kRewritten,  // the pair's record, with this request's time and sub-code
        kKept,       // the pair's record already tells of a request this minute
        kNoRoom,     // none written: the queue's reserve for orders is reached
        kFailed,     // the queue refused the write
    };

    // Notes a request of `terminal` (two digits kept) for command `number` with `sub`.
    Noted note(ServerContext& ctx, int terminal, long number, long sub);
    // The record that holds the pair, 0 when none (as last seen).
    long record_of(int terminal, long number) const;

private:
    using Pair = std::pair<int, long>;
    void index_queue(ServerContext& ctx);
    bool holds(ServerContext& ctx, long n, const Pair& pair, std::uint8_t* record);

    std::string indexed_;  // the header stamp of the queue the index is of
    std::map<Pair, long> at_;
};

}  // namespace pos::queues
