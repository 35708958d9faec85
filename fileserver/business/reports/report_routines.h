// The report routines of the file server as the request dispatch, posting and start-up reach
// them (fs::LaterRoutines): the report requests and their output, the performance statements,
// the department file and report 09, the communication statistics and report 10, the employee
// lists and time records, and the flash category table at start-up; fuel and kitchen printing
// go to their objects once the program has wired them. What later work builds (the closing, the
// other reports) goes on to `pending`, the stand-in that notes each call.
#pragma once

#include <cstdint>

#include "fileserver/business/shared/biz_shared.h"
#include "fileserver/business/totals/business_totals.h"
#include "fileserver/business/reports/closing_hooks.h"
#include "fileserver/business/records/data_base_backups.h"
#include "fileserver/business/totals/dept_totals.h"
#include "fileserver/business/kitchen/kitchen_printing.h"
#include "fileserver/business/totals/lan_statistics.h"
#include "fileserver/business/shared/report_lines.h"
#include "fileserver/business/shared/report_output.h"
#include "fileserver/service/document/record_hooks.h"
#include "fileserver/service/document/report_titles.h"

namespace pos::biz {

class FuelDataBase;

inline constexpr std::size_t kRevisionTextBytes = 27;
// The program's revision as the start-up shows it: 27 characters, no terminator.
void get_revision_text(char* destination);

class ReportRoutines : public fs::LaterRoutines {
public:
    ReportRoutines(queues::ServerContext& ctx, BusinessTotals& totals, fs::LaterRoutines& pending);

    // ---- built here ----
    void report_dispatch() override;
    bool names_report(int number) const override;
    void report_line_out(int mode, int terminal, const char* line40) override;
    void write_commun_log(int interval) override { lan_.write_commun_log(interval); }
    void clear_commun_counters() override { lan_.clear_commun_counters(); }
    void count_intake_error(int address) override { lan_.count_intake_error(address); }
    void update_dept_que(int mode, const std::uint8_t* record) override { dept_.update_dept_que(mode, record); }
    void journal_employee_shift(const std::uint8_t* before, const std::uint8_t* record) override;
    void flsram() override;
    void copy_pos_r_to_pos_b() override { backups_.copy_pos_r_to_pos_b(); }
    void copy_sku_r_to_sku_b() override { backups_.copy_sku_r_to_sku_b(); }

    // ---- later work ----
    bool closing() override;
    void load_printer_routing() override { pending_.load_printer_routing(); }
    void start_routing_worker() override { pending_.start_routing_worker(); }
    void stop_routing_worker() override { pending_.stop_routing_worker(); }
    // Fuel goes to the fuel data base once it is wired (report_routines_fuel.cpp), else to `pending`.
    void open_fuel_data_base() override;
    void build_fuel_index_record() override;
    bool fuel_pump_list_loaded() override;
    void serve_fuel_pump_list(const std::uint8_t* key, int mode) override;
    void route_order_to_printers(int mode, std::int16_t& kitchen_count, const std::uint8_t* record) override {
        pending_.route_order_to_printers(mode, kitchen_count, record);
    }
    void journal_print_record(const std::uint8_t* record) override { pending_.journal_print_record(record); }
    void kitchen_tickets_due(const std::uint8_t* header, const std::vector<long>& line_records) override {
        pending_.kitchen_tickets_due(header, line_records);
    }
    void release_tickets() override { pending_.release_tickets(); }
    void post_fuel_transaction(int mode, const std::uint8_t* record) override;

    // ---- the card summary, user report, charge listings, check summary, order search, record
    // copy and report data files (numbers 20 to 38, 50, 56, 60 and 61) ----
    void card_tender_summary(int address, int server);
    void user_report(int address, int server);
    void charge_listing();
    void check_summary(int address);
    void order_search_report(int address, int archive);
    void copy_terminal_record_to_trec(int address);
    void report_data_file(int address, int report);

    // The shared report area (number, to-file flag, server) and the pieces, for the reports of
    // later work and for tests.
    ReportArea& area() { return area_; }
    const fs::ReportTitles& titles() const { return titles_; }
    ReportOutput& output() { return output_; }
    ReportLines& lines() { return lines_; }
    DeptTotals& departments() { return dept_; }
    LanStatistics& lan() { return lan_; }
    // Report 55 reads the kitchen printers' spool; without kitchen printing it is an empty report.
    void set_kitchen(KitchenPrinting* kitchen) { kitchen_ = kitchen; }
    // The closing and its request (report 99); without it both go on to `pending`.
    void set_closing(ClosingHooks* closing) { closing_ = closing; }
    // The fuel data base: its start-up steps, pump requests, postings and reports 70-91.
    void set_fuel(FuelDataBase* fuel) { fuel_ = fuel; }
    // The closing's day roll: fuel()->report_fuel_products(91) (null while fuel is not wired).
    FuelDataBase* fuel() { return fuel_; }
    // The location's decimal-point switch ("001601" bytes 216-217), read by flsram.
    int decimal_setting() const { return decimal_setting_; }

private:
    queues::ServerContext& ctx_;
    BusinessTotals& totals_;
    fs::LaterRoutines& pending_;
    ReportArea area_;
    fs::ReportTitles titles_;
    ReportOutput output_;
    ReportLines lines_;
    DeptTotals dept_;
    LanStatistics lan_;
    DataBaseBackups backups_{ctx_};
    int decimal_setting_ = 0;
    KitchenPrinting* kitchen_ = nullptr;
    ClosingHooks* closing_ = nullptr;
    void closing_request(int address, int server);
    FuelDataBase* fuel_ = nullptr;
};

}  // namespace pos::biz
