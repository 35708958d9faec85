// A program the platform tests start: it takes a lock or an event in a process of its own, or
// writes down what it was started with. Results go to files and exit codes, never to a pipe.
//
//   exit CODE                        ends with CODE
//   sleep MS                         sleeps, then ends with 0
//   write-args FILE ARGS...          writes each argument followed by a NUL byte
//   write-cwd FILE                   writes the working folder
//   write-env VAR FILE               writes the variable's value, "<unset>" when missing
//   write-fds FILE                   writes the open descriptors, blank-separated
//   hold-instance NAME READY         takes the single-instance lock, makes READY, sleeps for good
//   try-instance NAME                0 taken (and let go at the end), 3 refused, 4 error
//   probe-instance NAME              10 held, 11 free
//   event-set NAME                   opens the event and sets it: 0, or 4 on an error
//   event-wait NAME MANUAL MS READY  creates the event, makes READY, waits: 0 set, 1 time-out, 4 error
//   event-hold NAME RESULT SET GO    once the file GO exists, creates the manual event (set when SET
//                                    is 1), writes "created" or "existed" to RESULT, sleeps for good
//   connect PORT READY               connects to 127.0.0.1:PORT, makes READY, sleeps for good
//   leave-child RESULT READY         starts "end-with-parent RESULT READY", waits for READY, ends
//   end-with-parent RESULT READY     asks to be told of its parent's end, writes its process id to
//                                    READY, waits for SIGTERM and writes "terminated", plus
//                                    " handed-on" when its parent has ended by then; "not told"
//                                    (and ends with 1) when no SIGTERM came within two minutes
//
// A helper dies with the test that started it, so a failed test leaves no lock holder behind.
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/named_event.h"
#include "platform/process.h"
#include "platform/single_instance.h"
#include "platform/socket.h"

namespace {

using pos::platform::NamedEvent;
using pos::platform::SingleInstance;
using pos::platform::WaitResult;

// Written under a temporary name and renamed, so a test that polls for the file reads it whole.
void write_whole(const std::string& path, const std::string& bytes) {
    std::string tmp = path + ".tmp";
    std::ofstream(tmp, std::ios::binary) << bytes;
    std::filesystem::rename(tmp, path);
}

[[noreturn]] void sleep_for_good() {
    for (;;) pause();
}

std::string open_descriptors() {
    std::vector<int> fds;
    DIR* d = opendir("/proc/self/fd");
    if (!d) return "?";
    const int own = dirfd(d);
    while (const dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        int fd = std::atoi(e->d_name);
        if (fd != own) fds.push_back(fd);
    }
    closedir(d);
    std::sort(fds.begin(), fds.end());
    std::string out;
    for (int fd : fds) out += (out.empty() ? "" : " ") + std::to_string(fd);
    return out;
}

// SIGTERM stays blocked from before it is asked for until sigtimedwait takes it. A handler that
// sets a flag which is checked before pause() loses the signal that comes between the check and
// the pause: the helper then slept for good, an orphan holding the test's output pipe, and the
// test run waited for that pipe until its time-out. The ceiling ends a helper that is never told.
constexpr time_t kToldWithinSeconds = 120;

int end_with_parent(const std::string& result, const std::string& ready) {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);
    const pid_t parent = pos::platform::end_with_parent(SIGTERM);
    write_whole(ready, std::to_string(::getpid()));
    const timespec ceiling{kToldWithinSeconds, 0};
    int got;
    do {
        got = sigtimedwait(&term, nullptr, &ceiling);
    } while (got < 0 && errno == EINTR);
    if (got != SIGTERM) {
        write_whole(result, "not told");
        return 1;
    }
    const bool handed_on = pos::platform::parent_has_ended(parent);
    write_whole(result, std::string("terminated") + (handed_on ? " handed-on" : ""));
    return 0;
}

int run(const std::vector<std::string>& a) {
    const std::string& cmd = a[0];
    if (cmd == "exit" && a.size() == 2) return std::atoi(a[1].c_str());
    if (cmd == "sleep" && a.size() == 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(a[1].c_str())));
        return 0;
    }
    if (cmd == "write-args" && a.size() >= 2) {
        std::string out;
        for (std::size_t i = 2; i < a.size(); ++i) out += a[i] + '\0';
        write_whole(a[1], out);
        return 0;
    }
    if (cmd == "write-cwd" && a.size() == 2) {
        write_whole(a[1], std::filesystem::current_path().string());
        return 0;
    }
    if (cmd == "write-env" && a.size() == 3) {
        const char* v = std::getenv(a[1].c_str());
        write_whole(a[2], v ? v : "<unset>");
        return 0;
    }
    if (cmd == "write-fds" && a.size() == 2) {
        write_whole(a[1], open_descriptors());
        return 0;
    }
    if (cmd == "hold-instance" && a.size() == 3) {
        SingleInstance lock;
        if (!lock.acquire(a[1])) return lock.error().empty() ? 3 : 4;
        write_whole(a[2], "held");
        sleep_for_good();
    }
    if (cmd == "try-instance" && a.size() == 2) {
        SingleInstance lock;
        if (lock.acquire(a[1])) return 0;
        return lock.error().empty() ? 3 : 4;
    }
    if (cmd == "probe-instance" && a.size() == 2) return SingleInstance::is_held(a[1]) ? 10 : 11;
    if (cmd == "event-set" && a.size() == 2) {
        NamedEvent e;
        return e.open(a[1]) && e.set() ? 0 : 4;
    }
    if (cmd == "event-wait" && a.size() == 5) {
        NamedEvent e;
        if (!e.create(a[1], a[2] == "1", false)) return 4;
        write_whole(a[4], "waiting");
        WaitResult r = e.wait(std::atoll(a[3].c_str()));
        return r == WaitResult::kSignaled ? 0 : r == WaitResult::kTimeout ? 1 : 4;
    }
    if (cmd == "event-hold" && a.size() == 5) {
        while (!std::filesystem::exists(a[4])) std::this_thread::yield();  // line up with the others
        NamedEvent e;
        bool existed = false;
        if (!e.create(a[1], true, a[3] == "1", &existed)) return 4;
        write_whole(a[2], existed ? "existed" : "created");
        sleep_for_good();
    }
    if (cmd == "connect" && a.size() == 3) {
        pos::platform::TcpSocket s;
        if (!s.connect("127.0.0.1", static_cast<std::uint16_t>(std::atoi(a[1].c_str())), 5000)) return 4;
        write_whole(a[2], "connected");
        sleep_for_good();
    }
    if (cmd == "end-with-parent" && a.size() == 3) return end_with_parent(a[1], a[2]);
    if (cmd == "leave-child" && a.size() == 3) {
        pos::platform::Process child;
        pos::platform::ProcessOptions o;
        o.program = "C:\\Pos\\PTHELPER.EXE";
        o.args = {"end-with-parent", a[1], a[2]};
        if (!child.start(o)) return 4;
        while (!std::filesystem::exists(a[2])) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    }
    std::fprintf(stderr, "platform_test_helper: bad command\n");
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc < 2) return 64;
    return run(std::vector<std::string>(argv + 1, argv + argc));
}
