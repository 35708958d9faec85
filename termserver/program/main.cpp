// TKV_TS, the terminal server: listens on port 700 (POS_PORT), starts the file server and the
// credit program, relays frames and serves its own requests in its window's loop until it is
// closed (File > Exit, SIGTERM or SIGINT): the server programs are told to stop and waited for,
// then it exits. With a display (DISPLAY) its window opens on the desktop; without one it runs on
// Qt's offscreen platform with no window shown, its boxes going to standard error and the trace
// log.
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/services/console_status.h"
#include "common/services/trace_log.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/socket.h"
#include "platform/touchmap/touch_map_writer.h"
#include "termserver/backoffice/program_start.h"
#include "termserver/console/console_commands.h"
#include "termserver/console/console_host.h"
#include "termserver/console/console_loop.h"
#include "termserver/server/ts_document.h"
#include "termserver/server/ts_startup.h"
#include "termserver/window/main_frame.h"

namespace {

// Without a display the program runs on the offscreen platform (a platform chosen by the caller
// is kept). Qt's own event dispatcher waits on the sockets with less work a wake-up than GLib's,
// which the relay pays on every frame.
void choose_platform() {
    ::setenv("QT_NO_GLIB", "1", 0);
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    if (chosen && *chosen) return;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display && *display) || (wayland && *wayland)) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    pos::tsconsole::catch_close_signals();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool test_mode = pos::ts::has_test_switch(args);

    choose_platform();
    pos::tsconsole::route_qt_messages();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    pos::shared::TraceLog log(pos::shared::TraceProgram::kTerminalServer);
    log.set_logging(test_mode);
    pos::shared::set_program_trace_log(&log);
    pos::tswindow::TsMessageBoxes boxes;
    pos::tsconsole::ConsoleHost host(log, boxes);
    boxes.set_trace(&host);
    host.set_console_status(pos::shared::console_status_wanted());

    // Relative names are taken from C:\Pos, as the programs expect.
    const auto pos_folder = pos::platform::resolve_path("C:\\Pos");
    if (!pos_folder.empty() && ::chdir(pos_folder.c_str()) != 0) {
        log.write_log_line("Cannot make C:\\Pos the current folder");
    }

    pos::platform::SingleInstance instance;
    if (auto message = pos::ts::take_single_instance(instance)) {
        host.message_box(*message);
        return 1;
    }
    for (const char* sibling : {"TKV_FS", "TKV_CR"}) {
        if (auto message = pos::ts::wait_for_sibling_exit(sibling)) {
            host.message_box(*message);
            return 1;
        }
    }

    pos::ts::SystemProgramRunner runner;
    pos::ts::DocumentOptions options;
    options.test_mode = test_mode;
    pos::ts::CVORKDoc doc(host, runner, options);
    log.set_document_exists(true);

    // The window over the document's status view; shown only where a person can see it.
    auto* frame = new pos::tswindow::CMainFrame(new pos::tswindow::CStatusView(&doc.view_model()));
    host.set_frame(frame);
    if (pos::tswindow::TsMessageBoxes::has_display()) frame->ShowOnScreen();
    // POS_TOUCH_MAP: the window's touch targets, for the tests that drive it with real input.
    const auto touch_map = pos::touchmap::TouchMapWriter::from_environment();

    pos::tsconsole::ConsoleLoop loop(doc, frame->view());
    loop.CloseOnSignals();
    if (doc.OnNewDocument(pos::platform::default_port())) {
        host.set_frame(nullptr);
        delete frame;
        return 1;
    }

    pos::backoffice::SystemProgramStarter starter(runner);
    pos::tsconsole::ConsoleServices services;
    services.frame = frame;
    services.boxes = &boxes;
    services.starter = &starter;
    services.registry = &pos::platform::Registry::machine();
    services.test_mode = doc.test_mode();
    services.trace = &host;
    services.queue_request = [&](const pos::frames::CTermMsg& msg) {
        doc.QueueOwnRequest(msg);
        loop.AfterDocument();
    };
    services.stop_system = [&] { loop.Close(); };
    pos::tsconsole::ConsoleCommands commands(std::move(services));
    frame->on_command = [&](int id) { commands.OnCommand(id); };

    loop.on_closed = [&] {
        frame->CloseFrame();
        QCoreApplication::quit();
    };
    loop.Start();
    // A close that came during the start-up (a signal) goes on at once.
    if (!loop.closed()) QApplication::exec();

    host.set_frame(nullptr);
    frame->on_command = nullptr;
    delete frame;
    doc.DeleteContents();
    return 0;
}
