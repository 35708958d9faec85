// Runs platform_test_helper in its own process from a test: installed into the temporary site as
// C:\Pos\<name> and started through Process, as the programs start each other.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"

namespace pos::platform::helper {

inline std::filesystem::path helper_binary() {
#ifdef POS_TEST_HELPER
    return POS_TEST_HELPER;
#else
    return {};
#endif
}

// The helper is built by platform/tests/helpers; without it these tests cannot run, which is a failure.
#define POS_REQUIRE_HELPER()                                                          \
    if (::pos::platform::helper::helper_binary().empty())                            \
    GTEST_FAIL() << "platform_test_helper is not built (platform/tests/helpers)"

// Installs the helper as `file` (for example "C/Pos/pthelper") below the site root.
inline void install_helper(const testsupport::TempSiteRoot& site, const std::string& file) {
    auto target = site.path() / file;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::create_symlink(helper_binary(), target);
}

constexpr const char* kHelperProgram = "C:\\Pos\\PTHELPER.EXE";
constexpr const char* kHelperFile = "C/Pos/pthelper";

inline Process start_helper(const std::vector<std::string>& args) {
    Process p;
    ProcessOptions o;
    o.program = kHelperProgram;
    o.args = args;
    o.hidden = true;
    EXPECT_TRUE(p.start(o)) << p.error();
    return p;
}

// How long a helper's exit or a file it writes is waited for by default: only a helper that hangs
// runs into it, so it is generous for a loaded machine.
inline constexpr std::int64_t kEventLimitMs = 60000;

// The helper's exit code once it ends, -1 when it has not ended within `timeout_ms`.
inline int finish(Process& p, std::int64_t timeout_ms = kEventLimitMs) {
    if (p.wait(timeout_ms) != Process::Wait::kExited) return -1;
    return p.exit_code();
}

inline int run_helper(const std::vector<std::string>& args, std::int64_t timeout_ms = kEventLimitMs) {
    Process p = start_helper(args);
    int code = finish(p, timeout_ms);
    if (code == -1 && p.kill()) p.wait(kEventLimitMs);
    return code;
}

// Polls for a condition with a generous deadline; true once it holds.
template <class Pred>
bool eventually(Pred pred, std::int64_t timeout_ms = kEventLimitMs) {
    return testsupport::poll_for(pred, static_cast<int>(timeout_ms));
}

inline bool file_appears(const std::filesystem::path& p, std::int64_t timeout_ms = kEventLimitMs) {
    return eventually([&] { return std::filesystem::exists(p); }, timeout_ms);
}

// Kills and reaps a helper that is meant to run until killed.
inline void kill_and_reap(Process& p) {
    if (p.kill()) p.wait(kEventLimitMs);
}

}  // namespace pos::platform::helper
