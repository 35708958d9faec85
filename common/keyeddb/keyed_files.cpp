/*
 * Turns calls that name a data file by its fcb, or an index by its slot number, into operations on
 * the open file objects. A data file and an index with the same first eight name characters form a
 * pair: once both are open, a pending repair is settled over the two, keys found are checked
 * against the records they name, and records to be allocated are checked against the index. copfd
 * or copfx must come first, as the other calls look up what they stored. The file objects share
 * env_ and its kferr, so inner checks put kferr back. The free functions at the end use one common
 * KeyedFiles.
 */
#include "common/keyeddb/keyed_files.h"

#include <cstring>
#include <vector>

#include "common/keyeddb/keyed_pair.h"
#include "common/keyeddb/keyed_sync.h"
#include "common/keyeddb/kf_key_text.h"
#include "common/records/file_name.h"
#include "platform/paths.h"

namespace pos::kdb {

using namespace pos::shared;

namespace {

void set_status(int* status, int value) {
    if (status) *status = value;
}

// The all-zero first key of every index, which names no record.
bool is_sentinel(const std::uint8_t* key, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (key[i] != 0) return false;
    }
    return true;
}

// At most this many conflicts are remembered as logged; later ones are logged again.
constexpr std::size_t kNotedMax = 4096;

}  // namespace

KeyedFiles::KeyedFiles(platform::FileSystem& fs) : env_(fs) {
    env_.index_room_bytes = kIndexRoomBytes;
    resolver_ = [](const char* file_name) { return platform::resolve_path(file_name); };
}

// Closing clears a data file's open flag; without it the next open would take the file for one
// left by a stop. There is no caller left to receive a failure.
KeyedFiles::~KeyedFiles() {
    for (int slot = 1; slot <= kIndexSlots; ++slot) {
        if (slots_[slot].index) slots_[slot].index->close();
    }
    for (auto& f : files_) {
        if (f.file) f.file->close();
    }
}

// Both opens and both creates go through here, so one name leads to the same path in each of them.
std::filesystem::path KeyedFiles::path_of(const char* name) {
    char made[kMakePathSize];
    make_path(made, name);
    return resolver_(made);
}

// Returns 1 so that a caller can trace, set the status and leave in a single statement.
int KeyedFiles::fail(std::string_view routine, std::string_view text, int* status) {
    if (trace_) trace_(routine, text);
    set_status(status, 1);
    return 1;
}

// Matches by the name stored after the first byte, not by address, so a copy of an fcb works as
// well. A first byte of 0 marks an fcb that was never filled by copfd and matches nothing.
KeyedFiles::OpenFile* KeyedFiles::find_open(const char* fcb) {
    for (auto& f : files_) {
        if (f.file && fcb[0] != 0 && std::memcmp(f.fcb + 1, fcb + 1, kNameBytes) == 0) return &f;
    }
    return nullptr;
}

KeyedFiles::OpenFile* KeyedFiles::find_open_by_name(const char* name) {
    for (auto& f : files_) {
        if (f.file && std::memcmp(f.fcb + 1, name, kNameBytes) == 0) return &f;
    }
    return nullptr;
}

// A data file and an index whose 8-character names agree: "POS-R      " and "POS-R   XXX".
KeyedFiles::OpenFile* KeyedFiles::pair_of(const Slot& slot) {
    for (auto& f : files_) {
        if (f.file && std::memcmp(f.fcb + 1, slot.name, 8) == 0) return &f;
    }
    return nullptr;
}

// Slots are numbered from 1, and element 0 of the table is not used.
KeyedFiles::Slot* KeyedFiles::pair_of(const OpenFile& data) {
    for (int s = 1; s <= kIndexSlots; ++s) {
        if (slots_[s].index && std::memcmp(slots_[s].name, data.fcb + 1, 8) == 0) return &slots_[s];
    }
    return nullptr;
}

// Serves the case where the data file is opened after its index; copfx handles the opposite order.
// A repair owed by either half is run for both, and both marks are then dropped. The slot may hold
// another index object afterwards, so a pointer taken earlier from get_index must be fetched
// again. kferr becomes kKfWasOpen only when something was repaired.
void KeyedFiles::settle(OpenFile& data, Slot& slot) {
    const bool unclean = data.repair_pending || slot.repair_pending;
    std::uint16_t err = env_.kferr;
    PairSettlement done;
    slot.index = settle_pair(*data.file, std::move(slot.index), unclean, {}, &done);
    data.repair_pending = slot.repair_pending = false;
    if (done.repaired) ++repairs_;
    env_.kferr = done.repaired ? std::uint16_t{kKfWasOpen} : err;
}

// Compares the whole text, so the same key in conflict with a different record is logged as a new
// line.
void KeyedFiles::note_once(const std::string& line) {
    if (noted_.count(line)) return;
    if (noted_.size() < kNotedMax) noted_.insert(line);
    env_.note(line);
}

// Tells whether record n really bears the key the index gave for it. Only the first ks bytes are
// compared, the shorter of the index key and the record's key field. Called from cfind for each
// hit; a false answer is logged and the hit passed over.
bool KeyedFiles::record_answers(OpenFile& data, const IndexControlBlock& index, const std::uint8_t* key,
                                std::uint16_t n, std::uint8_t tag) {
    const std::size_t ks = std::min<std::size_t>(index.key_size(), kRecordKeyBytes);
    if (is_sentinel(key, index.key_size())) return true;
    const std::uint16_t err = env_.kferr;
    std::uint8_t rec[kRecordBytes];
    // The number is checked before reading, so that a damaged index value cannot present the
    // header, a map page or the middle of a record as a record.
    const bool read = data.file->record_number_ok(n) && data.file->read(n, rec);
    bool answers = read && std::memcmp(rec, key, ks) == 0;
    // An alternate key names the record of another key: it must at least be a record in use.
    if (!answers && read && tag != 0) answers = rec[0] != 0 && data.file->peek_map(n) == 1;
    env_.kferr = err;
    if (!answers) {
        std::string what = !read ? "which cannot be read"
                           : rec[0] == 0 ? "which holds no key"
                           : tag != 0    ? "which is not in use"
                                         : "which holds key " + shown_key(rec, ks);
        note_once("data base " + data.file->path().filename().string() + ": key " + shown_key(key, ks) + " names record " +
                  std::to_string(n) + ", " + what + ": answered not found");
    }
    return answers;
}

// The test cgetr hands to allocate, which has already set the record's bit: false leaves it set,
// so a record that still holds data is not offered again. Without an open index of the pair, a
// record whose first byte is not 0 is kept.
bool KeyedFiles::record_is_free(OpenFile& data, std::uint16_t n) {
    const std::uint16_t err = env_.kferr;
    std::uint8_t rec[kRecordBytes];
    // Past the end of the file nothing was ever written; a delete clears the first byte.
    bool free = !data.file->read(n, rec) || rec[0] == 0;
    Slot* slot = free ? nullptr : pair_of(data);
    if (slot && slot->index) {
        // The index no longer gives the key to this record: the key was deleted without its
        // record being cleared, or moved to another record that holds it.
        const std::size_t ks = std::min<std::size_t>(slot->index->key_size(), kRecordKeyBytes);
        std::uint8_t key[kMaxKeySize], other[kRecordBytes];
        // An index key may be longer than the part taken from the record; the rest is then spaces.
        std::memset(key, ' ', sizeof key);
        std::memcpy(key, rec, ks);
        std::uint16_t value = 0;
        std::uint8_t tag = 0;
        // lookup keeps the position of a walk the caller may have under way. A key that is absent,
        // or cannot be looked up, leaves the record counted as in use.
        if (slot->index->lookup(key, &value, &tag) == 1) {
            // If record 41 holds a key that the index gives to record 57, and 57 holds it too, 41
            // is a leftover and free. If the index gives the key to 41 itself, 41 is kept.
            free = tag == kDeletedTag || (value != n && data.file->record_number_ok(value) &&
                                          data.file->read(value, other) && std::memcmp(other, key, ks) == 0);
        }
    }
    env_.kferr = err;
    if (!free) {
        note_once("data base " + data.file->path().filename().string() + ": record " + std::to_string(n) +
                  " is free in the allocation map but holds key " + shown_key(rec, kRecordKeyBytes) +
                  ": kept and marked in use");
    }
    return free;
}

// Opens a data file into the first free table entry and fills the caller's fcb. The fcb is filled
// even when the open fails, but later calls with it then find no entry and report that.
int KeyedFiles::copfd(int, const char* name, char* fcb, int* status) {
    fcb[0] = 1;
    std::memcpy(fcb + 1, name, kNameBytes);
    // A second open of an open file would find its own open flag and take it for a stop.
    if (find_open_by_name(name)) {
        set_status(status, 0);
        return 0;
    }
    OpenFile* entry = nullptr;
    for (auto& f : files_) {
        if (!f.file && !entry) entry = &f;
    }
    if (!entry) return fail("copfd", "table overflow ", status);
    entry->file = DataFileControl::open(env_, path_of(name));
    if (!entry->file) return fail("copfd", "error in opfild", status);
    std::memcpy(entry->fcb, fcb, kFcbBytes);
    // Without its index the repair cannot be settled yet; the mark waits for copfx to open the
    // other half.
    entry->repair_pending = entry->file->was_unclean();
    if (Slot* slot = pair_of(*entry)) settle(*entry, *slot);
    set_status(status, 0);
    return 0;
}

// The table entry is released even when the close reports a failure, so the fcb is no longer valid
// in either case.
int KeyedFiles::cclfd(const char* fcb, int* status) {
    OpenFile* f = find_open(fcb);
    if (!f) return fail("cclfd", "not open", status);
    int closed = f->file->close();
    f->file.reset();
    std::memset(f->fcb, 0, kFcbBytes);
    if (!closed) return fail("cclfd", "error return from clfild", status);
    set_status(status, 0);
    return 0;
}

// Only creates the file; copfd must still open it. The two unnamed arguments are ignored.
int KeyedFiles::ccrfd(int, const char* name, std::uint16_t expected_records, int, int* status) {
    if (!DataFileControl::create(env_, path_of(name), expected_records)) return fail("ccrfd", "error in clfild", status);
    set_status(status, 0);
    return 0;
}

// buf must have room for 256 bytes. Reading a record past the end of the file is an error, not an
// empty record.
int KeyedFiles::crdbk(const char* fcb, std::uint16_t n, std::uint8_t* buf, int* status) {
    OpenFile* f = find_open(fcb);
    if (!f) return fail("crdbk", "no fcb match ", status);
    if (!f->file->read(n, buf)) return fail("crdbk", "error in rdblkd", status);
    set_status(status, 0);
    return 0;
}

int KeyedFiles::cwrbk(const char* fcb, std::uint16_t n, const std::uint8_t* buf, int* status) {
    OpenFile* f = find_open(fcb);
    if (!f) return fail("cwrbk", "no fcb match   ", status);
    if (!f->file->write(n, buf)) return fail("cwrbk", "error in wrblkd", status);
    set_status(status, 0);
    return 0;
}

// Unlike cwrbk, also refuses a record the map does not cover: with one map page, record 4095 is
// accepted and 4097 is not.
int KeyedFiles::cwtbk(const char* fcb, std::uint16_t n, const std::uint8_t* buf, int* status) {
    OpenFile* f = find_open(fcb);
    if (!f) return fail("cwtbk", "no fcb match  ", status);
    if (!f->file->write_in_map(n, buf)) return fail("cwtbk", "error in wrtblkd", status);
    set_status(status, 0);
    return 0;
}

// Returns the record number, or 0 with *n also 0 when none could be had; *flag is set to 0 in both
// cases. The record's bit is already set on disk on return, so a caller that does not use the
// record must give it back with cgivr.
std::uint16_t KeyedFiles::cgetr(const char* fcb, std::uint16_t* n, std::uint8_t* flag) {
    if (flag) *flag = 0;
    if (n) *n = 0;
    OpenFile* f = find_open(fcb);
    std::uint16_t got = f ? f->file->allocate(kHighestRecord, [&](std::uint16_t r) { return record_is_free(*f, r); }) : 0;
    if (got == 0) {
        if (trace_) trace_("cgetr", "error in finddp");
        return 0;
    }
    if (n) *n = got;
    return got;
}

// The map is checked first because set_map calls an already clear bit a success, and a second
// release would go unnoticed. Only the bit changes, not the record: if its first byte is not 0 and
// the index still gives its key to it, cgetr will refuse it later.
void KeyedFiles::cgivr(const char* fcb, std::uint16_t n) {
    OpenFile* f = find_open(fcb);
    if (!f || !f->file->check_map(n) || !f->file->set_map(n, 0)) {
        if (trace_) trace_("cgivr", "record not assigned");
    }
}

// Sets or clears the bit whatever its state before, without the check that cgivr makes.
void KeyedFiles::csmap(const char* fcb, std::uint16_t n, int flag) {
    OpenFile* f = find_open(fcb);
    if (!f || !f->file->set_map(n, flag)) {
        if (trace_) trace_("csmap", "record not assigned");
    }
}

// 0 stands for a free record, but also for a file that is not open or a map page that cannot be
// read.
std::uint8_t KeyedFiles::cckrc(const char* fcb, std::uint16_t n, std::uint8_t* allocated) {
    if (allocated) *allocated = 0;
    OpenFile* f = find_open(fcb);
    if (!f) {
        if (trace_) trace_("cckrc", "not open");
        return 0;
    }
    std::uint8_t set = f->file->check_map(n) ? 1 : 0;
    if (allocated) *allocated = set;
    return set;
}

// An occupied slot reports success whatever name is given; to put another index in it, cclfx must
// come first.
int KeyedFiles::copfx(int slot, int, const char* name, int* status) {
    if (slot < 1 || slot > kIndexSlots) return fail("copfd", "error in opfile", status);
    Slot& s = slots_[slot];
    if (s.index) {
        set_status(status, 0);
        return 0;
    }
    // Stored before the open because pair_of looks for the data file by this name; it is wiped
    // again if the open fails.
    std::memcpy(s.name, name, kNameBytes);
    if (OpenFile* data = pair_of(s)) {
        // The pair's index is repaired with its data file, not from its own leaves first.
        PairSettlement done;
        s.index = open_pair_index(*data->file, path_of(name), data->repair_pending, {}, &done);
        data->repair_pending = false;
        if (done.repaired) ++repairs_;
        if (s.index) env_.kferr = done.repaired || s.index->was_unclean() ? kKfWasOpen : kKfOk;
    } else {
        s.index = IndexControlBlock::open(env_, path_of(name));
        // With no data file of the pair open, the repair is left for copfd to settle.
        s.repair_pending = s.index && s.index->was_unclean();
    }
    if (!s.index) {
        std::memset(s.name, 0, kNameBytes);
        return fail("copfd", "error in opfile", status);
    }
    set_status(status, 0);
    return 0;
}

// The slot is given up only after a close that returned 1; otherwise the index and its name stay
// in place.
int KeyedFiles::cclfx(int slot, int* status) {
    if (slot < 1 || slot > kIndexSlots || !slots_[slot].index) return fail("cclfx", "not open", status);
    Slot& s = slots_[slot];
    if (s.index->close() != 1) return fail("cclfx", "error in clfile", status);
    s.index.reset();
    std::memset(s.name, 0, kNameBytes);
    s.repair_pending = false;
    set_status(status, 0);
    return 0;
}

int KeyedFiles::ccrfx(int, int, const char* name, int key_size, std::uint16_t expected_keys, int* status) {
    if (!crfile(env_, path_of(name), static_cast<std::uint16_t>(key_size), expected_keys)) {
        return fail("ccrfx", "error in crfile", status);
    }
    set_status(status, 0);
    return 0;
}

// The slot keeps ownership; the pointer holds until the slot is closed or its index is replaced by
// a repair.
IndexControlBlock* KeyedFiles::get_index(int slot) {
    return slot >= 1 && slot <= kIndexSlots ? slots_[slot].index.get() : nullptr;
}

// Searches as IndexControlBlock::find does, then checks each hit against the paired data file. If
// no such file is open, the index's answer is taken as it is.
std::uint8_t KeyedFiles::cfind(int slot, int mode, std::uint8_t* key, std::uint16_t* n, std::uint8_t* tag,
                               std::uint8_t* found) {
    if (found) *found = 0;
    IndexControlBlock* index = get_index(slot);
    if (!index) {
        if (trace_) trace_("cfind", "not open");
        return 0;
    }
    // Loaded from the caller, so that a find that writes nothing leaves the caller's values as
    // they were.
    std::uint16_t value = n ? *n : 0;
    std::uint8_t t = tag ? *tag : 0;
    int hit = index->find(mode, key, &value, &t);
    // Never answer with a record that does not hold the key: an exact search finds nothing, a
    // walk goes on past it (backwards for mode 2, as past a deleted key).
    OpenFile* data = hit ? pair_of(slots_[slot]) : nullptr;
    while (hit && data && !record_answers(*data, *index, key, value, t)) {
        // Suppose mode 2 lands on a key whose record holds another key: mode 4 then gives the
        // entry before it, and the loop tests that one in turn until a record agrees or the index
        // ends.
        hit = mode == 1 ? 0 : index->find(mode == 3 ? 3 : 4, key, &value, &t);
    }
    // Written even when nothing was found, and may then belong to an entry that was passed over;
    // only the result or *found tells.
    if (n) *n = value;
    if (tag) *tag = t;
    if (found) *found = hit ? 1 : 0;
    return hit ? 1 : 0;
}

// Returns 0 for success and 1 for failure, the opposite of cmdky.
int KeyedFiles::caddk(int slot, const std::uint8_t* key, std::uint16_t n, std::uint8_t tag, int* status) {
    IndexControlBlock* index = get_index(slot);
    if (!index) return fail("caddk", "not open", status);
    int result = index->add(key, n, tag) ? 0 : 1;
    set_status(status, result);
    return result;
}

// Returns 1 when the entry was changed, and the same value in *done.
std::uint8_t KeyedFiles::cmdky(int slot, const std::uint8_t* key, std::uint16_t n, std::uint8_t tag, std::uint8_t* done) {
    if (done) *done = 0;
    IndexControlBlock* index = get_index(slot);
    if (!index) {
        if (trace_) trace_("cmdky", "file not open");
        return 0;
    }
    std::uint8_t ok = index->modify(key, n, tag) ? 1 : 0;
    if (done) *done = ok;
    return ok;
}

// Gathers every open data file and index and hands them over in one call, so that the files of a
// pair are made durable together and one failure fails the whole call.
int KeyedFiles::csync(int* status) {
    std::vector<DataFileControl*> data;
    std::vector<IndexControlBlock*> indexes;
    for (auto& f : files_) {
        if (f.file) data.push_back(f.file.get());
    }
    for (int s = 1; s <= kIndexSlots; ++s) {
        if (slots_[s].index) indexes.push_back(slots_[s].index.get());
    }
    if (!sync_together(data, indexes)) return fail("csync", "sync failed", status);
    set_status(status, 0);
    return 0;
}

KfEnv& default_kf_env() { return default_keyed_files().env(); }

KeyedFiles& default_keyed_files() {
    // Built on the first call and destroyed at normal program exit, when its destructor closes
    // what is still open.
    static KeyedFiles files;
    return files;
}

// This and the functions below work on the common instance: an fcb or a slot opened here means
// nothing to a KeyedFiles made separately.
int copfd(int a, const char* name, char* fcb, int* status) { return default_keyed_files().copfd(a, name, fcb, status); }
int cclfd(const char* fcb, int* status) { return default_keyed_files().cclfd(fcb, status); }
int ccrfd(int a, const char* name, std::uint16_t n, int b, int* status) {
    return default_keyed_files().ccrfd(a, name, n, b, status);
}
int crdbk(const char* fcb, std::uint16_t n, std::uint8_t* buf, int* status) {
    return default_keyed_files().crdbk(fcb, n, buf, status);
}
int cwrbk(const char* fcb, std::uint16_t n, const std::uint8_t* buf, int* status) {
    return default_keyed_files().cwrbk(fcb, n, buf, status);
}
int cwtbk(const char* fcb, std::uint16_t n, const std::uint8_t* buf, int* status) {
    return default_keyed_files().cwtbk(fcb, n, buf, status);
}
std::uint16_t cgetr(const char* fcb, std::uint16_t* n, std::uint8_t* flag) {
    return default_keyed_files().cgetr(fcb, n, flag);
}
void cgivr(const char* fcb, std::uint16_t n) { default_keyed_files().cgivr(fcb, n); }
void csmap(const char* fcb, std::uint16_t n, int flag) { default_keyed_files().csmap(fcb, n, flag); }
std::uint8_t cckrc(const char* fcb, std::uint16_t n, std::uint8_t* allocated) {
    return default_keyed_files().cckrc(fcb, n, allocated);
}
int copfx(int slot, int a, const char* name, int* status) { return default_keyed_files().copfx(slot, a, name, status); }
int cclfx(int slot, int* status) { return default_keyed_files().cclfx(slot, status); }
int ccrfx(int a, int b, const char* name, int key_size, std::uint16_t n, int* status) {
    return default_keyed_files().ccrfx(a, b, name, key_size, n, status);
}
std::uint8_t cfind(int slot, int mode, std::uint8_t* key, std::uint16_t* n, std::uint8_t* tag, std::uint8_t* found) {
    return default_keyed_files().cfind(slot, mode, key, n, tag, found);
}
int caddk(int slot, const std::uint8_t* key, std::uint16_t n, std::uint8_t tag, int* status) {
    return default_keyed_files().caddk(slot, key, n, tag, status);
}
std::uint8_t cmdky(int slot, const std::uint8_t* key, std::uint16_t n, std::uint8_t tag, std::uint8_t* done) {
    return default_keyed_files().cmdky(slot, key, n, tag, done);
}
IndexControlBlock* get_index(int slot) { return default_keyed_files().get_index(slot); }
int csync(int* status) { return default_keyed_files().csync(status); }

}  // namespace pos::kdb
