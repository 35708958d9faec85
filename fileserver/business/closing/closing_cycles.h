// The employee accountability clear of the closing's business files.
//
// The closing reports status 1 for its archive cycle, so the clear does not run after a closing
// (nor the second roll of the fuel counters): it sets bytes 54-55 and 60-138 of every "19" +
// number + "0002" record to NUL, and those are the records the terminal signs the employees on
// with (PIN, class, linked number, card word); nobody could open an order the next day. The
// closing reads the location and file header records it needs itself, while its data base is
// open, before it puts the data base to rest (end_of_day_closing.h).
#pragma once

#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

// Clears bytes 54-55 and 60-138 of every employee accountability record ("19" + a number in
// key columns 3-8 + "0002" in columns 19-22); main records are left as they are. The count
// cleared.
int cycle_employee_accountability(queues::ServerContext& ctx);

}  // namespace pos::biz
