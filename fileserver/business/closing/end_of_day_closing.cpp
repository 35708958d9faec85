#include "fileserver/business/closing/end_of_day_closing.h"

#include <cerrno>
#include <cstring>

#include "fileserver/business/closing/closing_progress.h"
#include "fileserver/business/records/employee_records.h"
#include "fileserver/business/shared/report_file.h"
#include "fileserver/service/queues/order_queue_control.h"
#include "fileserver/service/queues/order_queue_layout.h"
#include "fileserver/service/shared/closing_reports.h"
#include "platform/byte_order.h"
#include "termserver/frames/message_bodies.h"

namespace pos::biz {

namespace {

constexpr char kPrefix[] = "[CDrovik32Doc::Closing] ";
constexpr int kShiftSplitOn = 2;
constexpr int kFacilityFileReport = 15;    // report 05 to its file
constexpr int kDepartmentFileReport = 19;  // report 09 to its file
constexpr int kFacilityReport = 5;         // the names of their files
constexpr int kDepartmentReport = 9;
constexpr int kTerminalServer = 1;
constexpr int kReaperPollMs = 200;

}  // namespace

EndOfDayClosing::EndOfDayClosing(queues::ServerContext& ctx, ReportRoutines& reports)
    : ctx_(ctx), reports_(reports), backups_(ctx), cycle_(ctx, backups_) {
    report_fuel_products = [this](int report) { fuel_roll_calls.push_back(report); };
}

EndOfDayClosing::~EndOfDayClosing() {
    stop_reaper_ = true;
    if (reaper_.joinable()) reaper_.join();
}

void EndOfDayClosing::attach(fs::CDrovik32Doc& doc) {
    doc_ = &doc;
    doc.finish_interrupted_closing = [this] { finish_interrupted_cycle(ctx_); };
}

void EndOfDayClosing::show(const std::string& text) {
    if (doc_) doc_->status().display_message_line(0, static_cast<int>(text.size()), text);
}

void EndOfDayClosing::log(const std::string& text) { ctx_.log(kPrefix + text); }

// Each file moves only when its source is there and its target is not: a target that is
// there is kept (a rename would replace it) and the roll goes on with the next file.
void EndOfDayClosing::roll_department_queues() {
    const auto path = ctx_.resolve("Dept7.Que");
    if (ctx_.fs.exists(path) && ctx_.fs.remove(path)) log("Removed C:\\Pos\\Dept7.Que");
    for (int n = 6; n >= 1; --n) {
        const std::string from = "Dept" + std::to_string(n) + ".Que";
        const std::string to = "Dept" + std::to_string(n + 1) + ".Que";
        if (rename_refusing_target(ctx_, from, to) == 0) log("Renamed C:\\Pos\\" + from + " to C:\\Pos\\" + to);
    }
}

void EndOfDayClosing::write_new_business_day() {
    namespace oq = shared::oq;
    if (!new_business_day_.empty()) {
        std::uint8_t r1[oq::kRecordBytes];
        if (ctx_.queue.read_order_que(1, r1) == 1) {
            std::memcpy(r1 + oq::kR1Date.at, new_business_day_.data() + 4, 4);
            std::memcpy(r1 + oq::kR1Date.at + 4, new_business_day_.data() + 2, 2);
            std::memcpy(r1 + oq::kR1Time.at, "000001", 6);
            if (ctx_.queue.write_order_que(1, r1) == 1) ctx_.queue.sync();
            if (doc_) std::memcpy(doc_->m_orderQueHeader, r1, sizeof r1);
        } else {
            log("Error: New Business Day not written: ORDER.QUE not open");
        }
        new_business_day_.clear();
    }
    doc_->m_bCloseRequested = false;
}

void EndOfDayClosing::reap_closing_program() {
    stop_reaper_ = true;
    if (reaper_.joinable()) reaper_.join();
    stop_reaper_ = false;
}

// Started with an argument list through the platform (a ".bat" is a shell script of the site),
// not waited for; a thread of its own reaps it when it ends, so that no zombie stays behind.
void EndOfDayClosing::start_closing_program() {
    reap_closing_program();
    platform::ProcessOptions options;
    options.program = closing_program;
    options.working_dir = closing_program_folder;
    platform::Process process;
    if (!process.start(options)) {
        const std::string text = std::string(kPrefix) + "Error: " + std::to_string(errno != 0 ? errno : ENOENT) +
                                 " Creating Closing Process";
        if (doc_) doc_->status().display_message_line(0, static_cast<int>(text.size()), text);
        ctx_.log(text + " (" + process.error() + ")");
        program_id_ = -1;
        return;
    }
    program_ = std::move(process);
    program_id_ = program_.id();
    reaper_ = std::thread([this] {
        while (!stop_reaper_) {
            if (program_.wait(kReaperPollMs) != platform::Process::Wait::kTimeout) return;
        }
    });
}

bool EndOfDayClosing::closing() {
    if (!doc_) return false;
    fs::CDrovik32Doc& doc = *doc_;
    // A cycle a crash left unfinished is finished first; while it cannot be, no new one starts.
    finish_interrupted_cycle(ctx_);
    if (CyclePlan(ctx_, kPrefix).pending()) {
        log(std::string("Error: Closing not started: ") + kClosingProgressName + " pending");
        show("CLOSING NOT STARTED: unfinished closing cycle");
        new_business_day_.clear();
        return false;
    }
    cycle_.set_settings(CycleSettings::from_location(doc.location_record, ctx_.order_number_counter));
    if (!cycle_.write_new_order_queue()) {
        log("Error: Creating New Order Queue, Closing not started");
        show("CLOSING NOT STARTED: cannot create Order00.Que");
        // The request's business day belongs to the closing it asked for.
        new_business_day_.clear();
        return false;
    }

    show("CLOSING - Creating 05 Facility Report");
    if (doc.location_word(closing_location::kShiftSplit) == kShiftSplitOn) {
        split_open_shifts_at_closing(ctx_, [this](const std::uint8_t* r) { reports_.journal_print_record(r); });
    }
    auto run_report = [this](int number) {
        ctx_.requesting_address = kTerminalServer;
        std::uint8_t* payload = ctx_.message + frames::type1::kPayload;
        platform::put_i16(payload, static_cast<std::int16_t>(number));
        platform::put_i16(payload + 2, 0);
        reports_.report_dispatch();
    };
    // The kept copies of the closing before: only the last closing's reports are kept aside.
    for (int report : {kFacilityReport, kDepartmentReport})
        shared::drop_kept_closing_report(ctx_.fs, ctx_.resolve(report_file_name(report, ctx_.last_closing)));
    // Each report file is kept aside as it is written, so that a terminal that shows the same
    // report later on the same date leaves the closing's report in place.
    auto keep_report = [this](int report) {
        const auto path = ctx_.resolve(report_file_name(report, ctx_.clock.date));
        if (!shared::keep_closing_report(ctx_.fs, path)) log("Cannot keep a copy of " + path.filename().string());
    };
    run_report(kFacilityFileReport);
    keep_report(kFacilityReport);
    log("05 Facility Report Created");
    queues::append_order_control_record(ctx_, 1, queues::kControlReportRequest, kFacilityFileReport, 0);

    show("CLOSING - Creating 09 Dept Report");
    run_report(kDepartmentFileReport);
    keep_report(kDepartmentReport);
    log("09 Department Totals Report Created");
    queues::append_order_control_record(ctx_, 1, queues::kControlReportRequest, kDepartmentFileReport, 0);

    show("CLOSING - Cycling Deptartment Queue's");
    roll_department_queues();
    log("Department Queue's renamed");

    reports_.write_commun_log(-1);

    // The copy holds the day's fuel figures: it is taken before the roll clears them.
    cycle_.copy_fuel_queue();
    show("CLOSING - Creating Fuel Tank History Report");
    reports_.area().number = 91;
    if (report_fuel_products) report_fuel_products(91);
    log("Fuel Tank History Report Created");

    show("CLOSING - Unitializing System");
    doc.UnInitialize();
    log("CLOSING - Unitializing System");

    ctx_.clock.refresh();
    std::memcpy(ctx_.last_closing, ctx_.clock.date, 6);

    show("CLOSING - Cycling System Files");
    log("CLOSING - Cycling System Files");
    cycle_employee_and_fuel_files(ctx_, cycle_, ctx_.order_number_counter, report_fuel_products);

    show("CLOSING - Reinitializing System");
    const bool initialized = doc.Initialize();
    log("CLOSING - Reinitializing System");
    if (!initialized) {
        log("Error: Reinitializing System: " + doc.failure_reason);
        show("CLOSING - Reinitializing System Failed: " + doc.failure_reason);
    }

    write_new_business_day();

    show("CLOSING - Starting Closing Program");
    log("CLOSING - Starting Closing Program");
    start_closing_program();

    for (fs::TranStat& t : doc.m_tranStat) t.status = -1;
    return true;
}

}  // namespace pos::biz
