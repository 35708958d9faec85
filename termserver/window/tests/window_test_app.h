// What the window tests share: the Qt application on Qt's offscreen platform (made once, by
// whichever test asks first, and kept until the program ends), keys typed as an operator types
// them, and boxes that a test answers.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "termserver/window/ts_message_box.h"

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

// What the operator's keys do: each goes to the widget as a key press, as typing it would.
inline void key_click(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}
inline void key_clicks(QWidget* w, const QString& text) {
    for (QChar c : text) key_click(w, c.toUpper().unicode(), QString(c));
}

// Boxes answered by the test: the scripted answers in turn, then each box's default.
class ScriptedBoxes : public MessageBoxes {
  public:
    std::vector<std::string> texts;
    std::vector<Buttons> buttons;
    std::deque<Answer> answers;
    Answer box(QWidget*, std::string_view text, Buttons b) override {
        texts.emplace_back(text);
        buttons.push_back(b);
        if (answers.empty()) return default_answer(b);
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
};

}  // namespace pos::tswindow::testing
