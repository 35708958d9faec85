#include "batchtools/visanet/tests/visanet_test_support.h"

#include "batchtools/visanet/visanet_batch.h"

namespace pos::batch::visanet_test {

int WriterRun::Write() {
    WriterEnv env{fs_, deposit_path(), clock_};
    return CreateVisaNetBatch(run, env);
}

}  // namespace pos::batch::visanet_test
