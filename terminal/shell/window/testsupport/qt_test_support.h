// What the window tests share: one QApplication on Qt's offscreen platform with the program's
// pinned scale and style, screenshots kept under the build folder, input sent as the platform
// would send it, waits that run Qt's events until something holds, and a request dispatcher over
// a document and the real window side. Header-only, like the shell's fakes.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/shell/document/request_dispatcher.h"
#include "terminal/shell/testsupport/shell_fakes.h"
#include "terminal/shell/window/message_box.h"
#include "terminal/shell/window/pelmora_app.h"
#include "terminal/shell/window/qt_window_side.h"

namespace pos::shell::testing {

inline QApplication& test_application() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        pin_scale_factor();
        static int argc = 1;
        static char name[] = "window_tests";
        static char* argv[] = {name, nullptr};
        auto* a = new QApplication(argc, argv);
        apply_program_style(*a);
        return a;
    }();
    return *app;
}

// $POS_TEST_BINARY_DIR/test-artifacts/screenshots (ctest sets the variable to the build folder).
inline std::filesystem::path screenshot_dir() {
    const char* build = std::getenv("POS_TEST_BINARY_DIR");
    std::filesystem::path dir = std::filesystem::path(build && *build ? build : ".") / "test-artifacts" / "screenshots";
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::filesystem::path save_screenshot(QWidget& w, const std::string& name) {
    // What the widget is about to show (a scroll bar it no longer needs) settles first.
    QApplication::processEvents();
    const std::filesystem::path file = screenshot_dir() / (name + ".png");
    EXPECT_TRUE(w.grab().save(QString::fromStdString(file.string()), "PNG")) << file;
    return file;
}

// Runs Qt's events until `done` holds; false when it still does not after a minute.
inline bool process_until(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 60000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, local, global, button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    mouse(w, QEvent::MouseButtonPress, at, button);
    mouse(w, QEvent::MouseButtonRelease, at, button);
}

inline void click(QWidget* w) { click(w, w->rect().center()); }

// A touch at a point of a window, delivered as the platform delivers it: to the topmost shown
// child under the point. False when nothing but the window itself is there.
inline bool touch(QWidget* window, QPoint at) {
    QWidget* target = window->childAt(at);
    if (!target) return false;
    click(target, target->mapFrom(window, at));
    return true;
}

inline void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(w, &release);
}

// Characters typed on the keyboard into `w`, each a press and a release, Qt's event loop not
// coming round between them (as keys a busy program finds queued at once).
inline void type_keys(QWidget* w, std::string_view text) {
    for (char c : text) key(w, QChar::fromLatin1(c).toUpper().unicode(), Qt::NoModifier, QString(QChar::fromLatin1(c)));
}

// A field touched: the focus it takes from the press, then the press itself, which places the
// cursor (sendEvent gives no focus on its own, as only the platform's own events do).
inline void touch_field(QWidget* field) {
    field->setFocus(Qt::MouseFocusReason);
    click(field, QPoint(4, field->height() / 2));
}

// Answers every message box with OK (or what `answer` gives) and keeps their texts.
class AnsweredMessageBoxes {
  public:
    AnsweredMessageBoxes() {
        set_message_box_answerer([this](std::string_view text, MessageBoxStyle) -> std::optional<int> {
            texts.emplace_back(text);
            return answer;
        });
    }
    ~AnsweredMessageBoxes() { set_message_box_answerer({}); }
    std::vector<std::string> texts;
    int answer = 1;
};

struct QtApplicationFirst {
    QtApplicationFirst() { test_application(); }
};

// The request dispatcher over a document that is not connected and the real window side, its
// frame laid out for `kScreen` unless a test gives another screen.
class QtDispatcherTest : public ::testing::Test, protected QtApplicationFirst {
  protected:
    static constexpr ScreenSize kScreen{800, 600};

    explicit QtDispatcherTest(ScreenSize screen = kScreen) : screen_size(screen) {
        window.attach_document(&doc);
        window.frame().show();
    }

    PostedRequest run(RequestCode code, std::uint16_t count = 0, std::uint16_t value = 0, std::string_view text = {}) {
        PostedRequest r;
        r.seq = ++seq;
        r.code = code;
        r.count = count;
        r.value = value;
        r.text.put(text.data(), text.size());
        dispatcher.dispatch(r);
        return r;
    }
    PostedRequest run_bytes(RequestCode code, const std::vector<std::uint8_t>& bytes, std::uint16_t count = 0) {
        PostedRequest r;
        r.seq = ++seq;
        r.code = code;
        r.count = count;
        std::memcpy(r.text.bytes().data(), bytes.data(), bytes.size());
        dispatcher.dispatch(r);
        return r;
    }
    static std::string text_of(const PostedRequest& r) { return std::string(buffer_text(r.text)); }
    // What the engine would read from the input queue now.
    std::vector<std::uint8_t> queued() {
        std::vector<std::uint8_t> q;
        for (std::size_t i = 0; i < doc.input().size(); ++i) q.push_back(doc.input().at(i));
        return q;
    }

    ScreenSize screen_size;
    AnsweredMessageBoxes boxes;
    std::uint64_t seq = 0;
    RecordingTrace trace;
    ManualLoop loop;
    CountingPause pause;
    RecordTable tables;
    KeyViewState key_view;
    BridgeState state;
    FakeClockSetter clock;
    ServiceContext service;
    QtWindowSide window{screen_size, service, trace, nullptr};
    CPelmoraDoc doc{DocumentServices{loop, window, pause, trace, tables, "TERM04"}};
    RequestDispatcher dispatcher{DispatchContext{doc, window, key_view, state, clock, service, trace, {}}};
};

}  // namespace pos::shell::testing
