// Routines that the server reports and the order transfers call and that other work builds: the
// tips summary (labor), the split checks (printing), and the
// terminal request record's post and wait (tenders). Each is declared with its name and
// signature and runs through a hook; until it is built its hook only records the call in the
// seam log and leaves every out argument as the caller set it.
#pragma once

#include <cstdint>
#include <functional>

namespace pos::engine {

struct Engine;

struct ReportSeams {
    ReportSeams();

    std::function<void(Engine&, std::int16_t report)> summarize_tips_report;
    std::function<void(Engine&)> print_split_check;
    std::function<void(Engine&)> edit_split_checks;
    // data: the request's 128 characters; out 0 when it was posted.
    std::function<void(Engine&, char kind, const char* data, std::int16_t& out)> post_terminal_request;
    std::function<void(Engine&, std::int16_t report, std::int16_t& status)> await_authorization;
};

void summarize_tips_report(Engine& e, std::int16_t report);
void print_split_check(Engine& e);
void edit_split_checks(Engine& e);
void post_terminal_request(Engine& e, char kind, const char* data, std::int16_t& out);
// status 0: the request was answered.
void await_authorization(Engine& e, std::int16_t report, std::int16_t& status);

}  // namespace pos::engine
