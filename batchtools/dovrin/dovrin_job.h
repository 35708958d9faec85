// The deposit program's one job: the settings, the remote-host stop and the command line are
// judged on the program's thread, then the posting thread runs and its result becomes the exit
// code. Nothing is shown: every failure before the thread is one ERROR line in the result log.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batchtools/dovrin/remote_host.h"
#include "common/hostline/modem_timing.h"

namespace pos::platform {
class Clock;
class Registry;
}  // namespace pos::platform

namespace pos::batch {

// Exit codes the caller's script can tell apart; any other result of the thread is 1.
int MapThreadResult(int result);

// The archive subfolder named one folder below "C:\Pos\Deposits": no separator, and not a
// name that means the folder itself or its parent.
bool IsPlainArchiveSubdir(const std::string& subdir);

class DovrinJob {
  public:
    // The job on the program's arguments (without the program's name): its exit code.
    int RunJob(const std::vector<std::string>& arguments, platform::Registry& reg,
               const platform::Clock& clock);

    // Tests replace the remote-host scan and its waits, and shorten the modem's second.
    RemoteHostStopper remote_host;
    cr::ModemTiming modem_timing;
    // Asked while the job runs: true once the program is to end early (its window closed, here
    // a termination signal). The posting thread is then stopped and its result taken as usual;
    // before the thread starts the run ends with 1.
    std::function<bool()> stop_requested;

  private:
    bool StopAsked() const;
};

}  // namespace pos::batch
