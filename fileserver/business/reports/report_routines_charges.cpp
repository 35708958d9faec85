// ReportRoutines: the card summary, the user report, the charge listings, the check summary,
// the order search, the record copy and the report data files, with the routines' own output.
#include <array>

#include "fileserver/business/reports/charge_listing.h"
#include "fileserver/business/reports/eft_summary.h"
#include "fileserver/business/reports/report_beside.h"
#include "fileserver/business/reports/report_routines.h"
#include "fileserver/business/reports/small_reports.h"
#include "fileserver/business/reports/user_report.h"

namespace pos::biz {

void ReportRoutines::card_tender_summary(int address, int server) {
    if (server == 0) {
        eft_summary(ctx_, output_, address);
    } else {
        eft_listing(ctx_, output_, address);
    }
}

void ReportRoutines::user_report(int address, int server) {
    biz::user_report(ctx_, dept_, output_, address, server, decimal_setting_);
}

// The passes over the whole queue are built beside the server (report_beside.h).
void ReportRoutines::charge_listing() {
    build_report_beside(ctx_, area_, titles_, ctx_.requesting_address,
                        [](BesideReportOutput& out) { biz::charge_listing(out.ctx, out.lines, out.area); });
}

void ReportRoutines::check_summary(int address) {
    build_report_beside(ctx_, area_, titles_, address,
                        [address](BesideReportOutput& out) { biz::check_summary(out.ctx, out.output, address); });
}

void ReportRoutines::order_search_report(int address, int archive) {
    // The criteria are the data base's, read here; the search is the queue's.
    std::array<std::uint8_t, kRecordBytes> criteria{};
    const bool valid = read_order_search(ctx_, address, criteria.data());
    build_report_beside(ctx_, area_, titles_, address, [=](BesideReportOutput& out) {
        order_search_lines(out.ctx, out.output, address, archive, valid ? criteria.data() : nullptr);
    });
}

void ReportRoutines::copy_terminal_record_to_trec(int address) {
    biz::copy_terminal_record_to_trec(ctx_, output_, address);
}

void ReportRoutines::report_data_file(int address, int report) { biz::report_data_file(ctx_, output_, address, report); }

}  // namespace pos::biz
