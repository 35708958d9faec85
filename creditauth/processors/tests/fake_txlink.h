// A stand-in for the payment transmission tool on a throw-away site: a shell script installed as
// the site's C:\Pos\Txlink that notes what it was given (its arguments, working folder and
// environment, the request file's bytes and mode, whether a response file was already there, its
// process id and how often it ran) and then does what the test asks: answer from a file the
// test wrote, write nothing, fail, or hang.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/process.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"

namespace pos::cr::testing {

class FakeTxlink {
  public:
    // The answer the test set, copied as the response file.
    static constexpr const char* kAnswers = "cp \"$notes/answer\" \"$pos/pmtresponse.dat\"\n";
    static constexpr const char* kWritesNothing = "exit 0\n";
    static constexpr const char* kFails = "exit 1\n";
    // exec, so that the process the credit program started is the one that hangs.
    static constexpr const char* kHangs = "exec sleep 600\n";
    // A library that fails its first two sends and answers from then on.
    static constexpr const char* kAnswersFromThirdRun =
        "if [ \"$n\" -ge 3 ]; then cp \"$notes/answer\" \"$pos/pmtresponse.dat\"; fi\n";

    explicit FakeTxlink(const testsupport::TempSiteRoot& site)
        : pos_(site.mkdir("C/Pos")), notes_(site.mkdir("txlink-notes")) {}
    // A tool that is still running when the test ends is ended, so that no test leaves one.
    ~FakeTxlink() {
        if (IsOurRunningChild()) platform::kill_process(pid());
    }

    void Install(const std::string& behaviour) const {
        const std::filesystem::path script = pos_ / "Txlink";
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out << "#!/bin/sh\n"
            << "pos='" << pos_.string() << "'\n"
            << "notes='" << notes_.string() << "'\n"
            << "n=$(cat \"$notes/runs\" 2>/dev/null || echo 0); n=$((n + 1)); echo \"$n\" > \"$notes/runs\"\n"
            << ": > \"$notes/args\"\n"
            << "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$notes/args\"; done\n"
            << "pwd > \"$notes/cwd\"\n"
            << "printf '%s' \"$QT_QPA_PLATFORM\" > \"$notes/qpa\"\n"
            // The names are found without regard to case, as the credit program finds them.
            << "request=$(find \"$pos\" -maxdepth 1 -iname pmtrequest.dat)\n"
            << "stat -c %a \"$request\" > \"$notes/mode\"\n"
            << "cp \"$request\" \"$notes/request\"\n"
            << "if [ -n \"$(find \"$pos\" -maxdepth 1 -iname pmtresponse.dat)\" ]; then echo yes > "
               "\"$notes/stale\"; fi\n"
            << "echo $$ > \"$notes/pid.tmp\" && mv \"$notes/pid.tmp\" \"$notes/pid\"\n"
            << behaviour;
        out.close();
        ::chmod(script.c_str(), 0755);
    }
    void SetAnswer(const std::string& bytes) const {
        std::ofstream(notes_ / "answer", std::ios::binary | std::ios::trunc) << bytes;
    }

    // The site's files as the credit program names them.
    std::filesystem::path RequestFile() const { return pos_ / "pmtrequest.dat"; }
    std::filesystem::path ResponseFile() const { return pos_ / "pmtresponse.dat"; }

    // Each argument in brackets, one a line.
    std::string Args() const { return Note("args"); }
    std::string WorkingFolder() const { return Note("cwd"); }
    std::string QtPlatform() const { return Note("qpa"); }
    std::string RequestMode() const { return Note("mode"); }
    std::string RequestSeen() const { return Note("request"); }
    bool SawResponseFile() const { return std::filesystem::exists(notes_ / "stale"); }
    int Runs() const { return std::atoi(Note("runs").c_str()); }
    pid_t pid() const { return static_cast<pid_t>(std::atol(Note("pid").c_str())); }
    // The tool has started (for a tool that hangs: it is hanging now).
    bool WaitStarted(int limit_ms = 60000) const {
        return testsupport::poll_for([this] { return pid() > 0; }, limit_ms);
    }

    // The tool's id still names a child of this process that has not ended: only then may the
    // test end it (an id that ended may already be another program's).
    bool IsOurRunningChild() const {
        const pid_t id = pid();
        if (id <= 0 || !platform::is_process_running(id)) return false;
        std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) return false;
        char state = 0;
        long parent = 0;
        std::istringstream(line.substr(close + 1)) >> state >> parent;
        return parent == ::getpid();
    }

    // A process started by this one is still there, running or not yet reaped. Unlike pid(),
    // this does not depend on how far a tool ended at a limit got before it was ended.
    static bool AnyChildLeft() {
        std::error_code error;
        for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
             it.increment(error)) {
            const std::filesystem::path& entry = it->path();
            const std::string name = entry.filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream stat(entry / "stat");
            std::string line;
            if (!std::getline(stat, line)) continue;  // gone meanwhile
            const std::size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            char state = 0;
            long parent = 0;
            std::istringstream(line.substr(close + 1)) >> state >> parent;
            if (parent == ::getpid()) return true;
        }
        return false;
    }

  private:
    std::string Note(const char* name) const { return testsupport::read_file(notes_ / name); }

    std::filesystem::path pos_;
    std::filesystem::path notes_;
};

}  // namespace pos::cr::testing
