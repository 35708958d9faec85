// The site's console log: the servers' standard output and error (their status lines and their
// refusals, within the refusals' bound) copied line by line to the console and into
// POS_ROOT/console.log, which keeps the earlier runs. The log is bounded and rotated as the trace
// logs are (platform/log_writer.h): console.log.1 to console.log.keep hold the older lines.
#pragma once

#include <cstdio>
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/log_writer.h"

namespace pos::tools {

// Copies `in` to `out` and appends each line (with its line end; a last line without one gets
// "\n") to `log` with the limits given. Lines longer than 64 KiB are written in pieces. Returns
// the number of lines that could not be written to the log (the console still got them).
long copy_to_log(std::istream& in, std::ostream& out, const std::filesystem::path& log, platform::LogLimits limits);

// "logtee [--max-bytes N] [--keep K] FILE": the exit code (0, 2 for a bad command line).
int run_logtee(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace pos::tools
