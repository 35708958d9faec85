// What the terminal's file and program operations work with: the files (a FileSystem that tests
// replace with a fault-injecting one), the calendar clock and the pauses, the program starts, the
// window side's message boxes and the trace. The operations run on the window thread and hold it
// through their pauses and program waits, as the terminal always has: the engine is waiting for
// the request meanwhile, and the order-queue timer must not run a second transfer inside the first.
// The order-queue task is the exception: it runs when nobody asked for it, so it polls its waits
// against elapsed_ms() between the window's events instead of sleeping.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/process.h"
#include "terminal/shell/services/window_side.h"
#include "common/frames/trace_sink.h"

namespace pos::shell {

class FileOpsClock {
  public:
    virtual ~FileOpsClock() = default;
    // Calendar seconds (the process clock, which tests pin).
    virtual std::time_t now() const = 0;
    // Holds the window thread.
    virtual void sleep_ms(int ms) = 0;
    // A monotonic count of milliseconds, for waits the window thread polls instead of sleeping.
    virtual std::int64_t elapsed_ms() const = 0;
};

class SystemFileOpsClock final : public FileOpsClock {
  public:
    std::time_t now() const override;
    void sleep_ms(int ms) override;
    std::int64_t elapsed_ms() const override;
};

// Starting a program and waiting for it. Programs are started by their Windows path with an
// argument list, never through a shell.
class ProgramStarter {
  public:
    enum class Outcome { kNotStarted, kExited, kTimeout, kWaitFailed };
    struct Run {
        Outcome outcome = Outcome::kNotStarted;
        int exit_code = -1;
        std::string error;
    };

    virtual ~ProgramStarter() = default;
    // Whether the program is installed where its Windows path says.
    virtual bool installed(std::string_view program) = 0;
    // Starts it and waits `timeout_ms` for its end (negative: without end).
    virtual Run run(const platform::ProcessOptions& options, std::int64_t timeout_ms) = 0;
    // Ends the programs this terminal started that are still running (a wait that gave up).
    virtual void end_own_programs() = 0;
};

// Replacements the document is given for its file operations; none: the machine's own.
struct FileOpsParts {
    platform::FileSystem* fs = nullptr;
    FileOpsClock* clock = nullptr;
    ProgramStarter* programs = nullptr;
};

struct FileOpsEnv {
    platform::FileSystem& fs;
    FileOpsClock& clock;
    ProgramStarter& programs;
    WindowSide& window;
    frames::TraceSink& trace;

    void message(std::string_view text) { window.message_box(text, MessageBoxStyle::kOk); }
    void trace_line(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

}  // namespace pos::shell
