// What the console's window tests share: one QApplication with the program's pinned scale, on
// Qt's offscreen platform (or, in a screen probe started by a test, on the platform the starting
// test chose), clicks sent as the platform sends them, waits that run Qt's events until something
// holds, and the colours of a grabbed widget's pixels.
#pragma once

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "orderdisplay/dialog/console_application.h"

namespace pos::od::testing {

// Set by a test that starts this program again as a screen probe: the file the probe writes.
inline constexpr char kScreenProbeVariable[] = "OD_SCREEN_PROBE_OUT";

inline bool is_screen_probe() {
    const char* out = std::getenv(kScreenProbeVariable);
    return out && *out;
}

// An offscreen screen configuration of Qt's offscreen platform, written to a file: each screen
// at its place, 96 dots an inch, no device pixel ratio.
inline std::filesystem::path write_screen_config(const std::filesystem::path& file,
                                                 const std::vector<QRect>& screens) {
    std::string json = "{\"screens\": [";
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const QRect& r = screens[i];
        if (i > 0) json += ", ";
        json += "{\"name\": \"screen" + std::to_string(i) + "\", \"x\": " + std::to_string(r.x()) +
                ", \"y\": " + std::to_string(r.y()) + ", \"width\": " + std::to_string(r.width()) +
                ", \"height\": " + std::to_string(r.height()) + ", \"logicalDpi\": 96, \"dpr\": 1}";
    }
    json += "]}\n";
    std::ofstream(file) << json;
    return file;
}

// The console's screen: 1024 x 768.
inline std::string console_screen_platform() {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("od_dialog_tests_screen_" + std::to_string(::getpid()) + ".json");
    write_screen_config(file, {QRect(0, 0, 1024, 768)});
    return "offscreen:configfile=" + file.string();
}

inline QApplication& application() {
    static QApplication* app = [] {
        if (!is_screen_probe())
            qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(console_screen_platform()));
        pin_console_scale();
        static int argc = 1;
        static char name[] = "od_dialog_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct ApplicationFirst {
    ApplicationFirst() { application(); }
};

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

inline void click(QWidget* w, QPoint at) {
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

inline void click(QWidget* w) {
    click(w, w->rect().center());
}

inline QImage grabbed(QWidget& w) {
    QApplication::processEvents();
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether some pixel of `area` has exactly the colour.
inline bool has_pixel(const QImage& image, const QRect& area, const QColor& colour) {
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (image.pixelColor(x, y).rgb() == colour.rgb()) return true;
        }
    }
    return false;
}

// $POS_TEST_BINARY_DIR/test-artifacts/screenshots (ctest sets the variable to the build folder).
inline std::filesystem::path save_screenshot(QWidget& w, const std::string& name) {
    const char* build = std::getenv("POS_TEST_BINARY_DIR");
    const std::filesystem::path dir =
        std::filesystem::path(build && *build ? build : ".") / "test-artifacts" / "screenshots";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / (name + ".png");
    grabbed(w).save(QString::fromStdString(file.string()), "PNG");
    return file;
}

}  // namespace pos::od::testing
