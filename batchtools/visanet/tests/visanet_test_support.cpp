/*
 * Sets up a writer run at 10:30 on 15 March 2024 with retail settings, which a test may change
 * before it writes.
 */
#include "batchtools/visanet/tests/visanet_test_support.h"

#include "batchtools/visanet/visanet_batch.h"

namespace pos::batch::visanet_test {

WriterRun::WriterRun(platform::FileSystem& fs)
    : deposit_test::WriterRun(CreateVisaNetBatch, platform::make_local_time(2024, 3, 15, 10, 30, 0), fs) {
    run.config.service = "VISA Net";
    run.config.batch_number = "007";
    run.config.visanet = Settings("R");
}

}  // namespace pos::batch::visanet_test
