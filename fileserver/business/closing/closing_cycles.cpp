#include "fileserver/business/closing/closing_cycles.h"

#include <cstring>
#include <string>

#include "fileserver/service/keyeddb/keyed_files.h"
#include "fileserver/service/queues/order_index.h"

namespace pos::biz {

namespace {

constexpr char kPrefix[] = "[cycle_employee_and_fuel_files] ";
constexpr char kDataFile[] = "POS-R      ";
constexpr char kIndexFile[] = "POS-R   XXX";
constexpr int kIndexSlot = 1;
constexpr int kSkuSlot = 3;
constexpr int kIndexTries = 3;
constexpr std::size_t kSkuName = 130;  // "001601": 8-character name of the SKU data file
constexpr int kNoRollStatus = 1;
constexpr int kFuelRollReport = 91;

// Accountability record: key columns 3-8 (bytes 2-7) and 19-22 (bytes 18-21).
constexpr std::size_t kKeyNumber = 2;
constexpr std::size_t kKeyNumberLen = 6;
constexpr std::size_t kKeyKind = 18;
constexpr std::size_t kClearedWord = 54;
constexpr std::size_t kClearedFrom = 60;
constexpr std::size_t kClearedTo = 138;

bool read_by_key(queues::ServerContext& ctx, const char* key, std::uint8_t* record) {
    std::uint8_t probe[32];
    std::memset(probe, ' ', sizeof probe);
    std::memcpy(probe, key, std::strlen(key));
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    if (!ctx.keyed->cfind(kIndexSlot, 1, probe, &n, &tag, &found) || tag == kdb::kDeletedTag) return false;
    int status = 1;
    ctx.keyed->crdbk(ctx.pos_r_fcb, n, record, &status);
    return status == 0;
}

bool open_pos_r(queues::ServerContext& ctx) {
    if (!ctx.fs.exists(ctx.resolve("POS-R.XXX"))) return false;
    int status = 1;
    for (int attempt = 1; attempt <= kIndexTries; ++attempt) {
        ctx.keyed->copfx(kIndexSlot, 0, kIndexFile, &status);
        if (status == 0) break;
        ctx.log(std::string(kPrefix) + "Error: Opening POS-R.XXX, attempt " + std::to_string(attempt));
    }
    if (status != 0) {
        ctx.show_error("Closing: cannot open POS-R.XXX");
        return false;
    }
    ctx.keyed->copfd(0, kDataFile, ctx.pos_r_fcb, &status);
    if (status != 0) {
        ctx.keyed->cclfx(kIndexSlot, &status);
        ctx.log(std::string(kPrefix) + "Error: Opening POS-R");
        return false;
    }
    return true;
}

void open_sku(queues::ServerContext& ctx, const std::uint8_t* location) {
    const char* name = reinterpret_cast<const char*>(location + kSkuName);
    if (std::memcmp(name, "        ", 8) == 0 || std::memcmp(name, "POS-R   ", 8) == 0) return;
    char data[12], index[12];
    std::memcpy(data, name, 8);
    std::memcpy(data + 8, "   ", 3);
    std::memcpy(index, name, 8);
    std::memcpy(index + 8, "XXX", 3);
    data[11] = index[11] = 0;
    int status = 1;
    ctx.keyed->copfx(kSkuSlot, 0, index, &status);
    if (status != 0) return;
    ctx.keyed->copfd(0, data, ctx.sku_fcb, &status);
    if (status != 0) {
        ctx.keyed->cclfx(kSkuSlot, &status);
        return;
    }
    ctx.db_mode = 3;
}

void close_all(queues::ServerContext& ctx) {
    int status = 0;
    queues::close_order_index(ctx);
    ctx.keyed->cclfx(kIndexSlot, &status);
    ctx.keyed->cclfd(ctx.pos_r_fcb, &status);
    if (ctx.db_mode == 3) {
        ctx.keyed->cclfx(kSkuSlot, &status);
        ctx.keyed->cclfd(ctx.sku_fcb, &status);
    }
    ctx.db_mode = 0;
}

}  // namespace

int cycle_employee_accountability(queues::ServerContext& ctx) {
    if (!ctx.keyed) return 0;
    std::uint8_t key[32];
    std::memset(key, ' ', sizeof key);
    std::memcpy(key, "19", 2);
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    int cleared = 0;
    // Mode 2 may answer the key before the first "19" key: step on to it.
    int more = ctx.keyed->cfind(kIndexSlot, 2, key, &n, &tag, &found);
    while (more && std::memcmp(key, "19", 2) < 0) more = ctx.keyed->cfind(kIndexSlot, 3, key, &n, &tag, &found);
    for (; more && std::memcmp(key, "19", 2) == 0; more = ctx.keyed->cfind(kIndexSlot, 3, key, &n, &tag, &found)) {
        if (tag == kdb::kDeletedTag) continue;
        if (std::memcmp(key + kKeyNumber, "      ", kKeyNumberLen) == 0 || std::memcmp(key + kKeyKind, "0002", 4) != 0) {
            continue;
        }
        std::uint8_t record[256];
        int status = 1;
        ctx.keyed->crdbk(ctx.pos_r_fcb, n, record, &status);
        if (status != 0) continue;
        std::memset(record + kClearedFrom, 0, kClearedTo - kClearedFrom + 1);
        std::memset(record + kClearedWord, 0, 2);
        ctx.keyed->cwrbk(ctx.pos_r_fcb, n, record, &status);
        if (status == 0) ++cleared;
    }
    return cleared;
}

std::int16_t cycle_employee_and_fuel_files(queues::ServerContext& ctx, ArchiveCycle& cycle, int last_order_number,
                                           const FuelRoll& fuel_roll) {
    std::int16_t status = 0;
    if (!ctx.keyed || !open_pos_r(ctx)) return status;
    ctx.db_mode = 1;
    std::uint8_t location[256];
    if (read_by_key(ctx, "001601", location)) {
        CycleSettings settings = CycleSettings::from_location(location, last_order_number);
        settings.have_file_header = read_by_key(ctx, "001600", settings.file_header);
        cycle.set_settings(settings);
        open_sku(ctx, location);
    }
    cycle.stofd2(status);
    if (status != kNoRollStatus) {
        cycle_employee_accountability(ctx);
        if (fuel_roll) fuel_roll(kFuelRollReport);
    }
    close_all(ctx);
    return status;
}

}  // namespace pos::biz
