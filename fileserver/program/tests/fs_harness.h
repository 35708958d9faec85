// The file server's document and services on a temporary site, with a fake link in place of the
// socket: frames the test puts in are served as the program serves them, and every frame the
// server sends is kept.
#pragma once

#include <cctype>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fileserver/business/records/record_service_hooks.h"
#include "fileserver/business/shared/tests/biz_test_db.h"
#include "fileserver/business/totals/business_totals.h"
#include "fileserver/service/document/fs_document.h"
#include "fileserver/service/document/later_routines_recorder.h"
#include "common/keyeddb/keyed_files.h"
#include "platform/testsupport/forwarding_file.h"
#include "platform/testsupport/temp_site.h"
#include "common/frames/display_record.h"
#include "common/frames/little_endian.h"
#include "common/frames/message_bodies.h"

namespace pos::fs::testing {

using namespace pos::shared;
using namespace pos::kdb;
using namespace pos::frames;
using namespace pos::queues;

class FakeLink : public FsLink {
  public:
    bool ConnectTerminalSocket() override {
        ++connects;
        connected_ = accept_connect;
        return connected_;
    }
    void ShutdownSocket() override {
        if (connected_) lost_ = true;
        connected_ = false;
    }
    bool connected() const override { return connected_; }
    int SendMsg(const frames::CTermMsg& msg) override {
        if (!connected_) return -1;
        sent.push_back(msg);
        writes.push_back({msg.m_addr});
        return msg.m_length + 4;
    }
    bool SendMsgs(const std::vector<frames::CTermMsg>& msgs) override {
        if (!connected_) return false;
        sent.insert(sent.end(), msgs.begin(), msgs.end());
        writes.emplace_back();
        for (const frames::CTermMsg& m : msgs) writes.back().push_back(m.m_addr);
        return true;
    }
    int ReceiveMsg(frames::CTermMsg& out, bool* complete) override {
        *complete = false;
        if (incoming.empty()) return connected_ ? 0 : -1;
        out = incoming.front();
        incoming.pop_front();
        *complete = true;
        return out.m_length;
    }
    bool WaitReadable(int) override {
        if (incoming.empty() && on_wait) on_wait();
        return !incoming.empty();
    }
    int poll_fd() const override { return -1; }

    bool accept_connect = true;
    int connects = 0;
    std::deque<frames::CTermMsg> incoming;
    std::vector<frames::CTermMsg> sent;
    // Each write to the link: the addresses of its frames, in order.
    std::vector<std::vector<std::uint16_t>> writes;
    // Runs when a routine waits for the link and nothing is there: the test feeds more frames.
    std::function<void()> on_wait;

  private:
    bool connected_ = false;
};

// The real file system with every sync noted: the file's name, and how many frames the server
// had sent by then (`sent`, set by the test).
class SyncLog : public platform::FileSystem {
  public:
    struct Sync {
        std::string name;
        std::size_t frames_sent;
    };
    std::unique_ptr<platform::RandomFile> open(const std::filesystem::path& path, platform::OpenMode mode,
                                               unsigned perms = 0644) override {
        auto f = platform::default_fs().open(path, mode, perms);
        return f ? std::make_unique<File>(std::move(f), *this, path.filename().string()) : nullptr;
    }
    bool exists(const std::filesystem::path& path) override { return platform::default_fs().exists(path); }
    bool remove(const std::filesystem::path& path) override { return platform::default_fs().remove(path); }
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return platform::default_fs().rename(from, to);
    }
    // The syncs of files whose name holds `part` without regard to case (the first `from` left
    // out).
    std::vector<Sync> of(const std::string& part, std::size_t from = 0) const {
        auto lower = [](std::string t) {
            for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return t;
        };
        std::vector<Sync> out;
        for (std::size_t i = from; i < syncs.size(); ++i)
            if (lower(syncs[i].name).find(lower(part)) != std::string::npos) out.push_back(syncs[i]);
        return out;
    }

    std::function<std::size_t()> sent;
    std::vector<Sync> syncs;

  private:
    class File : public testsupport::ForwardingFile {
      public:
        File(std::unique_ptr<platform::RandomFile> f, SyncLog& log, std::string name)
            : ForwardingFile(std::move(f)), log_(log), name_(std::move(name)) {}
        bool sync() override {
            log_.syncs.push_back({name_, log_.sent ? log_.sent() : 0});
            return ForwardingFile::sync();
        }

      private:
        SyncLog& log_;
        std::string name_;
    };
};

inline frames::CTermMsg frame(std::uint16_t addr, const std::vector<std::uint8_t>& body) {
    frames::CTermMsg m;
    m.m_addr = addr;
    m.set_body(body);
    return m;
}

// A Type 1 request: four colons, lcode, mslng = 8 + payload, payload.
inline std::vector<std::uint8_t> type1(std::uint16_t lcode, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> b = {':', ':', ':', ':', 0, 0, 0, 0};
    frames::put_u16(b.data() + 4, lcode);
    frames::put_u16(b.data() + 6, static_cast<std::uint16_t>(8 + payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

inline std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

inline std::vector<std::uint8_t> word(std::uint16_t v) {
    return {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)};
}

inline std::vector<std::uint8_t> cat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A Type 2 request: dest, source, fun, subfun, flag, rec_no, msg_length, message.
inline std::vector<std::uint8_t> type2(std::uint8_t source, std::uint8_t fun, std::uint8_t subfun,
                                       std::uint16_t rec_no, const std::vector<std::uint8_t>& message) {
    std::vector<std::uint8_t> b = {0, source, fun, subfun,
                                   0, 0,      0,   static_cast<std::uint8_t>(message.size())};
    frames::put_u16(b.data() + 5, rec_no);
    b.insert(b.end(), message.begin(), message.end());
    return b;
}

inline std::vector<std::uint8_t> body_of(const frames::CTermMsg& m) {
    return {m.m_mesg, m.m_mesg + m.m_length};
}

inline bool is_status_display(const frames::CTermMsg& m) {
    return frames::is_type1(m) && frames::type1_lcode(m) == frames::LCODE_STATUS_DISPLAY;
}

// What every harness of the document shares: the site with its data base, the server's context,
// the fake link, and the frames the server sent. A harness wires the business side it tests and
// then opens the document.
struct DocumentHarness {
    static std::vector<biz::testing::Rec> default_records() {
        using biz::testing::Rec;
        return {Rec("001600").u16(234, 0),
                biz::testing::location_record(),
                Rec("17004"),
                Rec("17005"),
                Rec("17006"),
                Rec("190042").text(46, "SMITH JOHN"),
                Rec("18101").text(22, "HAMBURGER")};
    }

    // The data base's files go through `db_fs` (a disk that fails on demand), the server's other
    // files (queues, reports, archives) through `files`.
    DocumentHarness(platform::FileSystem& db_fs, const std::vector<biz::testing::Rec>& records,
                    platform::FileSystem& files = platform::default_fs())
        : ctx(files), keyed(db_fs) {
        site.mkdir("C/Pos");
        site.mkdir("C/TDRIVE");
        numbers = biz::testing::make_data_base(records);
        keyed.set_resolver([this](const char* name) { return ctx.resolve(name); });
        ctx.keyed = &keyed;
    }
    DocumentHarness(const DocumentHarness&) = delete;
    DocumentHarness& operator=(const DocumentHarness&) = delete;

    void open_document(RecordHooks& records, LaterRoutines& later, bool initialize) {
        doc = std::make_unique<CDrovik32Doc>(ctx, records, later, mailbox);
        auto fake = std::make_unique<FakeLink>();
        link = fake.get();
        DocumentConfig config;
        config.host = "localhost";
        doc->OnNewDocument(config, std::move(fake));
        link->ConnectTerminalSocket();
        if (initialize) doc->Initialize();
    }
    // Called by each harness's destructor, while the business side it wired is still there.
    void close_document() {
        if (doc) doc->Close();
        doc.reset();
    }

    // Puts a frame on the link and serves what arrived.
    void request(std::uint16_t addr, const std::vector<std::uint8_t>& body) {
        link->incoming.push_back(frame(addr, body));
        doc->ReadSocketMessages();
        doc->ProcessMessages();
    }

    // The frames other than status displays, all of them.
    std::vector<frames::CTermMsg> non_display_frames() const {
        std::vector<frames::CTermMsg> out;
        for (const frames::CTermMsg& m : link->sent) {
            if (!is_status_display(m)) out.push_back(m);
        }
        return out;
    }

    // The frames sent to `addr` (status displays left out) since the last call.
    std::vector<frames::CTermMsg> replies(std::uint16_t addr) {
        std::vector<frames::CTermMsg> out;
        for (std::size_t i = seen; i < link->sent.size(); ++i) {
            const frames::CTermMsg& m = link->sent[i];
            if (!is_status_display(m) && m.m_addr == addr) out.push_back(m);
        }
        seen = link->sent.size();
        return out;
    }

    std::vector<frames::DisplayRecord> displays() const {
        std::vector<frames::DisplayRecord> out;
        for (const frames::CTermMsg& m : link->sent) {
            frames::DisplayRecord r;
            if (is_status_display(m) && frames::display_record_from_frame(m, r)) out.push_back(r);
        }
        return out;
    }

    testsupport::TempSiteRoot site;
    std::map<std::string, std::uint16_t> numbers;
    ServerContext ctx;
    KeyedFiles keyed;
    FileMailbox mailbox{ctx.fs};
    std::unique_ptr<CDrovik32Doc> doc;
    FakeLink* link = nullptr;
    std::size_t seen = 0;
};

// The document with the record service and the totals, and the later routines recorded.
struct Harness : DocumentHarness {
    explicit Harness(std::vector<biz::testing::Rec> records = default_records(), bool initialize = true)
        : Harness(platform::default_fs(), std::move(records), initialize) {}
    explicit Harness(platform::FileSystem& db_fs, std::vector<biz::testing::Rec> records = default_records(),
                     bool initialize = true, platform::FileSystem& files = platform::default_fs())
        : DocumentHarness(db_fs, records, files) {
        ctx.business = &hooks;
        ctx.totals = &totals;
        open_document(hooks, later, initialize);
    }
    ~Harness() { close_document(); }

    LaterRoutinesRecorder later{ctx};
    biz::RecordServiceHooks hooks{ctx, later};
    biz::BusinessTotals totals{ctx};
};

}  // namespace pos::fs::testing
