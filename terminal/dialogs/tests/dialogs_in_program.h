// What the tests of the terminal's dialogs in the assembled program share: the program's parts
// with the terminal's dialogs, as main puts them together, on a site of the test's own.
#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <memory>

#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/program/tests/app_on_loopback_site.h"

namespace pos::shell::testing {

// A program that closes asks Qt's event loop to end, and until a loop runs to take that, every
// loop (a modal dialog's too) ends at once: each test takes it before and after its program, so
// that neither its dialogs nor the next test's are ended under them.
inline void take_pending_quit() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

class DialogsInTheProgram : public AppOnLoopbackSite {
  protected:
    DialogsInTheProgram() { take_pending_quit(); }
    ~DialogsInTheProgram() override { take_pending_quit(); }

    // The program with the terminal's dialogs, with `engine` as its engine.
    AppParts program(EngineEntry engine) {
        AppParts p = parts(std::move(engine));
        p.dialogs = [this](QtWindowSide& window) {
            dialogs = std::make_unique<PelmoraDialogs>(window);
            return dialogs.get();
        };
        return p;
    }

    std::unique_ptr<PelmoraDialogs> dialogs;
};

}  // namespace pos::shell::testing
