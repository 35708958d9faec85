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

// Writers that later work builds; each records its call (its name in `calls`) and leaves the
// transaction count at -1. A default-made object has these recording writers again.
struct SettlementSeams {
    using Writer = std::function<int(BatchRun&, const WriterEnv&)>;
    Writer create_ces_batch = Recorder("CreateCesBatch");
    Writer create_ndc_batch = Recorder("CreateNdcBatch");
    Writer create_nova_batch = Recorder("CreateNovaBatch");
    std::vector<std::string> calls;

    static Writer Recorder(const char* name);
};
SettlementSeams& settlement_seams();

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
