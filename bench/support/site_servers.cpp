/*
 * Builds a POS-R data base through the keyed-file library and runs a terminal server process on a
 * site folder. Records are put together in memory as 256 bytes with the blank-padded key in front;
 * SiteDataBase stores them by record number, and its index leads from key to number.
 * TerminalServerRun keeps the child's pid and port between calls: start() sets both, answers()
 * connects to that port, and stop() ends the child and collects it.
 */
#include "bench/support/site_servers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "common/keyeddb/btree_index.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "common/frames/little_endian.h"
#include "common/frames/term_msg.h"
#include "common/frames/testsupport/frame_peer.h"

extern char** environ;

namespace pos::bench {

namespace fsys = std::filesystem;

std::string key22(const std::string& k) {
    std::string s = k;
    s.resize(22, ' ');
    return s;
}

// Sorts its own copy, so the caller's order is kept. With p = 0.5 and 4 values the index is 2, the
// third smallest; the cap at size - 1 keeps p = 1 inside the vector.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

std::vector<std::uint8_t> item_read_request(int item) {
    // The 32 is the size of the whole request: these 10 bytes and the key's 22.
    std::vector<std::uint8_t> b = {':', ':', ':', ':', 2, 0, 32, 0, 1, 0};
    // Adding 100000 and dropping the first digit keeps leading zeros: item 42 gives 100042, then
    // 00042, so the key is 1200042. This holds for items 0 to 99999.
    std::string key = key22("12" + std::to_string(100000 + item).substr(1));
    b.insert(b.end(), key.begin(), key.end());
    return b;
}

SiteRecord::SiteRecord(const std::string& key, char fill) {
    std::memset(b, fill, sizeof b);
    std::memcpy(b, key22(key).data(), 22);
}

SiteRecord& SiteRecord::u16(std::size_t at, std::uint16_t v) {
    frames::put_u16(b + at, v);
    return *this;
}

SiteRecord& SiteRecord::i32(std::size_t at, std::int32_t v) {
    // Low byte first, shifted as unsigned: -2 is stored as FE FF FF FF.
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    return *this;
}

SiteRecord& SiteRecord::text(std::size_t at, const std::string& s) {
    // Copies no terminator and pads nothing; the caller keeps at + s.size() within 256.
    std::memcpy(b + at, s.data(), s.size());
    return *this;
}

SiteDataBase::SiteDataBase(const fsys::path& pos, std::uint16_t expected) {
    // The resolver holds its own copy of the folder, as it is used after the constructor's
    // argument may be gone.
    kf_.set_resolver([pos](const char* name) { return pos / name; });
    int status = 0;
    kf_.ccrfd(0, "POS-R      ", expected, 0, &status);
    if (status) return;
    kdb::IndexControlBlock::create(kf_.env(), pos / "POS-R.XXX", 22, kdb::max_entries_for(22), expected);
    kf_.copfd(0, "POS-R      ", fcb_, &status);
    kf_.copfx(1, 0, "POS-R   XXX", &status);
    made_ = true;
}

SiteDataBase::SiteDataBase(const fsys::path& pos, Existing) {
    kf_.set_resolver([pos](const char* name) { return pos / name; });
    int status = 0;
    kf_.copfd(0, "POS-R      ", fcb_, &status);
    if (status) return;
    kf_.copfx(1, 0, "POS-R   XXX", &status);
    made_ = true;
}

SiteDataBase::~SiteDataBase() {
    if (!made_) return;
    int status = 0;
    kf_.cclfx(1, &status);
    kf_.cclfd(fcb_, &status);
}

void SiteDataBase::add(const std::uint8_t* record) {
    std::uint16_t n = 0;
    std::uint8_t flag = 0;
    int status = 0;
    kf_.cgetr(fcb_, &n, &flag);
    std::uint8_t probe[32];
    std::memset(probe, ' ', sizeof probe);
    std::memcpy(probe, record, 22);
    // The index entry carries n, the number the record is written under next, so both calls must
    // use the same one.
    kf_.caddk(1, probe, n, 0, &status);
    kf_.cwrbk(fcb_, n, record, &status);
}

bool SiteDataBase::read(const std::string& key, std::uint8_t* record) {
    std::uint8_t probe[32];
    std::memset(probe, ' ', sizeof probe);
    std::memcpy(probe, key22(key).data(), 22);
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    int status = 0;
    // A key whose entry is tagged deleted counts as absent, and the buffer is then left untouched.
    if (!kf_.cfind(1, 1, probe, &n, &tag, &found) || !found || tag == kdb::kDeletedTag) return false;
    kf_.crdbk(fcb_, n, record, &status);
    return status == 0;
}

void SiteDataBase::put(const std::uint8_t* record) {
    std::uint8_t probe[32];
    std::memset(probe, ' ', sizeof probe);
    std::memcpy(probe, record, 22);
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    int status = 0;
    if (kf_.cfind(1, 1, probe, &n, &tag, &found) && found && tag != kdb::kDeletedTag)
        kf_.cwrbk(fcb_, n, record, &status);
    else
        add(record);
}

bool TerminalServerRun::start(const std::string& program, const fsys::path& root) {
    platform::TcpSocket probe;
    // Port 0 lets the system choose a free port; the probe is closed before the spawn so that the
    // server can bind it.
    probe.listen(0, 5, "127.0.0.1");
    port_ = probe.local_port();
    probe.close();
    // Set before the spawn, because the child gets its environment from environ.
    setenv("POS_PORT", std::to_string(port_).c_str(), 1);
    const fsys::path pos_dir = root / "C" / "Pos";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child carries out these actions in the order added, so a relative root would have ts.out
    // looked up from C/Pos.
    posix_spawn_file_actions_addchdir_np(&fa, pos_dir.c_str());
    posix_spawn_file_actions_addopen(&fa, 1, (root / "ts.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string path = program;
    char* args[] = {path.data(), nullptr};
    const bool started = posix_spawn(&pid_, path.c_str(), &fa, nullptr, args, environ) == 0;
    posix_spawn_file_actions_destroy(&fa);
    if (!started) pid_ = -1;
    return started;
}

bool TerminalServerRun::answers(const std::vector<std::uint8_t>& request, std::uint16_t length,
                                int limit_ms) const {
    const auto deadline = platform::monotonic_ms() + limit_ms;
    while (platform::monotonic_ms() < deadline) {
        frames::FramePeer t;
        if (!t.connect(port_)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        frames::CTermMsg m;
        while (platform::monotonic_ms() < deadline) {
            if (!t.send(4, request)) break;
            if (t.receive(m, 300) && m.m_length == length) return true;
        }
    }
    return false;
}

void TerminalServerRun::stop() {
    // Keeps kill() from a pid of 0 or -1, which would signal a whole group of processes instead of
    // one child.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Makes a second call, such as the destructor's after an explicit stop(), do nothing.
    pid_ = -1;
}

}  // namespace pos::bench
