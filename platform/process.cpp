/*
 * Finds a program from its Windows path, spawns it as a child with a reduced set of inherited
 * state, and tracks it until its exit status is collected. A start runs from the path lookup
 * through argument, folder and environment preparation to posix_spawn; wait() then polls waitpid,
 * sleeping on a pidfd where there is one. A child still running when its Process is destroyed,
 * restarted or assigned over goes to a mutex-guarded list shared by the whole process, and the
 * next start() sweeps that list. The remaining functions act on bare process ids or set up this
 * process's own signals.
 */
#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/paths.h"

extern char** environ;

namespace pos::platform {
namespace fs = std::filesystem;

namespace {

// The casts to unsigned char matter: std::tolower is undefined for negative values, which bytes
// above 127 become where char is signed.
bool iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// stat follows links, so a link to a program counts as a regular file, while a folder of the same
// name does not.
bool is_regular(const fs::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool has_extension(const fs::path& p, std::string_view ext) { return iequal(p.extension().string(), ext); }

// The regular file of `dir` named `name` without regard to case; the first in byte order when
// several spellings exist, so the choice never depends on the folder's order.
fs::path find_in_folder(const fs::path& dir, std::string_view name) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return {};
    std::string best;
    while (const dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        // The stat in is_regular comes last, so it is paid only for a name that matches and would
        // replace the current best.
        if (iequal(n, name) && (best.empty() || n < best) && is_regular(dir / n)) best = n;
    }
    ::closedir(d);
    return best.empty() ? fs::path() : dir / best;
}

// Children that were let go while still running, reaped when they end.
struct Orphans {
    std::mutex mu;
    std::vector<pid_t> pids;
};

Orphans& orphans() {
    static Orphans o;
    return o;
}

// waitpid gives 0 only while the child still runs, so that id stays listed. An ended child returns
// its id and an id that can't be waited for returns -1; both are dropped.
void reap_orphans() {
    Orphans& o = orphans();
    std::lock_guard lk(o.mu);
    std::erase_if(o.pids, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
#else
    (void)pid;
    return -1;
#endif
}

std::vector<std::string> child_environment(bool hidden) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        // The 16 is the length of "QT_QPA_PLATFORM=" with its equals sign. The inherited entry is
        // left out so that the one appended below is the only one the child sees.
        if (hidden && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) == 0) continue;
        env.emplace_back(*e);
    }
    if (hidden) env.emplace_back("QT_QPA_PLATFORM=offscreen");
    return env;
}

// The result borrows the strings' buffers and ends with the null that exec expects. `strings` must
// stay alive and unchanged until the spawn has returned.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    p.reserve(strings.size() + 1);
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Spawn attributes: signals we ignore or block are not passed on to the child.
class SpawnAttr {
public:
    // An ignored signal stays ignored across exec, so without this a child would inherit the
    // SIGPIPE setting made by on_stop_signals. The blocked-signal mask is inherited in the same
    // way and is emptied here.
    SpawnAttr() {
        posix_spawnattr_init(&attr_);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attr_, &none);
        sigset_t dfl;
        sigemptyset(&dfl);
        for (int s : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2})
            sigaddset(&dfl, s);
        posix_spawnattr_setsigdefault(&attr_, &dfl);
        // The mask and the default set take effect only when their flags are set.
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttr() { posix_spawnattr_destroy(&attr_); }
    const posix_spawnattr_t* get() const { return &attr_; }

private:
    posix_spawnattr_t attr_;
};

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&fa_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&fa_); }
    posix_spawn_file_actions_t* get() { return &fa_; }

private:
    posix_spawn_file_actions_t fa_;
};

}  // namespace

// Tries the resolved path, then the same name in any case, then for ".exe" the bare stem:
// "C:\Pos\TKV_FS.EXE" with no such file ends up at `TKV_FS` in that folder. `error` must not be
// null; it is written only on failure.
fs::path find_program(std::string_view program, std::string* error) {
    fs::path p = resolve_path(program);
    if (p.empty()) {
        *error = "invalid program path: " + std::string(program);
        return {};
    }
    if (is_regular(p)) return p;
    fs::path dir = p.parent_path();
    fs::path hit = find_in_folder(dir, p.filename().string());
    if (hit.empty() && has_extension(p, ".exe")) hit = find_in_folder(dir, p.stem().string());
    if (hit.empty()) *error = "program not found: " + std::string(program);
    return hit;
}

Process::~Process() { forget(); }

// The member initialisers have already run, so the forget() inside the assignment finds no child
// and no descriptor to release.
Process::Process(Process&& o) noexcept { *this = std::move(o); }

Process& Process::operator=(Process&& o) noexcept {
    if (this != &o) {
        forget();
        pid_ = std::exchange(o.pid_, -1);
        pidfd_ = std::exchange(o.pidfd_, -1);
        reaped_ = std::exchange(o.reaped_, false);
        exit_code_ = std::exchange(o.exit_code_, -1);
        term_signal_ = std::exchange(o.term_signal_, 0);
        error_ = std::move(o.error_);
    }
    return *this;
}

void Process::forget() {
    // This waitpid also reaps a child that has just ended; only a result of 0, still running, puts
    // it on the orphan list.
    if (pid_ > 0 && !reaped_ && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
        Orphans& o = orphans();
        std::lock_guard lk(o.mu);
        o.pids.push_back(pid_);
    }
    if (pidfd_ >= 0) ::close(pidfd_);
    pid_ = -1;
    pidfd_ = -1;
    reaped_ = false;
    exit_code_ = -1;
    term_signal_ = 0;
}

bool Process::start(const ProcessOptions& options) {
    forget();
    reap_orphans();
    error_.clear();
    fs::path file = find_program(options.program, &error_);
    if (file.empty()) return false;

    // A batch file becomes an argument of /bin/sh, so it needs no execute permission: "x.bat" with
    // argument "a" runs as /bin/sh, x.bat, a.
    const bool batch = has_extension(file, ".bat") || has_extension(file, ".cmd");
    std::vector<std::string> argv;
    if (batch) argv.push_back("/bin/sh");
    argv.push_back(file.string());
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    const std::string exec_path = argv.front();

    FileActions actions;
    fs::path wd;
    if (!options.working_dir.empty()) {
        // Checked here so that a bad folder gets its own message. The change of folder happens in
        // the child before the exec, which is harmless to `file` because resolve_path gives
        // absolute paths.
        wd = resolve_path(options.working_dir);
        std::error_code ec;
        if (wd.empty() || !fs::is_directory(wd, ec)) {
            error_ = "working folder not found: " + options.working_dir;
            return false;
        }
        posix_spawn_file_actions_addchdir_np(actions.get(), wd.c_str());
    }
    posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);

    std::vector<std::string> env = child_environment(options.hidden);
    // These point into `argv` and `env`, so neither vector may change from here to the spawn.
    std::vector<char*> argp = pointers(argv), envp = pointers(env);
    SpawnAttr attr;
    pid_t pid = -1;
    // glibc runs the exec in a vfork-like child and hands its errno back, so a file the kernel
    // will not run (missing, not executable, not a program) fails here and no child is left.
    int rc = posix_spawn(&pid, exec_path.c_str(), actions.get(), attr.get(), argp.data(), envp.data());
    if (rc != 0) {
        error_ = "cannot start " + options.program + ": " + std::strerror(rc);
        return false;
    }
    pid_ = pid;
    pidfd_ = open_pidfd(pid);
    return true;
}

Process::Wait Process::wait(std::int64_t timeout_ms) {
    using Clock = std::chrono::steady_clock;
    if (pid_ <= 0) {
        error_ = "no program started";
        return Wait::kFailed;
    }
    if (reaped_) return Wait::kExited;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max<std::int64_t>(timeout_ms, 0));
    auto remaining_ms = [&] {
        // A negative timeout becomes -1, which poll takes as waiting without end.
        if (timeout_ms < 0) return -1;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // The cap keeps the value within poll's int, about 12 days; a longer wait just goes round
        // the loop again.
        return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
    };
    int status = 0;
    for (;;) {
        // The child is asked before the clock, so a timeout of 0 still reports one that has
        // already ended.
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) break;
        if (r < 0 && errno != EINTR) {
            error_ = std::string("cannot wait for the program: ") + std::strerror(errno);
            return Wait::kFailed;
        }
        int left = remaining_ms();
        if (left == 0) return Wait::kTimeout;
        if (pidfd_ >= 0) {
            struct pollfd p{pidfd_, POLLIN, 0};
            ::poll(&p, 1, left);  // readable once it ends; the loop asks waitpid again
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(left < 0 ? 5 : std::min(left, 5)));
        }
    }
    // From here the kernel may reuse the id, so kill() and is_running() check this flag before
    // touching it.
    reaped_ = true;
    if (WIFSIGNALED(status)) {
        term_signal_ = WTERMSIG(status);
        // A child ended by SIGKILL (9) reports 137.
        exit_code_ = 128 + term_signal_;
    } else {
        exit_code_ = WEXITSTATUS(status);
    }
    return Wait::kExited;
}

// Not a pure query: if the child has ended, wait(0) reaps it and stores its exit code. A failed
// wait also counts as not running.
bool Process::is_running() {
    if (pid_ <= 0 || reaped_) return false;
    return wait(0) == Wait::kTimeout;
}

bool Process::kill() {
    if (pid_ <= 0 || reaped_) return false;  // a reaped id may already belong to another program
    return ::kill(pid_, SIGKILL) == 0;
}

bool kill_process(pid_t pid) {
    if (pid <= 0) return false;  // 0 and -1 would reach whole groups
    return ::kill(pid, SIGKILL) == 0;
}

bool is_process_running(pid_t pid) {
    if (pid <= 0) return false;
    // Signal 0 only tests that the id exists. EPERM means it does, but belongs to a user we may
    // not signal.
    if (::kill(pid, 0) != 0 && errno != EPERM) return false;
    // An ended child stays in the table until its parent reaps it; it is not running.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The program name stands in parentheses and may itself hold blanks or ')', so the last ')' is
    // sought. In "42 (my prog) Z 1" it is at index 11 and the state letter at 13.
    std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return true;
    char state = line[close + 2];
    return state != 'Z' && state != 'X';
}

pid_t end_with_parent(int signal) {
    // Read before the prctl: read afterwards, it could already be the new parent's id, and
    // parent_has_ended would see no change.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, signal);
    return parent;
}

bool parent_has_ended(pid_t parent) {
    return ::getppid() != parent;
}

void on_stop_signals(void (*handler)(int)) {
    // Zeroed flags leave out SA_RESTART, which is what makes an interrupted blocking call return
    // with EINTR.
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace pos::platform
