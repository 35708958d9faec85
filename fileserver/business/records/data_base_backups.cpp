#include "fileserver/business/records/data_base_backups.h"

#include <string>
#include <vector>

#include "fileserver/service/keyeddb/keyed_files.h"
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

// "POS-R   XXX" -> "POS-R.XXX"; "POS-B      " -> "POS-B".
std::string plain_name(const char* name11) {
    std::string base(name11, 8);
    while (!base.empty() && base.back() == ' ') base.pop_back();
    std::string ext(name11 + 8, 3);
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
    return ext.empty() ? base : base + "." + ext;
}

}  // namespace

bool DataBaseBackups::copy_fixed_name_file(const char* from11, const char* to11) {
    auto source = ctx_.fs.open(ctx_.resolve(plain_name(from11)), platform::OpenMode::kRead);
    if (!source) return false;
    const long long size = source->size();
    if (size < 0) return false;
    std::vector<char> bytes(static_cast<std::size_t>(size));
    if (size > 0 && source->read_at(0, bytes.data(), bytes.size()) != size) return false;
    return platform::write_file_atomic(ctx_.fs, ctx_.resolve(plain_name(to11)), bytes.data(), bytes.size());
}

void DataBaseBackups::report_failure(const char* what) {
    ctx_.log(std::string("[copy_pos_r_to_pos_b] Error: ") + what);
    ctx_.show_error(std::string("Error: ") + what);
}

void DataBaseBackups::reopen_pos_r() {
    int index_status = 1, data_status = 1;
    ctx_.keyed->copfx(kPosIndexSlot, 0, kPosIndex, &index_status);
    ctx_.keyed->copfd(0, kPosData, ctx_.pos_r_fcb, &data_status);
    if (index_status != 0) report_failure("Reopening POS-R.XXX");
    if (data_status != 0) report_failure("Reopening POS-R");
    queues::open_order_index(ctx_);
}

void DataBaseBackups::copy_pos_r_to_pos_b() {
    if (!ctx_.keyed) return;
    int status = 0;
    queues::close_order_index(ctx_);
    ctx_.keyed->cclfx(kPosIndexSlot, &status);
    ctx_.keyed->cclfd(ctx_.pos_r_fcb, &status);
    if (!copy_fixed_name_file(kPosData, kPosBackup)) report_failure("Copying POS-R To POS-B");
    if (!copy_fixed_name_file(kPosIndex, kPosBackupIndex)) report_failure("Copying POS-R.XXX To POS-B.XXX");
    reopen_pos_r();
}

void DataBaseBackups::copy_sku_r_to_sku_b() {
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
