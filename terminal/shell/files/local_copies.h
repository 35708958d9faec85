// Local copies of the server's files: the copies themselves (share_copies.h), and the wait for a
// file that the server prepares on its share before the terminal copies it.
//
// Paths are Windows paths ("\\SERVER\C\POS\POS-B", "C:\RunDir\POS-R"), resolved here.
#pragma once

#include <string_view>

#include "terminal/shell/files/file_ops_env.h"
#include "common/sharefiles/share_copies.h"
#include "common/sharefiles/stable_file_watch.h"

namespace pos::shell {

// 1 when the file exists with a non-zero size that stayed the same across a pause, else 0 after
// ten looks. Sleeps through the pauses: only for an operator's request that shows its progress;
// the order-queue task polls a StableFileWatch instead.
int WaitStableFile(FileOpsEnv& env, std::string_view windows_path);

}  // namespace pos::shell
