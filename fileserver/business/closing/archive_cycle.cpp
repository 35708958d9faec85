#include "fileserver/business/closing/archive_cycle.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fileserver/business/closing/closing_progress.h"
#include "fileserver/business/totals/dept_totals.h"
#include "fileserver/business/totals/lan_statistics.h"
#include "fileserver/service/queues/charge_queue.h"
#include "fileserver/service/queues/open_order_cycle.h"
#include "fileserver/service/queues/order_queue_fields.h"
#include "fileserver/service/queues/queue_rebuild.h"
#include "platform/byte_order.h"
#include "platform/file.h"

namespace pos::biz {

namespace {

constexpr char kPrefix[] = "[stofd2] ";
constexpr std::size_t kRecord = shared::oq::kRecordBytes;
constexpr int kMinGenerations = 7;
constexpr int kMaxGenerations = 9;
constexpr int kTemporaryOffset = 10;
constexpr int kChargeArchives = 9;
constexpr std::uint32_t kChargeArchiveRecords = 5000;

// Location record "001601" and file header record "001600" offsets the cycle reads.
constexpr std::size_t kLocGenerations = 146;
constexpr std::size_t kLocQueueSize = 198;
constexpr std::size_t kLocClosingTime = 210;
constexpr std::size_t kHdrNumber = 212;
constexpr std::size_t kHdrText1 = 22;
constexpr std::size_t kHdrText2 = 32;

// One spelling per file: the names are matched without regard to case, and a second spelling
// could only ever make a second file.
std::string archive_name(int n) { return queues::order_file_name("Order", n); }
std::string charge_name(int n) { return n == 0 ? std::string(queues::kChargeQueName) : queues::order_file_name("Charge", n); }
std::string seq_name(const char* base, int n) { return std::string(base) + std::to_string(n) + ".Seq"; }

// The value's last `len` digits, zero-filled (a negative value as 0).
void put_digits(std::uint8_t* r, const shared::QueueField& f, long value) {
    if (value < 0) value = 0;
    for (int i = f.len - 1; i >= 0; --i, value /= 10) r[f.at + i] = static_cast<std::uint8_t>('0' + value % 10);
}

}  // namespace

CycleSettings CycleSettings::from_location(const std::uint8_t* location, int last_order_number) {
    CycleSettings s;
    const int g = platform::get_i16(location + kLocGenerations);
    s.generations = g < kMinGenerations ? kMinGenerations : g > kMaxGenerations ? kMaxGenerations : g;
    const std::uint32_t n = platform::get_u16(location + kLocQueueSize);
    s.queue_records = n < shared::oq::kMinAllocation ? shared::oq::kMinAllocation : n;
    s.closing_time = platform::get_i16(location + kLocClosingTime);
    s.last_order_number = last_order_number;
    return s;
}

template <typename... Args>
void ArchiveCycle::log(const char* format, Args... args) const {
    char text[512];
    std::snprintf(text, sizeof text, format, kPrefix, args...);
    ctx_.log(text);
}

void ArchiveCycle::make_header(std::uint8_t* r, bool file_header_fields, bool last_order) const {
    namespace oq = shared::oq;
    std::memset(r, ' ', kRecord);
    std::memcpy(r + oq::kR1Number.at, "0001", 4);
    std::memcpy(r + oq::kR1State.at, "CLOSE", 5);
    std::memcpy(r + oq::kR1Name.at, "ORDER   QUE", 11);
    std::memcpy(r + oq::kR1Time.at, ctx_.clock.time, 6);
    std::memcpy(r + oq::kR1Date.at, ctx_.clock.date, 6);
    std::memcpy(r + oq::kR1LastClosingDate.at, ctx_.clock.date, 6);
    put_digits(r, oq::kR1ClosingTime, settings_.closing_time);
    if (file_header_fields && settings_.have_file_header) {
        put_digits(r, oq::kR1DbNumber, platform::get_i16(settings_.file_header + kHdrNumber));
        std::memcpy(r + oq::kR1DbText1.at, settings_.file_header + kHdrText1, oq::kR1DbText1.len);
        std::memcpy(r + oq::kR1DbText2.at, settings_.file_header + kHdrText2, oq::kR1DbText2.len);
    }
    if (last_order) put_digits(r, oq::kR1OrderCounter, settings_.last_order_number);
    r[oq::kLineEnd] = '\r';
    r[oq::kLineEnd + 1] = '\n';
}

// Header and filler records, written under a temporary name and renamed, so that a file of the
// name is always whole.
bool ArchiveCycle::create_queue_file(const std::string& name, std::uint32_t records, bool file_header_fields) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(records) * kRecord);
    make_header(image.data(), file_header_fields, false);
    for (std::uint32_t i = 1; i < records; ++i) queues::make_empty_record(image.data() + i * kRecord);
    errno = 0;
    return platform::write_file_atomic(ctx_.fs, ctx_.resolve(name), image.data(), image.size(),
                                       queues::kQueueFilePerms);
}

bool ArchiveCycle::write_new_order_queue() {
    ctx_.clock.refresh();
    const auto path = ctx_.resolve(kNewOrderQueueName);
    CyclePlan plan(ctx_, kPrefix);
    if (ctx_.fs.exists(path)) {
        // Left by a closing that ended before its renames began (a plan would name it).
        if (plan.pending() || !ctx_.fs.remove(path)) {
            log("%sError: %d Creating File: %s", EEXIST, kNewOrderQueueName);
            return false;
        }
    }
    log("%sCreating File: %s", kNewOrderQueueName);
    if (!create_queue_file(kNewOrderQueueName, settings_.queue_records, false)) {
        log("%sError: %d Creating File: %s", errno != 0 ? errno : EIO, kNewOrderQueueName);
        return false;
    }
    return true;
}

void ArchiveCycle::cycle_journal(const char* live, const char* archive_base, bool removing_words) {
    const int g = settings_.generations;
    const std::string oldest = seq_name(archive_base, g);
    log("%sRemoving Transaction File: %s", oldest.c_str());
    if (ctx_.fs.exists(ctx_.resolve(oldest))) {
        errno = 0;
        if (!ctx_.fs.remove(ctx_.resolve(oldest))) {
            if (removing_words) {
                log("%sError: %d Removing Transaction File: %s", errno, oldest.c_str());
            } else {
                log("%sError: %d Transaction File: %s", errno, oldest.c_str());
            }
        }
    }
    for (int k = g; k >= 1; --k) {
        const std::string source = k == 1 ? std::string(live) : seq_name(archive_base, k - 1);
        const std::string target = seq_name(archive_base, k);
        log("%sRenaming Transaction File: %s To: %s", source.c_str(), target.c_str());
        const int error = rename_refusing_target(ctx_, source, target);
        if (error != 0 && error != ENOENT) {
            log("%sError: %d Renaming Transaction File: %s To: %s", error, source.c_str(), target.c_str());
        }
    }
}

void ArchiveCycle::create_missing_archives() {
    for (int j = 0; j < settings_.generations; ++j) {
        const std::string name = j == 0 ? std::string(queues::kOrderQueName) : archive_name(j);
        log("%sTest for file: %s", name.c_str());
        if (ctx_.fs.exists(ctx_.resolve(name))) continue;
        if (!create_queue_file(name, settings_.queue_records, true)) {
            log("%sCannot create Archive file: %s", name.c_str());
        }
    }
}

void ArchiveCycle::remove_temporary_names() {
    if (CyclePlan(ctx_, kPrefix).pending()) {
        // The names hold the files of a cycle not yet finished.
        log("%sTemp Files kept: %s pending", kClosingProgressName);
        return;
    }
    for (int j = 0; j <= settings_.generations; ++j) {
        const std::string name = archive_name(j + kTemporaryOffset);
        if (!ctx_.fs.exists(ctx_.resolve(name))) continue;
        log("%sRemoving Temp File: %s", name.c_str());
        errno = 0;
        if (!ctx_.fs.remove(ctx_.resolve(name))) log("%sError: %d Removing Temp File: %s", errno, name.c_str());
    }
}

// The open orders go into the new queue while the day's queue still has its own name: the
// renames after it only move whole files.
void ArchiveCycle::carry_open_orders() {
    if (!ctx_.fs.exists(ctx_.resolve(kNewOrderQueueName))) return;
    queues::flcpy(ctx_, queues::kOrderQueName, kNewOrderQueueName);
}

void ArchiveCycle::settle_new_header() {
    namespace oq = shared::oq;
    log("%sInitialize New Order.Que");
    auto file = ctx_.fs.open(ctx_.resolve(kNewOrderQueueName), platform::OpenMode::kReadWrite);
    if (!file) return;
    std::uint8_t r[kRecord];
    std::memset(r, ' ', sizeof r);
    if (file->read_at(0, r, kRecord) < 0) std::memset(r, ' ', sizeof r);
    std::memcpy(r + oq::kR1LastClosingDate.at, ctx_.clock.date, 6);
    put_digits(r, oq::kR1ClosingTime, settings_.closing_time);
    put_digits(r, oq::kR1OrderCounter, settings_.last_order_number);
    std::memset(r + oq::kR1CycleDate.at, ' ', oq::kR1CycleDate.len + oq::kR1CycleTime.len);
    errno = 0;
    if (!file->write_at(0, r, kRecord) || !file->sync()) {
        log("%sError: %d Writing Header Record To Order.Que", errno);
    }
}

void ArchiveCycle::cycle_order_queue() {
    const int g = settings_.generations;
    std::vector<CycleAction> actions;
    for (int j = 0; j <= g; ++j) {
        actions.push_back({CycleAction::kRename, j == 0 ? std::string(queues::kOrderQueName) : archive_name(j),
                           archive_name(j + kTemporaryOffset), "%sRenaming Archive File: %s To: %s",
                           "%sError: %d Renaming Archive File: %s To: %s"});
    }
    actions.push_back({CycleAction::kDelete, archive_name(g + kTemporaryOffset), "",
                       "%sDeleting Last Archive File: %s", "%sError: %d Deleting Last Archive File: %s"});
    actions.push_back({CycleAction::kRename, kNewOrderQueueName, queues::kOrderQueName,
                       "%sRenaming Order00.Que To Order.Que", "%sError: %d Renaming Order00.Que To Order.Que"});
    for (int k = g; k >= 1; --k) {
        actions.push_back({CycleAction::kRename, archive_name(k + kTemporaryOffset - 1), archive_name(k),
                           "%sRenaming: %s To: %s", "%sError: %d Renaming: %s To %s"});
    }
    CyclePlan plan(ctx_, kPrefix);
    if (plan.pending()) {
        log("%sError: %d Order Queue not cycled: %s pending", EEXIST, kClosingProgressName);
        return;
    }
    // Without the plan on disk a crash part-way could not be finished: nothing is renamed.
    if (!plan.begin(actions)) {
        log("%sOrder Queue not cycled");
        return;
    }
    plan.run(after_rename);
}

void ArchiveCycle::cycle_charge_queue() {
    for (int j = 0; j < kChargeArchives; ++j) {
        const std::string name = charge_name(j);
        if (ctx_.fs.exists(ctx_.resolve(name))) continue;
        if (!create_queue_file(name, kChargeArchiveRecords, false)) {
            log("%sError: %d Creating Archive File: %s", errno != 0 ? errno : EIO, name.c_str());
            continue;
        }
        log("%sCreating Archive File: %s", name.c_str());
    }
    const std::string oldest = charge_name(kChargeArchives);
    log("%sRemoving Archive File: %s", oldest.c_str());
    if (ctx_.fs.exists(ctx_.resolve(oldest))) {
        errno = 0;
        if (!ctx_.fs.remove(ctx_.resolve(oldest))) log("%sError: %d Removing Archive File: %s", errno, oldest.c_str());
    }
    for (int k = kChargeArchives; k >= 1; --k) {
        const std::string source = charge_name(k - 1), target = charge_name(k);
        log("%sRenaming Archive File: %s To: %s", source.c_str(), target.c_str());
        const int error = rename_refusing_target(ctx_, source, target);
        if (error != 0 && error != ENOENT) {
            log("%sError: %d Renaming Archive File: %s To: %s", error, source.c_str(), target.c_str());
        }
    }
    log("%sInitialize new Charge.Que");
    if (ctx_.fs.exists(ctx_.resolve(queues::kChargeQueName))) {
        // Its rename failed: the day's charges stay where they are.
        log("%sError: %d Opening Charge.Que", EEXIST);
        return;
    }
    log("%sInitializing File: Charge.Que");
    std::uint8_t header[kRecord];
    make_header(header, false, true);
    errno = 0;
    if (!platform::write_file_atomic(ctx_.fs, ctx_.resolve(queues::kChargeQueName), header, kRecord,
                                     queues::kQueueFilePerms)) {
        log("%sError: %d Initializing Charge.Que", errno != 0 ? errno : EIO);
    }
}

// Dept1.Que is still there only when the closing's roll could not move it: it is yesterday's,
// kept, and the day's DEPT0.QUE then stays under its own name (logged) rather than replace it.
void ArchiveCycle::cycle_department_queue() {
    if (ctx_.fs.exists(ctx_.resolve("Dept1.Que"))) log("%sDept1.Que kept: its roll failed");
    log("%sRenaming: Dept0.Que To: Dept1.Que");
    const int error = rename_refusing_target(ctx_, kDeptFileName, "Dept1.Que");
    if (error != 0 && error != ENOENT) log("%sError: %d Renaming: Dept0.Que To: Dept1.Que", error);
}

void ArchiveCycle::copy_fuel_queue() {
    if (!ctx_.fs.exists(ctx_.resolve("FUEL.QUE"))) return;
    if (ctx_.fs.exists(ctx_.resolve("FUEL1.QUE"))) {
        errno = 0;
        if (!ctx_.fs.remove(ctx_.resolve("FUEL1.QUE"))) log("%sError: %d Removing Fuel1.Que", errno);
    }
    log("%sCopying: Fuel.Que To: Fuel1.Que");
    if (!backups_.copy_fixed_name_file("FUEL    QUE", "FUEL1   QUE")) {
        log("%sError: %d Copying: Fuel.Que To: Fuel1.Que", errno != 0 ? errno : EIO);
    }
}

void ArchiveCycle::cycle_commun_logs() {
    if (ctx_.fs.exists(ctx_.resolve("Commun3.Log"))) ctx_.fs.remove(ctx_.resolve("Commun3.Log"));
    rename_refusing_target(ctx_, "Commun2.Log", "Commun3.Log");
    rename_refusing_target(ctx_, "Commun1.Log", "Commun2.Log");
    rename_refusing_target(ctx_, kCommunLogName, "Commun1.Log");
}

void ArchiveCycle::stofd2(std::int16_t& status) {
    ctx_.clock.refresh();
    status = 1;
    ctx_.queue.next_free = 1;
    cycle_journal("OrderQ.Seq", "OrderQ", false);
    cycle_journal("POS-Q.Seq", "POS-R", true);
    create_missing_archives();
    remove_temporary_names();
    carry_open_orders();
    settle_new_header();
    cycle_order_queue();
    cycle_charge_queue();
    log("%sCopy POS-R to POS-B");
    backups_.copy_pos_r_to_pos_b();
    cycle_department_queue();
    // FUEL.QUE is copied by the closing before its counters are rolled (copy_fuel_queue).
    cycle_commun_logs();
}

}  // namespace pos::biz
