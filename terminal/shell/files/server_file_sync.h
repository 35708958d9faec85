// Keeping the terminal's copies of the server's data files in step: the sync list's data files
// in C:\POS (the discount definitions and the prompt files), the help texts in C:\POSHelp, the
// key pictures in C:\POS BitMaps and the backup archives in C:\BDrive\ZBack. Program files
// (executables, libraries, controls) are never copied from the server's share: on this system
// programs are installed as packages. Nothing is copied on the server PC itself.
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>

#include "terminal/shell/files/file_ops_env.h"

namespace pos::shell {

// The sync list's data files, in the order they are kept in step.
inline constexpr std::array<const char*, 11> kSyncedDataFiles = {
    "TKV_Prompts0.txt", "TKV_Prompts1.txt", "TKV_Prompts2.txt", "TKV_Prompts3.txt",
    "TKV_Prompts4.txt", "TKV_Prompts5.txt", "TKV_Prompts6.txt", "TKV_Prompts7.txt",
    "TKV_Prompts8.txt", "TKV_Prompts9.txt", "S_DSCNT.DAT",
};
inline constexpr std::time_t kProgramFileNewer = 5000;
inline constexpr std::time_t kFolderFileNewer = 1000;
inline constexpr int kSyncSettleMs = 2000;
inline constexpr std::size_t kShortestPictureName = 5;

struct SyncSite {
    std::string server;  // the server's name
    bool on_server_pc;   // this computer is the server
};

// "C:\POS\" + name from the share's "POS\" + name: when the local file is missing, or when the
// server's copy is more than 5000 s newer and of another size.
void SyncProgramFile(FileOpsEnv& env, const SyncSite& site, std::string_view name);
// The sync list, then a pause for the server's files to settle.
void SyncServerFiles(FileOpsEnv& env, const SyncSite& site);
// 1, or 0 when the server's folder has nothing that matches (or this is the server PC).
int SyncHelpTexts(FileOpsEnv& env, const SyncSite& site);
int SyncKeyBitmaps(FileOpsEnv& env, const SyncSite& site);
// Request 401: the server's backup archives that the terminal does not have yet.
void SyncZipBackups(FileOpsEnv& env, const SyncSite& site);

}  // namespace pos::shell
