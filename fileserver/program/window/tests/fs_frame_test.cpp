// TKV_FS's frame: its title and menus, Help > About with its box, when a display counts as one
// (one that answers is in the X test),
// and the server's loop run beside Qt's until the frame is closed.
#include "fileserver/program/window/fs_frame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/testsupport/poll.h"

namespace pos::fswindow {
namespace {

// The function's static holds one QApplication for the whole test program: Qt allows a single
// instance, and it is never deleted. argc and argv are static too, because QApplication keeps
// referring to them after its constructor returns.
QApplication& offscreen_app() {
    static int argc = 1;
    static char name[] = "fs_window_tests";
    static char* argv[] = {name, nullptr};
    // The platform is chosen before the constructor runs, since Qt reads QT_QPA_PLATFORM while it
    // starts up.
    static QApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

class FsFrameTest : public ::testing::Test {
  protected:
    // Qt ends the program when a widget is made before its application, so the fixture makes sure
    // of one first.
    FsFrameTest() { offscreen_app(); }
};

// Separators are left out and a disabled entry is marked, so one list comparison checks both text
// and state: the disabled "&New\tCtrl+N" becomes "&New\tCtrl+N (off)".
QStringList captions(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator()) out << a->text() + (a->isEnabled() ? "" : " (off)");
    return out;
}

TEST_F(FsFrameTest, AnEmptyFrameTitledWithTheProgramsNameAndItsMenus) {
    CMainFrame frame;
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("TKV_FS"));
    QStringList bar;
    for (QAction* a : frame.menuBar()->actions()) bar << a->text();
    EXPECT_EQ(bar, (QStringList{"&File", "&Edit", "&Help"}));
    const QList<QAction*> menus = frame.menuBar()->actions();
    EXPECT_EQ(captions(menus[0]->menu()),
              (QStringList{"&New\tCtrl+N (off)", "&Open...\tCtrl+O (off)", "&Save\tCtrl+S (off)",
                           "Save &As... (off)", "E&xit"}));
    EXPECT_EQ(captions(menus[2]->menu()), (QStringList{"&About TKV_FS..."}));
    // The view draws nothing: no control of its own.
    EXPECT_TRUE(frame.centralWidget()->children().isEmpty());
}

TEST_F(FsFrameTest, HelpAboutOpensTheAboutBox) {
    CMainFrame frame;
    frame.show();
    QStringList shown;
    QString title;
    // Set up before the trigger below, which blocks in the box's own event loop until the box
    // closes; the timer fires inside that loop.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* about = dynamic_cast<CAboutDlg*>(modal)) {
            title = about->windowTitle();
            // The icon's label carries a pixmap and no text, so it is skipped.
            for (const QLabel* l : about->findChildren<QLabel*>())
                if (!l->text().isEmpty()) shown << l->text();
        }
        // Whatever modal widget is up gets closed, even one of another type; otherwise the trigger
        // would not return.
        if (modal) modal->close();
    });
    frame.about_action()->trigger();
    EXPECT_EQ(title, QStringLiteral("About TKV_FS"));
    EXPECT_EQ(shown, QStringList{"TKV_FS File Server"});
}

TEST_F(FsFrameTest, ADisplayIsOneThatAnswersAndNotTheHiddenPlatform) {
    struct Case {
        const char* display;
        const char* platform;
        bool present;
    } cases[] = {
        // No X server answers on display 97 here.
        {":97", nullptr, false}, {":97", "xcb", false}, {":97", "offscreen", false}, {nullptr, nullptr, false}, {"", nullptr, false},
    };
    // An unset variable is remembered as empty. WAYLAND_DISPLAY has to go for the cases, because
    // display_present returns true on it before it looks at DISPLAY.
    const std::string old_display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    const std::string old_platform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    const std::string old_wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    ::unsetenv("WAYLAND_DISPLAY");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.display ? c.display : "(none)") + " " + (c.platform ? c.platform : "(none)"));
        // A null in a case means the variable is unset, which is a different path from the empty
        // string.
        if (c.display) ::setenv("DISPLAY", c.display, 1); else ::unsetenv("DISPLAY");
        if (c.platform) ::setenv("QT_QPA_PLATFORM", c.platform, 1); else ::unsetenv("QT_QPA_PLATFORM");
        EXPECT_EQ(display_present(), c.present);
    }
    ::setenv("DISPLAY", old_display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", old_platform.c_str(), 1);
    if (!old_wayland.empty()) ::setenv("WAYLAND_DISPLAY", old_wayland.c_str(), 1);
}

// The loop serves on its thread until the frame's close asks it to stop; then the run returns.
TEST_F(FsFrameTest, TheServerRunsBesideTheFrameUntilTheFrameIsClosed) {
    // These are atomic because the server's thread and Qt's thread both use them.
    std::atomic<bool> serving{false};
    std::atomic<bool> stop{false};
    std::atomic<int> stops{0};
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // Closing waits until the loop has been entered, so the test does not end a server that
        // never served.
        if (!serving) return;
        closer.stop();
        // The frame is a local of run_with_frame, so it can be reached only through the
        // application's top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<CMainFrame*>(w); f && f->isVisible()) f->exit_action()->trigger();
    });
    closer.start(5);
    run_with_frame(
        offscreen_app(),
        [&] {
            serving = true;
            testsupport::poll_for([&] { return stop.load(); }, 60000);
        },
        [&] {
            ++stops;
            stop = true;
        });
    EXPECT_TRUE(serving);
    EXPECT_TRUE(stop);
    // The close calls stop once, and run_with_frame calls it again after Qt's loop ends, so the
    // count is not pinned to one.
    EXPECT_GE(stops, 1);
}

}  // namespace
}  // namespace pos::fswindow
