#include "batchtools/dovrin/dovrin_job.h"

#include <memory>

#include "batchtools/depositlog/deposit_result.h"
#include "batchtools/dovrin/command_line.h"
#include "batchtools/dovrin/dovrin_doc.h"
#include "batchtools/dovrin/post_credit_batch_thread.h"
#include "common/cardsettings/setting_text.h"
#include "common/services/trace_log.h"
#include "common/services/worker_event.h"

namespace pos::batch {

namespace {

// How often the program looks whether the posting thread has ended or it is asked to stop.
constexpr std::int64_t kThreadPollMs = 100;

const char* const kUsageLines[] = {
    "Dovrin.Exe - Missing Command Line Argument",
    "Usage: Dovrin file_name [-DIR archive_dir] [-NOINC]",
    "Where: -DIR archive_dir - Specifies Archive directory other than default (C:\\Pos\\Deposits)",
    "       -NOINC - Inhibits incrementing of the Next Batch Number in the Registery",
    "       -REPOST - Posts again a batch whose outcome is unknown, once the processor says it did not get it",
};

void LogError(const DepositResultLog& log, const std::string& message) {
    write_deposit_result(log, kDepositError, "", "", "", false, "", message);
}

// The program's trace log for the run, uninstalled when the run ends.
class InstalledTrace {
  public:
    explicit InstalledTrace(bool logging) {
        trace_.set_logging(logging);
        shared::set_program_trace_log(&trace_);
    }
    ~InstalledTrace() { shared::set_program_trace_log(nullptr); }
    InstalledTrace(const InstalledTrace&) = delete;
    InstalledTrace& operator=(const InstalledTrace&) = delete;

  private:
    shared::TraceLog trace_{shared::TraceProgram::kDeposit};
};

}  // namespace

int MapThreadResult(int result) {
    switch (result) {
        case 0:
        case 2:
        case 3:
        case 4:
        case 5:
        case kResultOutcomeUnknown:
            return result;
        default:
            return 1;
    }
}

bool IsPlainArchiveSubdir(const std::string& subdir) {
    if (subdir.find_first_of("\\/") != std::string::npos) return false;
    // Windows drops a name's trailing dots and blanks: "." and ".." (and "...") name no
    // subfolder but Deposits itself or what lies above it.
    return subdir.find_first_not_of(". ") != std::string::npos;
}

int DovrinJob::RunJob(const std::vector<std::string>& arguments, platform::Registry& reg,
                      const platform::Clock& clock) {
    CMyCommandLineInfo command_line;
    command_line.Parse(arguments);

    if (!command_line.archive_subdir.empty() && !IsPlainArchiveSubdir(command_line.archive_subdir)) {
        // Refused before any line goes to a folder that the value would name.
        LogError(DepositResultLog(clock, ""), "Invalid Archive Directory: " + command_line.archive_subdir);
        return 1;
    }
    // The document, the trace and the thread live on the heap: a thread that does not stop in
    // time keeps using them while the program ends.
    auto doc = std::make_unique<CDovrinDoc>(reg, clock, command_line.archive_subdir);
    doc->increment_batch = command_line.increment != 0;
    doc->repost = command_line.repost != 0;

    std::string error;
    if (!doc->config.ReadRegistry(reg, error) ||
        !remote_host.StopPcAnywhere(doc->config.stop_remote_host, error)) {
        LogError(doc->log, error);
        return 1;
    }
    if (command_line.parameter_count == 0) {
        for (const char* line : kUsageLines) LogError(doc->log, line);
        return 1;
    }
    if (command_line.parameter_count >= 4) {
        LogError(doc->log, "Too Many Command Line Arguments");
        return 1;
    }
    doc->config.amex_split_dial = command_line.american_express != 0;
    doc->config.deposit_file_name = cr::TrimBlanks(command_line.deposit_file_name);
    if (doc->config.deposit_file_name.empty()) {
        LogError(doc->log, "Missing Command Line Arguments");
        return 1;
    }
    // Closed before the posting began: nothing was posted, and the program's code is still the
    // 1 it starts with.
    if (StopAsked()) return 1;

    auto trace = std::make_unique<InstalledTrace>(doc->config.log_transactions);
    auto thread = std::make_unique<CPostCreditBatchThread>();
    thread->modem().set_timing(modem_timing);
    if (thread->Start(doc.get()) == nullptr) {
        LogError(doc->log, "Could Not Start Posting Thread");
        return 1;
    }
    bool abandoned = false;
    while (thread->IsRunning()) {
        if (StopAsked()) {
            // Stop waits up to its limit and then lets the thread run on, detached, without a
            // result (which maps to 1).
            thread->Stop();
            abandoned = thread->result() < 0;
            break;
        }
        if (auto ended = thread->GetThreadHandle()) ended->wait(kThreadPollMs);
    }
    const int result = MapThreadResult(thread->result());
    // A deposit accepted but "Next Batch Nbr" not stored must not look like a clean run: the
    // next run would post the same batch number again.
    const int requested = thread->requested_exit_code();
    if (abandoned) {
        // Still inside the modem or the poster: leave it what it works on.
        static_cast<void>(thread.release());
        static_cast<void>(trace.release());
        static_cast<void>(doc.release());
    }
    return requested >= 0 ? requested : result;
}

bool DovrinJob::StopAsked() const {
    return stop_requested && stop_requested();
}

}  // namespace pos::batch
