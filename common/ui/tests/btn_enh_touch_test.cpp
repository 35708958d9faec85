// The enhanced button as a touch map shows it, on Qt's offscreen platform.
#include "common/ui/btn_enh_touch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>
#include <string>
#include <vector>

#include "common/ui/btn_enh.h"

namespace pos::shell {
namespace {

// A process can hold one QApplication, so one that already runs is used, and the one made here is
// not deleted.
QApplication& application() {
    static QApplication* app = [] {
        if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return running;
        // Qt reads the platform name while the application is constructed, so it has to be set
        // before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv for as long as it lives, hence the
        // statics.
        static int argc = 1;
        static char name[] = "shell_widgets_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct TouchCase {
    const char* what;
    std::string caption;  // in the system's code page
    bool answers_touches;
    const char* kind;
    const char* shown;  // UTF-8
};

// The caption with NULs is built with its length, 8 letters, 2 NULs and 3 letters making 13; from
// the bare literal the string would end at the first NUL and the case would test nothing.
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
        // Set before the description is asked for, as the kind depends on whether a callback is
        // there at that moment.
        if (c.answers_touches) b->on_click = [] {};
        touchmap::TouchTarget t;
        ASSERT_TRUE(describe_btn_enh(b, &t)) << c.what;
        EXPECT_EQ(t.kind, c.kind) << c.what;
        EXPECT_EQ(t.caption, c.shown) << c.what;
    }
}

// A caption is cut when its letters reach beyond the room between the field's margins (6 pixels
// a side) as its alignment places them; the blanks that pad it are no letters.
TEST(BtnEnhTouchTest, ACaptionIsCutWhenItsLettersReachPastTheFieldsEdges) {
    // Fonts and their metrics need a running application, so this comes before the probe.
    application();
    QWidget parent;
    // The probe has the same parent as the buttons below and so the same font, which lets the
    // widths measured here serve for them.
    CBtnEnh* probe = CBtnEnh::Create("", {0, 0, 10, 40}, &parent, 1);
    const QFontMetrics fm(probe->font());
    const std::string word = "Time Out";
    const int letters = fm.horizontalAdvance(QString::fromStdString(word));
    const int padded = fm.horizontalAdvance(QString::fromStdString(word + std::string(30, ' ')));
    struct Case {
        const char* what;
        std::string caption;
        int width;
        Qt::Alignment alignment;
        bool wrap;
        bool cut;
    };
    // A width of `letters` + 12 leaves exactly the letters' room, and a letter ending on the edge
    // is not cut. Centred padding is cut on the left: if `padded` were 200, a field of 100 would
    // leave 88, and the line would start at (88 - 200) / 2 = -56. The blank caption has no room at
    // all, 12 - 12 = 0, yet loses no letter.
    const std::vector<Case> cases = {
        {"left, room for the letters", word, letters + 12, Qt::AlignLeft | Qt::AlignVCenter, false, false},
        {"left, a letter short", word, letters + 12 - 4, Qt::AlignLeft | Qt::AlignVCenter, false, true},
        {"left, padding beyond the edge", word + std::string(30, ' '), letters + 14,
         Qt::AlignLeft | Qt::AlignVCenter, false, false},
        {"centred padding pushes the letters out", word + std::string(30, ' '), padded / 2,
         Qt::AlignCenter, false, true},
        {"centred, room for the letters", word, letters + 12, Qt::AlignCenter, false, false},
        {"wrapped onto a second line", word, letters * 2 / 3 + 12, Qt::AlignCenter, true, false},
        {"blank", std::string(20, ' '), 12, Qt::AlignCenter, false, false},
    };
    for (const Case& c : cases) {
        // The parent owns these buttons and deletes them when the test ends.
        CBtnEnh* b = CBtnEnh::Create(c.caption, {0, 0, c.width, 40}, &parent, 1160);
        b->set_alignment(c.alignment);
        b->set_word_wrap(c.wrap);
        EXPECT_EQ(b->caption_cut(), c.cut) << c.what;
    }
}

TEST(BtnEnhTouchTest, OtherWidgetsAreLeftToTheirOwnKinds) {
    application();
    QWidget plain;
    touchmap::TouchTarget t;
    // A mark that shows a refused widget leaves the target as it was, not merely that the answer
    // is false.
    t.kind = "untouched";
    EXPECT_FALSE(describe_btn_enh(&plain, &t));
    EXPECT_EQ(t.kind, "untouched");
    EXPECT_TRUE(t.caption.empty());
}

}  // namespace
}  // namespace pos::shell
