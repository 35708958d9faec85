// The Paymentech deposit file: two batch header lines, a detail line per qualifying charge
// (credit card with its industry addendum, debit, stored value) and a trailer, framed by STX/ETX
// when the command line asked for it.
#pragma once

#include "batchtools/deposit/batch_run.h"

namespace pos::batch {

// Writes Credit.Dat for the "Paymentech" service. Returns the trailer's sequence number (the
// transactions + 1), or -1 on a failure (the charge file unreadable, the deposit file not written,
// a credit card line needed under an industry code without a layout), and leaves it in
// run.transaction_count.
int CreatePaymentechBatch(BatchRun& run, const WriterEnv& env);

}  // namespace pos::batch
