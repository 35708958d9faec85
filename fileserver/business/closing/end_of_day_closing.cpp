#include "fileserver/business/closing/end_of_day_closing.h"

#include <cerrno>
#include <cstring>

#include "fileserver/business/records/employee_records.h"
#include "fileserver/business/totals/dept_totals.h"
#include "common/keyeddb/keyed_files.h"
#include "fileserver/business/shared/report_file.h"
#include "fileserver/service/queues/order_queue_control.h"
#include "fileserver/service/queues/order_queue_fields.h"
#include "fileserver/service/queues/open_order_cycle.h"
#include "fileserver/service/queues/order_queue_layout.h"
#include "fileserver/service/queues/queue_events.h"
#include "fileserver/service/queues/queue_rebuild.h"
#include "platform/test_stop_point.h"
#include "common/records/closing_reports.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "common/frames/message_bodies.h"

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
constexpr int kDeptGenerations = 7;
constexpr long kHighestRecord = 64999;
constexpr std::size_t kRecord = shared::oq::kRecordBytes;

bool read_by_key(queues::ServerContext& ctx, const char* key, std::uint8_t* record) {
    if (!ctx.keyed || ctx.db_mode == 0) return false;
    std::uint8_t probe[32];
    std::memset(probe, ' ', sizeof probe);
    std::memcpy(probe, key, std::strlen(key));
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    if (!ctx.keyed->cfind(1, 1, probe, &n, &tag, &found) || tag == kdb::kDeletedTag) return false;
    int status = 1;
    ctx.keyed->crdbk(ctx.pos_r_fcb, n, record, &status);
    return status == 0;
}

std::string dept_name(int n) { return "Dept" + std::to_string(n) + ".Que"; }

}  // namespace

EndOfDayClosing::EndOfDayClosing(queues::ServerContext& ctx, ReportRoutines& reports)
    : ctx_(ctx), reports_(reports), backups_(ctx), cycle_(ctx, backups_) {
    roll_fuel_day = [this] {
        fuel_roll_calls.push_back(91);
        return true;
    };
}

EndOfDayClosing::~EndOfDayClosing() {
    stop_reaper_ = true;
    if (reaper_.joinable()) reaper_.join();
}

void EndOfDayClosing::attach(fs::CDrovik32Doc& doc) {
    doc_ = &doc;
    doc.finish_interrupted_closing = [this] { return finish_unfinished_closing(); };
}

void EndOfDayClosing::show(const std::string& text) {
    if (doc_) doc_->status().display_message_line(0, static_cast<int>(text.size()), text);
}

void EndOfDayClosing::log(const std::string& text) { ctx_.log(kPrefix + text); }

// On the status view, in the log and at the console: the closing did not start, and nothing of
// the day moved.
void EndOfDayClosing::not_started(const std::string& log_text, const std::string& shown) {
    log(log_text);
    show(shown);
    if (doc_) doc_->console_status(shown);
    // The request's business day belongs to the closing it asked for.
    new_business_day_.clear();
}

PlanSteps EndOfDayClosing::steps() {
    PlanSteps s;
    s.fuel_roll = [this](const CycleAction&) { return !roll_fuel_day || roll_fuel_day(); };
    s.dues_note = [this](const CycleAction& a) { return !note_queue_moved || note_queue_moved(a.from); };
    s.program = [this](const CycleAction& a) {
        closing_program = a.from;
        closing_program_folder = a.to;
        start_closing_program();
        // A program that cannot start is shown and logged; the closing is whole without it.
        return true;
    };
    return s;
}

bool EndOfDayClosing::finish_unfinished_closing() {
    if (running_) return true;
    // A closing ended before its plan was written had moved nothing: what it made is gone now,
    // and the operator, who may have been told that it started, hears that it did not.
    if (undo_unplanned_closing(ctx_)) {
        const std::string text = "CLOSING NOT STARTED: the server ended before the closing's plan was written; "
                                 "the day goes on";
        queues::report_fault(ctx_, kPrefix, "Error: " + text, "CLOSING", "Closing not started: ended before plan");
        show(text);
        if (doc_) doc_->console_status(text);
    }
    CyclePlan plan(ctx_, kPrefix);
    if (!plan.pending()) return true;
    const std::int64_t now = platform::monotonic_ms();
    if (failed_at_ >= 0 && now - failed_at_ < unfinished_retry_ms) return false;
    finish_interrupted_cycle(ctx_, steps());
    if (!plan.pending()) {
        failed_at_ = -1;
        return true;
    }
    failed_at_ = now;
    const std::string text = "CLOSING UNFINISHED: the day's files stay closed until it is finished";
    show(text);
    if (doc_) doc_->console_status(text);
    return false;
}

void EndOfDayClosing::read_cycle_settings() {
    CycleSettings settings =
        doc_ ? CycleSettings::from_location(doc_->location_record, ctx_.order_number_counter) : CycleSettings{};
    settings.have_file_header = read_by_key(ctx_, "001600", settings.file_header);
    cycle_.set_settings(settings);
}

// The report requests of the closing and the day's header record marked closed with its last
// order number and the closing's stamp: written into the day's queue by the plan, at the records
// they take now, so that a closing taken again writes them once. The records also follow the
// day's journal in its archive.
std::vector<CycleAction> EndOfDayClosing::queue_record_steps(std::string* journal_tail) {
    namespace oq = shared::oq;
    std::vector<CycleAction> out;
    journal_tail->clear();
    auto add = [&](long n, std::uint8_t* r) {
        queues::set_line_end(r);
        out.push_back(plan_step(CycleAction::kRecord, queues::kOrderQueName, "", "", ""));
        out.back().record = n;
        out.back().data.assign(reinterpret_cast<const char*>(r), kRecord);
        journal_tail->append(reinterpret_cast<const char*>(r), kRecord);
    };
    auto file = ctx_.fs.open(ctx_.resolve(queues::kOrderQueName), platform::OpenMode::kRead);
    if (!file) return out;
    long n = ctx_.queue.next_free;
    for (int report : {kFacilityFileReport, kDepartmentFileReport}) {
        if (n < 2 || n > kHighestRecord) break;
        queues::QueueRecord r;
        queues::make_control_record(ctx_, 1, queues::kControlReportRequest, report, 0, r);
        queues::order_link_field(1, n, r);
        add(n++, r);
    }
    queues::QueueRecord r1;
    if (file->read_at(0, r1, kRecord) == static_cast<long>(kRecord)) {
        // As the re-initialisation's close leaves it, with the stamp of the open-order cycle.
        queues::put_field_digits(r1, oq::kR1OrderCounter, ctx_.order_number_counter % 10000);
        std::memcpy(r1 + oq::kR1State.at, "CLOSE", 5);
        std::memcpy(r1 + oq::kR1CycleDate.at, stamp_.data(), 6);
        std::memcpy(r1 + oq::kR1CycleTime.at, stamp_.data() + 6, 6);
        add(1, r1);
    }
    return out;
}

// The whole closing's steps: the records of the day's queue, the department roll, the archive
// cycle with the fuel day roll after the fuel copy and the dues' note after the queue renames, and
// the closing program last.
std::vector<CycleAction> EndOfDayClosing::plan_steps(std::vector<CycleAction> queue_records) const {
    std::vector<CycleAction> out = std::move(queue_records);
    out.push_back(plan_step(CycleAction::kDelete, dept_name(kDeptGenerations), "", "", ""));
    out.back().done_note = "%sRemoved C:\\Pos\\Dept7.Que";
    for (int n = kDeptGenerations - 1; n >= 1; --n) {
        out.push_back(plan_step(CycleAction::kRename, dept_name(n), dept_name(n + 1), "", ""));
        out.back().done_note = "%sRenamed C:\\Pos\\%s to C:\\Pos\\%s";
    }
    for (CycleAction& a : out) a.prefix = kPrefix;
    for (CycleAction& a : cycle_.actions()) {
        out.push_back(a);
        if (a.kind == CycleAction::kReplace && a.to == "Fuel1.que") {
            // The day's counters are in Fuel1.que before the roll clears them from FUEL.QUE.
            out.push_back(plan_step(CycleAction::kFuelRoll, "FUEL.QUE", "", "", ""));
            out.back().done_note = "%sFuel Tank History Report Created";
            out.back().prefix = kPrefix;
        }
        if (a.kind == CycleAction::kRename && a.from == queues::order_file_name("Order", 10) &&
            a.to == queues::order_file_name("Order", 1)) {
            out.push_back(plan_step(CycleAction::kDuesNote, stamp_, "", "", ""));
        }
    }
    out.push_back(plan_step(CycleAction::kProgram, closing_program, closing_program_folder, "", ""));
    return out;
}

void EndOfDayClosing::reap_closing_program() {
    stop_reaper_ = true;
    if (reaper_.joinable()) reaper_.join();
    stop_reaper_ = false;
}

// Started with an argument list through the platform (a ".bat" is a shell script of the site),
// not waited for; a thread of its own reaps it when it ends, so that no zombie stays behind.
bool EndOfDayClosing::start_closing_program() {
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
        return false;
    }
    program_ = std::move(process);
    program_id_ = program_.id();
    reaper_ = std::thread([this] {
        while (!stop_reaper_) {
            if (program_.wait(kReaperPollMs) != platform::Process::Wait::kTimeout) return;
        }
    });
    return true;
}

bool EndOfDayClosing::closing() {
    if (!doc_) return false;
    fs::CDrovik32Doc& doc = *doc_;
    // A closing a crash left unfinished is finished first; while it cannot be, no new one starts.
    failed_at_ = -1;
    finish_unfinished_closing();
    if (CyclePlan(ctx_, kPrefix).pending()) {
        not_started(std::string("Error: Closing not started: ") + kClosingProgressName + " pending",
                    "CLOSING NOT STARTED: unfinished closing cycle");
        return false;
    }
    ctx_.clock.refresh();
    stamp_.assign(ctx_.clock.date, 6);
    stamp_.append(ctx_.clock.time, 6);
    read_cycle_settings();
    if (!cycle_.write_new_order_queue()) {
        cycle_.remove_prepared();
        not_started("Error: Creating New Order Queue, Closing not started", "CLOSING NOT STARTED: cannot create Order00.Que");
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
    show("CLOSING - Creating 09 Dept Report");
    run_report(kDepartmentFileReport);
    keep_report(kDepartmentReport);
    log("09 Department Totals Report Created");
    const std::string commun = reports_.lan().commun_block();

    // The new day's files under names of their own, and the plan, while the day's files stay open
    // and as they are: when either cannot be written, the server goes on with its day untouched.
    show("CLOSING - Cycling System Files");
    log("CLOSING - Cycling System Files");
    CycleAdditions additions;
    std::vector<CycleAction> records = queue_record_steps(&additions.journal_tail);
    additions.commun_block = commun;
    additions.business_day = new_business_day_;
    if (!cycle_.prepare(additions)) {
        not_started("Error: Writing the new day's files, Closing not started",
                    "CLOSING NOT STARTED: cannot write the new day's files");
        return false;
    }
    CyclePlan plan(ctx_, kPrefix, steps());
    platform::test_stop_point("closing_plan");
    if (!plan.begin(plan_steps(std::move(records)))) {
        cycle_.remove_prepared();
        not_started(std::string("Error: Writing ") + kClosingProgressName + ", Closing not started",
                    std::string("CLOSING NOT STARTED: cannot write ") + kClosingProgressName);
        return false;
    }
    cycle_.planned();
    // The statistics are in the plan's copy of the log.
    reports_.lan().clear_commun_counters();
    if (after_step) after_step(0);
    auto after = [this](std::size_t index) {
        if (after_step) after_step(index + 1);
        return true;
    };

    show("CLOSING - Unitializing System");
    doc.UnInitialize();
    log("CLOSING - Unitializing System");
    std::memcpy(ctx_.last_closing, stamp_.data(), 6);

    show("CLOSING - Cycling Deptartment Queue's");
    running_ = true;
    const bool moved = plan.run(after, plan.find(CycleAction::kProgram));
    running_ = false;
    if (!moved) {
        const std::string text = "CLOSING STOPPED: " + plan.failure() + "; it is finished at the next start";
        log("Error: " + text);
        show(text);
        doc.console_status(text);
        new_business_day_.clear();
        // Tried once more at once; the day's files stay closed while it cannot be finished.
        failed_at_ = -1;
        if (!doc.Initialize()) {
            log("Error: Reinitializing System: " + doc.failure_reason);
            return false;
        }
        log("CLOSING - Finished on its second try");
        doc.m_bCloseRequested = false;
        for (fs::TranStat& t : doc.m_tranStat) t.status = -1;
        return true;
    }
    log("Department Queue's renamed");

    show("CLOSING - Reinitializing System");
    running_ = true;
    const bool initialized = doc.Initialize();
    running_ = false;
    log("CLOSING - Reinitializing System");
    if (!initialized) {
        log("Error: Reinitializing System: " + doc.failure_reason);
        show("CLOSING - Reinitializing System Failed: " + doc.failure_reason);
    }
    new_business_day_.clear();
    doc.m_bCloseRequested = false;

    show("CLOSING - Starting Closing Program");
    log("CLOSING - Starting Closing Program");
    plan.run(after);

    for (fs::TranStat& t : doc.m_tranStat) t.status = -1;
    return true;
}

}  // namespace pos::biz
