/*
 * Appends report text at a running offset; putf() formats its text and hands it to put(). The
 * first failure clears ok_, after which put() writes nothing and finish() answers false.
 */
#include "consoletools/bqfix/report_file.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace pos::bqfix {

void ReportFile::put(std::string_view text) {
    if (!ok_) return;
    std::string bytes;
    bytes.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    ok_ = file_->write_at(offset_, bytes.data(), bytes.size());
    offset_ += bytes.size();
}

void ReportFile::putf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring call below uses up args, so the formatting call needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        ok_ = false;
        return;
    }
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.pop_back();
    put(text);
}

bool ReportFile::finish() {
    return ok_ && file_->sync();
}

}  // namespace pos::bqfix
