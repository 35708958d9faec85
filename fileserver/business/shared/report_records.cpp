/*
 * Finds a record number through the index, then reads that record from the data file.
 */
#include "fileserver/business/shared/report_records.h"

#include <cstdio>
#include <cstring>

#include "common/keyeddb/keyed_files.h"

namespace pos::biz {

bool read_keyed_record(queues::ServerContext& ctx, std::string_view key, std::uint8_t* record) {
    if (!ctx.keyed) return false;
    std::uint8_t probe[32];
    std::memset(probe, ' ', sizeof probe);
    // A key longer than kKeyBytes is cut; a shorter one keeps the blanks behind it.
    std::memcpy(probe, key.data(), key.size() < kKeyBytes ? key.size() : kKeyBytes);
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    if (!ctx.keyed->cfind(1, 1, probe, &n, &tag, &found) || tag == kdb::kDeletedTag) return false;
    // Starts as a failure, so a read that leaves it untouched gives false.
    int status = 1;
    ctx.keyed->crdbk(ctx.pos_r_fcb, n, record, &status);
    return status == 0;
}

bool read_terminal_record(queues::ServerContext& ctx, int address, std::uint8_t* record) {
    char key[16];
    // Address 7 gives the key "21007".
    std::snprintf(key, sizeof key, "21%03d", address % 1000);
    std::memset(record, 0, kRecordBytes);
    return read_keyed_record(ctx, key, record);
}

}  // namespace pos::biz
