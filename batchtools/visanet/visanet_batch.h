// The VisaNet deposit file: header, parameter, one detail record per qualifying charge (the
// processor's answer found in the exchange journal where there is one) and trailer, "K1.Z" lines.
#pragma once

#include "batchtools/deposit/batch_run.h"

namespace pos::batch {

// Writes Credit.Dat for the "VISA Net" service. Returns the transaction count (-1 on a failure: the
// charge file unreadable, the deposit file not written, an industry code without a layout) and
// leaves it in run.transaction_count.
int CreateVisaNetBatch(BatchRun& run, const WriterEnv& env);

}  // namespace pos::batch
