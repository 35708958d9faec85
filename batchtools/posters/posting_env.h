// What a deposit poster uses of the posting run: the result log, the deposit file, the archive
// folder, the registry that holds "Next Batch Nbr", the increment switch, the clock, and the way to
// ask the program for an exit code of its own.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace pos::platform {
class Clock;
class Registry;
}  // namespace pos::platform

namespace pos::batch {

class ClosingMessageWatch;
class DepositResultLog;

// The result of a run that finds its batch sent before without an answer (or loses the answer
// to its own closing message): whether the host took it is unknown.
inline constexpr int kResultOutcomeUnknown = 6;

struct PostingEnv {
    const DepositResultLog& log;
    platform::Registry& registry;
    const platform::Clock& clock;
    std::string deposit_name;            // as the command line gave it (the texts name it so)
    std::filesystem::path deposit_file;  // where it lies on this machine
    std::filesystem::path archive_dir;   // "C:\Pos\Deposits" or its -DIR subfolder, on this machine
    bool increment_batch = true;         // no -NOINC
    // Asks the program to end with `code` whatever the posting thread returns: "Next Batch Nbr"
    // that cannot be stored after an accepted deposit ends the run with 1.
    std::function<void(int code)> end_program;
    // Told of the message that closes the batch, so that the run can mark the batch as sent before
    // the host can take it and record the host's answer (none: nobody is told).
    ClosingMessageWatch* closing_watch = nullptr;
    // -REPOST: the operator has asked the processor, who has not got the batch sent before
    // without an answer; the batch is posted again.
    bool repost = false;
    // The mark of that earlier sending, found by the check ("Unanswered.<nnn>"), which the new
    // sending takes over; empty: none.
    mutable std::string unanswered_mark{};
};

}  // namespace pos::batch
