// The performance statements from the flash totals: 05 for the facility, 06 for one server, 07
// for one location. The category lines by group with the group totals, the sales summary, and
// the open balance at the end.
#pragma once

#include "fileserver/business/totals/flash_totals.h"
#include "fileserver/business/shared/report_output.h"
#include "fileserver/service/document/report_titles.h"

namespace pos::biz {

struct StatementSources {
    FlashTotals& flash;
    const fs::ReportTitles& titles;
    bool no_point = false;  // the location's switch: amounts without a decimal point
};

// `report` 5, 6 or 7; `number` the server or location (not used for 5).
void performance_statement(const StatementSources& in, ReportOutput& out, int address, int report, int number);

}  // namespace pos::biz
