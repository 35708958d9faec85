// The back-office menu's commands as the operator's console carries them out: a program started
// with its command line (after its option dialog where it has one), a command queued for the file
// server, the manual closing, the new card batch number, the credit settings' editor, and File >
// Exit.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "platform/registry.h"
#include "termserver/backoffice/menu_table.h"
#include "termserver/backoffice/program_start.h"
#include "common/frames/term_msg.h"
#include "common/frames/trace_sink.h"
#include "termserver/window/main_frame.h"
#include "termserver/window/ts_message_box.h"

namespace pos::tsconsole {

// What the commands reach.
struct ConsoleServices {
    tswindow::CMainFrame* frame = nullptr;  // owner of the dialogs and boxes, and its status bar
    tswindow::MessageBoxes* boxes = nullptr;
    backoffice::ProgramStarter* starter = nullptr;
    platform::Registry* registry = nullptr;
    frames::TraceSink* trace = nullptr;
    tswindow::DialogRunner run_dialog = tswindow::run_modally;
    // Queues a request of the terminal server's own for the file server.
    std::function<void(const frames::CTermMsg&)> queue_request;
    // File > Exit, confirmed: the close of the whole system.
    std::function<void()> stop_system;
    // The time the closing and the report presets are taken at (the program's clock).
    std::function<std::time_t()> now;
    // The document's test mode (-TEST): the credit settings are editable only in it.
    bool test_mode = false;
};

class ConsoleCommands {
  public:
    explicit ConsoleCommands(ConsoleServices services);

    // The menu command `id` (the frame's on_command).
    void OnCommand(int id);

    // The command line of the program the last command started (or tried to), for the trace.
    const std::string& last_command_line() const { return last_line_; }

  private:
    void start_program(const std::string& line, backoffice::WindowKind kind);
    void dialog_program(const backoffice::MenuCommand& c);
    template <class Dialog, class Options>
    void with_dialog(const backoffice::MenuCommand& c, Options options);
    void manual_closing();
    void set_batch_number();
    void credit_settings();
    void exit_system();
    void traceline(const std::string& line);

    ConsoleServices s_;
    std::string last_line_;
};

}  // namespace pos::tsconsole
