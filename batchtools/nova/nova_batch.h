// The NOVA deposit file (Credit.Dat for the "NOVA" service).
#pragma once

#include "batchtools/deposit/batch_run.h"

namespace pos::batch {

// Writes Credit.Dat for the "NOVA" service. Returns the transaction count (-1 on a failure: the
// charge file unreadable, the deposit file not written) and leaves it in run.transaction_count.
int CreateNovaBatch(BatchRun& run, const WriterEnv& env);

}  // namespace pos::batch
