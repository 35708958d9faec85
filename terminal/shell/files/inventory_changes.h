// What the inventory maintenance program changed goes to the server: the program leaves the
// item codes it changed in its answer file (a heading line, then one code a line in its first 12
// characters), and each code's record is read from the terminal's SKU data base copy in
// C:\Report and written to the server.
#pragma once

#include "terminal/shell/files/file_ops_env.h"
#include "common/hostlink/ctsock.h"

namespace pos::shell {

inline constexpr char kInventoryAnswer[] = "C:\\Report\\TKV_InvMnt.Mnt";
inline constexpr char kReportSkuData[] = "C:\\Report\\SKU-B";
inline constexpr char kReportSkuIndex[] = "C:\\Report\\SKU-B.XXX";
inline constexpr int kInventoryLinesMax = 1000;

// The count of records sent.
int ApplyInventoryChanges(FileOpsEnv& env, CTSock* link);

}  // namespace pos::shell
