#include "terminal/engine/reports/report_seams.h"

#include <cstring>
#include <string>

#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/items/inventory_item_edit.h"
#include "terminal/engine/reports/server_reports.h"

namespace pos::engine {

ReportSeams::ReportSeams() {
    fetch_server_records = [](Engine& e) { e.seams.log.record("fetch_server_records", {}); };
    summarize_tips_report = [](Engine& e, std::int16_t report) {
        e.seams.log.record("summarize_tips_report", {report});
    };
    post_terminal_request = [](Engine& e, char kind, const char* data, std::int16_t&) {
        e.seams.log.record("post_terminal_request", {}, std::string(1, kind) + std::string(data, 128));
    };
    await_authorization = [](Engine& e, std::int16_t report, std::int16_t&) {
        e.seams.log.record("await_authorization", {report});
    };
}

void fetch_server_records(Engine& e) {
    report_seams(e).fetch_server_records(e);
}
void summarize_tips_report(Engine& e, std::int16_t report) {
    report_seams(e).summarize_tips_report(e, report);
}
void post_terminal_request(Engine& e, char kind, const char* data, std::int16_t& out) {
    report_seams(e).post_terminal_request(e, kind, data, out);
}
void await_authorization(Engine& e, std::int16_t report, std::int16_t& status) {
    report_seams(e).await_authorization(e, report, status);
}

}  // namespace pos::engine
