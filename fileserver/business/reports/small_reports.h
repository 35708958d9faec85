// The smaller reports of the number table, each printed through report_line_out to the
// requesting address: the check summary 29 (30 to a file) over ORDER.QUE, the order search 50
// behind the terminals' transaction review, the record copy 56 into the TREC files and the report
// data files 60 and 61 that programs outside the suite leave for a terminal.
#pragma once

#include "fileserver/business/shared/report_output.h"
#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

void check_summary(queues::ServerContext& ctx, ReportOutput& out, int address);
// `archive` 0 searches ORDER.QUE, n the archive "ORDERn.QUE".
void order_search_report(queues::ServerContext& ctx, ReportOutput& out, int address, int archive);
// Its two steps: the requester's criteria (its record "21ttt", kRecordBytes), false when it has
// no valid search; then the lines of the orders inside them (`criteria` null: none).
bool read_order_search(queues::ServerContext& ctx, int address, std::uint8_t* criteria);
void order_search_lines(queues::ServerContext& ctx, ReportOutput& out, int address, int archive,
                        const std::uint8_t* criteria);
void copy_terminal_record_to_trec(queues::ServerContext& ctx, ReportOutput& out, int address);
// `report` 60 or 61: "RPTrr-aa.DAT" printed, then left as "RPT(r+1)-aa.DAT".
void report_data_file(queues::ServerContext& ctx, ReportOutput& out, int address, int report);

}  // namespace pos::biz
