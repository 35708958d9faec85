// The file server as the program wires it (biz::FileServerBusiness: the real report routines,
// totals and record service) on a temporary site, with the fake link of fs_harness.h: frames
// from a fake terminal go in, the frames the server sends are kept, files are read back.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "fileserver/business/file_server_business.h"
#include "fileserver/program/tests/fs_harness.h"

namespace pos::fs::testing {

struct ProgramHarness {
    explicit ProgramHarness(std::vector<biz::testing::Rec> records = Harness::default_records()) {
        site.mkdir("C/Pos");
        site.mkdir("C/TDRIVE");
        numbers = biz::testing::make_data_base(records);
        keyed.set_resolver([this](const char* name) { return ctx.resolve(name); });
        ctx.keyed = &keyed;
        ctx.trace = [this](std::string_view line) { log.emplace_back(line); };
        business = std::make_unique<biz::FileServerBusiness>(ctx);
        doc = std::make_unique<CDrovik32Doc>(ctx, business->records, business->later, mailbox);
        auto fake = std::make_unique<FakeLink>();
        link = fake.get();
        DocumentConfig config;
        config.host = "localhost";
        doc->OnNewDocument(config, std::move(fake));
        link->ConnectTerminalSocket();
        doc->Initialize();
    }
    ~ProgramHarness() {
        if (doc) doc->Close();
    }

    void request(std::uint16_t addr, const std::vector<std::uint8_t>& body) {
        link->incoming.push_back(frame(addr, body));
        doc->ReadSocketMessages();
        doc->ProcessMessages();
    }
    // Function 12 with the report number and the server number.
    void report(std::uint16_t addr, std::int16_t number, std::int16_t server = 0) {
        request(addr, type1(12, cat(word(static_cast<std::uint16_t>(number)), word(static_cast<std::uint16_t>(server)))));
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
    bool logged(const std::string& text) const {
        for (const std::string& l : log)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    testsupport::TempSiteRoot site;
    std::map<std::string, std::uint16_t> numbers;
    ServerContext ctx;
    KeyedFiles keyed;
    std::vector<std::string> log;
    std::unique_ptr<biz::FileServerBusiness> business;
    FileMailbox mailbox{ctx.fs};
    std::unique_ptr<CDrovik32Doc> doc;
    FakeLink* link = nullptr;
    std::size_t seen = 0;
};

// The lines of a report frame (bytes 5-124) as three 40-character texts.
inline std::vector<std::string> frame_lines(const frames::CTermMsg& m) {
    std::vector<std::string> out;
    for (int i = 0; i < 3; ++i) out.emplace_back(reinterpret_cast<const char*>(m.m_mesg + 5 + 40 * i), 40);
    return out;
}

inline int frame_number(const frames::CTermMsg& m) { return frames::get_u16(m.m_mesg + 1); }

}  // namespace pos::fs::testing
