// Reports 01 (orders now open, with its title) and 68 (open orders of one server, no title, to
// a report file): one line per order that the order index still names, read from ORDER.QUE.
#pragma once

#include "fileserver/business/shared/report_output.h"
#include "fileserver/service/document/report_titles.h"
#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

void orders_now_open(queues::ServerContext& ctx, const fs::ReportTitles& titles, ReportOutput& out, int address);
void OpenOrdersByServer(queues::ServerContext& ctx, ReportOutput& out, int address, int server);

}  // namespace pos::biz
