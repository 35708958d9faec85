// CPelmoraApp: the terminal program put together: Qt's event loop as the window loop, the frame
// with its views as the window side, the shell (single instance, document, bridge, close) and
// the engine that the bridge runs. The program's main builds one; tests build one with an engine
// of their own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "terminal/shell/devices/pos_library.h"
#include "terminal/shell/document/pelmora_shell.h"
#include "terminal/shell/window/device_event_log.h"
#include "terminal/shell/window/pos_device_seam.h"
#include "terminal/shell/window/pos_device_window.h"
#include "terminal/shell/window/qt_window_loop.h"
#include "terminal/shell/window/qt_window_side.h"

class QApplication;

namespace pos::shell {

struct AppParts {
    EngineEntry run_engine;
    frames::TraceSink* trace = nullptr;         // none: the device window's event log
    ScreenSize screen;                          // 0 x 0: the primary screen
    std::string computer_name;                  // empty: this machine's name
    PopupPositionStore* positions = nullptr;    // none: the program's settings in the registry
    PosDeviceStart* devices = nullptr;          // none: the POS device window of the key view
    // The terminal dialogs over the window side once it is made (none: not built yet); what it
    // gives outlives the program.
    std::function<TerminalDialogs*(QtWindowSide&)> dialogs;
    // Runs before the shell closes (the engine's stand-in is woken there).
    std::function<void()> before_close;
};

class CPelmoraApp {
  public:
    explicit CPelmoraApp(AppParts parts);
    ~CPelmoraApp();
    CPelmoraApp(const CPelmoraApp&) = delete;
    CPelmoraApp& operator=(const CPelmoraApp&) = delete;

    // The start: false when the program must end (another copy runs, the document could not
    // start). On success the frame is shown full-screen.
    bool InitInstance(std::string_view command_line);
    // Runs the event loop until the program has closed; the exit code.
    int Run();
    // The main window's close.
    void Close();
    bool closed() const { return shell_->closed(); }

    CMainFrame& frame() { return window_->frame(); }
    QtWindowSide& window() { return *window_; }
    PelmoraShell& shell() { return *shell_; }
    QtWindowLoop& loop() { return loop_; }
    // The POS device window, once InitInstance made it (none when the parts gave their own).
    PosDeviceWindow* pos_device_window() { return pos_window_; }

  private:
    AppParts parts_;
    QtWindowLoop loop_;
    DeviceEventLogWithoutListBox device_log_;
    RegistryPositionStore registry_positions_;
    // The POS device library outlives the device window (the key view's child): PosTerm and the
    // unload come after the window is gone.
    std::unique_ptr<PosDeviceLibrary> pos_library_;
    PosDeviceWindow* pos_window_ = nullptr;
    ServiceContext context_;
    std::unique_ptr<QtWindowSide> window_;
    std::unique_ptr<PelmoraShell> shell_;
    bool closing_ = false;
};

// Before the QApplication is made: Qt's own high-DPI scaling is pinned off, so that the screen's
// logical pixels are the pixels the layouts are computed in.
void pin_scale_factor();
// After it is made: the program's style.
void apply_program_style(QApplication& app);

}  // namespace pos::shell
