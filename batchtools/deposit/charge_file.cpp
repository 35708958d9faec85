/*
 * Load reads the file into a local string, cuts it to whole records and then to the first fill
 * record, and moves it into bytes_ only on success. The accessors and ReadQueueRecord work on that
 * copy through record, which does the range check for them. Pointers from record point into
 * bytes_, so another Load invalidates them.
 */
#include "batchtools/deposit/charge_file.h"

#include <cstring>
#include <memory>
#include <utility>

#include "batchtools/deposit/charge_record.h"
#include "platform/file.h"

namespace pos::batch {

bool ChargeFile::Load(platform::FileSystem& fs, const std::filesystem::path& path) {
    // Cleared before the open, so that a failed Load leaves no records of an earlier file.
    bytes_.clear();
    std::unique_ptr<platform::RandomFile> file = fs.open(path, platform::OpenMode::kRead);
    if (!file) return false;
    // The file server may still append while we read: what stands at this size is the batch.
    const long long size = file->size();
    if (size < 0) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    size_t got = 0;
    // A read may return fewer bytes than asked; the next one continues at got.
    while (got < bytes.size()) {
        const long n = file->read_at(got, bytes.data() + got, bytes.size() - got);
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    // Rounds down to whole records, 306 bytes to 256, so the scan below never indexes past the
    // end.
    bytes.resize(got - got % kChargeRecordBytes);
    for (size_t at = 0; at < bytes.size(); at += kChargeRecordBytes) {
        if (bytes[at + charge_record::kFillAt] == charge_record::kFill) {
            bytes.resize(at + kChargeRecordBytes);
            break;
        }
    }
    bytes_ = std::move(bytes);
    return true;
}

const char* ChargeFile::record(int n) const {
    if (n < 1 || n > records()) return nullptr;
    return bytes_.data() + static_cast<size_t>(n - 1) * kChargeRecordBytes;
}

bool ChargeFile::IsFill(int n) const {
    const char* r = record(n);
    return r != nullptr && r[charge_record::kFillAt] == charge_record::kFill;
}

int ReadQueueRecord(const ChargeFile& file, int n, char* buffer, std::size_t size) {
    const char* r = file.record(n);
    if (r == nullptr || size > kChargeRecordBytes) return 0;
    std::memcpy(buffer, r, size);
    return 1;
}

}  // namespace pos::batch
