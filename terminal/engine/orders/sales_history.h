// The operator's sales history: the day's amounts, order counts and order list in the operator's
// own record (the sales record held in the operator record area), which the checkout slip, the
// checkout record and the tip allocation read.
#pragma once

namespace pos::engine {

struct Engine;

// Posts the finished order into the history and writes the record back when it changed. The
// history belongs to one date: an operator who is not on the clock starts a new history on the
// first order of another date, which keeps only that order (an operator on the clock starts one
// at the clock-in after a day that ended). The order's amounts themselves are added by the send.
void post_sales_history_run(Engine& e);

}  // namespace pos::engine
