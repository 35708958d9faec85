// Runs the real TKV_TS on a temporary site with the stand-in server programs installed as
// C:\Pos\TKV_FS and C:\Pos\TKV_CR, on a free loopback port (POS_PORT). Everything started is
// stopped by its process id; readiness is polled for, never slept for.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/socket.h"
#include "platform/testsupport/temp_site.h"
#include "termserver/frame_reader.h"
#include "termserver/term_msg.h"

extern char** environ;

namespace pos::ts::e2e {

namespace fsys = std::filesystem;

// The condition is tested before the deadline, so it runs at least once even with a limit of 0.
// The limit is not a hard one: a condition that itself blocks delays the return by that time.
inline bool poll_for(const std::function<bool()>& done, int limit_ms = 10000) {
    const auto deadline = platform::monotonic_ms() + limit_ms;
    while (!done()) {
        if (platform::monotonic_ms() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Owns one child process from start until it is reaped. It can't be copied, because two owners
// would both signal and wait for the same process id. Call start only while no child is running,
// since it overwrites pid_.
class Spawned {
  public:
    Spawned() = default;
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;
    ~Spawned() { stop(); }

    bool start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env_extra, const fsys::path& stderr_file) {
        std::vector<std::string> argv_s{program};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        std::vector<std::string> env_s;
        for (char** e = environ; *e; ++e) env_s.emplace_back(*e);
        env_s.insert(env_s.end(), env_extra.begin(), env_extra.end());
        std::vector<char*> argv, envp;
        // The pointers lead into the strings of argv_s and env_s, so both vectors must be complete
        // by now: a later insertion could move the strings. The null pointers added below end the
        // lists.
        for (auto& s : argv_s) argv.push_back(s.data());
        for (auto& s : env_s) envp.push_back(s.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // Descriptor 2 is redirected in the child only; the test's own error output stays where it
        // was. O_TRUNC drops what an earlier run left under the same name.
        posix_spawn_file_actions_addopen(&fa, 2, stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int r = posix_spawn(&pid_, program.c_str(), &fa, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        return r == 0;
    }

    // The exit code, or -1 when the program has not ended within the time.
    int wait_exit(int limit_ms) {
        // Once the child is reaped, later calls return the remembered code; before any start that
        // is -1.
        if (pid_ <= 0) return exit_code_;
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child runs and its id once it has ended, which
        // also reaps it.
        bool ended = poll_for([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit_ms);
        if (!ended) return -1;
        // A reaped id may be given to another process, so it is forgotten at once.
        pid_ = -1;
        // An exit code of 3 stays 3, while death by signal 9 gives 137. Neither can be -1, which
        // lets stop tell a timeout from an end.
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exit_code_;
    }
    void signal(int sig) {
        // The guard matters: kill with an id of -1 would signal every process the user may signal.
        if (pid_ > 0) ::kill(pid_, sig);
    }
    // Closes the program as an operator would (it then stops its own server programs); kills it
    // only when it does not end.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        if (wait_exit(25000) >= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int exit_code_ = -1;
};

// A peer speaking raw frames, with its own reader.
class Link {
  public:
    bool connect(std::uint16_t port) {
        if (!sock_.connect("127.0.0.1", port, 2000)) return false;
        // Small frames go out at once instead of being held back to be joined with later data.
        int one = 1;
        ::setsockopt(sock_.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return true;
    }
    bool send(const CTermMsg& m) {
        auto b = encode_frame(m);
        return sock_.send_all(b.data(), b.size());
    }
    bool receive(CTermMsg& out, int limit_ms = 5000) {
        const auto deadline = platform::monotonic_ms() + limit_ms;
        for (;;) {
            // Frames already buffered are handed out first, since one recv can bring several. An
            // incomplete frame stays in reader_, so a later call can finish it even after this one
            // timed out.
            if (reader_.next(out) == FrameReader::Result::kFrame) return true;
            auto left = deadline - platform::monotonic_ms();
            if (left <= 0) return false;
            bool readable = false;
            // A failed or fruitless wait goes round again; the deadline check above ends the loop.
            if (!sock_.wait(&readable, nullptr, static_cast<int>(left)) || !readable) continue;
            std::uint8_t buf[4096];
            long n = sock_.recv(buf, sizeof buf);
            // A closed connection or a read error ends the call before the time is up.
            if (n <= 0) return false;
            reader_.feed({buf, static_cast<std::size_t>(n)});
        }
    }
    void close() { sock_.close(); }

  private:
    platform::TcpSocket sock_;
    FrameReader reader_;
};

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        install("TKV_FS");
        install("TKV_CR");
        platform::TcpSocket probe;
        // Port 0 lets the system choose a free port. The probe lives only until SetUp returns,
        // before a test calls start_ts.
        ASSERT_TRUE(probe.listen(0, 5, "127.0.0.1"));
        port = probe.local_port();
    }

    void install(const std::string& name) {
        fsys::path target = site.mkdir("C/Pos") / name;
        fsys::copy_file(POS_TS_STANDIN, target, fsys::copy_options::overwrite_existing);
        // The owner bits are added to those copied, so that the copy can be executed.
        fsys::permissions(target, fsys::perms::owner_all, fsys::perm_options::add);
    }

    // Starts TKV_TS and waits until it accepts connections.
    void start_ts(Spawned& ts, const std::vector<std::string>& args = {}, std::vector<std::string> env = {},
                  const char* stderr_name = "ts.stderr") {
        env.push_back("POS_PORT=" + std::to_string(port));
        ASSERT_TRUE(ts.start(POS_TKV_TS, args, env, site.path() / stderr_name));
        // A failed ASSERT returns from this helper only, so the calling test runs on unless it
        // checks for a fatal failure. Each successful probe is also a real connection that the
        // server sees open and close before the test's own.
        ASSERT_TRUE(poll_for([&] {
            platform::TcpSocket s;
            return s.connect("127.0.0.1", port, 200);
        })) << "TKV_TS never listened; stderr: " << site.read(stderr_name);
    }

    fsys::path standin(const std::string& file) const { return site.path() / "standin" / file; }
    bool standin_has(const std::string& file) const { return fsys::exists(standin(file)); }
    std::string standin_read(const std::string& file) const { return testsupport::read_file(standin(file)); }

    testsupport::TempSiteRoot site;
    std::uint16_t port = 0;
};

}  // namespace pos::ts::e2e
