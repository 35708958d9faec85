// Runs the real TKV_FS (alone against a test peer that plays the terminal server, or started by
// the real TKV_TS) on a temporary site with a data base built for the test. Everything started
// is stopped by its process id; readiness is polled for, never slept for.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fileserver/business/shared/tests/biz_test_db.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "common/frames/little_endian.h"
#include "common/frames/message_bodies.h"
#include "common/frames/term_msg.h"
#include "common/frames/testsupport/frame_peer.h"

namespace pos::fs::e2e {

using namespace pos::kdb;
using namespace pos::frames;

namespace fsys = std::filesystem;
using testsupport::built_path;

inline bool poll_for(const std::function<bool()>& done, int limit_ms = 60000) {
    return testsupport::poll_for(done, limit_ms);
}

// The file server that a terminal server started (its child named TKV_FS), or -1.
inline pid_t file_server_of(pid_t ts) {
    DIR* d = ::opendir("/proc");
    pid_t found = -1;
    while (const dirent* e = d ? ::readdir(d) : nullptr) {
        const pid_t pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string all;
        if (!std::getline(stat, all)) continue;
        const std::size_t open = all.find('('), close = all.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        const std::string name = all.substr(open + 1, close - open - 1);
        int ppid = 0;
        char state = 0;
        std::sscanf(all.c_str() + close + 2, "%c %d", &state, &ppid);
        if (name == "TKV_FS" && ppid == ts && state != 'Z') found = pid;
    }
    if (d) ::closedir(d);
    return found;
}

// Killed at once when the test ends; stdout and stderr both go to one file, appended to.
class Spawned : public testsupport::SpawnedProgram {
public:
    bool start(const fsys::path& program, const std::vector<std::string>& args, const fsys::path& cwd,
               const std::vector<std::string>& env_extra, const fsys::path& output) {
        testsupport::SpawnOptions o;
        o.args = args;
        o.env_extra = env_extra;
        o.cwd = cwd;
        o.output = output;
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        o.append = true;
        return SpawnedProgram::start(program, o);
    }
};

// One port-700 connection speaking raw frames.
class Link : public frames::FramePeer {
public:
    using FramePeer::FramePeer;
    bool receive(frames::CTermMsg& out, int limit_ms = 60000) { return FramePeer::receive(out, limit_ms); }
    // The next frame that is not a status display (function 17), or false.
    bool answer(frames::CTermMsg& out, int limit_ms = 60000) {
        const auto deadline = platform::monotonic_ms() + limit_ms;
        for (;;) {
            auto left = deadline - platform::monotonic_ms();
            if (left <= 0 || !receive(out, static_cast<int>(left))) return false;
            if (frames::is_type1(out) && frames::type1_lcode(out) == frames::LCODE_STATUS_DISPLAY) {
                ++displays;
                continue;
            }
            return true;
        }
    }
    int displays = 0;
};

inline std::vector<std::uint8_t> body(const frames::CTermMsg& m) { return {m.m_mesg, m.m_mesg + m.m_length}; }

inline std::vector<std::uint8_t> type1(std::uint16_t lcode, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> b = {':', ':', ':', ':', 0, 0, 0, 0};
    frames::put_u16(b.data() + 4, lcode);
    frames::put_u16(b.data() + 6, static_cast<std::uint16_t>(8 + payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

inline std::vector<std::uint8_t> read_request(const std::string& key, std::uint16_t mode = 1) {
    std::vector<std::uint8_t> p(2 + 22, ' ');
    frames::put_u16(p.data(), mode);
    std::memcpy(p.data() + 2, key.data(), key.size());
    return type1(2, p);
}

inline std::vector<std::uint8_t> write_request(const biz::testing::Rec& r, std::int16_t number) {
    std::vector<std::uint8_t> p(r.b, r.b + 256);
    p.push_back(static_cast<std::uint8_t>(number & 0xFF));
    p.push_back(static_cast<std::uint8_t>((number >> 8) & 0xFF));
    return type1(9, p);
}

// A site for TKV_FS alone: C:\Pos with the data base and a listening peer in place of TKV_TS.
class AloneTest : public ::testing::Test {
protected:
    void SetUp() override {
        using biz::testing::Rec;
        pos_dir = site.mkdir("C/Pos");
        site.mkdir("C/TDRIVE");
        biz::testing::make_data_base({Rec("001600"), biz::testing::location_record(1000), Rec("17004"), Rec("17007"),
                                      Rec("18101").text(22, "CLASSIC BURGER")});
        ASSERT_TRUE(listener.listen(0, 5, "127.0.0.1"));
        port = listener.local_port();
        ASSERT_TRUE(fsys::exists(built_path("fileserver/program/TKV_FS")));
    }

    void start_fs(Spawned& fs, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"-ADDR", "3", "-PORT", std::to_string(port), "-IP", "127.0.0.1", "-LOG"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(fs.start(built_path("fileserver/program/TKV_FS"), args, pos_dir, {}, site.path() / "fs.out"));
    }

    // Takes the file server's connection (it connects 5 s after its start).
    Link accept_fs() {
        platform::TcpSocket conn;
        listener.set_blocking(false);
        bool taken = poll_for([&] { return listener.accept(&conn); }, 30000);
        EXPECT_TRUE(taken) << "TKV_FS never connected";
        conn.set_blocking(true);
        return Link(std::move(conn));
    }

    // Reads the registration frame and answers it as the terminal server does.
    frames::CTermMsg register_fs(Link& link) {
        frames::CTermMsg reg;
        EXPECT_TRUE(link.answer(reg, 30000)) << "no registration";
        // dest and source exchanged, fun 200, msg_length 58, frame length 62.
        std::vector<std::uint8_t> answer(62, 0);
        answer[0] = 3;
        answer[2] = 200;
        answer[7] = 58;
        link.send(3, answer);
        return reg;
    }

    testsupport::TempSiteRoot site;
    fsys::path pos_dir;
    platform::TcpSocket listener;
    std::uint16_t port = 0;
};

// Waits for the reply of the given shape (Type 1 reply marker and data length); the other
// frames (acknowledgements) are passed over.
inline bool await_reply(Link& link, std::uint8_t marker, std::uint16_t data_length, frames::CTermMsg* out,
                        int limit_ms = 60000) {
    const auto deadline = platform::monotonic_ms() + limit_ms;
    for (;;) {
        auto left = deadline - platform::monotonic_ms();
        if (left <= 0 || !link.answer(*out, static_cast<int>(left))) return false;
        if (out->m_length >= 5 && out->m_mesg[0] == marker && frames::get_u16(out->m_mesg + 3) == data_length) {
            return true;
        }
    }
}

// A terminal (address 5) takes an order number and opens the order for table 0042: the number
// and the 128-byte header the file server answers with.
inline bool open_order(Link& terminal, std::string& order, std::vector<std::uint8_t>& header, int address = 5) {
    frames::CTermMsg m;
    terminal.send(address, type1(8, {}));
    if (!await_reply(terminal, 3, 6, &m)) return false;
    order.assign(reinterpret_cast<char*>(m.m_mesg + 5), 6);
    std::vector<std::uint8_t> open(order.begin(), order.end());
    for (char c : std::string("0042")) open.push_back(static_cast<std::uint8_t>(c));
    terminal.send(address, type1(3, open));
    if (!await_reply(terminal, 3, 132, &m)) return false;
    header.assign(m.m_mesg + 9, m.m_mesg + 137);
    return true;
}

// The demo site of tools/demosite under a temporary root, and a free port for TKV_TS (which
// starts TKV_FS from the site's C:\Pos).
class DemoSiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fsys::exists(built_path("termserver/program/TKV_TS"))) GTEST_SKIP() << "TKV_TS is not built";
        ASSERT_TRUE(testsupport::make_demo_site(site.path())) << testsupport::read_file(site.path() / "make.out");
        pos_dir = site.path() / "C" / "Pos";
        port = testsupport::free_loopback_port();
        ASSERT_NE(port, 0);
    }

    void start_ts(Spawned& ts) {
        ASSERT_TRUE(ts.start(pos_dir / "TKV_TS", {}, pos_dir, {"POS_PORT=" + std::to_string(port)},
                             site.path() / "ts.out"));
    }
    std::string ts_out() const { return testsupport::read_file(site.path() / "ts.out"); }

    // Connects a terminal (address 5 unless given) and waits until the file server answers its
    // read of the menu's first item (TKV_FS links a few seconds after TKV_TS starts); true once it
    // has. Answers to earlier tries may still arrive after it.
    bool link_terminal(Link& terminal, frames::CTermMsg* m, std::uint16_t addr = 5) {
        if (!poll_for([&] { return terminal.connect(port); })) return false;
        return poll_for([&] {
            terminal.send(addr, read_request("1811001"));
            return reply(terminal, 2, 263, m, 500);
        }, 30000);
    }

    static bool reply(Link& link, std::uint8_t marker, std::uint16_t data_length, frames::CTermMsg* out,
                      int limit_ms = 60000) {
        return await_reply(link, marker, data_length, out, limit_ms);
    }

    // The order's status as terminal 5 polls it after the send (function 14 with the header's
    // first 26 bytes), asked again until the file server answers 'G' (posted) or '?'; 0 when
    // neither came within 30 s.
    static char posted_status(Link& terminal, const std::vector<std::uint8_t>& header) {
        const std::vector<std::uint8_t> id(header.begin(), header.begin() + 26);
        frames::CTermMsg m;
        char letter = 0;
        poll_for([&] {
            terminal.send(5, type1(14, id));
            if (!reply(terminal, 3, 1, &m, 2000)) return false;
            letter = static_cast<char>(m.m_mesg[5]);
            return letter == 'G' || letter == '?';
        }, 30000);
        return letter;
    }

    testsupport::TempSiteRoot site;
    fsys::path pos_dir;
    std::uint16_t port = 0;
};

// A transaction message of an order (function 4's lines): marker, line number, length 134.
inline std::vector<std::uint8_t> transaction(std::uint8_t irc, std::uint16_t ntrn, const std::vector<std::uint8_t>& line) {
    std::vector<std::uint8_t> b = {irc, 0, 0, 134, 0};
    frames::put_u16(b.data() + 1, ntrn);
    b.insert(b.end(), line.begin(), line.end());
    b.push_back(' ');
    return b;
}

// An item line of one unit at 12:00 for terminal 1.
inline std::vector<std::uint8_t> order_line(const std::string& order, const std::string& item, const std::string& name,
                                            const char* amount) {
    std::vector<std::uint8_t> l(128, ' ');
    std::memcpy(l.data() + 4, "1200", 4);
    l[8] = '1';
    std::memcpy(l.data() + 20, order.data(), 6);
    l[28] = '1';
    std::memcpy(l.data() + 30, item.data(), item.size());
    std::memcpy(l.data() + 36, name.data(), name.size());
    std::memcpy(l.data() + 60, "    1.00", 8);
    std::memcpy(l.data() + 69, amount, 8);
    l[79] = 'i';
    l[126] = '\r';
    l[127] = '\n';
    return l;
}

}  // namespace pos::fs::e2e
