// The batch creation program's job, run once: the command line, the settings, the writer that the
// service names, and the exit code the writer's transaction count gives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batchtools/deposit/batch_run.h"

namespace pos::platform {
class Registry;
}

namespace pos::batch {

// The deposit writers the job calls, one per service: the processors' own by default; a test puts
// its own in place to see what the job hands them and what it makes of their count.
struct DepositWriters {
    using Writer = std::function<int(BatchRun&, const WriterEnv&)>;
    Writer ces, ndc, nova, paymentech, visanet;
    DepositWriters();
};
DepositWriters& deposit_writers();

class CMainFrame {
  public:
    // The whole job on `command_line` (the program's arguments joined by single blanks): 0 with a
    // batch, 2 when the deposit file holds no transaction, 1 on any failure.
    int RunJob(const std::string& command_line, platform::Registry& reg, const WriterEnv& env);

    // The charge file's name and the framing flag from the command line; false for an empty name.
    bool ParseCommandLine(const std::string& command_line);
    // Calls the writer the service names (none: the count stays -1).
    void BuildBatch(const WriterEnv& env);
    int CreateCesBatch(const WriterEnv& env);
    int CreateNovaBatch(const WriterEnv& env);
    int CreateNdcBatch(const WriterEnv& env);
    int CreatePaymentechBatch(const WriterEnv& env);
    int CreateVisaNetBatch(const WriterEnv& env);

    const BatchRun& run() const { return run_; }
    BatchRun& run() { return run_; }

  private:
    BatchRun run_;
};

}  // namespace pos::batch
