// Test support for the queue, posting, table and totals tests: a site with a keyed data base
// made by the c* routines, a server context wired to recorders, a status view and a transport
// that tests script, and builders of queue records by byte position.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/business_hooks_recorder.h"
#include "fileserver/service/queues/order_index.h"
#include "fileserver/service/queues/posting_context.h"
#include "fileserver/service/queues/posting_intake.h"
#include "fileserver/service/queues/posting_order.h"
#include "fileserver/service/queues/queue_rebuild.h"
#include "platform/paths.h"
#include "platform/testsupport/forwarding_file.h"
#include "platform/testsupport/pinned_clock.h"
#include "platform/testsupport/temp_site.h"

namespace pos::queues::testing {

using namespace pos::kdb;

class FakeStatus : public StatusDisplay {
public:
    struct Text {
        int kind;
        std::string text;
    };
    struct Line {
        int terminal, line, column;
        std::string text;
    };
    std::vector<Text> texts;
    std::vector<Line> lines;

    void display_terminal_line(int terminal, int line, int column, std::string_view text) override {
        lines.push_back({terminal, line, column, std::string(text)});
    }
    void display_pane_text(std::string_view text) override { texts.push_back({kStatusText, std::string(text)}); }
    void display_error_text(std::string_view text) override { texts.push_back({kErrorText, std::string(text)}); }

    int count(int kind, std::string_view text) const {
        int n = 0;
        for (const Text& t : texts) n += t.kind == kind && t.text == text;
        return n;
    }
};

// Messages a test queues for the routes to receive, and what the routes send.
class ScriptedTransport : public TerminalTransport {
public:
    std::vector<std::pair<int, std::string>> sent;
    std::deque<std::pair<int, std::string>> incoming;
    int failing_sends = 0;

    bool send_to_terminal(int address, const std::uint8_t* data, std::size_t length) override {
        if (failing_sends > 0) {
            --failing_sends;
            return false;
        }
        sent.emplace_back(address, data ? std::string(reinterpret_cast<const char*>(data), length) : std::string());
        return true;
    }
    long receive_from_terminal(int address, std::uint8_t* buffer, std::size_t capacity, int) override {
        for (auto it = incoming.begin(); it != incoming.end(); ++it) {
            if (it->first != address) continue;
            std::size_t n = std::min(capacity, it->second.size());
            std::memcpy(buffer, it->second.data(), n);
            long length = static_cast<long>(it->second.size());
            incoming.erase(it);
            return length;
        }
        return -1;
    }
};

// A 128-byte queue record written by byte position.
struct Rec {
    std::array<std::uint8_t, 128> b{};
    Rec() {
        b.fill(' ');
        b[126] = '\r';
        b[127] = '\n';
    }
    Rec& at(std::size_t pos, std::string_view s) {
        std::memcpy(b.data() + pos, s.data(), s.size());
        return *this;
    }
    Rec& set(std::size_t pos, char c) {
        b[pos] = static_cast<std::uint8_t>(c);
        return *this;
    }
    std::string str() const { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }
    std::string text(std::size_t pos, std::size_t n) const { return str().substr(pos, n); }
    OrderLine line() const { return b; }
};

// An order header as a terminal sends it: order number, date, terminal "04", owner 0101,
// location '1', lines sent.
inline Rec order_header(std::string_view order, int lines_sent = 0) {
    Rec r;
    r.at(4, "1015").set(8, '0').at(9, "031424").at(16, "04").at(20, order).at(27, "02").at(29, "  0015");
    r.at(90, "0101").set(110, '1');
    char sent[4];
    std::snprintf(sent, sizeof sent, "%03d", lines_sent);
    r.at(99, sent).at(102, "000").at(105, sent);
    return r;
}

// An ordinary item line: item code, quantity digit, amount text (8 characters), server 0101.
inline Rec item_line(std::string_view order, std::string_view item, std::string_view amount8 = "    5.00") {
    Rec r;
    r.at(4, "1016").set(8, '1').at(9, "031424").at(16, "04").at(20, order).set(28, '1').at(30, item);
    r.at(36, "ITEM    ").at(69, amount8).at(90, "0101").at(94, "0101").set(110, '1');
    r.set(80, '0').set(81, '1');
    return r;
}

// A card tender line (special item 9xxxx of type '6' with a tip), which CHARGE.QUE collects.
inline Rec card_line(std::string_view order, std::string_view amount8 = "   20.00", std::string_view tip8 = "    3.00") {
    Rec r;
    r.at(4, "1020").set(8, '1').at(9, "031424").at(16, "04").at(20, order).set(28, '1').at(30, "92100");
    r.at(36, "VISA    ").at(45, "4111111111111111").at(61, tip8).at(69, amount8).set(79, '6');
    r.at(90, "0101").at(94, "0101").set(110, '1').set(80, '0').set(81, '1');
    return r;
}

inline std::string padded_key(std::string key) {
    key.resize(22, ' ');
    return key;
}

// A 256-byte data base record with its key.
struct DbRecord {
    std::array<std::uint8_t, 256> b{};
    explicit DbRecord(std::string_view key) {
        std::fill_n(b.begin(), 22, static_cast<std::uint8_t>(' '));
        std::copy_n(key.begin(), std::min<std::size_t>(key.size(), 22), b.begin());
    }
    DbRecord& text(std::size_t pos, std::string_view s) {
        std::memcpy(b.data() + pos, s.data(), s.size());
        return *this;
    }
    DbRecord& u16(std::size_t pos, std::uint16_t v) {
        b[pos] = static_cast<std::uint8_t>(v & 0xFF);
        b[pos + 1] = static_cast<std::uint8_t>(v >> 8);
        return *this;
    }
    DbRecord& i32(std::size_t pos, std::int32_t v) {
        auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) b[pos + i] = static_cast<std::uint8_t>(u >> (8 * i));
        return *this;
    }
};

// The fixture data base: "001600", "001601" (allocation 10000, order base 1000, closing time
// 23:30), terminal records "17004" and "17007", five PLU pointers "18" and two items "12".
inline std::vector<DbRecord> fixture_records(std::uint16_t allocation = 10000) {
    std::vector<DbRecord> r;
    r.push_back(DbRecord("001600").text(22, "SITENAME01").text(32, "REGION0002").u16(212, 4321));
    r.push_back(DbRecord("001601").u16(198, allocation).u16(202, 1000).u16(208, 0).u16(210, 2330));
    r.push_back(DbRecord("17004").text(70, "BAR FRONT   ").u16(148, 7));
    r.push_back(DbRecord("17007").text(70, "PATIO       ").u16(148, 9));
    for (const char* code : {"1", "12", "120", "12345", "92000"}) {
        std::string key = std::string("18") + code;
        DbRecord rec(key);
        rec.text(22, std::string("NAME ") + code);
        r.push_back(rec);
    }
    r.push_back(DbRecord("1212345").text(22, "BURGER"));
    r.push_back(DbRecord("12120").text(22, "FRIES"));
    return r;
}

// A site below a temporary POS_ROOT: C:\Pos, C:\TDRIVE, a keyed data base and a server context
// wired to recorders.
class QueueSite {
public:
    explicit QueueSite(platform::FileSystem& file_system = platform::default_fs())
        : clock_(2024, 3, 14, 10, 30, 15), fs_(file_system) {
        root.mkdir("C/Pos");
        root.mkdir("C/TDRIVE");
        ctx = std::make_unique<ServerContext>(fs_);
        ctx->business = &hooks;
        ctx->totals = &totals;
        ctx->status = &status;
        ctx->transport = &transport;
        ctx->trace = [this](std::string_view line) { log.emplace_back(line); };
        ctx->requesting_address = 4;
        ctx->terminal_slot = 0;
    }

    // A file of C:\Pos, found without regard to case as the server finds it.
    std::filesystem::path pos(const std::string& name) const {
        return platform::resolve_path("C:\\Pos\\" + name);
    }
    std::string file(const std::string& name) const { return testsupport::read_file(pos(name)); }

    // Creates POS-R and POS-R.XXX (key size 22, as the site tool makes them) and opens them.
    void create_db(const std::vector<DbRecord>& records = fixture_records()) {
        kdb::KfEnv env;
        ASSERT_EQ(IndexControlBlock::create_with_pages(env, pos("POS-R.XXX"), 22, 10, 1), 1);
        ASSERT_EQ(DataFileControl::create(env, pos("POS-R"), 400), 1);
        open_db();
        for (const DbRecord& r : records) add_record(r);
    }
    void open_db() {
        kf = std::make_unique<kdb::KeyedFiles>();
        kf->set_resolver([](const char* name) { return platform::resolve_path(std::string("C:\\Pos\\") + name); });
        int status = 1;
        kf->copfd(0, "POS-R      ", ctx->pos_r_fcb, &status);
        ASSERT_EQ(status, 0);
        kf->copfx(1, 0, "POS-R   XXX", &status);
        ASSERT_EQ(status, 0);
        ctx->keyed = kf.get();
        ctx->db_mode = 1;
    }
    void add_record(const DbRecord& r) {
        std::uint16_t n = 0;
        ASSERT_NE(kf->cgetr(ctx->pos_r_fcb, &n, nullptr), 0);
        std::uint8_t key[32];
        std::memset(key, ' ', sizeof key);
        std::memcpy(key, r.b.data(), 22);
        int status = 1;
        kf->caddk(1, key, n, 0, &status);
        ASSERT_EQ(status, 0);
        kf->cwrbk(ctx->pos_r_fcb, n, r.b.data(), &status);
        ASSERT_EQ(status, 0);
    }
    // The data base start-up's queue steps: settings, the rebuild, the day's files opened.
    void start_up() {
        ASSERT_TRUE(load_queue_settings(*ctx));
        rebuild_from_order_que(*ctx);
        open_order_files(*ctx);
    }
    // A fresh context over the same site (a restart of the server), keeping the recorders.
    void restart() {
        ctx->queue.close_order_que();
        close_order_index(*ctx);
        kf.reset();
        auto fresh = std::make_unique<ServerContext>(fs_);
        fresh->business = ctx->business;
        fresh->totals = ctx->totals;
        fresh->status = &status;
        fresh->transport = &transport;
        fresh->trace = ctx->trace;
        fresh->requesting_address = 4;
        ctx = std::move(fresh);
        open_db();
    }

    // The terminal server's spool for a terminal, then the posting through rcvtrmf as function
    // 16 drives it.
    int post_spool(int terminal, const Rec& header, const std::vector<Rec>& lines) {
        std::string bytes = header.str();
        for (const Rec& l : lines) bytes += l.str();
        char name[32];
        std::snprintf(name, sizeof name, "C/TDRIVE/trans%02d", terminal);
        root.write(name, bytes);
        TransactionSpool spool;
        if (open_transaction_spool(*ctx, terminal, ctx->order.header, &spool) != 1) return -100;
        ctx->requesting_address = terminal;
        return rcvtrmf(*ctx, std::move(spool), terminal);
    }

    // Record n of a queue file as bytes.
    std::string record(const std::string& name, long n) const {
        std::string f = file(name);
        if (static_cast<std::size_t>(n) * 128 > f.size()) return {};
        return f.substr(static_cast<std::size_t>(n - 1) * 128, 128);
    }

    testsupport::TempSiteRoot root;

private:
    testsupport::PinnedClock clock_;
    platform::FileSystem& fs_;

public:
    std::unique_ptr<kdb::KeyedFiles> kf;
    std::unique_ptr<ServerContext> ctx;
    RecordingBusinessHooks hooks;
    RecordingTotalsHooks totals;
    FakeStatus status;
    ScriptedTransport transport;
    std::vector<std::string> log;
};

// Counts the reads and writes made through the files it opens named ORDER.QUE (in any case), and
// the writes to its journal OrderQ.Seq.
class ReadCountingFileSystem : public platform::FileSystem {
  public:
    std::unique_ptr<platform::RandomFile> open(const std::filesystem::path& path, platform::OpenMode mode,
                                               unsigned perms) override {
        auto file = platform::default_fs().open(path, mode, perms);
        if (!file) return nullptr;
        std::string name = path.filename().string();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "orderq.seq") return std::make_unique<Counted>(std::move(file), ignored_, journal_writes);
        if (name != "order.que") return file;
        return std::make_unique<Counted>(std::move(file), reads, writes);
    }
    bool exists(const std::filesystem::path& path) override { return platform::default_fs().exists(path); }
    bool remove(const std::filesystem::path& path) override { return platform::default_fs().remove(path); }
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return platform::default_fs().rename(from, to);
    }

    std::atomic<long> reads{0};
    std::atomic<long> writes{0};
    std::atomic<long> journal_writes{0};

  private:
    class Counted : public testsupport::ForwardingFile {
      public:
        Counted(std::unique_ptr<platform::RandomFile> file, std::atomic<long>& reads,
                std::atomic<long>& writes)
            : ForwardingFile(std::move(file)), reads_(reads), writes_(writes) {}
        long read_at(std::uint64_t offset, void* buf, std::size_t n) override {
            ++reads_;
            return ForwardingFile::read_at(offset, buf, n);
        }
        bool write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
            ++writes_;
            return ForwardingFile::write_at(offset, buf, n);
        }

      private:
        std::atomic<long>& reads_;
        std::atomic<long>& writes_;
    };
    std::atomic<long> ignored_{0};
};

inline std::string empty_record() { return std::string(126, '\x1a') + "\r\n"; }

inline long link_of(const std::string& record) { return std::stol(record.substr(15, 1) + record.substr(0, 4)); }

}  // namespace pos::queues::testing
