// The reports room's seams: the routines that the server reports and host functions call and that other
// work builds: the tips summary, the terminal request record's post and wait, the server records after a
// report.
// Each routine is declared with its name and signature and runs through a hook of this table;
// until a routine is built its hook only records the call in the seam log and leaves every out
// argument as the caller set it (a routine that a person asks for with a key also posts the
// operator's notice, unbuilt_notice.h). A hook whose routine a room above builds is filled by
// install_engine_seams (loop/seam_install.h).
#pragma once

#include <cstdint>
#include <functional>

#include "terminal/engine/core/engine.h"

namespace pos::engine {

struct ReportSeams : SeamTable {
    static constexpr SeamRoom kRoom = SeamRoom::kReports;
    ReportSeams();

    // The order's lines waiting on the server fetched into the check (the tender screen's entry,
    // the answer to a terminal request, the check again after the room charge's send).
    std::function<void(Engine&)> fetch_server_records;
    std::function<void(Engine&, std::int16_t report)> summarize_tips_report;
    // data: the request's 128 characters; out 0 when it was posted.
    std::function<void(Engine&, char kind, const char* data, std::int16_t& out)> post_terminal_request;
    std::function<void(Engine&, std::int16_t report, std::int16_t& status)> await_authorization;
};

inline ReportSeams& report_seams(Engine& e) {
    return e.seams_of<ReportSeams>();
}

// The tender screen's hand-overs. exchange_card_tender_record: result 0 done, 1 no answer.
void fetch_server_records(Engine& e);
void summarize_tips_report(Engine& e, std::int16_t report);
void post_terminal_request(Engine& e, char kind, const char* data, std::int16_t& out);
// status 0: the request was answered; 1 not (yet); kWaitCleared: the operator ended the wait.
inline constexpr std::int16_t kWaitCleared = 2;
inline constexpr std::uint8_t kClearWhileWaiting = 20;
void await_authorization(Engine& e, std::int16_t report, std::int16_t& status);

}  // namespace pos::engine
