// The charge transaction listings 23 to 38: the day's card and charge tender lines of ORDER.QUE,
// two report lines a tender, grouped by tender group (byte 79 '1' to '9') with a total a group
// and, when more than one group occurred, a grand total. 23 lists all of them, 25 those of one
// server, 27 of one cashier, 33, 35 and 37 of one lane (with or without the offline tenders);
// the even numbers write the same listing to the report file of their base number.
#pragma once

#include "fileserver/business/shared/biz_shared.h"
#include "fileserver/business/shared/report_lines.h"
#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

// The listing of the report number and the server, cashier or lane number that the report area
// holds, through send_report_line.
void charge_listing(queues::ServerContext& ctx, ReportLines& out, const ReportArea& area);

}  // namespace pos::biz
