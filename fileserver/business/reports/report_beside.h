// The reports that pass over the whole of ORDER.QUE (the charge listings, the check summary, the
// order search) are built beside the requests that follow them, so that a terminal's order is
// posted while another terminal's report is made. The report reads an image of the queue taken
// when its request is served, on the server's thread: it shows the day as of that moment,
// whatever is posted while it is built. It is built with a context of its own (the image, a copy
// of the clock and the report area, its frames recorded), and its frames go to the requester
// from the server's thread once it is done.
#pragma once

#include <functional>

#include "fileserver/business/shared/biz_shared.h"
#include "fileserver/business/shared/report_lines.h"
#include "fileserver/business/shared/report_output.h"
#include "fileserver/service/document/report_titles.h"
#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

// What a report built beside the server writes with: its own context, whose ORDER.QUE is the
// image, and its own output routines over a copy of the report area.
struct BesideReportOutput {
    queues::ServerContext& ctx;
    ReportOutput& output;
    ReportLines& lines;
    const ReportArea& area;
};

// Builds the report `build` makes beside the server (ServerContext::build_beside), or at once
// where the server does not build beside. `address` is the requester's.
void build_report_beside(queues::ServerContext& ctx, const ReportArea& area, const fs::ReportTitles& titles,
                         int address, std::function<void(BesideReportOutput&)> build);

}  // namespace pos::biz
