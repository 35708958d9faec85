#include "fileserver/business/closing/archive_cycle.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "fileserver/business/totals/dept_totals.h"
#include "fileserver/business/totals/lan_statistics.h"
#include "fileserver/service/queues/charge_queue.h"
#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/open_order_cycle.h"
#include "fileserver/service/queues/order_index.h"
#include "fileserver/service/queues/order_queue_fields.h"
#include "fileserver/service/queues/queue_rebuild.h"
#include "platform/test_stop_point.h"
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
constexpr char kFuelQueue[] = "FUEL.QUE";
constexpr char kFuelCopy[] = "Fuel1.que";
constexpr char kOrderJournal[] = "OrderQ.Seq";
constexpr char kPosData[] = "POS-R";
constexpr char kPosIndex[] = "POS-R.XXX";
constexpr char kPosBackup[] = "POS-B";
constexpr char kPosBackupIndex[] = "POS-B.XXX";
constexpr char kMadeHead[] = "CLOSING MADE\r\n";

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
std::string prepared(const std::string& name) { return name + kPreparedSuffix; }

// What platform::write_file_atomic of process `pid` writes before its file gets its name.
std::filesystem::path temporary_of(const std::filesystem::path& path, const std::string& pid) {
    std::filesystem::path tmp = path;
    tmp += ".tmp" + pid;
    return tmp;
}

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

bool ArchiveCycle::note_made(const std::string& name) {
    const auto path = ctx_.resolve(kClosingMadeName);
    const bool fresh = !ctx_.fs.exists(path);
    std::string text = fresh ? std::string(kMadeHead) : std::string();
    // Each entry with the process whose temporary names its file may stand under.
    text += std::to_string(::getpid()) + " " + name + "\r\n";
    errno = 0;
    auto file = ctx_.fs.open(path, fresh ? platform::OpenMode::kCreateTrunc : platform::OpenMode::kReadWrite);
    const long long at = file ? file->size() : -1;
    if (!file || at < 0 || !file->write_at(static_cast<std::uint64_t>(at), text.data(), text.size()) || !file->sync()) {
        log("%sError: %d Writing %s", errno != 0 ? errno : EIO, kClosingMadeName);
        return false;
    }
    platform::test_stop_point(("closing_making_" + name).c_str());
    return true;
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
        // Left by a closing that ended before its plan was written (a plan would name it).
        if (plan.pending() || !ctx_.fs.remove(path)) {
            log("%sError: %d Creating File: %s", EEXIST, kNewOrderQueueName);
            return false;
        }
    }
    log("%sCreating File: %s", kNewOrderQueueName);
    if (!note_made(kNewOrderQueueName)) return false;
    if (!create_queue_file(kNewOrderQueueName, settings_.queue_records, false)) {
        log("%sError: %d Creating File: %s", errno != 0 ? errno : EIO, kNewOrderQueueName);
        return false;
    }
    return true;
}

// A missing archive is made now, so that every generation moves on by one; a full disk stops the
// closing here, before anything has moved.
bool ArchiveCycle::create_missing_archives() {
    for (int j = 0; j < settings_.generations; ++j) {
        const std::string name = j == 0 ? std::string(queues::kOrderQueName) : archive_name(j);
        log("%sTest for file: %s", name.c_str());
        if (ctx_.fs.exists(ctx_.resolve(name))) continue;
        if (!note_made(name)) return false;
        if (!create_queue_file(name, settings_.queue_records, true)) {
            log("%sCannot create Archive file: %s", name.c_str());
            return false;
        }
        created_.push_back(name);
    }
    return true;
}

void ArchiveCycle::remove_temporary_names() {
    for (int j = 0; j <= settings_.generations; ++j) {
        const std::string name = archive_name(j + kTemporaryOffset);
        if (!ctx_.fs.exists(ctx_.resolve(name))) continue;
        log("%sRemoving Temp File: %s", name.c_str());
        errno = 0;
        if (!ctx_.fs.remove(ctx_.resolve(name))) log("%sError: %d Removing Temp File: %s", errno, name.c_str());
    }
}

// The open orders go into the new queue while the day's queue keeps its own name and stays as it
// is: the new day's journal is made when the new queue is opened, and the day's queue gets its
// closing stamp from the closing's plan.
bool ArchiveCycle::carry_open_orders() {
    queues::FlcpyOptions options;
    options.journal = false;
    options.stamp_input = false;
    // The index the server works with stays open for it when the closing goes no further.
    const bool index_open = ctx_.keyed && ctx_.keyed->get_index(queues::kOrderIndexSlot);
    const bool whole = queues::flcpy(ctx_, queues::kOrderQueName, kNewOrderQueueName, options);
    if (index_open) queues::open_order_index(ctx_);
    return whole;
}

bool ArchiveCycle::settle_new_header(const std::string& business_day) {
    namespace oq = shared::oq;
    log("%sInitialize New Order.Que");
    auto file = ctx_.fs.open(ctx_.resolve(kNewOrderQueueName), platform::OpenMode::kReadWrite);
    if (!file) return false;
    std::uint8_t r[kRecord];
    if (file->read_at(0, r, kRecord) != static_cast<long>(kRecord)) return false;
    std::memcpy(r + oq::kR1LastClosingDate.at, ctx_.clock.date, 6);
    put_digits(r, oq::kR1ClosingTime, settings_.closing_time);
    put_digits(r, oq::kR1OrderCounter, settings_.last_order_number);
    std::memset(r + oq::kR1CycleDate.at, ' ', oq::kR1CycleDate.len + oq::kR1CycleTime.len);
    if (!business_day.empty()) {
        // "YYYYMMDD000000": month and day, then the year's last two digits; the day starts at
        // 00:00:01.
        std::memcpy(r + oq::kR1Date.at, business_day.data() + 4, 4);
        std::memcpy(r + oq::kR1Date.at + 4, business_day.data() + 2, 2);
        std::memcpy(r + oq::kR1Time.at, "000001", 6);
    }
    errno = 0;
    if (!file->write_at(0, r, kRecord) || !file->sync()) {
        log("%sError: %d Writing Header Record To Order.Que", errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

bool ArchiveCycle::create_missing_charge_archives() {
    for (int j = 0; j < kChargeArchives; ++j) {
        const std::string name = charge_name(j);
        if (ctx_.fs.exists(ctx_.resolve(name))) continue;
        if (!note_made(name)) return false;
        if (!create_queue_file(name, kChargeArchiveRecords, false)) {
            log("%sError: %d Creating Archive File: %s", errno != 0 ? errno : EIO, name.c_str());
            return false;
        }
        created_.push_back(name);
        log("%sCreating Archive File: %s", name.c_str());
    }
    return true;
}

// The new CHARGE.QUE: the header record alone, with the last order number as the new ORDER.QUE
// carries it.
bool ArchiveCycle::prepare_new_charge_queue() {
    log("%sInitializing File: Charge.Que");
    std::uint8_t header[kRecord];
    make_header(header, false, true);
    if (!note_made(kNewChargeQueueName)) return false;
    errno = 0;
    if (!platform::write_file_atomic(ctx_.fs, ctx_.resolve(kNewChargeQueueName), header, kRecord,
                                     queues::kQueueFilePerms)) {
        log("%sError: %d Initializing Charge.Que", errno != 0 ? errno : EIO);
        return false;
    }
    created_.push_back(kNewChargeQueueName);
    return true;
}

// `from` with `tail` after it, under `to`, whole or not at all. Nothing when `from` is missing and
// there is no tail.
bool ArchiveCycle::prepare_copy(const std::string& from, const std::string& to, const std::string& tail) {
    std::string bytes;
    if (auto source = ctx_.fs.open(ctx_.resolve(from), platform::OpenMode::kRead)) {
        const long long size = source->size();
        if (size < 0) return false;
        bytes.resize(static_cast<std::size_t>(size));
        if (size > 0 && source->read_at(0, bytes.data(), bytes.size()) != size) return false;
    } else if (tail.empty()) {
        return true;
    }
    bytes += tail;
    if (!note_made(to)) return false;
    errno = 0;
    if (!platform::write_file_atomic(ctx_.fs, ctx_.resolve(to), bytes.data(), bytes.size(), queues::kQueueFilePerms)) {
        return false;
    }
    created_.push_back(to);
    return true;
}

bool ArchiveCycle::prepare_data_base_copy() {
    log("%sCopy POS-R to POS-B");
    if (!ctx_.fs.exists(ctx_.resolve(kPosIndex))) return true;
    if (!note_made(prepared(kPosBackup)) || !note_made(prepared(kPosBackupIndex))) return false;
    if (!backups_.copy_pos_r_pair_to(prepared(kPosBackup), prepared(kPosBackupIndex))) return false;
    created_.push_back(prepared(kPosBackup));
    created_.push_back(prepared(kPosBackupIndex));
    return true;
}

bool ArchiveCycle::prepare(const CycleAdditions& additions) {
    ctx_.clock.refresh();
    created_.clear();
    if (!ctx_.fs.exists(ctx_.resolve(kNewOrderQueueName)) && !write_new_order_queue()) return false;
    remove_temporary_names();
    // What a closing that ended before its plan was written had made is made again here.
    for (const std::string& stale : {std::string(kNewChargeQueueName), prepared(kFuelCopy), prepared(kPosBackup),
                                     prepared(kPosBackupIndex), prepared(kOrderJournal), prepared(kCommunLogName)}) {
        if (ctx_.fs.exists(ctx_.resolve(stale))) ctx_.fs.remove(ctx_.resolve(stale));
    }
    bool whole = create_missing_archives() && carry_open_orders() && settle_new_header(additions.business_day) &&
                 create_missing_charge_archives() && prepare_new_charge_queue();
    if (whole && ctx_.fs.exists(ctx_.resolve(kFuelQueue))) {
        log("%sCopying: Fuel.Que To: Fuel1.Que");
        whole = prepare_copy(kFuelQueue, prepared(kFuelCopy));
        if (!whole) log("%sError: %d Copying: Fuel.Que To: Fuel1.Que", errno != 0 ? errno : EIO);
    }
    whole = whole && prepare_data_base_copy();
    if (whole) {
        whole = prepare_copy(kOrderJournal, prepared(kOrderJournal), additions.journal_tail);
        if (!whole) log("%sError: %d Copying Transaction File: %s", errno != 0 ? errno : EIO, kOrderJournal);
    }
    if (whole) {
        whole = prepare_copy(kCommunLogName, prepared(kCommunLogName), additions.commun_block);
        if (!whole) log("%sError: %d Copying: %s", errno != 0 ? errno : EIO, kCommunLogName);
    }
    if (!whole) remove_prepared();
    return whole;
}

void ArchiveCycle::remove_prepared() {
    created_.push_back(kNewOrderQueueName);
    for (const std::string& name : created_) {
        const auto path = ctx_.resolve(name);
        if (ctx_.fs.exists(path) && !ctx_.fs.remove(path)) log("%sError: %d Removing: %s", errno, name.c_str());
    }
    created_.clear();
    // Whatever the list names beyond them (a temporary name left by a failed write) goes with it.
    undo_unplanned_closing(ctx_);
}

void ArchiveCycle::planned() {
    const auto path = ctx_.resolve(kClosingMadeName);
    errno = 0;
    if (ctx_.fs.exists(path) && !ctx_.fs.remove(path)) log("%sError: %d Removing: %s", errno, kClosingMadeName);
}

void ArchiveCycle::add_journal_cycle(std::vector<CycleAction>& out, const char* live, const char* archive_base,
                                     bool removing_words) const {
    const int g = settings_.generations;
    out.push_back(plan_step(CycleAction::kDelete, seq_name(archive_base, g), "", "%sRemoving Transaction File: %s",
                   removing_words ? "%sError: %d Removing Transaction File: %s" : "%sError: %d Transaction File: %s"));
    for (int k = g; k >= 1; --k) {
        const std::string source = k == 1 ? std::string(live) : seq_name(archive_base, k - 1);
        if (k == 1 && std::strcmp(live, kOrderJournal) == 0) {
            // The day's journal with the closing's own records after it.
            out.push_back(plan_step(CycleAction::kReplace, prepared(live), live, "", ""));
        }
        out.push_back(plan_step(CycleAction::kRename, source, seq_name(archive_base, k), "%sRenaming Transaction File: %s To: %s",
                       "%sError: %d Renaming Transaction File: %s To: %s"));
    }
}

std::vector<CycleAction> ArchiveCycle::actions() const {
    const int g = settings_.generations;
    std::vector<CycleAction> out;
    add_journal_cycle(out, kOrderJournal, "OrderQ", false);
    add_journal_cycle(out, "POS-Q.Seq", "POS-R", true);

    // The order queue and its archives to temporary names, the oldest removed, the new queue in
    // place, and the archives back to their numbers one higher.
    for (int j = 0; j <= g; ++j) {
        out.push_back(plan_step(CycleAction::kRename, j == 0 ? std::string(queues::kOrderQueName) : archive_name(j),
                       archive_name(j + kTemporaryOffset), "%sRenaming Archive File: %s To: %s",
                       "%sError: %d Renaming Archive File: %s To: %s"));
    }
    out.push_back(plan_step(CycleAction::kDelete, archive_name(g + kTemporaryOffset), "", "%sDeleting Last Archive File: %s",
                   "%sError: %d Deleting Last Archive File: %s"));
    out.push_back(plan_step(CycleAction::kRename, kNewOrderQueueName, queues::kOrderQueName,
                   "%sRenaming Order00.Que To Order.Que", "%sError: %d Renaming Order00.Que To Order.Que"));
    for (int k = g; k >= 1; --k) {
        out.push_back(plan_step(CycleAction::kRename, archive_name(k + kTemporaryOffset - 1), archive_name(k),
                       "%sRenaming: %s To: %s", "%sError: %d Renaming: %s To %s"));
    }

    out.push_back(plan_step(CycleAction::kDelete, charge_name(kChargeArchives), "", "%sRemoving Archive File: %s",
                   "%sError: %d Removing Archive File: %s"));
    for (int k = kChargeArchives; k >= 1; --k) {
        out.push_back(plan_step(CycleAction::kRename, charge_name(k - 1), charge_name(k), "%sRenaming Archive File: %s To: %s",
                       "%sError: %d Renaming Archive File: %s To: %s"));
    }
    // Refused while the day's CHARGE.QUE could not move: the day's charges stay where they are.
    out.push_back(plan_step(CycleAction::kRename, kNewChargeQueueName, queues::kChargeQueName, "%sInitialize new Charge.Que",
                   "%sError: %d Opening Charge.Que"));

    // Both halves of the backup are whole before either replaces its old one.
    out.push_back(plan_step(CycleAction::kReplace, prepared(kPosBackup), kPosBackup, "", "%sError: %d Renaming: %s To: %s"));
    out.push_back(plan_step(CycleAction::kReplace, prepared(kPosBackupIndex), kPosBackupIndex, "",
                   "%sError: %d Renaming: %s To: %s"));

    // Dept1.Que is still there only when the closing's roll could not move it: it is kept, and
    // the day's DEPT0.QUE then stays under its own name (logged) rather than replace it.
    out.push_back(plan_step(CycleAction::kRename, kDeptFileName, "Dept1.Que", "%sRenaming: Dept0.Que To: Dept1.Que",
                   "%sError: %d Renaming: Dept0.Que To: Dept1.Que"));

    out.push_back(plan_step(CycleAction::kReplace, prepared(kFuelCopy), kFuelCopy, "", "%sError: %d Copying: %s To: %s"));

    out.push_back(plan_step(CycleAction::kDelete, "Commun3.Log", "", "", ""));
    out.push_back(plan_step(CycleAction::kRename, "Commun2.Log", "Commun3.Log", "", ""));
    out.push_back(plan_step(CycleAction::kRename, "Commun1.Log", "Commun2.Log", "", ""));
    out.push_back(plan_step(CycleAction::kReplace, prepared(kCommunLogName), kCommunLogName, "", ""));
    out.push_back(plan_step(CycleAction::kRename, kCommunLogName, "Commun1.Log", "", ""));
    for (CycleAction& a : out) a.prefix = kPrefix;
    return out;
}

void ArchiveCycle::stofd2(std::int16_t& status) {
    ctx_.clock.refresh();
    status = 1;
    CyclePlan plan(ctx_, kPrefix);
    if (plan.pending()) {
        log("%sError: %d Cycle not started: %s pending", EEXIST, kClosingProgressName);
        return;
    }
    if (!prepare()) {
        log("%sCycle not started");
        return;
    }
    // Without the plan on disk a crash part-way could not be finished: nothing moves.
    if (!plan.begin(actions())) {
        remove_prepared();
        log("%sCycle not started");
        return;
    }
    planned();
    plan.run();
}

bool undo_unplanned_closing(queues::ServerContext& ctx) {
    const auto list_path = ctx.resolve(kClosingMadeName);
    if (!ctx.fs.exists(list_path)) return false;
    std::string text;
    if (auto file = ctx.fs.open(list_path, platform::OpenMode::kRead)) {
        const long long size = file->size();
        if (size > 0) {
            text.resize(static_cast<std::size_t>(size));
            if (file->read_at(0, text.data(), text.size()) != size) text.clear();
        }
    }
    auto say = [&ctx](const std::string& line) { ctx.log(kPrefix + line); };
    // The plan names everything that was made: the files are the plan's to move.
    const bool planned = CyclePlan(ctx, kPrefix).pending();
    std::set<std::string> processes;
    // A line is written whole before its file is begun; a last line cut short named nothing made.
    std::size_t at = text.rfind(kMadeHead, 0) == 0 ? sizeof kMadeHead - 1 : text.size();
    for (std::size_t eol; (eol = text.find("\r\n", at)) != std::string::npos; at = eol + 2) {
        const std::string line = text.substr(at, eol - at);
        const std::size_t blank = line.find(' ');
        if (blank == 0 || blank == std::string::npos || blank + 1 == line.size()) continue;
        const std::string pid = line.substr(0, blank), name = line.substr(blank + 1);
        // The closing lists plain names of its folder, made by a process of this machine: a line
        // that names anything else was not written by it and removes nothing.
        const bool plain = pid.find_first_not_of("0123456789") == std::string::npos &&
                           name.find_first_of("/\\:") == std::string::npos && name != "." && name != "..";
        if (!plain) {
            say("Error: " + std::string(kClosingMadeName) + " line not taken: " + line);
            continue;
        }
        processes.insert(pid);
        std::vector<std::filesystem::path> paths = {temporary_of(ctx.resolve(name), pid)};
        if (!planned) paths.push_back(ctx.resolve(name));
        for (const auto& path : paths) {
            if (!ctx.fs.exists(path)) continue;
            errno = 0;
            if (ctx.fs.remove(path)) {
                say("Removed " + path.filename().string());
            } else {
                say("Error: " + std::to_string(errno) + " Removing " + path.filename().string());
            }
        }
    }
    if (!planned) {
        for (const std::string& pid : processes) {
            const auto tmp = temporary_of(ctx.resolve(kClosingProgressName), pid);
            if (ctx.fs.exists(tmp)) ctx.fs.remove(tmp);
        }
    }
    errno = 0;
    if (!ctx.fs.remove(list_path)) say("Error: " + std::to_string(errno) + " Removing " + kClosingMadeName);
    return !planned;
}

}  // namespace pos::biz
