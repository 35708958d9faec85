// What one run of the deposit program works on: the settings, the command line's choices, and
// where the run's result lines go. Filled on the program's thread before the posting thread
// starts; only read afterwards.
#pragma once

#include <string>

#include "batchtools/depositlog/deposit_result.h"
#include "batchtools/dovrin/deposit_config.h"

namespace pos::platform {
class Clock;
class Registry;
}  // namespace pos::platform

namespace pos::batch {

struct CDovrinDoc {
    CDovrinDoc(platform::Registry& reg, const platform::Clock& clk, std::string archive_subdir)
        : registry(reg), clock(clk), log(clk, archive_subdir) {
        if (!archive_subdir.empty()) config.archive_dir += "\\" + archive_subdir;
    }

    platform::Registry& registry;
    const platform::Clock& clock;
    DepositResultLog log;
    CDepositConfig config;
    bool increment_batch = true;  // no -NOINC
    bool repost = false;          // -REPOST
};

}  // namespace pos::batch
