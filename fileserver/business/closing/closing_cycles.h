// The closing's part that runs with the data base open: the archive cycle of the system files,
// and, after a cycle that reports so, the employee accountability clear and the second roll of
// the fuel counters.
//
// The archive cycle reports status 1, so after a closing neither of the two runs: the clear sets
// bytes 54-55 and 60-138 of every "19" + number + "0002" record to NUL, and those are the
// records the terminal signs the employees on with (PIN, class, linked number, card word);
// nobody could open an order the next day.
#pragma once

#include <cstdint>
#include <functional>

#include "fileserver/business/closing/archive_cycle.h"
#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

// The fuel roll of the counters (report number 91).
using FuelRoll = std::function<void(int report)>;

// Opens POS-R (an index that does not open is tried a few times, logged), takes the cycle's
// settings from "001601" and "001600", runs the archive cycle and closes the data base again.
// Nothing when POS-R.XXX is missing or POS-R does not open. The status the cycle reported.
std::int16_t cycle_employee_and_fuel_files(queues::ServerContext& ctx, ArchiveCycle& cycle, int last_order_number,
                                           const FuelRoll& fuel_roll);

// Clears bytes 54-55 and 60-138 of every employee accountability record ("19" + a number in
// key columns 3-8 + "0002" in columns 19-22); main records are left as they are. The count
// cleared.
int cycle_employee_accountability(queues::ServerContext& ctx);

}  // namespace pos::biz
