// The CES deposit file (Credit.Dat for the "CES" service).
#pragma once

#include "batchtools/deposit/batch_run.h"

namespace pos::batch {

// Writes Credit.Dat for the "CES" service. Returns the transaction count (-1 on a failure: the
// charge file unreadable, the deposit file not written) and leaves it in run.transaction_count.
int CreateCesBatch(BatchRun& run, const WriterEnv& env);

}  // namespace pos::batch
