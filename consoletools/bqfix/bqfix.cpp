#include "consoletools/bqfix/bqfix.h"

#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "consoletools/bqfix/amounts.h"
#include "consoletools/bqfix/charge_record.h"
#include "consoletools/bqfix/group_pairing.h"
#include "consoletools/bqfix/item_line.h"
#include "consoletools/bqfix/report_file.h"
#include "consoletools/bqfix/work_index.h"
#include "common/keyeddb/btree_index.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace pos::bqfix {
namespace {

using charge::kRecordBytes;

// The index entry holds the record number in 16 bits.
constexpr long kLastIndexedRecord = 65535;

// How a pass ended: kDone, or the console line of the limit it ran into.
struct PassEnd {
    bool done = true;
    std::string line;
};

PassEnd limit(std::string line) {
    return {false, std::move(line)};
}

std::string format_line(const char* format, long n) {
    char text[256];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

class BqfixRun {
  public:
    BqfixRun(const BqfixEnv& env, std::FILE* out, char** argv)
        : env_(env), kf_(*env.fs), out_(out), in_path_(argv[1]), out_path_(argv[2]), report_path_(argv[3]),
          in_file_(file_named(in_path_)), out_file_(file_named(out_path_)), report_file_(file_named(report_path_)) {
        temp_path_ = out_file_;
        temp_path_ += ".tmp" + std::to_string(::getpid());
        // The work index keys whole card numbers: the owner's alone, as the cleaned copy is.
        kf_.new_file_perms = 0600;
    }

    int run(const std::tm& started);

  private:
    bool open_files();
    bool make_work_index();
    // The index keys whole card numbers: it lives only while the run does.
    void close_work_index();
    void write_header(const std::tm& started);
    PassEnd manual_voids_and_index();
    PassEnd pair_by_index();
    PassEnd copy_what_stays();
    bool read_record(long n, std::uint8_t* record);
    bool leave_out_by_type_one_rules(std::uint8_t* record);
    int give_up(const std::string& line);
    // A stop from outside has come (BqfixEnv::stop).
    bool stopped() const { return env_.stop && *env_.stop != 0; }
    PassEnd stop_end() const {
        return limit(format_line("\nEnded by signal %ld: no output file written", static_cast<long>(*env_.stop)));
    }
    // The file a name on the command line stands for, found as every program of the suite finds
    // its files: without regard to case ("CHARGE.QUE" is the site's Charge.Que). A path from this
    // machine's root ("/srv/...") is taken as it stands.
    static std::filesystem::path file_named(const std::string& name) {
        if (!name.empty() && name.front() == '/') return name;
        std::filesystem::path found = platform::resolve_path(name);
        return found.empty() ? std::filesystem::path(name) : found;
    }

    const BqfixEnv& env_;
    kdb::KfEnv kf_;
    std::FILE* out_;
    // The names as given (the console and the report show them) and the files they name.
    std::string in_path_, out_path_, report_path_;
    std::filesystem::path in_file_, out_file_, report_file_;
    std::filesystem::path temp_path_;
    std::unique_ptr<platform::RandomFile> input_, output_;
    std::unique_ptr<ReportFile> report_;
    kdb::IndexControlBlock* index_ = nullptr;
    long records_ = 0;          // whole records in the input
    long long short_tail_ = 0;  // bytes after them
    DeleteList deleted_;
    GroupTable group_;
    int deleted_count_ = 0;
};

int BqfixRun::run(const std::tm& started) {
    if (!open_files()) return kExitFailed;
    if (!make_work_index()) {
        return give_up("\nCannot make the work index " + (env_.work_dir / kWorkIndexName).string() +
                       ": no output file written");
    }
    long long size = input_->size();
    if (size > 0) {
        records_ = static_cast<long>(size / static_cast<long long>(kRecordBytes));
        short_tail_ = size % static_cast<long long>(kRecordBytes);
    }
    write_header(started);
    for (auto pass :
         {&BqfixRun::manual_voids_and_index, &BqfixRun::pair_by_index, &BqfixRun::copy_what_stays}) {
        PassEnd end = stopped() ? stop_end() : (this->*pass)();
        if (!end.done) return give_up(end.line);
    }
    close_work_index();
    if (!report_->finish()) return give_up("\nCannot write " + report_path_ + ": no output file written");
    bool written = output_->sync();
    output_.reset();
    if (!written) return give_up("\nCannot write " + out_path_);
    // Past this point the copy is whole and takes its name: a stop is for a run still working.
    if (stopped()) return give_up(stop_end().line);
    if (!env_.fs->rename(temp_path_, out_file_)) return give_up("\nCannot create " + out_path_);
    if (short_tail_ > 0) {
        std::fprintf(out_, "\n%lld bytes after the last whole record of %s: not examined, not copied\n",
                     short_tail_, in_path_.c_str());
    }
    std::fprintf(out_, "\n\nRecords deleted = %d\n", deleted_count_);
    return kExitDone;
}

bool BqfixRun::open_files() {
    // A folder opens for reading here but holds no records: it is no charge file, and copying
    // nothing out of it would report an empty queue as cleaned.
    std::error_code folder_error;
    if (!std::filesystem::is_directory(in_file_, folder_error))
        input_ = env_.fs->open(in_file_, platform::OpenMode::kRead);
    if (!input_) {
        std::fprintf(out_, "\nCannot open %s\n", in_path_.c_str());
        return false;
    }
    // The copy holds whole card numbers: the owner's alone. It replaces the named file only once
    // it is whole, so a run that stops early leaves the file of an earlier run as it was.
    output_ = env_.fs->open(temp_path_, platform::OpenMode::kCreateTrunc, 0600);
    if (!output_) {
        std::fprintf(out_, "\nCannot create %s\n", out_path_.c_str());
        return false;
    }
    auto report = env_.fs->open(report_file_, platform::OpenMode::kCreateTrunc);
    if (!report) {
        output_.reset();
        env_.fs->remove(temp_path_);
        std::fprintf(out_, "\nCannot open %s\n", report_path_.c_str());
        return false;
    }
    report_ = std::make_unique<ReportFile>(std::move(report));
    return true;
}

bool BqfixRun::make_work_index() {
    std::filesystem::path path = env_.work_dir / kWorkIndexName;
    env_.fs->remove(path);
    if (kdb::crfile(kf_, path, kWorkKeyBytes, kWorkIndexKeys) != 1) return false;
    index_ = kdb::opfile(kf_, path);
    return index_ != nullptr;
}

void BqfixRun::write_header(const std::tm& started) {
    char when[64];
    std::tm t = started;
    if (!::asctime_r(&t, when)) std::strcpy(when, "\n");
    report_->put("\f");
    report_->put("              CREDIT CARD BATCH EXCEPTION REPORT");
    report_->putf("\n\nFile: %-12s -> %-12s", in_path_.c_str(), out_path_.c_str());
    report_->put(" ");
    report_->putf("%s", when);
    report_->putf("                            Page %2d", 1);
    report_->put("\n\nRf # Order    Date   Time   ");
    report_->put("$-Gross  $-Tips Serv Account number ");
    report_->put("  Exp   Auth # CC Rec");
    report_->put("\n\nManually VOIDED Items:");
}

bool BqfixRun::read_record(long n, std::uint8_t* record) {
    return input_->read_at(static_cast<std::uint64_t>(n) * kRecordBytes, record, kRecordBytes) ==
           static_cast<long>(kRecordBytes);
}

PassEnd BqfixRun::manual_voids_and_index() {
    charge::Record record;
    int voids = 0;
    for (long n = 1; n < records_ && read_record(n, record); ++n) {
        if (stopped()) return stop_end();
        if (!charge::is_card_item(record)) continue;
        if (charge::byte_of(record, charge::kVoidMark) == charge::kManualVoid) {
            report_->put("\n" + item_line(record, ++voids));
            continue;
        }
        if (n > kLastIndexedRecord) {
            return limit(
                format_line("\nCard item in record %ld, past record 65535, the last the work index "
                            "can hold: no output file written",
                            n));
        }
        WorkKey key;
        make_work_key(record, n, key);
        if (kdb::addkey(index_, key, static_cast<std::uint16_t>(n), 0) != 1) {
            return limit(
                format_line("\nThe work index refused the key of record %ld: no output file written", n));
        }
    }
    report_->putf("\nTOTAL VOIDS = %d", voids);
    return {};
}

PassEnd BqfixRun::pair_by_index() {
    const PassEnd full_group = limit(format_line(
        "\nMore than %ld card items with one card and authorization number: no output file written",
        GroupTable::kMaxEntries));
    const PassEnd full_list =
        limit(format_line("\nMore than %ld paired records: no output file written", DeleteList::kMaxRecords));
    std::uint8_t previous[work_key::kGroupBytes];
    std::memset(previous, ' ', sizeof previous);
    WorkKey key;
    std::uint16_t value = 0;
    std::uint8_t tag = 0;
    charge::Record record;
    for (int found = kdb::firstkey(index_, key, &value, &tag); found == 1;
         found = kdb::findkey(index_, 3, key, &value, &tag)) {
        if (stopped()) return stop_end();
        if (!read_record(value, record)) break;
        if (std::memcmp(key, previous, sizeof previous) != 0) {
            if (group_.size() > 0 && !pair_group(group_, deleted_)) return full_list;
            group_.clear();
        }
        if (!group_.add(group_entry_of(record, value))) return full_group;
        std::memcpy(previous, key, sizeof previous);
    }
    if (group_.size() > 0 && !pair_group(group_, deleted_)) return full_list;
    deleted_.seal();
    return {};
}

bool BqfixRun::leave_out_by_type_one_rules(std::uint8_t* record) {
    using namespace charge;
    bool left_out = plain_cents(at(record, kGross)) == 0 && plain_cents(at(record, kTip)) == 0;
    std::uint8_t* auth = record + kAuth.offset;
    left_out = left_out || std::memcmp(auth, kReferralAuth, kAuth.size) == 0;
    // A host's answer can leave its field separator and what follows in the number.
    auto* separator = static_cast<std::uint8_t*>(std::memchr(auth, kFieldSeparator, kAuth.size));
    if (separator) std::memset(separator, ' ', static_cast<std::size_t>(auth + kAuth.size - separator));
    return left_out;
}

PassEnd BqfixRun::copy_what_stays() {
    report_->put("\n\nSystem VOIDED Items:");
    int line_number = 0;
    std::uint64_t written = 0;
    charge::Record record;
    for (long n = 0; n < records_ && read_record(n, record); ++n) {
        if (stopped()) return stop_end();
        bool left_out = false;
        if (deleted_.contains(n)) {
            left_out = true;
            ++line_number;
        }
        if (n > 0 && charge::byte_of(record, charge::kRecordType) == charge::kTypeOne) {
            left_out = leave_out_by_type_one_rules(record) || left_out;
        }
        if (left_out) {
            report_->put("\n" + item_line(record, line_number));
            ++deleted_count_;
            continue;
        }
        if (!output_->write_at(written, record, kRecordBytes)) return limit("\nCannot write " + out_path_);
        written += kRecordBytes;
    }
    report_->putf("\nTOTAL RECORDS DELETED = %d", deleted_count_);
    return {};
}

void BqfixRun::close_work_index() {
    if (index_) kdb::clfile(index_);
    index_ = nullptr;
    env_.fs->remove(env_.work_dir / kWorkIndexName);
}

int BqfixRun::give_up(const std::string& line) {
    close_work_index();
    output_.reset();
    env_.fs->remove(temp_path_);
    std::fputs(line.c_str(), out_);
    std::fputs("\n", out_);
    return kExitFailed;
}

}  // namespace

int run_bqfix(int argc, char** argv, std::FILE* out, const BqfixEnv& env) {
    std::tm started = platform::local_now();
    if (argc != 4) {
        std::fputs("\nSyntax: Bqfix <file in> <file out> <edit report>\n", out);
        return kExitFailed;
    }
    BqfixRun run(env, out, argv);
    return run.run(started);
}

}  // namespace pos::bqfix
