/*
 * Carries the server's messages to the operator and the log. The ConsoleHost methods put text
 * through masked before it reaches a box, stderr, the status output or the log. Qt's own messages
 * come in through a handler that is installed once for the process.
 */
#include "termserver/console/console_host.h"

#include <QtGlobal>
#include <cstdio>
#include <string>

#include "common/services/card_mask.h"
#include "common/services/console_status.h"

namespace pos::tsconsole {

using shared::masked;

void route_qt_messages() {
    // The handler replaces Qt's default output, so what should still appear on stderr has to be
    // printed here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        const std::string line = "[Qt] " + text.toStdString();
        shared::write_log_line(line);
        // Warnings and lesser messages go to the log only.
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "TKV_TS: %s\n", line.c_str());
            std::fflush(stderr);
        }
    });
}

const char* box_name(ts::ViewBox box) {
    switch (box) {
        case ts::ViewBox::kTitle:
            return "Message";
        case ts::ViewBox::kLeft:
            return "Status";
        case ts::ViewBox::kBanner:
            return "Banner";
        case ts::ViewBox::kRight:
            return "Closing";
        case ts::ViewBox::kTerminalsLow:
            return "Terminals 1-16";
        case ts::ViewBox::kTerminalsHigh:
            return "Terminals 17-32";
        case ts::ViewBox::kStatusBar:
            return "Status bar";
    }
    // Reached only by a value outside the enumeration; a missing case can then be noticed by the
    // compiler, as there is no default.
    return "?";
}

void ConsoleHost::message_box(std::string_view text) {
    boxes_.box(frame_, masked(text), tswindow::Buttons::kOk);
}

void ConsoleHost::notice(std::string_view text) {
    const std::string line = masked(text);
    std::fprintf(stderr, "TKV_TS: %s\n", line.c_str());
    std::fflush(stderr);
    log_.write_log_line(line);
}

void ConsoleHost::status_line(std::string_view text) {
    if (!console_status_) return;
    shared::print_console_status("TKV_TS", masked(text));
}

void ConsoleHost::view_changed(const ts::StatusViewModel& view, ts::ViewChange change) {
    // The window is updated before the logging test, so it follows changes with the log off too.
    if (frame_) frame_->view().LineChanged(change);
    if (!log_.logging()) return;
    std::string line = "[CStatusView::ShowRecord] " + std::string(box_name(change.box));
    // The status bar is logged without a line number, the other boxes with theirs, for example
    // "Status 2: ".
    if (change.box != ts::ViewBox::kStatusBar) line += " " + std::to_string(change.line);
    line += ": " + view.line(change.box, change.line);
    log_.write_log_line(masked(line));
}

}  // namespace pos::tsconsole
