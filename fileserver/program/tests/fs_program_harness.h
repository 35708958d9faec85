// The file server as the program wires it (biz::FileServerBusiness: the real report routines,
// totals and record service) on a temporary site, with the fake link of fs_harness.h: frames
// from a fake terminal go in, the frames the server sends are kept, files are read back.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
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

// The program as ProgramHarness wires it, started on the site that POS_ROOT names with the files
// an earlier run left there (its data base made before): a start of TKV_FS after a restart, in a
// process of its own when the test forks one (fork_run).
struct ProgramOnSite {
    explicit ProgramOnSite(platform::FileSystem& files = platform::default_fs()) : ctx(files) {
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
        business->attach(*doc);
        started = doc->Initialize();
    }
    ~ProgramOnSite() {
        if (doc) doc->Close();
    }
    ProgramOnSite(const ProgramOnSite&) = delete;
    ProgramOnSite& operator=(const ProgramOnSite&) = delete;

    void request(std::uint16_t addr, const std::vector<std::uint8_t>& body) {
        link->incoming.push_back(frame(addr, body));
        doc->ReadSocketMessages();
        doc->ProcessMessages();
    }
    bool logged(const std::string& text) const {
        for (const std::string& l : log)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    ServerContext ctx;
    KeyedFiles keyed;
    FileMailbox mailbox{ctx.fs};
    std::unique_ptr<biz::FileServerBusiness> business;
    std::unique_ptr<CDrovik32Doc> doc;
    FakeLink* link = nullptr;
    std::vector<std::string> log;
    bool started = false;
};

// What fork_run answers for a child that a signal ended.
inline constexpr int kEndedBySignal = 1000;

// Runs `body` in a child process, as a run of the program of its own: the child ends with the
// body's result as its exit code (without the parent's exit handlers), or as the body ends it
// (a closing test raising SIGKILL). The child's exit code, or kEndedBySignal + the signal.
inline int fork_run(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? kEndedBySignal + WTERMSIG(status) : -1;
}

// The lines of a report frame (bytes 5-124) as three 40-character texts.
inline std::vector<std::string> frame_lines(const frames::CTermMsg& m) {
    std::vector<std::string> out;
    for (int i = 0; i < 3; ++i) out.emplace_back(reinterpret_cast<const char*>(m.m_mesg + 5 + 40 * i), 40);
    return out;
}

inline int frame_number(const frames::CTermMsg& m) { return frames::get_u16(m.m_mesg + 1); }

}  // namespace pos::fs::testing
