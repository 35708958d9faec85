/*
 * Makes backup copies by reading a whole file into memory and writing it out atomically under the
 * new name. For the POS-R pair the order index, the keyed index and the data file are closed in
 * that order, copied, and opened again whether or not the copy worked. The backup command adds a
 * second stage: it copies to names ending in ".new" and renames them only after both copies
 * succeeded.
 */
#include "fileserver/business/records/data_base_backups.h"

#include <string>
#include <vector>

#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/order_index.h"
#include "platform/file.h"

namespace pos::biz {

namespace {

constexpr char kPosData[] = "POS-R      ";
constexpr char kPosIndex[] = "POS-R   XXX";
constexpr char kPosBackup[] = "POS-B      ";
constexpr char kPosBackupIndex[] = "POS-B   XXX";
constexpr char kSkuData[] = "SKU-R      ";
constexpr char kSkuIndex[] = "SKU-R   XXX";
constexpr char kSkuBackup[] = "SKU-B      ";
constexpr char kSkuBackupIndex[] = "SKU-B   XXX";
constexpr int kPosIndexSlot = 1;
constexpr int kSkuIndexSlot = 3;
constexpr int kSkuMode = 3;
constexpr char kNewSuffix[] = ".new";

// "POS-R   XXX" -> "POS-R.XXX"; "POS-B      " -> "POS-B".
std::string plain_name(const char* name11) {
    // Exactly 11 characters are read, so a fixed name must be blank padded to that length. A blank
    // extension drops the dot as well.
    std::string base(name11, 8);
    while (!base.empty() && base.back() == ' ') base.pop_back();
    std::string ext(name11 + 8, 3);
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
    return ext.empty() ? base : base + "." + ext;
}

}  // namespace

bool DataBaseBackups::copy_file(const std::string& from, const std::string& to) {
    auto source = ctx_.fs.open(ctx_.resolve(from), platform::OpenMode::kRead);
    if (!source) return false;
    const long long size = source->size();
    if (size < 0) return false;
    std::vector<char> bytes(static_cast<std::size_t>(size));
    // A short read counts as a failure, so a partly read file is never written out. An empty file
    // skips the read and is copied as an empty file.
    if (size > 0 && source->read_at(0, bytes.data(), bytes.size()) != size) return false;
    return platform::write_file_atomic(ctx_.fs, ctx_.resolve(to), bytes.data(), bytes.size());
}

bool DataBaseBackups::copy_fixed_name_file(const char* from11, const char* to11) {
    return copy_file(plain_name(from11), plain_name(to11));
}

void DataBaseBackups::report_failure(const char* what) {
    ctx_.log(std::string("[copy_pos_r_to_pos_b] Error: ") + what);
    ctx_.show_error(std::string("Error: ") + what);
}

void DataBaseBackups::reopen_pos_r() {
    // Both start as failed, so a status counts as good only when the call has set it to 0. The two
    // files are reported separately.
    int index_status = 1, data_status = 1;
    ctx_.keyed->copfx(kPosIndexSlot, 0, kPosIndex, &index_status);
    ctx_.keyed->copfd(0, kPosData, ctx_.pos_r_fcb, &data_status);
    if (index_status != 0) report_failure("Reopening POS-R.XXX");
    if (data_status != 0) report_failure("Reopening POS-R");
    queues::open_order_index(ctx_);
}

bool DataBaseBackups::copy_pos_r_pair_to(const std::string& data_name, const std::string& index_name) {
    if (!ctx_.keyed) return false;
    // Remembered so that a data base that was closed on entry is not opened by the copy.
    const bool was_open = ctx_.db_mode != 0;
    if (was_open) {
        int status = 0;
        queues::close_order_index(ctx_);
        ctx_.keyed->cclfx(kPosIndexSlot, &status);
        ctx_.keyed->cclfd(ctx_.pos_r_fcb, &status);
    }
    bool whole = copy_file(plain_name(kPosData), data_name);
    if (!whole) report_failure("Copying POS-R To POS-B");
    // The index is not tried after a failed data copy, so one failure gives one message.
    if (whole && !copy_file(plain_name(kPosIndex), index_name)) {
        whole = false;
        report_failure("Copying POS-R.XXX To POS-B.XXX");
    }
    if (!whole) {
        // Both names are removed, even a data copy that succeeded, because half a pair is of no
        // use to the caller.
        ctx_.fs.remove(ctx_.resolve(data_name));
        ctx_.fs.remove(ctx_.resolve(index_name));
    }
    // There is no return between the closing and this line; keep it so, or a failed copy would
    // leave the data base closed.
    if (was_open) reopen_pos_r();
    return whole;
}

void DataBaseBackups::copy_pos_r_to_pos_b() {
    const std::string data = plain_name(kPosBackup), index = plain_name(kPosBackupIndex);
    // The names are "POS-B.new" and "POS-B.XXX.new". A failed copy removes only these, so the
    // previous backup pair stays as it was.
    if (!copy_pos_r_pair_to(data + kNewSuffix, index + kNewSuffix)) return;
    // A crash between the two renames leaves the new index beside the old data file only for as
    // long as the next command or closing takes to copy the pair again.
    if (!ctx_.fs.rename(ctx_.resolve(data + kNewSuffix), ctx_.resolve(data)) ||
        !ctx_.fs.rename(ctx_.resolve(index + kNewSuffix), ctx_.resolve(index))) {
        // When the data file's rename fails, the index's is not tried, so a new index is not put
        // beside the old data file.
        report_failure("Renaming POS-B");
    }
}

void DataBaseBackups::copy_sku_r_to_sku_b() {
    // Another mode means that the SKU files are not open, and closing and reopening them would be
    // wrong.
    if (!ctx_.keyed || ctx_.db_mode != kSkuMode) return;
    int status = 0;
    ctx_.keyed->cclfx(kSkuIndexSlot, &status);
    ctx_.keyed->cclfd(ctx_.sku_fcb, &status);
    copy_fixed_name_file(kSkuData, kSkuBackup);
    copy_fixed_name_file(kSkuIndex, kSkuBackupIndex);
    ctx_.keyed->copfx(kSkuIndexSlot, 0, kSkuIndex, &status);
    ctx_.keyed->copfd(0, kSkuData, ctx_.sku_fcb, &status);
}

}  // namespace pos::biz
