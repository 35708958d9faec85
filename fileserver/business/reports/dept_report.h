// Report 09: the department totals of DEPT0.QUE by class (sales, then receipts), with the net
// and gross sales after the sales classes and the receipts, charged tips, change and the
// uncategorized department at the end.
#pragma once

#include <cstdint>

#include "fileserver/business/totals/dept_totals.h"
#include "fileserver/business/shared/report_output.h"

namespace pos::biz {

// Writes a 10-digit packed value with three implied decimals into `w` positions with `d`
// decimals (cut, not rounded); `point` 0 keeps the integer digits only. A field of zero bytes
// writes nothing. `setting` is the location's decimal switch ("001601" bytes 216-217): 2 moves
// the point as that site shows amounts.
void format_bcd_field(const std::uint8_t* field, char* destination, int width, int decimals, int point, int setting);

void department_report(DeptTotals& totals, ReportOutput& out, int address, int setting);

}  // namespace pos::biz
