// The program-control step of a long connection attempt: the site's back-office program that
// looks after the server programs is run once and waited for.
#include <cstdio>

#include "platform/process.h"
#include "terminal/shell/document/pelmora_doc.h"
#include "terminal/shell/settings/shell_messages.h"

namespace pos::shell {

namespace {

constexpr char kProgramControl[] = "C:\\pos\\PgmCntrl.exe";
constexpr char kProgramControlName[] = "PgmCntrl.exe";
constexpr char kProgramFolder[] = "C:\\pos";

}  // namespace

void CPelmoraDoc::RunProgramControl() {
    std::string missing;
    if (platform::find_program(kProgramControl, &missing).empty()) return;
    platform::ProcessOptions options;
    options.program = kProgramControl;
    options.working_dir = kProgramFolder;
    platform::Process process;
    if (!process.start(options)) {
        services_.window.message_box(text::kShellExecuteError, MessageBoxStyle::kOk);
        return;
    }
    if (process.wait(-1) != platform::Process::Wait::kExited) return;
    if (process.exit_code() == 1) {
        char message[64];
        std::snprintf(message, sizeof message, text::kProgramReturnedError, kProgramControlName);
        services_.window.message_box(message, MessageBoxStyle::kOk);
    }
}

}  // namespace pos::shell
