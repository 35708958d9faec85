// A real program under test, started with posix_spawn and stopped by its process id (never by
// name), so that a test stops only what it started.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pos::testsupport {

// A file of the build tree (POS_TEST_BINARY_DIR, set by CTest; else the working folder), e.g.
// built_path("fileserver/program/TKV_FS").
std::filesystem::path built_path(const std::string& relative);

struct SpawnOptions {
    std::vector<std::string> args;       // after the program's path (argv[0])
    std::vector<std::string> env_extra;  // "NAME=value", over this process's environment
    std::filesystem::path cwd;           // empty: this process's
    std::filesystem::path output;        // empty: the streams are inherited
    enum class Capture { kStderr, kStdoutAndStderr } capture = Capture::kStderr;
    bool append = false;  // else the output file is truncated
    // Standard input: a file or a named pipe, opened for reading and writing so that a pipe with
    // no writer yet neither blocks the start nor reads as its end; empty: this process's.
    std::filesystem::path input;
};

class SpawnedProgram {
  public:
    // stop_grace_ms: how long stop() (and the destructor) waits after SIGTERM before SIGKILL;
    // 0 kills at once.
    explicit SpawnedProgram(int stop_grace_ms = 0) : stop_grace_ms_(stop_grace_ms) {}
    ~SpawnedProgram() { stop(); }
    SpawnedProgram(const SpawnedProgram&) = delete;
    SpawnedProgram& operator=(const SpawnedProgram&) = delete;

    bool start(const std::filesystem::path& program, const SpawnOptions& options);
    // The exit code (128 + signal when killed), or -1 when the program has not ended within
    // the time or was never started.
    int wait_exit(int limit_ms);
    void signal(int sig);
    // Ends a program still running: SIGTERM and the grace time, then SIGKILL.
    void stop();
    pid_t pid() const { return pid_; }

  private:
    int stop_grace_ms_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int exit_code_ = -1;
};

}  // namespace pos::testsupport
