/*
 * Collects the characters a printer's port 5 text gives up one at a time into a 40-character
 * buffer and hands it to the output callback, blank for the start and finish calls and with text
 * in between.
 */
#include "fileserver/business/kitchen/spool_report.h"

#include <cstring>

namespace pos::biz {
namespace {

constexpr int kEmptyAnswers = 3;

}  // namespace

void spool_report(routing::RemoteSpool& spool, int address, int printer, const ReportLineOut& out) {
    char line[kReportLineChars + 1];
    std::memset(line, ' ', kReportLineChars);
    line[kReportLineChars] = '\0';
    out(0, address, line);
    std::size_t used = 0;
    for (int empty = 0; empty < kEmptyAnswers;) {
        const std::uint16_t c = spool.get_port5_char(printer);
        // The end of a text is no character either.
        if (c == routing::kSpoolNothing || c == routing::kSpoolTextEnd) {
            ++empty;
            continue;
        }
        // Only answers in a row count: a character after two empty ones starts the count again, so
        // a text end between two texts does not finish the report.
        empty = 0;
        line[used++] = static_cast<char>(c);
        if (used == kReportLineChars) {
            out(1, address, line);
            std::memset(line, ' ', kReportLineChars);
            used = 0;
        }
    }
    if (used > 0) {
        line[used] = '\0';
        out(1, address, line);
    }
    std::memset(line, ' ', kReportLineChars);
    out(2, address, line);
}

}  // namespace pos::biz
