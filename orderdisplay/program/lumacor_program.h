// Lumacor, the order display: "Lumacor SERVER ADDRESS CONSLn BUMPBn MONITRn". Reads its command
// line, refuses a frame address the terminal server would never answer, connects to the server
// and runs its window until Exit (or a stop from outside). Exit code 1 when the address is
// refused or no server answered the first connection; a stop from outside while the first
// connection is tried ends it at once with exit code 0, as Exit does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "orderdisplay/dialog/lumacor_dlg.h"

namespace pos::od {

struct ProgramHooks {
    // This machine's name when empty.
    std::string computer_name;
    // 0: POS_PORT, else 700.
    std::uint16_t port = 0;
    // The pause between two attempts of the first connection; a real sleep when empty (cut short
    // by a stop).
    std::function<void(int ms)> pause_ms;
    // Readable once a stop from outside came (shell::CloseOnSignal::stopped_fd); -1 none.
    int stop_fd = -1;
    // Called once the window exists, before it starts.
    std::function<void(CLumacorDlg&)> on_window;
    // Runs the started window until it ends; its own event loop when empty.
    std::function<void(CLumacorDlg&)> run_window;
};

// The text of the box that refuses the frame address.
std::string refused_address_text();

// The program, with a QApplication already made; `args` without the program's name.
int run_lumacor(const std::vector<std::string>& args, ProgramHooks hooks);

}  // namespace pos::od
