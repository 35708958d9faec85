// The end-of-day closing of the file server: the closing request (report 99) with its checks,
// and the closing sequence that the server loop runs when a closing is due: the day-end reports
// 05 and 09, the department roll, the LAN statistics, the fuel queue's copy and day roll, the data
// base and queues put to rest, the archive cycle, the re-initialisation, the new business day and
// the site's closing program "YY.Bat".
//
// The closing is whole or not at all (closing_progress.h). Before anything of the day moves, the
// new day's files are written under names of their own and the plan of every step is written and
// synced; when either cannot be written, nothing moves, the closing is shown as not started and
// the automatic closing stays off until a restart. A server ended before the plan was written had
// moved nothing: its next start removes what the closing had made and says that the closing did
// not start (status view, console, log and EVENT0.LOG). A server ended part-way finishes the plan
// at its next start, before it recreates CHARGE.QUE or opens ORDER.QUE, and no closing starts while
// a plan is unfinished. Tests end a server just before the plan is written at the stop point
// "closing_plan" (test_stop_point.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fileserver/business/closing/archive_cycle.h"
#include "fileserver/business/closing/closing_cycles.h"
#include "fileserver/business/closing/closing_progress.h"
#include "fileserver/business/reports/closing_hooks.h"
#include "fileserver/business/records/data_base_backups.h"
#include "fileserver/business/reports/report_routines.h"
#include "fileserver/service/document/fs_document.h"
#include "platform/process.h"

namespace pos::biz {

// Location values of "001601" (signed 16-bit words).
namespace closing_location {
inline constexpr std::size_t kPermission = 204;   // 9 anyone, 1 the terminal server only
inline constexpr std::size_t kShiftSplit = 206;   // 2 splits the open shifts
}  // namespace closing_location

// The closing stamp of the previous day's queue refuses a request for this long.
inline constexpr int kClosingRefusalSeconds = 1800;

class EndOfDayClosing : public ClosingHooks {
public:
    EndOfDayClosing(queues::ServerContext& ctx, ReportRoutines& reports);
    ~EndOfDayClosing();
    EndOfDayClosing(const EndOfDayClosing&) = delete;
    EndOfDayClosing& operator=(const EndOfDayClosing&) = delete;

    // The document the closing puts to rest and starts again; the program and its tests wire it
    // once the document exists. It also finishes an unfinished closing at each start.
    void attach(fs::CDrovik32Doc& doc);

    // ---- the request (report 99) ----
    // `text` is the request's text after the server number (up to `length` bytes).
    void closing_request(int address, int number, int server, const std::uint8_t* text, std::size_t length) override;
    // 1 accepted, 0 refused; `message` set in both cases.
    int check_closing_request(std::string& message);

    // ---- the closing ----
    // True when a closing ran whole (its re-initialisation's result is logged and shown); false
    // when it could not start (nothing moved: its new files or its plan could not be written, or
    // an earlier closing is still unfinished) or stopped part-way (its plan is finished at the
    // next start).
    bool closing() override;
    // The start's part: finishes a closing that a server left unfinished. False while its plan is
    // still pending (a step failed again): the day's files must not be opened then.
    bool finish_unfinished_closing();

    // The fuel day roll of the fuel routines (FUEL.QUE's shift and day counters zeroed), wired by
    // the business object; a closing standing alone records its calls in `fuel_roll_calls`.
    std::function<bool()> roll_fuel_day;
    std::vector<int> fuel_roll_calls;
    // The kitchen's dues told that the day's queue moved on (the closing's stamp), wired by the
    // business object.
    std::function<bool(const std::string& closing)> note_queue_moved;

    // Test setting, never set by the program: runs once the plan is written (0) and after each of
    // its steps is marked done (the count done), so that a test can end the server there as a
    // crash would (raise SIGKILL in a child process).
    std::function<void(std::size_t steps_done)> after_step;

    // How long a start that could not finish a closing waits before it tries again (the server
    // loop asks on every tick; tests shorten it).
    std::int64_t unfinished_retry_ms = 30000;

    const std::string& new_business_day() const { return new_business_day_; }
    ArchiveCycle& archive_cycle() { return cycle_; }
    // The closing program as the site has it; tests point it elsewhere.
    std::string closing_program = "C:\\Pos\\YY.Bat";
    std::string closing_program_folder = "C:\\Pos\\";
    // The id of the closing program last started (-1 none).
    pid_t closing_program_id() const { return program_id_; }

private:
    void show(const std::string& text);
    void log(const std::string& text);
    void not_started(const std::string& log_text, const std::string& shown);
    void read_cycle_settings();
    std::vector<CycleAction> queue_record_steps(std::string* journal_tail);
    std::vector<CycleAction> plan_steps(std::vector<CycleAction> queue_records) const;
    PlanSteps steps();
    bool start_closing_program();
    void reap_closing_program();

    queues::ServerContext& ctx_;
    ReportRoutines& reports_;
    fs::CDrovik32Doc* doc_ = nullptr;
    DataBaseBackups backups_;
    ArchiveCycle cycle_;
    std::string new_business_day_;
    std::string stamp_;      // the closing's date and time, MMDDYYHHMMSS
    bool running_ = false;   // a closing runs: the start's part leaves its plan to it
    std::int64_t failed_at_ = -1;
    platform::Process program_;
    pid_t program_id_ = -1;
    std::thread reaper_;
    std::atomic<bool> stop_reaper_{false};
};

}  // namespace pos::biz
