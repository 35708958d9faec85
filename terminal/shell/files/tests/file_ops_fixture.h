// The file operations on a temporary site, without a document: a file system that the test can
// make fail, a clock whose pauses only count, programs started from a script, and a window side
// and a trace that record what they are given.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "platform/testsupport/fault_fs.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/shell/files/file_ops_env.h"
#include "terminal/shell/testsupport/file_ops_fakes.h"
#include "terminal/shell/testsupport/shell_fakes.h"

namespace pos::shell::testing {

class FileOpsTest : public ::testing::Test {
  protected:
    FileOpsEnv env() { return FileOpsEnv{faults, clock, programs, window, trace}; }

    testsupport::TempSiteRoot site;
    testsupport::FaultFileSystem faults;
    CountingFileClock clock;
    ScriptedPrograms programs;
    RecordingWindowSide window;
    RecordingTrace trace;
};

// Gives the file the modification time t.
inline void set_mtime(const std::filesystem::path& p, std::time_t t) {
    struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

}  // namespace pos::shell::testing
