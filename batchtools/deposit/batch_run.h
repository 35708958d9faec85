// What the batch creation program's frame holds while a job runs, shared by the writers: the
// framing flag, the running counters and totals (cents; credit totals as absolute values), the
// charge file's name and the settings. Which counters a writer uses is its own business.
#pragma once

#include <filesystem>
#include <string>

#include "batchtools/settings/batch_config.h"

namespace pos::platform {
class Clock;
class FileSystem;
}  // namespace pos::platform

namespace pos::batch {

struct BatchRun {
    int framing = 0;  // "-I" on the command line
    int detail_sequence = 0;
    int transaction_count = -1;  // -1 until a writer has both files, and after any failure
    int amex_count = 0, sales_count = 0, credit_count = 0;
    long net_amount = 0, credit_total = 0, sales_total = 0, second_total = 0;
    long amex_net = 0, amex_credit_total = 0, amex_sales_total = 0, amex_second_total = 0;
    std::string input_name;
    CBatchConfig config;
};

// Where a writer reads and writes: the file system, the charge file (input_name, relative to the
// working directory), the deposit file's path and the clock for today's date.
struct WriterEnv {
    platform::FileSystem& fs;
    std::filesystem::path deposit_path;  // Credit.Dat in the working directory
    const platform::Clock& clock;
};

}  // namespace pos::batch
