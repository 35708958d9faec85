// Report 21 (22 to a file): the report a site lays out itself. A definition file of text lines
// says which totals to fetch (departments, the order totals, two records of counters, the fuel
// counters), how to add them up in three columns of ten running sums, and where to print them.
// The request's server number chooses the definition file and the look of the lines.
#pragma once

#include <cstdint>
#include <string>

#include "fileserver/business/totals/dept_totals.h"
#include "fileserver/business/shared/report_line.h"
#include "fileserver/business/shared/report_output.h"
#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

// The definition file of a variant: "RPT21.DAT", or "RPT21A.DAT" to "RPT21I.DAT" for 1 to 9.
std::string user_report_file_name(int variant);

// Rewrites the line in place as comma-separated fields of its four column ranges.
void comma_separated_line(ReportLine& line);

// The report to `address` for the request's server number; `setting` is the location's decimal
// switch, as report 09 shows amounts.
void user_report(queues::ServerContext& ctx, DeptTotals& departments, ReportOutput& out, int address, int server,
                 int setting);

}  // namespace pos::biz
