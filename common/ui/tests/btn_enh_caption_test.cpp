// What the enhanced button draws of its caption, on Qt's offscreen platform: a '~' breaks the
// line, and a caption of a '~' alone shows no letter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <string>
#include <vector>

#include "common/ui/btn_enh.h"

namespace pos::shell {
namespace {

// One application for the whole test program, whichever of its files makes it first.
QApplication& painting_application() {
    static QApplication* app = [] {
        if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return running;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "common_ui_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

constexpr ColourRef kWhite = 0xFFFFFF;
constexpr ColourRef kBlue = 0xFF0000;

// The control as the screen shows it, white on blue as the order display's fields are.
QImage drawn(const std::string& caption, int width = 200, int height = 40) {
    QWidget parent;
    CBtnEnh* b = CBtnEnh::Create("", {0, 0, width, height}, &parent, 1458);
    b->SetCaptionEx(caption, kWhite, kBlue);
    return b->grab().toImage();
}

// The rows of the picture inside its sunken edge that hold a pixel of the text's white.
constexpr int kEdge = 3;
std::vector<int> rows_with_text(const QImage& shot) {
    std::vector<int> rows;
    for (int y = kEdge; y < shot.height() - kEdge; ++y)
        for (int x = kEdge; x < shot.width() - kEdge; ++x)
            if (QColor(shot.pixel(x, y)) == QColor(255, 255, 255)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

TEST(BtnEnhCaptionTest, ATildeBreaksTheLineAndShowsNoLetter) {
    painting_application();
    // A caption of the tilde alone, as an idle status or a freed tile's header: no text at all.
    EXPECT_TRUE(rows_with_text(drawn("~")).empty());
    EXPECT_TRUE(rows_with_text(drawn("~~")).empty());
    EXPECT_FALSE(rows_with_text(drawn("Recall Active")).empty());
    // A break before the words leaves no empty line: the words stand where they would alone.
    EXPECT_EQ(drawn("~Recall Active"), drawn("Recall Active"));
    EXPECT_EQ(drawn("Recall Active~"), drawn("Recall Active"));
    // Between two words the tilde puts them one above the other: the text takes half as many
    // rows again as the words on one line.
    const QImage two = drawn("Bump~Active", 200, 60);
    const QImage one = drawn("Bump Active", 200, 60);
    EXPECT_NE(two, one);
    EXPECT_GT(rows_with_text(two).size(), rows_with_text(one).size() * 3 / 2);
}

// The caption read back is the one set, tilde and all; a lone tilde is no text cut short.
TEST(BtnEnhCaptionTest, TheCaptionReadBackKeepsItsTilde) {
    painting_application();
    QWidget parent;
    CBtnEnh* b = CBtnEnh::Create("~Recall Active", {0, 0, 200, 40}, &parent, 1458);
    EXPECT_EQ(b->GetCaption(), "~Recall Active");
    b->SetCaption("~");
    EXPECT_EQ(b->GetCaption(), "~");
    EXPECT_FALSE(b->caption_cut());
}

}  // namespace
}  // namespace pos::shell
