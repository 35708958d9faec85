// Runs the real TKV_FS (alone against a test peer that plays the terminal server, or started by
// the real TKV_TS) on a temporary site with a data base built for the test. Everything started
// is stopped by its process id; readiness is polled for, never slept for.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fileserver/business/tests/biz_test_db.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "platform/testsupport/temp_site.h"
#include "termserver/frame_reader.h"
#include "termserver/little_endian.h"
#include "termserver/message_bodies.h"
#include "termserver/term_msg.h"

extern char** environ;

namespace pos::fs::e2e {

namespace fsys = std::filesystem;

inline bool poll_for(const std::function<bool()>& done, int limit_ms = 20000) {
    const auto deadline = platform::monotonic_ms() + limit_ms;
    while (!done()) {
        if (platform::monotonic_ms() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

inline fsys::path built(const std::string& relative) {
    const char* dir = std::getenv("POS_TEST_BINARY_DIR");
    return fsys::path(dir ? dir : ".") / relative;
}

class Spawned {
public:
    Spawned() = default;
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;
    ~Spawned() { kill_now(); }

    bool start(const fsys::path& program, const std::vector<std::string>& args, const fsys::path& cwd,
               const std::vector<std::string>& env_extra, const fsys::path& output) {
        std::vector<std::string> argv_s{program.string()};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        std::vector<std::string> env_s;
        for (char** e = environ; *e; ++e) env_s.emplace_back(*e);
        env_s.insert(env_s.end(), env_extra.begin(), env_extra.end());
        std::vector<char*> argv, envp;
        for (auto& s : argv_s) argv.push_back(s.data());
        for (auto& s : env_s) envp.push_back(s.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
        int r = posix_spawn(&pid_, program.c_str(), &fa, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        exited_ = false;
        return r == 0;
    }

    // The exit code, or -1 when the program has not ended within the time.
    int wait_exit(int limit_ms) {
        if (exited_) return exit_code_;
        if (pid_ <= 0) return -1;
        int status = 0;
        if (!poll_for([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit_ms)) return -1;
        pid_ = -1;
        exited_ = true;
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exit_code_;
    }
    void signal(int sig) {
        if (pid_ > 0) ::kill(pid_, sig);
    }
    void kill_now() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int exit_code_ = -1;
};

// One port-700 connection speaking raw frames.
class Link {
public:
    explicit Link(platform::TcpSocket sock = {}) : sock_(std::move(sock)) { nodelay(); }
    bool connect(std::uint16_t port) {
        if (!sock_.connect("127.0.0.1", port, 2000)) return false;
        nodelay();
        return true;
    }
    bool send(std::uint16_t addr, const std::vector<std::uint8_t>& body) {
        ts::CTermMsg m;
        m.m_addr = addr;
        if (!m.set_body(body)) return false;
        auto b = ts::encode_frame(m);
        return sock_.send_all(b.data(), b.size());
    }
    bool receive(ts::CTermMsg& out, int limit_ms = 10000) {
        const auto deadline = platform::monotonic_ms() + limit_ms;
        for (;;) {
            if (reader_.next(out) == ts::FrameReader::Result::kFrame) return true;
            auto left = deadline - platform::monotonic_ms();
            if (left <= 0) return false;
            bool readable = false;
            if (!sock_.wait(&readable, nullptr, static_cast<int>(left)) || !readable) continue;
            std::uint8_t buf[4096];
            long n = sock_.recv(buf, sizeof buf);
            if (n <= 0) return false;
            reader_.feed({buf, static_cast<std::size_t>(n)});
        }
    }
    // The next frame that is not a status display (function 17), or false.
    bool answer(ts::CTermMsg& out, int limit_ms = 10000) {
        const auto deadline = platform::monotonic_ms() + limit_ms;
        for (;;) {
            auto left = deadline - platform::monotonic_ms();
            if (left <= 0 || !receive(out, static_cast<int>(left))) return false;
            if (ts::is_type1(out) && ts::type1_lcode(out) == ts::LCODE_STATUS_DISPLAY) {
                ++displays;
                continue;
            }
            return true;
        }
    }
    void close() { sock_.close(); }
    int displays = 0;

private:
    void nodelay() {
        if (sock_.is_open()) {
            int one = 1;
            ::setsockopt(sock_.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
    }
    platform::TcpSocket sock_;
    ts::FrameReader reader_;
};

inline std::vector<std::uint8_t> body(const ts::CTermMsg& m) { return {m.m_mesg, m.m_mesg + m.m_length}; }

inline std::vector<std::uint8_t> type1(std::uint16_t lcode, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> b = {':', ':', ':', ':', 0, 0, 0, 0};
    ts::put_u16(b.data() + 4, lcode);
    ts::put_u16(b.data() + 6, static_cast<std::uint16_t>(8 + payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

inline std::vector<std::uint8_t> read_request(const std::string& key, std::uint16_t mode = 1) {
    std::vector<std::uint8_t> p(2 + 22, ' ');
    ts::put_u16(p.data(), mode);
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
        ASSERT_TRUE(fsys::exists(built("fileserver/program/TKV_FS")));
    }

    void start_fs(Spawned& fs, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"-ADDR", "3", "-PORT", std::to_string(port), "-IP", "127.0.0.1", "-LOG"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(fs.start(built("fileserver/program/TKV_FS"), args, pos_dir, {}, site.path() / "fs.out"));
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
    ts::CTermMsg register_fs(Link& link) {
        ts::CTermMsg reg;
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

}  // namespace pos::fs::e2e
