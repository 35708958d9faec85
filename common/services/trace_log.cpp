/*
 * Builds and appends the trace lines of four programs, whose differences sit in one table that the
 * TraceLog constructor copies into its fields. A message passes should_write, then format_line
 * stamps and masks it, and the log writer appends it under the resolved path. The free
 * write_log_line takes the same path through whichever log is installed.
 */
#include "common/services/trace_log.h"

#include <ctime>

#include "common/services/card_mask.h"
#include "platform/clock.h"
#include "platform/log_writer.h"
#include "platform/paths.h"

namespace pos::shared {
namespace {

// The two views point at string literals, so TraceLog may keep them after this struct is gone.
struct ProgramLog {
    std::string_view windows_path;
    std::string_view separator;
    bool writes_before_document;
    unsigned perms = 0644;
};

ProgramLog program_log(TraceProgram program) {
    switch (program) {
        case TraceProgram::kFileServer:
            return {"C:\\Pos\\TKV_FS.Log", "", true};
        case TraceProgram::kTerminalServer:
            return {"C:\\Pos\\TKV_TS.Log", "  ", true};
        case TraceProgram::kCredit:
            // Every byte of the card processors' line: only the owner reads it.
            return {"C:\\Pos\\TKV_CR.Log", "  ", false, 0600};
        case TraceProgram::kDeposit:
            return {"C:\\Pos\\Dovrin.Log", "  ", false};
    }
    return {"C:\\Pos\\TKV_FS.Log", "", true};
}

// Holds a borrowed pointer: an installed log must outlive its use here, or be replaced with null
// first.
std::atomic<const TraceLog*> program_trace_log{nullptr};

}  // namespace

TraceLog::TraceLog(TraceProgram program) {
    ProgramLog p = program_log(program);
    windows_path_ = p.windows_path;
    separator_ = p.separator;
    writes_before_document_ = p.writes_before_document;
    perms_ = p.perms;
}

bool TraceLog::should_write() const {
    if (logging_) return true;
    // With logging off, the file server writes start-up lines until set_document_exists(true),
    // then falls silent; the credit program writes none.
    return writes_before_document_ && !document_exists_;
}

// Every line of every program's trace passes here, so this is where card data is masked: no
// caller can forget it.
std::string TraceLog::format_line(std::string_view message) const {
    std::tm tm = platform::local_now();
    char stamp[32];
    std::size_t n = std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S", &tm);
    std::string text(message);
    // Masking edits the copy, since the caller's text is only a view.
    mask_card_numbers(text);
    std::string line;
    line.reserve(n + separator_.size() + text.size() + 2);
    line.append(stamp, n).append(separator_).append(text).append("\r\n");
    return line;
}

void TraceLog::write_log_line(std::string_view message) const {
    if (!should_write()) return;
    platform::append_log_line(platform::resolve_path(windows_path_), format_line(message), perms_);
}

void set_program_trace_log(const TraceLog* log) {
    program_trace_log = log;
}

void write_log_line(std::string_view message) {
    if (const TraceLog* log = program_trace_log.load()) log->write_log_line(message);
}

}  // namespace pos::shared
