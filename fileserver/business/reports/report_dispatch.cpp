// report_dispatch: the report number of a function-12 request to the routine that produces the
// report. File numbers (11 for 1, 12 for 2, ...) set the to-file flag and run the report of
// their base number. A number without a routine (below 0 too), and the numbers of reports that
// later work builds, get an empty report: one end frame.
#include <array>
#include <cstdio>

#include "fileserver/business/records/employee_records.h"
#include "fileserver/business/reports/dept_report.h"
#include "fileserver/business/fuel/fuel_data_base.h"
#include "fileserver/business/reports/open_orders_report.h"
#include "fileserver/business/reports/performance_statement.h"
#include "fileserver/business/reports/report_routines.h"
#include "fileserver/service/queues/table_status.h"
#include "platform/byte_order.h"
#include "common/frames/message_bodies.h"

namespace pos::biz {

namespace {

enum class Action {
    kNone,       // empty report
    kSilent,     // accepted, nothing answered
    kLater,      // a report of later work: noted, then the empty report
    kOpenOrders,
    kEmployees,
    kStatement,
    kNonset,
    kDepartments,
    kLan,
    kTables,
    kTablesChanged,
    kBus,
    kTablesOpen,
    kOrdersByServer,
    kPrinterSpool,
    kCardSummary,
    kUserReport,
    kChargeListing,
    kCheckSummary,
    kOrderSearch,
    kTrecCopy,
    kDataFile,
    kClosingRequest,
    kFuelDispensers,
    kFuelProducts,
};

struct ReportEntry {
    Action action = Action::kNone;
    std::int16_t number = 0;  // the report number the routine sees
    bool to_file = false;
    bool takes_server = false;
};

constexpr int kNumbers = 100;

constexpr std::array<ReportEntry, kNumbers> make_table() {
    std::array<ReportEntry, kNumbers> t{};
    auto set = [&t](int n, Action a, int base, bool file, bool server = false) {
        t[static_cast<std::size_t>(n)] = ReportEntry{a, static_cast<std::int16_t>(base), file, server};
    };
    set(1, Action::kOpenOrders, 1, false);
    set(11, Action::kOpenOrders, 1, true);
    for (int n = 2; n <= 4; ++n) {
        set(n, Action::kEmployees, n, false);
        set(n + 10, Action::kEmployees, n, true);
    }
    for (int n = 5; n <= 7; ++n) {
        set(n, Action::kStatement, n, false, true);
        set(n + 10, Action::kStatement, n, true, true);
    }
    set(8, Action::kNonset, 8, false);
    set(18, Action::kNonset, 8, true);
    set(9, Action::kDepartments, 9, false);
    set(19, Action::kDepartments, 9, true);
    set(10, Action::kLan, 10, false);
    // The card summary, the user report, the charge listings and the check summary.
    set(20, Action::kCardSummary, 20, false);
    set(21, Action::kUserReport, 21, false);
    set(22, Action::kUserReport, 21, true);
    for (int n : {23, 25, 27, 33, 35, 37}) {
        set(n, Action::kChargeListing, n, false, true);
        set(n + 1, Action::kChargeListing, n, true, true);
    }
    set(29, Action::kCheckSummary, 29, false);
    set(30, Action::kCheckSummary, 29, true);
    for (int n : {31, 32, 51, 52, 53, 57, 58}) set(n, Action::kSilent, n, false);
    // The order search of the transaction review, the record copy and the report data files.
    set(50, Action::kOrderSearch, 50, false);
    set(56, Action::kTrecCopy, 56, false);
    set(60, Action::kDataFile, 60, false);
    set(61, Action::kDataFile, 61, false);
    // The listing gets its printer as an argument; the report area's server number stays 0.
    set(55, Action::kPrinterSpool, 55, false);
    set(64, Action::kTables, 64, true);
    set(65, Action::kTablesChanged, 65, true);
    set(66, Action::kBus, 66, false);
    set(67, Action::kTablesOpen, 67, true);
    set(68, Action::kOrdersByServer, 68, true);
    // Fuel reports by dispenser and by product, the shift roll (90) and the day roll (91: a
    // terminal's 91 arrives as 0, the closing calls the fuel data base itself).
    for (int n : {70, 71, 72}) set(n, Action::kFuelDispensers, n, false);
    for (int n : {80, 81, 82, 83, 90, 91}) set(n, Action::kFuelProducts, n, false);
    set(99, Action::kClosingRequest, 99, true);
    return t;
}

constexpr std::array<ReportEntry, kNumbers> kReportNumberTable = make_table();

void log_request(queues::ServerContext& ctx, int number, int address) {
    char text[96];
    std::snprintf(text, sizeof text, "%sReport %d Request Address: %d", "[CRPT] ", number, address);
    ctx.log(text);
}

}  // namespace

bool ReportRoutines::names_report(int number) const {
    return number > 0 && number < kNumbers && kReportNumberTable[static_cast<std::size_t>(number)].action != Action::kNone;
}

void ReportRoutines::report_dispatch() {
    const std::uint8_t* payload = ctx_.message + frames::type1::kPayload;
    const int number = platform::get_i16(payload);
    const int server = platform::get_i16(payload + 2);
    const int address = ctx_.requesting_address;
    area_.number = static_cast<std::int16_t>(number);
    area_.server = 0;
    area_.to_file = false;
    // A number below 0 names no report: it is answered as every such number is, with the empty
    // report, so that the terminal that asked does not wait for an answer that never comes.
    if (number < 0) {
        lines_.empty_report();
        return;
    }
    const ReportEntry entry = number < kNumbers ? kReportNumberTable[static_cast<std::size_t>(number)] : ReportEntry{};
    // The terminal server's notice that a terminal's link closed wants no answer.
    if (number == 98 && address == frames::kAddrTerminalServer && server == 3) return;
    if (entry.action != Action::kNone && entry.action != Action::kLater) {
        area_.number = entry.number;
        area_.to_file = entry.to_file;
        if (entry.takes_server) area_.server = static_cast<std::int16_t>(server);
    }
    switch (entry.action) {
        case Action::kSilent:
            return;
        case Action::kOpenOrders:
            orders_now_open(ctx_, titles_, output_, address);
            return;
        case Action::kEmployees:
            list_employee_records(ctx_, lines_, area_.number);
            return;
        case Action::kStatement:
            performance_statement({totals_.flash(), titles_, decimal_setting_ != 0}, output_, address, area_.number,
                                  server);
            return;
        case Action::kNonset:
            totals_.nonset().nonset_report(server & 0xFF);
            return;
        case Action::kDepartments:
            department_report(dept_, output_, address, decimal_setting_);
            return;
        case Action::kLan:
            lan_.lan_statistics_report(output_, address);
            return;
        case Action::kTables:
        case Action::kTablesChanged:
            log_request(ctx_, number, address);
            queues::tables_rpt(ctx_, address, entry.action == Action::kTables ? 0 : 1);
            return;
        case Action::kBus:
            queues::tables_bus(ctx_, address, server);
            return;
        case Action::kTablesOpen:
            log_request(ctx_, number, address);
            queues::tables_open_rpt(ctx_, address);
            return;
        case Action::kOrdersByServer: {
            char text[96];
            std::snprintf(text, sizeof text, "%sReport 68 Request Address: %d, Server: %hd", "[CRPT] ", address,
                          static_cast<short>(server));
            ctx_.log(text);
            OpenOrdersByServer(ctx_, output_, address, server);
            return;
        }
        case Action::kPrinterSpool:
            if (!kitchen_) {
                lines_.empty_report();
                return;
            }
            kitchen_->spool_report(address, server,
                                   [this](int mode, int terminal, const char* line) { report_line_out(mode, terminal, line); });
            return;
        case Action::kCardSummary:
            card_tender_summary(address, server);
            return;
        case Action::kUserReport:
            user_report(address, server);
            return;
        case Action::kChargeListing:
            charge_listing();
            return;
        case Action::kCheckSummary:
            check_summary(address);
            return;
        case Action::kOrderSearch:
            order_search_report(address, server);
            return;
        case Action::kTrecCopy:
            copy_terminal_record_to_trec(address);
            return;
        case Action::kDataFile:
            report_data_file(address, area_.number);
            return;
        case Action::kClosingRequest:
            closing_request(address, server);
            return;
        case Action::kFuelDispensers:
        case Action::kFuelProducts:
            if (!fuel_) {
                lines_.empty_report();
            } else if (entry.action == Action::kFuelDispensers) {
                fuel_->report_fuel_dispensers(area_.number);
            } else {
                fuel_->report_fuel_products(area_.number);
            }
            return;
        case Action::kLater:
            pending_.report_dispatch();
            lines_.empty_report();
            return;
        case Action::kNone:
            lines_.empty_report();
            return;
    }
}

}  // namespace pos::biz
