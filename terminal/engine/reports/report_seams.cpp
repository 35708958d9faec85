#include "terminal/engine/reports/report_seams.h"

#include <cstring>
#include <string>

#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/items/inventory_item_edit.h"
#include "terminal/engine/reports/server_reports.h"

namespace pos::engine {

ReportSeams::ReportSeams() {
    // The order's lines that wait on the server come into the check (kind 1); with none waiting
    // nothing is asked, so lines already in the check are never added twice (the transfer adds
    // what the server holds after the check's last line).
    fetch_server_records = [](Engine& e) {
        if (e.state.check.pending_server_lines <= 0) return;
        std::int16_t out = 1;
        engine::fetch_server_records(e, 1, out);
    };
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
