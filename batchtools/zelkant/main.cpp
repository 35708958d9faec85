// Zelkant: turns a charge file into the deposit file Credit.Dat of the processor the credit
// settings name. It shows and logs nothing: the exit code (0 a batch, 2 no transaction, 1 a
// failure) is its whole answer to the operator's script.
#include <chrono>
#include <string>
#include <thread>

#include "batchtools/deposit/deposit_file.h"
#include "batchtools/zelkant/main_frame.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/registry.h"

namespace {

// Scripts that start Zelkant right after copying the charge queue count on this pause before
// the file is read.
constexpr std::chrono::milliseconds kStartDelay{2000};

}  // namespace

int main(int argc, char** argv) {
    std::string command_line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) command_line += ' ';
        command_line += argv[i];
    }
    std::this_thread::sleep_for(kStartDelay);

    const pos::batch::WriterEnv env{pos::platform::default_fs(), pos::batch::kDepositFileName,
                                    pos::platform::clock()};
    pos::batch::CMainFrame frame;
    return frame.RunJob(command_line, pos::platform::Registry::machine(), env);
}
