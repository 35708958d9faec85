// The enhanced button as a touch map shows it, on Qt's offscreen platform.
#include "terminal/shell/widgets/btn_enh_touch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <string>
#include <vector>

#include "terminal/shell/widgets/btn_enh.h"

namespace pos::shell {
namespace {

// Qt allows one application object per process, so the first call builds it and later calls share
// it; it is never deleted.
QApplication& application() {
    static QApplication* app = [] {
        // Must come before the constructor, which picks the platform from it.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because QApplication keeps a reference to argc and uses argv for as long as it
        // lives.
        static int argc = 1;
        static char name[] = "shell_widgets_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct TouchCase {
    const char* what;
    // A std::string with an explicit length can carry NULs: 8 bytes of text, 2 NULs and 3 of "old"
    // make the 13 in the last case.
    std::string caption;  // in the system's code page
    bool answers_touches;
    const char* kind;
    const char* shown;  // UTF-8
};

TEST(BtnEnhTouchTest, AnEnhancedButtonIsAButtonWhenItAnswersTouchesElseAField) {
    application();
    const std::vector<TouchCase> cases = {
        {"a sign-on row", "SIGN ON", true, "button", "SIGN ON"},
        {"a top view field", "TOTAL      12.50", false, "field", "TOTAL      12.50"},
        {"Windows-1252 shown as UTF-8", "Caf\xe9 au lait", false, "field", "Caf\xc3\xa9 au lait"},
        {"a caption ends at its first NUL", std::string("CHECK 12\0\0old", 13), true, "button", "CHECK 12"},
    };
    for (const auto& c : cases) {
        QWidget parent;
        CBtnEnh* b = CBtnEnh::Create(c.caption, {0, 0, 200, 40}, &parent, 1160);
        // An empty handler is enough: having one set is what turns the kind from "field" to
        // "button".
        if (c.answers_touches) b->on_click = [] {};
        touchmap::TouchTarget t;
        ASSERT_TRUE(describe_btn_enh(b, &t)) << c.what;
        EXPECT_EQ(t.kind, c.kind) << c.what;
        EXPECT_EQ(t.caption, c.shown) << c.what;
    }
}

TEST(BtnEnhTouchTest, OtherWidgetsAreLeftToTheirOwnKinds) {
    application();
    QWidget plain;
    touchmap::TouchTarget t;
    // A marker value, so that a refusal which still wrote to the target would show.
    t.kind = "untouched";
    EXPECT_FALSE(describe_btn_enh(&plain, &t));
    EXPECT_EQ(t.kind, "untouched");
    EXPECT_TRUE(t.caption.empty());
}

}  // namespace
}  // namespace pos::shell
