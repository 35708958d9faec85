// The Qt application of the window tests, on Qt's offscreen platform: made once, by whichever test
// asks first, and kept until the program ends.
#pragma once

#include <QApplication>

namespace pos::tswindow::testing {

inline QApplication& window_test_app() {
    static QApplication* app = [] {
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "ts_window_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

}  // namespace pos::tswindow::testing
