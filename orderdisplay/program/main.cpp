// Lumacor, the order display of a kitchen or preparation station (lumacor_program.h).
#include <QApplication>
#include <QDialog>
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

    // A stop from outside (a start-up script, a shutdown) ends the window as Exit does. One that
    // comes while the first connection is tried ends the tries and the wait for the server's
    // reply at once, and the program with them. One that comes while a box stands before the
    // window (a refused frame address, a bump bar that takes no settings) ends the box's loop, and
    // the window is then never run; a box that stands over the window is closed with it.
    pos::od::CLumacorDlg* window = nullptr;
    bool stopped_before_window = false;
    pos::shell::CloseOnSignal on_signal([&window, &stopped_before_window] {
        if (window) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QDialog*>(w);
                if (box && box != window && box->isVisible()) box->done(QDialog::Rejected);
            }
            window->OnExit();
            return;
        }
        stopped_before_window = true;
        QCoreApplication::exit(1);
    });
    pos::od::ProgramHooks hooks;
    hooks.stop_fd = on_signal.stopped_fd();
    hooks.on_window = [&window](pos::od::CLumacorDlg& w) { window = &w; };
    hooks.run_window = [&stopped_before_window, &on_signal](pos::od::CLumacorDlg& w) {
        if (!stopped_before_window && !on_signal.stopped()) w.exec();
    };
    const int code = pos::od::run_lumacor(args, std::move(hooks));
    window = nullptr;
    return code;
}
