// Report 55: the text a remote printer keeps for a report (its text whose location is port 5),
// taken out of the spool and sent to the requesting terminal as 40-character lines. A printer's
// kitchen tickets are never taken.
#pragma once

#include <functional>

#include "fileserver/service/routing/remote_spool.h"

namespace pos::biz {

inline constexpr int kSpoolReportNumber = 55;
inline constexpr std::size_t kReportLineChars = 40;

// The report output of the report requests (the business hooks' report_line_out): mode 0 starts
// the report for the terminal, 1 adds one 40-character line (41 bytes, a zero byte may end it
// early), 2 finishes it.
using ReportLineOut = std::function<void(int mode, int terminal, const char* line40)>;

// Report 55 for the terminal at `address` and remote printer `printer` (the request's server
// number): full lines as they fill, then the last line (ended by a zero byte) when it holds a
// character, once the spool has answered three times in a row that nothing is left.
void spool_report(routing::RemoteSpool& spool, int address, int printer, const ReportLineOut& out);

}  // namespace pos::biz
