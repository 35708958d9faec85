/*
 * Builds the window side and the shell, ties them together with callbacks, and runs them on Qt's
 * event loop. The constructor only connects the parts; InitInstance starts the shell, shows the
 * frame and starts the devices, and Run then waits for the close. A close of the frame goes
 * through Close to the shell, whose on_closed callback hides the frame and ends the loop.
 */
#include "terminal/shell/window/pelmora_app.h"

#include <QApplication>
#include <QGuiApplication>

#include "terminal/shell/devices/device_libraries.h"
#include "terminal/shell/widgets/touch_keys.h"
#include "terminal/shell/window/modal_run.h"
#include "terminal/shell/window/program_style.h"

namespace pos::shell {

void pin_scale_factor() {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

// The application takes ownership of the style, so it is not deleted here.
void apply_program_style(QApplication& app) { app.setStyle(new PelmoraStyle()); }

// The window side comes first because the shell is given a pointer to it; the document is attached
// once the shell that owns it exists.
CPelmoraApp::CPelmoraApp(AppParts parts) : parts_(std::move(parts)) {
    frames::TraceSink& trace = parts_.trace ? *parts_.trace : device_log_;
    // Both sides must be positive; a size such as 800 x 0 also falls back to the primary screen.
    const ScreenSize screen =
        parts_.screen.width > 0 && parts_.screen.height > 0 ? parts_.screen : primary_screen_size();
    PopupPositionStore* positions = parts_.positions ? parts_.positions : &registry_positions_;
    window_ = std::make_unique<QtWindowSide>(screen, context_, trace, positions);
    window_->set_terminal_dialogs(parts_.dialogs ? parts_.dialogs(*window_) : nullptr);
    ShellParts shell_parts(loop_, trace, parts_.run_engine);
    shell_parts.window = window_.get();
    shell_parts.computer_name = parts_.computer_name;
    shell_parts.on_closed = [this] {
        window_->frame().hide();
        QCoreApplication::exit(0);
    };
    shell_parts.end_dialogs = [] { end_modal_dialogs(); };
    shell_ = std::make_unique<PelmoraShell>(std::move(shell_parts));
    window_->attach_document(&shell_->doc());
    window_->frame().on_close = [this] { Close(); };
    // The bridge is looked up at each call, not captured, so the answer is null while there is no
    // shell or no bridge.
    window_->usb_drawers = [this]() -> CUsbDrawer* {
        PmBios* bridge = shell_ ? shell_->bridge() : nullptr;
        return bridge ? &bridge->usb_drawer() : nullptr;
    };
}

// The order matters: the shell goes before the window it points to, and the window before the
// device library. pos_window_ is a child of the key view and is deleted with it, so the pointer is
// only cleared.
CPelmoraApp::~CPelmoraApp() {
    Close();
    shell_.reset();
    window_.reset();
    pos_window_ = nullptr;
    pos_library_.reset();
}

bool CPelmoraApp::InitInstance(std::string_view command_line) {
    if (!shell_->InitInstance(command_line)) return false;
    window_->frame().showFullScreen();
    // The dialogs' edit fields are typed by touch: their keys come up beside them.
    install_touch_keys();
    // Devices given in the parts are used as they are; otherwise the library is made first,
    // because the window holds on to it.
    PosDeviceStart* devices = parts_.devices;
    if (!devices) {
        pos_library_ = std::make_unique<PosDeviceLibrary>(device_library_file(kPosDeviceLibraryName));
        pos_window_ = new PosDeviceWindow(&window_->frame().key_view(), *pos_library_);
        window_->set_pos_device_window(pos_window_);
        devices = pos_window_;
    }
    window_->frame().key_view().OnInitialUpdate(*devices);
    return true;
}

int CPelmoraApp::Run() {
    // If the shell has already closed, its exit call came before the loop began and would not stop
    // it, so exec() must not be entered.
    if (shell_->closed()) return 0;
    return QApplication::exec();
}

void CPelmoraApp::Close() {
    if (shell_->closed()) return;
    // The flag lets before_close run once, even if Close is called again before the shell reports
    // itself closed.
    if (!closing_) {
        closing_ = true;
        if (parts_.before_close) parts_.before_close();
    }
    shell_->Close();
}

}  // namespace pos::shell
