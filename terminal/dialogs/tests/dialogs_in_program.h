// What the tests of the terminal's dialogs in the assembled program share: the program's parts
// with the terminal's dialogs, as main puts them together, on a site of the test's own.
#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

// The engine's side of one dialog asked for over the bridge: the input put into the bridge's
// buffer, the request made, then the buffer's first bytes (what the dialog hands back) and the
// request's result kept for the test. The test holds it beyond the program's end.
class EngineAsks {
  public:
    struct Ask {
        RequestCode request;
        std::string input;
        std::size_t answer_size = 200;
        char fill = '\0';   // what the answer holds where the bridge gives nothing
        bool held = false;  // the engine waits for go() before it asks
    };

    explicit EngineAsks(Ask ask) : ask_(std::move(ask)) {}

    EngineEntry entry() {
        return [this](EngineBridge& b, RecordTable&) {
            while (ask_.held && !go_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            b.put_bridge_text(ask_.input.data(), ask_.input.size());
            const std::uint16_t result = b.bios_request(ask_.request, 0, 0);
            std::string answer(ask_.answer_size, ask_.fill);
            b.get_bridge_text(answer.data(), answer.size());
            {
                std::lock_guard lock(mutex_);
                result_ = result;
                answer_ = std::move(answer);
            }
            done_ = true;
        };
    }
    void go() { go_ = true; }
    bool done() const { return done_; }
    int result() const {
        std::lock_guard lock(mutex_);
        return result_;
    }
    std::string answer() const {
        std::lock_guard lock(mutex_);
        return answer_;
    }

  private:
    Ask ask_;
    std::atomic<bool> go_{false};
    std::atomic<bool> done_{false};
    mutable std::mutex mutex_;
    int result_ = -1;
    std::string answer_;
};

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
