// The trace log line of the server programs: a local-time stamp, the message (which carries its
// own "[Class::Method] " prefix) and CR LF, appended to the program's log in C:\Pos. Each program
// has its own file, stamp form and rule for when it writes:
//   file server:     "C:\Pos\TKV_FS.Log", the message right after the stamp; writes while logging
//                    is on, or before the document exists.
//   terminal server: "C:\Pos\TKV_TS.Log", two blanks after the stamp; as the file server.
//   credit program:  "C:\Pos\TKV_CR.Log", two blanks after the stamp; only while logging is on;
//                    created owner-only.
//   deposit program: "C:\Pos\Dovrin.Log", two blanks after the stamp; only while logging is on.
// Card data in a message is masked here (card_mask.h), whoever wrote the message. Logs are bounded
// in size and rotated by the log writer (platform/log_writer.h). A line that cannot be written is
// lost; the caller never sees an error.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace pos::shared {

enum class TraceProgram { kFileServer, kTerminalServer, kCredit, kDeposit };

class TraceLog {
  public:
    explicit TraceLog(TraceProgram program);

    // The program's logging switch (-LOG, the terminal server's test mode, "Log Transactions").
    void set_logging(bool on) { logging_ = on; }
    bool logging() const { return logging_; }
    // Called once the program's document exists (and with false when it is gone again).
    void set_document_exists(bool exists) { document_exists_ = exists; }

    bool should_write() const;
    // The line as written: stamp of the process clock, separator, message with its card data
    // masked, CR LF.
    std::string format_line(std::string_view message) const;
    void write_log_line(std::string_view message) const;

    // "C:\Pos\TKV_FS.Log" and its siblings.
    std::string_view windows_path() const { return windows_path_; }

  private:
    std::string_view windows_path_;
    std::string_view separator_;
    bool writes_before_document_;
    unsigned perms_;  // of a log file this program creates
    std::atomic<bool> logging_{false};
    std::atomic<bool> document_exists_{false};
};

// The program's own log, installed once at start before any thread runs; write_log_line
// writes through it (nothing is written while none is installed).
void set_program_trace_log(const TraceLog* log);
void write_log_line(std::string_view message);

}  // namespace pos::shared
