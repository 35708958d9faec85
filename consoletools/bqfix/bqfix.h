// Bqfix: cleans a charge queue file before settlement. Card sales that a void on the same card
// and authorization number cancelled, and records of type '1' with no amount or a referral
// authorization, are left out of a copy of the file; an exception report lists the manually
// voided card items and every record left out. The program's main() is run_bqfix() on stdout;
// tests run it in-process with files and a work folder of their own.
#pragma once

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "platform/file.h"

namespace pos::bqfix {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;

struct BqfixEnv {
    platform::FileSystem* fs = &platform::default_fs();
    // Where the work index "qindex.xxx" is made: the program's current folder.
    std::filesystem::path work_dir = ".";
    // Set to a signal's number by the program's handlers of SIGTERM, SIGINT and SIGHUP: the run
    // stops at its next record, removes the work index and the unfinished copy, says so and
    // answers kExitFailed. Null: nothing stops a run.
    const volatile std::sig_atomic_t* stop = nullptr;
};

// argv[1..3]: the queue file read, the cleaned copy written, the report written.
int run_bqfix(int argc, char** argv, std::FILE* out, const BqfixEnv& env = {});

}  // namespace pos::bqfix
