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

struct ProgramHarness : DocumentHarness {
    explicit ProgramHarness(std::vector<biz::testing::Rec> records = default_records(),
                            platform::FileSystem& files = platform::default_fs())
        : DocumentHarness(platform::default_fs(), records, files) {
        ctx.trace = [this](std::string_view line) { log.emplace_back(line); };
        business = std::make_unique<biz::FileServerBusiness>(ctx);
        open_document(business->records, business->later, false);
        business->attach(*doc);
        doc->Initialize();
    }
    ~ProgramHarness() { close_document(); }

    // Function 12 with the report number and the server number.
    void report(std::uint16_t addr, std::int16_t number, std::int16_t server = 0) {
        request(addr, type1(12, cat(word(static_cast<std::uint16_t>(number)), word(static_cast<std::uint16_t>(server)))));
    }
    bool logged(const std::string& text) const {
        for (const std::string& l : log)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> log;
    std::unique_ptr<biz::FileServerBusiness> business;
};

// The lines of a report frame (bytes 5-124) as three 40-character texts.
inline std::vector<std::string> frame_lines(const frames::CTermMsg& m) {
    std::vector<std::string> out;
    for (int i = 0; i < 3; ++i) out.emplace_back(reinterpret_cast<const char*>(m.m_mesg + 5 + 40 * i), 40);
    return out;
}

inline int frame_number(const frames::CTermMsg& m) { return frames::get_u16(m.m_mesg + 1); }

}  // namespace pos::fs::testing
