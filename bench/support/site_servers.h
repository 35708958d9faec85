// What the benchmarks that run the real TKV_TS (which starts the real TKV_FS) on a site of their
// own share: the site's POS-R written record by record, the terminal server started on a free
// loopback port, the wait for its first answer, and the figures' percentiles.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/keyeddb/keyed_files.h"

namespace pos::bench {

// A key of the data base: `k` with blanks to 22 characters.
std::string key22(const std::string& k);

// The element at p * size of `v` sorted (the last for p = 1); 0 when `v` is empty.
double percentile(std::vector<double> v, double p);

// Function 2 from a terminal: the item record "12" and the five digits of `item`, read by key.
std::vector<std::uint8_t> item_read_request(int item);

// A record of POS-R: its key, then `fill` to 256 bytes, with fields set in place.
struct SiteRecord {
    std::uint8_t b[256];
    explicit SiteRecord(const std::string& key, char fill = ' ');
    SiteRecord& u16(std::size_t at, std::uint16_t v);
    SiteRecord& i32(std::size_t at, std::int32_t v);
    SiteRecord& text(std::size_t at, const std::string& s);
};

// POS-R and POS-R.XXX made in the folder `pos` for `expected` records and held open while
// records are added; closed by the destructor.
class SiteDataBase {
  public:
    SiteDataBase(const std::filesystem::path& pos, std::uint16_t expected);
    // The POS-R of a site made already (a demo site's), opened to change records.
    struct Existing {};
    SiteDataBase(const std::filesystem::path& pos, Existing);
    ~SiteDataBase();
    SiteDataBase(const SiteDataBase&) = delete;
    SiteDataBase& operator=(const SiteDataBase&) = delete;

    // Whether POS-R could be made (nothing else is done when it could not).
    bool made() const { return made_; }
    // Adds a record of 256 bytes, its key first, as the file server adds one: a record number
    // taken, the key added to the index, the record written.
    void add(const std::uint8_t* record);
    void add(const SiteRecord& record) { add(record.b); }
    // Whether the record of `key` is there; its 256 bytes into `record` when it is.
    bool read(const std::string& key, std::uint8_t* record);
    // Writes the record in place of the one of its key, or adds it when there is none.
    void put(const std::uint8_t* record);

  private:
    kdb::KeyedFiles kf_;
    char fcb_[12] = {};
    bool made_ = false;
};

// The real TKV_TS started in `root`/C/Pos on a free loopback port (POS_PORT), its standard output
// in `root`/ts.out; stopped (SIGTERM, then waited for) by stop() or the destructor.
class TerminalServerRun {
  public:
    TerminalServerRun() = default;
    ~TerminalServerRun() { stop(); }
    TerminalServerRun(const TerminalServerRun&) = delete;
    TerminalServerRun& operator=(const TerminalServerRun&) = delete;

    // Whether the program could be started.
    bool start(const std::string& program, const std::filesystem::path& root);
    // Whether `request`, sent as terminal 4, is answered with a reply of `length` bytes within
    // `limit_ms`: asked again after each 300 ms without one, on a new connection when the old one
    // fails.
    bool answers(const std::vector<std::uint8_t>& request, std::uint16_t length, int limit_ms) const;
    void stop();
    std::uint16_t port() const { return port_; }

  private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace pos::bench
