// The start-up's check of the day's records in ORDER.QUE (record 1 is settled before it).
// Readers of the queue stop at the first record whose byte 0 is the fill byte 0x1A, so one
// damaged or missing record must neither hide the orders after it nor hand their records to
// later orders. The check
//   - takes back the records of a posting that a crash cut short: lines at the end of the
//     written records that no header's chain covers;
//   - restores a record whose only damage is fill bytes in its link field (the record's own
//     number), and puts a control record in place of any other record that would stop a reader;
//   - fills an empty record among the day's records with a control record;
//   - cuts the chain of a header whose last or first line lies past the day's records or is no
//     line of its order, so that its next lines are never chained to another order's lines (an
//     order closed by an accepted transfer keeps the chain of the lines it handed on).
// Every record it changes is first copied, as found, to ORDERDMG.QUE (synced); a damaged record
// whose copy could not be kept stays as it is. What it did goes to the status view, the trace log
// and the event log.
#pragma once

#include <cstdint>
#include <vector>

#include "fileserver/service/queues/posting_context.h"

namespace pos::queues {

inline constexpr char kOrderQueDamagedName[] = "ORDERDMG.QUE";

// `queue`: ORDER.QUE as read, whole records from record 1, with the queue open for writing. The
// records are mended in the file and in `queue`. Returns the number of the first record after
// the day's records, where the next record is written.
long salvage_order_records(ServerContext& ctx, std::vector<std::uint8_t>& queue);

}  // namespace pos::queues
