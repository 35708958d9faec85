// Starting the site's back-office programs and waiting for them, as the terminal's requests do:
// started by their Windows path with an argument list (never through a shell), waited for on the
// window thread, a start failure and an exit code of 1 shown in message boxes. The terminal ends
// only the programs it started itself; it never closes other programs' windows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "terminal/shell/files/file_ops_env.h"
#include "terminal/shell/settings/shell_messages.h"

namespace pos::shell {

// The site's programs. The report viewer is the system's; the others are the site's back-office
// programs, installed in C:\POS.
inline constexpr char kReportViewer[] = "C:\\pos\\TKV_View.EXE";
inline constexpr char kBackupUpload[] = "C:\\POS\\TKV_UpFile.exe";
inline constexpr char kTemporarySettings[] = "C:\\POS\\TKV_SetTemp.exe";
inline constexpr char kUpcSeek[] = "C:\\POS\\TKV_UpcSeek.exe";
inline constexpr char kUpcSeekAnswer[] = "C:\\POS\\TKV_UpcSeek.Ans";
inline constexpr char kQueueList[] = "C:\\POS\\TKV_QueList.exe";
inline constexpr char kInventoryMaintenance[] = "C:\\POS\\TKV_InvMnt.exe";
inline constexpr char kReportFolder[] = "C:\\report";

inline constexpr char kShellStartError[] = "Error SHELL executing RegSvr32";
inline constexpr char kWaitTimeout[] = "Timeout waiting for Shell Execute program to Terminate";
inline constexpr char kWaitError[] = "Error waiting for Shell Execute program to Terminate";

class SystemProgramStarter final : public ProgramStarter {
  public:
    ~SystemProgramStarter() override;
    bool installed(std::string_view program) override;
    Run run(const platform::ProcessOptions& options, std::int64_t timeout_ms) override;
    void end_own_programs() override;

  private:
    std::vector<platform::Process> still_running_;
};

struct ProgramCall {
    std::string program;
    std::vector<std::string> args;
    std::string working_dir;
    const char* start_failure = text::kShellExecuteError;  // shown when it cannot be started
    std::string failed_message;                            // shown on exit code 1
};

// Starts the program and waits for it without limit: its exit code, or -1 when it could not be
// started or waited for (the failure shown).
int RunProgram(FileOpsEnv& env, const ProgramCall& call);

// The name part of a Windows path ("C:\POS\TKV_UpFile.exe" -> "TKV_UpFile.exe").
std::string program_name(std::string_view windows_path);
// "NAME returned an error" and "NAME run failed".
std::string returned_error_text(std::string_view windows_path);
std::string run_failed_text(std::string_view windows_path);

}  // namespace pos::shell
