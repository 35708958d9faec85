#include "terminal/engine/reports/report_seams.h"

#include <string>

#include "terminal/engine/core/engine.h"

namespace pos::engine {

ReportSeams::ReportSeams() {
    summarize_tips_report = [](Engine& e, std::int16_t report) { e.seams.log.record("summarize_tips_report", {report}); };
    print_split_check = [](Engine& e) { e.seams.log.record("print_split_check", {}); };
    edit_split_checks = [](Engine& e) { e.seams.log.record("edit_split_checks", {}); };
    post_terminal_request = [](Engine& e, char kind, const char* data, std::int16_t&) {
        e.seams.log.record("post_terminal_request", {}, std::string(1, kind) + std::string(data, 128));
    };
    await_authorization = [](Engine& e, std::int16_t report, std::int16_t&) {
        e.seams.log.record("await_authorization", {report});
    };
}

void summarize_tips_report(Engine& e, std::int16_t report) { e.report_seams.summarize_tips_report(e, report); }
void print_split_check(Engine& e) { e.report_seams.print_split_check(e); }
void edit_split_checks(Engine& e) { e.report_seams.edit_split_checks(e); }
void post_terminal_request(Engine& e, char kind, const char* data, std::int16_t& out) {
    e.report_seams.post_terminal_request(e, kind, data, out);
}
void await_authorization(Engine& e, std::int16_t report, std::int16_t& status) {
    e.report_seams.await_authorization(e, report, status);
}

}  // namespace pos::engine
