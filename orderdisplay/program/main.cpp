// Lumacor, the order display of a kitchen or preparation station (lumacor_program.h).
#include <QApplication>
#include <string>
#include <vector>

#include "orderdisplay/dialog/console_application.h"
#include "orderdisplay/dialog/console_touch.h"
#include "orderdisplay/program/lumacor_program.h"
#include "platform/touchmap/touch_map_writer.h"
#include "common/ui/close_on_signal.h"

int main(int argc, char** argv) {
    pos::od::pin_console_scale();
    QApplication app(argc, argv);
    // POS_TOUCH_MAP: the window's touch targets, for the tests that drive it with real input.
    const auto touch_map = pos::touchmap::TouchMapWriter::from_environment(pos::od::console_widget_kinds());
    const std::vector<std::string> args(argv + 1, argv + argc);

    // A stop from outside (a start-up script, a shutdown) ends the window as Exit does, also one
    // that comes while the first connection is tried (taken up when the window's loop runs). One
    // that comes while a box stands before the window (a refused frame address, a bump bar that
    // takes no settings) ends the box's loop, and the window is then never run.
    pos::od::CLumacorDlg* window = nullptr;
    bool stopped_before_window = false;
    pos::shell::CloseOnSignal on_signal([&window, &stopped_before_window] {
        if (window) {
            window->OnExit();
            return;
        }
        stopped_before_window = true;
        QCoreApplication::exit(1);
    });
    pos::od::ProgramHooks hooks;
    hooks.on_window = [&window](pos::od::CLumacorDlg& w) { window = &w; };
    hooks.run_window = [&stopped_before_window](pos::od::CLumacorDlg& w) {
        if (!stopped_before_window) w.exec();
    };
    const int code = pos::od::run_lumacor(args, std::move(hooks));
    window = nullptr;
    return code;
}
