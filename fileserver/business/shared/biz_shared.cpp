/*
 * Gives the business routines their common file and transport helpers, all working on one
 * BizShared. Keyed reads leave the record, its number and its tag there for the caller. Direct
 * files are reached by name through a table of ten units, which a name keeps from its first use
 * until it is closed. Where the keyed data base or the transport is absent, the helpers do nothing
 * or report failure.
 */
#include "fileserver/business/shared/biz_shared.h"

#include <cstring>
#include <string>

#include "common/keyeddb/keyed_files.h"
#include "common/records/file_name.h"

namespace pos::biz {

BizShared::BizShared(queues::ServerContext& context, fs::LaterRoutines& later_routines)
    : ctx(context), later(later_routines) {
    // Exactly 22 characters are copied and no terminating NUL, so the template has to be handled
    // by length.
    std::memcpy(employee_template, "19xxxx            0002", kKeyBytes);
    std::memset(key, ' ', sizeof key);
}

void access_shared_record_slot(BizShared& s, char mode, int slot, std::uint8_t* record) {
    std::uint8_t* area = slot == kMemorySlotPumpList ? s.slot_pump_list : slot == kMemorySlotTokens ? s.slot_tokens : nullptr;
    if (!area) return;
    if (mode == 'R') {
        std::memcpy(record, area, kRecordBytes);
    } else {
        std::memcpy(area, record, kRecordBytes);
    }
}

void set_date_time_fields(BizShared& s) {
    s.ctx.clock.refresh();
    // Two digits only: '9' and '8' at these positions give 98.
    s.year = (s.ctx.clock.date[4] - '0') * 10 + (s.ctx.clock.date[5] - '0');
}

void load_constants(BizShared& s) { s.constants = {80, 150000, 10, 172033, 128, 286721}; }

int read_record_by_key(BizShared& s, const char* key, int mode) {
    if (mode < 1 || mode > 4) mode = 1;
    if (!s.ctx.keyed) return 1;
    // The key's 22 bytes are followed by blanks up to the size of the search buffer. The caller
    // must supply all 22, as no terminator is looked for.
    std::uint8_t probe[32];
    std::memset(probe, ' ', sizeof probe);
    std::memcpy(probe, key, kKeyBytes);
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    if (!s.ctx.keyed->cfind(1, mode, probe, &n, &tag, &found) || tag == kdb::kDeletedTag) return 1;
    int status = 1;
    s.ctx.keyed->crdbk(s.ctx.pos_r_fcb, n, s.record, &status);
    // The record number and tag change only after a successful read, so after a failed one they
    // still describe the earlier record.
    if (status == 0) {
        s.current_record = n;
        s.key_tag = tag;
    }
    return status;
}

void reopen_data_file(BizShared& s, char* fcb, int, const char* name8) {
    if (!s.ctx.keyed) return;
    char name[12];
    std::memcpy(name, name8, 8);
    std::memcpy(name + 8, "   ", 3);
    name[11] = 0;
    int status = 0;
    // Closed first, because the same control block is used for the new open.
    s.ctx.keyed->cclfd(fcb, &status);
    s.ctx.keyed->copfd(0, name, fcb, &status);
}

void reopen_index_file(BizShared& s, int slot, int, const char* name8) {
    if (!s.ctx.keyed) return;
    char name[12];
    std::memcpy(name, name8, 8);
    std::memcpy(name + 8, "XXX", 3);
    name[11] = 0;
    int status = 0;
    s.ctx.keyed->cclfx(slot, &status);
    s.ctx.keyed->copfx(slot, 0, name, &status);
}

bool send_message_to_terminal(BizShared& s, int address, const std::uint8_t* buffer, std::size_t length) {
    return s.ctx.transport && s.ctx.transport->send_to_terminal(address, buffer, length);
}

long receive_message_from_terminal(BizShared& s, int address, std::uint8_t* buffer, std::size_t length) {
    if (!s.ctx.transport) return -1;
    return s.ctx.transport->receive_from_terminal(address, buffer, length, -1);
}

int assign_file_unit(BizShared& s, const char* name11) {
    // All units are searched for the name before a free one is taken. With a single pass, a name
    // held in unit 14 would get a second unit as soon as unit 11 was free.
    for (int k = 0; k < kFileUnits; ++k) {
        if (s.units[k].name[0] != 0 && std::memcmp(s.units[k].name, name11, kUnitNameBytes) == 0) return kFirstUnit + k;
    }
    for (int k = 0; k < kFileUnits; ++k) {
        if (s.units[k].name[0] == 0) {
            std::memcpy(s.units[k].name, name11, kUnitNameBytes);
            return kFirstUnit + k;
        }
    }
    return 0;
}

void release_file_unit(BizShared& s, int unit) {
    int k = unit - kFirstUnit;
    // Also covers unit 0, which assign_file_unit returns when the table is full.
    if (k < 0 || k >= kFileUnits) return;
    s.units[k].file.reset();
    std::memset(s.units[k].name, 0, kUnitNameBytes);
}

// Each mode looks up the unit first, so even a read of an unopened name takes one; it has no file
// and the read gives status 1. Opening leaves the status at 0 even if no unit or file was
// obtained, and the next read or write then reports 1.
void access_direct_file(BizShared& s, int mode, char* descriptor, const char* name11, long n, std::uint8_t* buffer,
                        int* status) {
    *status = 0;
    if (mode == 0 || mode == 6) std::memcpy(descriptor + 1, name11, kUnitNameBytes);
    const int unit = assign_file_unit(s, descriptor + 1);
    FileUnit* u = unit ? &s.units[unit - kFirstUnit] : nullptr;
    // Records count from 1, so record 3 starts at byte 256.
    const std::uint64_t at = n >= 1 ? static_cast<std::uint64_t>(n - 1) * kDirectRecordBytes : 0;
    switch (mode) {
        case 1:
            if (!u || !u->file || n < 1 || u->file->read_at(at, buffer, kDirectRecordBytes) != static_cast<long>(kDirectRecordBytes)) *status = 1;
            return;
        case 2:
            if (!u || !u->file || n < 1 || !u->file->write_at(at, buffer, kDirectRecordBytes)) *status = 1;
            return;
        case 3:
            return;
        case 4:
        case 5:
            release_file_unit(s, unit);
            return;
        default: {
            if (!u) return;
            char made[shared::kMakePathSize];
            shared::make_path(made, descriptor + 1);
            u->file = s.ctx.fs.open(s.ctx.resolve(made), platform::OpenMode::kCreate);
            return;
        }
    }
}

}  // namespace pos::biz
