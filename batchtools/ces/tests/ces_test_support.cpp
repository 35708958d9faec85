/*
 * Prepares a writer run for the CES tests by giving the shared deposit run the CES batch factory
 * and a fixed local time, then filling in CES settings.
 */
#include "batchtools/ces/tests/ces_test_support.h"

#include "batchtools/ces/ces_batch.h"

namespace pos::batch::ces_test {

WriterRun::WriterRun(platform::FileSystem& fs)
    : deposit_test::WriterRun(CreateCesBatch, platform::make_local_time(2024, 3, 15, 10, 30, 0), fs) {
    run.config.service = "CES";
    run.config.batch_number = "007";
    run.config.ces.merchant_nbr = "000123456789";
    run.config.ces.terminal_nbr = "000042";
    run.config.ces.industry_code = "Food/Restaurant";
    run.config.ces_food_industry = true;
}

}  // namespace pos::batch::ces_test
