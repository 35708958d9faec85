// ReportRoutines: the card summary, the user report, the charge listings, the check summary,
// the order search, the record copy and the report data files, with the routines' own output.
#include "fileserver/business/reports/charge_listing.h"
#include "fileserver/business/reports/eft_summary.h"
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

void ReportRoutines::charge_listing() { biz::charge_listing(ctx_, lines_, area_); }

void ReportRoutines::check_summary(int address) { biz::check_summary(ctx_, output_, address); }

void ReportRoutines::order_search_report(int address, int archive) {
    biz::order_search_report(ctx_, output_, address, archive);
}

void ReportRoutines::copy_terminal_record_to_trec(int address) {
    biz::copy_terminal_record_to_trec(ctx_, output_, address);
}

void ReportRoutines::report_data_file(int address, int report) { biz::report_data_file(ctx_, output_, address, report); }

}  // namespace pos::biz
