// The end-of-day closing of the file server: the closing request (report 99) with its checks,
// and the closing sequence that the server loop runs when a closing is due: the day-end reports
// 05 and 09, the department roll, the LAN statistics, the fuel queue's copy and counter roll,
// the data base and queues put to rest, the archive cycle, the re-initialisation, the new
// business day and the site's closing program "YY.Bat".
//
// A failure part-way never loses a file: the new day's order queue is written before anything is
// removed or renamed (when it cannot be, nothing is and the closing does not start), renames
// never replace a file, and the queue renames are finished at the next start when the server
// ended part-way (closing_progress.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "fileserver/business/closing/archive_cycle.h"
#include "fileserver/business/closing/closing_cycles.h"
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
    // once the document exists. It also finishes an interrupted cycle at each start.
    void attach(fs::CDrovik32Doc& doc);

    // ---- the request (report 99) ----
    // `text` is the request's text after the server number (up to `length` bytes).
    void closing_request(int address, int number, int server, const std::uint8_t* text, std::size_t length) override;
    // 1 accepted, 0 refused; `message` set in both cases.
    int check_closing_request(std::string& message);

    // ---- the closing ----
    // True when a closing ran (its re-initialisation's result is logged and shown); false only
    // when it could not start: its new order queue could not be written, or an earlier cycle
    // is still unfinished. Nothing is removed or renamed then.
    bool closing() override;

    // The fuel counter roll (report 91) of the fuel routines, wired by the business object; a
    // closing standing alone records its calls in `fuel_roll_calls`.
    FuelRoll report_fuel_products;
    std::vector<int> fuel_roll_calls;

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
    void roll_department_queues();
    void write_new_business_day();
    void start_closing_program();
    void reap_closing_program();

    queues::ServerContext& ctx_;
    ReportRoutines& reports_;
    fs::CDrovik32Doc* doc_ = nullptr;
    DataBaseBackups backups_;
    ArchiveCycle cycle_;
    std::string new_business_day_;
    platform::Process program_;
    pid_t program_id_ = -1;
    std::thread reaper_;
    std::atomic<bool> stop_reaper_{false};
};

}  // namespace pos::biz
