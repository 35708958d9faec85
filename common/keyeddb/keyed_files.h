// The keyed-file interface: data files held in a table of five by their file controls, indexes
// in slots 1 to 3, status words 0 (success) and 1 (failure), and the last-error code kferr. The
// file server keeps POS-R in the table and POS-R.XXX in slot 1.
//
// Not reentrant: one thread per program uses an instance. The free functions use the default
// instance; tests and tools make their own.
//
// A data file and an index whose 8-character names agree ("POS-R      " and "POS-R   XXX") are
// a data base (keyed_pair.h): opening the second of them repairs the pair when either was left
// open by a program that stopped (kferr 10) and checks it otherwise, repairing it when the check
// finds the files disagree; copies of both are kept before a repair. While both are open:
//  - cfind answers a key only with a record that holds it (an alternate key, whose tag is
//    neither 0 nor 0xFF, with a record in use); any other record is answered as not found, and
//    the log gets a line;
//  - cgetr hands out only a record that holds nothing (first byte NUL, or past the end of the
//    file) or whose key the index has deleted or given to another record holding it; a record
//    the map calls free but that holds data is kept, marked in use, with a line in the log.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "common/keyeddb/btree_index.h"
#include "common/keyeddb/keyed_data_file.h"
#include "common/keyeddb/kf_env.h"

namespace pos::kdb {

inline constexpr int kOpenDataFiles = 5;
inline constexpr int kIndexSlots = 3;
inline constexpr std::size_t kFcbBytes = 12;   // byte 0 open flag, bytes 1-11 the 8.3 name
inline constexpr std::size_t kNameBytes = 11;
// Record numbers travel as signed 16-bit values: a larger one would come back negative and
// delete another record.
inline constexpr std::uint16_t kHighestRecord = 32767;
// Room ahead for the indexes the interface opens (KfEnv::index_room_bytes): csync follows every
// write request, and the sync of an index that grew would also have to record its new size.
inline constexpr std::size_t kIndexRoomBytes = 16384;

class KeyedFiles {
public:
    using TraceHook = std::function<void(std::string_view routine, std::string_view text)>;
    using Resolver = std::function<std::filesystem::path(const char* file_name)>;

    explicit KeyedFiles(platform::FileSystem& fs = platform::default_fs());
    // Closes whatever is still open.
    ~KeyedFiles();
    KeyedFiles(const KeyedFiles&) = delete;
    KeyedFiles& operator=(const KeyedFiles&) = delete;

    KfEnv& env() { return env_; }
    std::uint16_t kferr() const { return env_.kferr; }
    void set_log(std::function<void(std::string_view)> log) { env_.log = std::move(log); }
    // kftrace: each failing routine passes its name and a short text (nothing is done by default).
    void set_trace(TraceHook hook) { trace_ = std::move(hook); }
    // Maps a made file name ("POS-R.XXX", "POS-R") to the local file. By default the platform's
    // path resolver, relative to the working folder.
    void set_resolver(Resolver resolver) { resolver_ = std::move(resolver); }

    int copfd(int ignored, const char* name, char* fcb, int* status);
    int cclfd(const char* fcb, int* status);
    int ccrfd(int ignored, const char* name, std::uint16_t expected_records, int ignored2, int* status);
    int crdbk(const char* fcb, std::uint16_t n, std::uint8_t* buf, int* status);
    int cwrbk(const char* fcb, std::uint16_t n, const std::uint8_t* buf, int* status);
    int cwtbk(const char* fcb, std::uint16_t n, const std::uint8_t* buf, int* status);
    std::uint16_t cgetr(const char* fcb, std::uint16_t* n, std::uint8_t* flag);
    void cgivr(const char* fcb, std::uint16_t n);
    void csmap(const char* fcb, std::uint16_t n, int flag);
    std::uint8_t cckrc(const char* fcb, std::uint16_t n, std::uint8_t* allocated);

    int copfx(int slot, int ignored, const char* name, int* status);
    int cclfx(int slot, int* status);
    int ccrfx(int ignored, int ignored2, const char* name, int key_size, std::uint16_t expected_keys, int* status);
    std::uint8_t cfind(int slot, int mode, std::uint8_t* key, std::uint16_t* n, std::uint8_t* tag, std::uint8_t* found);
    int caddk(int slot, const std::uint8_t* key, std::uint16_t n, std::uint8_t tag, int* status);
    std::uint8_t cmdky(int slot, const std::uint8_t* key, std::uint16_t n, std::uint8_t tag, std::uint8_t* done);
    IndexControlBlock* get_index(int slot);

    // Makes every change so far durable (every open file written since its last sync: the writes
    // of all of them started out together, then each file synced; keyed_sync.h), and returns when
    // all are done; the file server calls it after each write request. Status 0 when all synced.
    int csync(int* status);

    // Repairs made by this instance so far (each keeps copies of both files first).
    std::size_t repairs() const { return repairs_; }

private:
    struct OpenFile {
        char fcb[kFcbBytes] = {};
        std::unique_ptr<DataFileControl> file;
        bool repair_pending = false;
    };
    struct Slot {
        char name[kNameBytes] = {};
        std::unique_ptr<IndexControlBlock> index;
        bool repair_pending = false;
    };

    OpenFile* find_open(const char* fcb);
    OpenFile* find_open_by_name(const char* name);
    std::filesystem::path path_of(const char* name);
    int fail(std::string_view routine, std::string_view text, int* status);
    void settle(OpenFile& data, Slot& slot);
    OpenFile* pair_of(const Slot& slot);
    Slot* pair_of(const OpenFile& data);
    bool record_answers(OpenFile& data, const IndexControlBlock& index, const std::uint8_t* key, std::uint16_t n,
                        std::uint8_t tag);
    bool record_is_free(OpenFile& data, std::uint16_t n);
    void note_once(const std::string& line);

    KfEnv env_;
    TraceHook trace_;
    Resolver resolver_;
    std::array<OpenFile, kOpenDataFiles> files_;
    std::array<Slot, kIndexSlots + 1> slots_;  // 1..3 used
    std::size_t repairs_ = 0;
    // Conflicts already logged: a reader that asks again does not fill the log.
    std::set<std::string> noted_;
};

KeyedFiles& default_keyed_files();

// The interface's routines over the default instance.
int copfd(int ignored, const char* name, char* fcb, int* status);
int cclfd(const char* fcb, int* status);
int ccrfd(int ignored, const char* name, std::uint16_t expected_records, int ignored2, int* status);
int crdbk(const char* fcb, std::uint16_t n, std::uint8_t* buf, int* status);
int cwrbk(const char* fcb, std::uint16_t n, const std::uint8_t* buf, int* status);
int cwtbk(const char* fcb, std::uint16_t n, const std::uint8_t* buf, int* status);
std::uint16_t cgetr(const char* fcb, std::uint16_t* n, std::uint8_t* flag);
void cgivr(const char* fcb, std::uint16_t n);
void csmap(const char* fcb, std::uint16_t n, int flag);
std::uint8_t cckrc(const char* fcb, std::uint16_t n, std::uint8_t* allocated);
int copfx(int slot, int ignored, const char* name, int* status);
int cclfx(int slot, int* status);
int ccrfx(int ignored, int ignored2, const char* name, int key_size, std::uint16_t expected_keys, int* status);
std::uint8_t cfind(int slot, int mode, std::uint8_t* key, std::uint16_t* n, std::uint8_t* tag, std::uint8_t* found);
int caddk(int slot, const std::uint8_t* key, std::uint16_t n, std::uint8_t tag, int* status);
std::uint8_t cmdky(int slot, const std::uint8_t* key, std::uint16_t n, std::uint8_t tag, std::uint8_t* done);
IndexControlBlock* get_index(int slot);
int csync(int* status);

}  // namespace pos::kdb
