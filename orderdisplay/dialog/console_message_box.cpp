/*
 * Sends each message to the first outlet that applies: an installed sink, standard error, or a
 * modal box.
 */
#include "orderdisplay/dialog/console_message_box.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>
#include <string>

#include "common/ui/qt_text.h"

namespace pos::od {

namespace {

// Built on first use, so setting a sink never depends on static initialisation order.
MessageSink& sink() {
    static MessageSink s;
    return s;
}

}  // namespace

void set_message_sink(MessageSink s) {
    sink() = std::move(s);
}

void show_console_message(QWidget* owner, std::string_view text) {
    if (sink()) {
        sink()(text);
        return;
    }
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // Copied into a string because a string_view need not end in the null that fputs relies
        // on.
        const std::string line = std::string(kConsoleBoxTitle) + ": " + std::string(text) + "\n";
        std::fputs(line.c_str(), stderr);
        return;
    }
    QMessageBox box(owner);
    box.setWindowTitle(QString::fromLatin1(kConsoleBoxTitle));
    box.setText(shell::screen_text(text));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

}  // namespace pos::od
