// The window's loop over a real document on loopback sockets: frames are served as soon as they
// come with nothing but Qt's event loop running, also while a modal dialog is open, and SIGTERM
// closes the document.
#include "termserver/console/console_loop.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <functional>

#include "termserver/server/tests/ts_doc_fixture.h"
#include "termserver/window/tests/window_test_app.h"

namespace pos::tsconsole {
namespace {
namespace console_loop_test {

using namespace pos::ts::testing;

class ConsoleLoopTest : public DocTest {
  protected:
    void SetUp() override {
        tswindow::testing::window_test_app();
        DocTest::SetUp();
        view = std::make_unique<tswindow::CStatusView>(&doc->view_model());
        loop = std::make_unique<ConsoleLoop>(*doc, *view);
    }
    void TearDown() override {
        loop.reset();
        view.reset();
    }

    // Runs Qt's event loop (and nothing else) until `done`.
    static bool run_until(const std::function<bool()>& done, int limit_ms = 60000) {
        const std::int64_t deadline = platform::monotonic_ms() + limit_ms;
        while (!done()) {
            if (platform::monotonic_ms() > deadline) return false;
            QEventLoop wait;
            QTimer::singleShot(2, &wait, &QEventLoop::quit);
            wait.exec();
        }
        return true;
    }
    static CTermMsg echo(std::uint16_t addr, std::string_view text) {
        return t2req(addr, frames::FUN_ECHO, 0, 0, 0, text);
    }
    static std::string echoed(const CTermMsg& m) {
        return std::string(reinterpret_cast<const char*>(m.m_mesg + 8), m.m_length - 8);
    }

    std::unique_ptr<tswindow::CStatusView> view;
    std::unique_ptr<ConsoleLoop> loop;
};

TEST_F(ConsoleLoopTest, ANewTerminalAndItsRelayedRequestsAreServedByTheEventLoopAlone) {
    auto fs = file_server();
    loop->Start();

    // Accepted, named and answered without a call of the test's own into the document.
    Peer t5;
    ASSERT_TRUE(t5.connect(doc->listen_port()));
    t5.send(echo(5, "hello"));
    CTermMsg m;
    ASSERT_TRUE(run_until([&] { return t5.poll_frame(m); }));
    EXPECT_EQ(echoed(m), "hello");

    const CTermMsg request = t1req(5, 2, words({1}) + "12000123              ");
    t5.send(request);
    ASSERT_TRUE(run_until([&] { return fs->poll_frame(m); }));
    EXPECT_EQ(body_of(m), body_of(request));
    fs->send(raw_frame(5, "\x02 answer"));
    ASSERT_TRUE(run_until([&] { return t5.poll_frame(m); }));
    EXPECT_EQ(body_of(m), "\x02 answer");
}

TEST_F(ConsoleLoopTest, TheRelayGoesOnWhileAModalDialogIsOpen) {
    auto t5 = terminal(5);
    loop->Start();
    QDialog dialog(view.get());
    CTermMsg m;
    bool answered = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (t5->poll_frame(m)) {
            answered = true;
            dialog.accept();
        }
    });
    QTimer::singleShot(0, [&] {
        t5->send(echo(5, "while the dialog is open"));
        poll.start(2);
    });
    QTimer::singleShot(5000, &dialog, &QDialog::reject);
    dialog.exec();
    EXPECT_TRUE(answered);
    EXPECT_EQ(echoed(m), "while the dialog is open");
}

TEST_F(ConsoleLoopTest, SigtermClosesTheDocumentOnceTheServerProgramsHaveEnded) {
    loop->Start();
    bool closed = false;
    loop->on_closed = [&] { closed = true; };
    loop->CloseOnSignals();
    runner.running = false;  // the file server has ended
    ::raise(SIGTERM);
    ASSERT_TRUE(run_until([&] { return closed; }));
    EXPECT_EQ(doc->close_state(), 2);
    EXPECT_TRUE(loop->closed());
}

}  // namespace console_loop_test
}  // namespace
}  // namespace pos::tsconsole
