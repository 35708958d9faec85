#include "batchtools/ces/tests/ces_test_support.h"

#include "batchtools/ces/ces_batch.h"

namespace pos::batch::ces_test {

int WriterRun::Write() {
    WriterEnv env{fs_, deposit_path(), clock_};
    return CreateCesBatch(run, env);
}

}  // namespace pos::batch::ces_test
