/*
 * Gathers a stream into lines and hands each one first to the console and then to the rotating
 * log. The command-line half collects the limits and the file name, and starts the copy only when
 * all arguments have passed.
 */
#include "tools/logtee/logtee.h"

#include <cstdlib>

namespace pos::tools {
namespace {

constexpr std::size_t kPiece = 64 * 1024;

bool number(const std::string& text, unsigned long long* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    *out = std::strtoull(text.c_str(), &end, 10);
    return end && *end == '\0';
}

}  // namespace

long copy_to_log(std::istream& in, std::ostream& out, const std::filesystem::path& log, platform::LogLimits limits) {
    // Must come before the first append, which is given only the path and the line.
    platform::set_log_limits(limits);
    long lost = 0;
    std::string line;
    char c;
    auto flush_line = [&] {
        out << line;
        out.flush();
        if (!platform::append_log_line(log, line)) ++lost;
        line.clear();
    };
    while (in.get(c)) {
        line += c;
        // The size test bounds memory when the input has no line ends; such a piece goes out
        // without a "\n" of its own.
        if (c == '\n' || line.size() >= kPiece) flush_line();
    }
    if (!line.empty()) {
        line += '\n';
        flush_line();
    }
    return lost;
}

int run_logtee(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    platform::LogLimits limits = platform::kDefaultLogLimits;
    std::string file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        unsigned long long n = 0;
        // An option with a missing or bad value falls through to the last branch, because the file
        // branch refuses a leading '-'.
        if (args[i] == "--max-bytes" && i + 1 < args.size() && number(args[i + 1], &n) && n > 0) {
            limits.max_bytes = n;
            ++i;
        } else if (args[i] == "--keep" && i + 1 < args.size() && number(args[i + 1], &n)) {
            limits.keep = static_cast<int>(n);
            ++i;
        } else if (file.empty() && !args[i].empty() && args[i][0] != '-') {
            file = args[i];
        } else {
            // Clearing the name makes the check below print the usage, so "a b" is refused
            // although "a" was accepted.
            file.clear();
            break;
        }
    }
    if (file.empty()) {
        err << "usage: logtee [--max-bytes N] [--keep K] FILE\n";
        return 2;
    }
    copy_to_log(in, out, file, limits);
    return 0;
}

}  // namespace pos::tools
