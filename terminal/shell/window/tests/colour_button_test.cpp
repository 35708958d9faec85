// The painted buttons: colours, bevel, pictures, captions, spans and placement archives.
#include "terminal/shell/window/colour_button.h"

#include <gtest/gtest.h>

#include <QImage>

#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/colour_button2.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

// The Qt application comes from a base class, so it exists before the parent widget is built; a
// QWidget made without one aborts the program. The tests hang their buttons on this parent and
// never delete them.
class ColourButtonTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    QWidget parent;
    // Grabbing renders the widget into an image though it was never shown, so pixels can be
    // checked without a window on the screen.
    QImage picture(QWidget& w) { return w.grab().toImage(); }
};

TEST_F(ColourButtonTest, FaceBevelAndPressedBevel) {
    // The rectangle gives left, top, right and bottom edges, so the last pixel is (93, 55).
    // Colours hold blue in the high byte and red in the low one: 0x0000BC is painted as the red
    // (BC, 0, 0).
    CColorButton2* b = CColorButton2::CreateWithColors(1009, &parent, {0, 0, 94, 56}, 0x0000BC, 0xFFFFFF, 0, 3);
    EXPECT_EQ(b->third_colour(), 0x0000BCu);  // 0 given: the face colour
    QImage up = picture(*b);
    EXPECT_EQ(up.pixelColor(2, 40), QColor(0xD5, 0xD5, 0xD5));  // left line of the third ring
    EXPECT_EQ(up.pixelColor(0, 0), QColor(0xFF, 0xFF, 0xFF));    // outer ring: light 255
    EXPECT_EQ(up.pixelColor(93, 55), QColor(0x7F, 0x7F, 0x7F));  // and dark 127
    EXPECT_EQ(up.pixelColor(10, 45), QColor(0xBC, 0x00, 0x00));  // the face
    // Setting the button down directly needs no mouse events; the corner that was light must then
    // turn dark.
    b->setDown(true);
    QImage down = picture(*b);
    EXPECT_EQ(down.pixelColor(0, 0), QColor(0x7F, 0x7F, 0x7F));
    EXPECT_EQ(find_control<CColorButton2>(&parent, 1009), b);
}

TEST_F(ColourButtonTest, PicturesOfTheProgram) {
    CColorButton2* b = CColorButton2::CreateWithColors(1014, &parent, {0, 0, 94, 50}, 0xFFFF00, 0x010101, 0, 3);
    EXPECT_EQ(b->SetIcon(key_icon::kDownArrow, 32, 32), 1);
    EXPECT_TRUE(b->has_picture());
    // The arrow is drawn centred: dark pixels at the middle, none at the corners inside the bevel.
    QImage with_icon = picture(*b);
    // The button is 94 by 50, so (47, 25) is its middle. A centred 32 by 32 icon covers x 31 to 62
    // and y 9 to 40, which leaves (10, 10) showing the face: 0xFFFF00 is full blue and green
    // without red.
    EXPECT_EQ(with_icon.pixelColor(47, 25), QColor(0, 0, 0));
    EXPECT_EQ(with_icon.pixelColor(10, 10), QColor(0, 0xFF, 0xFF));
    // Icon 0 takes the picture away and answers 0, where setting one answers 1.
    EXPECT_EQ(b->SetIcon(0, 32, 32), 0);
    EXPECT_FALSE(b->has_picture());
    QPixmap red(4, 4);
    red.fill(Qt::red);
    EXPECT_EQ(b->SetImage(red, 20, 20), 1);
    EXPECT_EQ(picture(*b).pixelColor(47, 25), QColor(0xFF, 0, 0));
    b->FreeImages();
    EXPECT_FALSE(b->has_picture());
}

// A '~' after the first character puts the caption on two lines, above and below the middle.
TEST_F(ColourButtonTest, TwoLineCaption) {
    CColorButton2* b = CColorButton2::CreateWithColors(1, &parent, {0, 0, 120, 80}, 0xFFFFFF, 0x000000, 0, 0);
    // Lists the rows holding a dark pixel from top to bottom, each once because the scan leaves a
    // row at its first hit. On a white face with black text these are the caption's rows, so front
    // is its top and back its foot.
    auto dark_rows = [&](const QImage& img) {
        std::vector<int> rows;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                if (img.pixelColor(x, y).lightness() < 100) {
                    rows.push_back(y);
                    break;
                }
            }
        }
        return rows;
    };
    b->SetText("NEW~ORDER");
    const std::vector<int> two = dark_rows(picture(*b));
    // This must stop the test when nothing was drawn, since front and back of an empty vector are
    // undefined.
    ASSERT_FALSE(two.empty());
    b->SetText("NEWORDER");
    const std::vector<int> one = dark_rows(picture(*b));
    ASSERT_FALSE(one.empty());
    EXPECT_LT(two.front(), one.front());
    EXPECT_GT(two.back(), one.back());
}

// A caption's '&' marks its shortcut letter, as on the key screens the sites design: "&Burgers"
// shows "Burgers" with the B underlined, never the marker itself.
TEST_F(ColourButtonTest, AnAmpersandUnderlinesTheNextLetterInsteadOfShowing) {
    CColorButton2* b = CColorButton2::CreateWithColors(1, &parent, {0, 0, 140, 60}, 0xFFFFFF, 0x000000, 0, 0);
    // Both images must have the same size, as the first one's bounds are used to read the second.
    // The rows come in ascending order, so front is the topmost change.
    auto rows_that_differ = [](const QImage& x, const QImage& y) {
        std::vector<int> rows;
        for (int r = 0; r < x.height(); ++r) {
            for (int c = 0; c < x.width(); ++c) {
                if (x.pixelColor(c, r) != y.pixelColor(c, r)) {
                    rows.push_back(r);
                    break;
                }
            }
        }
        return rows;
    };
    // Rows are visited downwards, so the last one noted is the lowest; -1 means no dark pixel.
    // Five columns at either side are left out.
    auto lowest_dark_row = [](const QImage& img) {
        int lowest = -1;
        for (int r = 0; r < img.height(); ++r)
            for (int c = 5; c < img.width() - 5; ++c)
                if (img.pixelColor(c, r).lightness() < 100) lowest = r;
        return lowest;
    };
    b->SetText("Burgers");
    const QImage plain = picture(*b);
    b->SetText("&Burgers");
    const QImage marked = picture(*b);
    // The letters stand where they stood; only an underline is added, at or below the text's foot.
    const std::vector<int> differ = rows_that_differ(plain, marked);
    ASSERT_FALSE(differ.empty());
    // The g reaches below the line the B stands on, so the underline may begin slightly above the
    // lowest dark row, hence the two rows allowed. Shifted letters or a painted marker would
    // change rows much higher up.
    EXPECT_GE(differ.front(), lowest_dark_row(plain) - 2);

    // A '&' before a blank or at the end marks nothing: it shows, as "&&" does.
    struct Case {
        const char* typed;
        const char* doubled;
        const char* without;
    };
    // Matching the doubled form alone would also pass if both dropped the ampersand, so the
    // picture must differ from the caption without it too.
    for (const Case& c : {Case{"7 Gst & Ck", "7 Gst && Ck", "7 Gst  Ck"}, Case{"Ck &", "Ck &&", "Ck "}}) {
        b->SetText(c.typed);
        const QImage shown = picture(*b);
        b->SetText(c.doubled);
        EXPECT_EQ(shown, picture(*b)) << c.typed;
        b->SetText(c.without);
        EXPECT_NE(shown, picture(*b)) << c.typed << " shows its ampersand";
    }
}

TEST_F(ColourButtonTest, SpanStretchAndPlacementArchive) {
    CColorButton2* a = CColorButton2::CreateWithColors(1, &parent, {10, 20, 60, 50}, 0xFFFFFF, 0, 0, 1);
    CColorButton2* far = CColorButton2::CreateWithColors(2, &parent, {100, 100, 160, 140}, 0xFFFFFF, 0, 0, 1);
    // The span multiplies the created size of 50 by 30, giving a width of 100. Going back to a
    // span of 1 must give 50 again, so it does not build on the current width.
    a->SetSpan(2, 1);
    EXPECT_EQ(a->geometry(), QRect(10, 20, 100, 30));
    a->SetSpan(1, 1);
    EXPECT_EQ(a->geometry(), QRect(10, 20, 50, 30));
    // The top left corner stays and the far button's right and bottom edges are taken over: 160 -
    // 10 = 150 wide and 140 - 20 = 120 high.
    a->StretchTo(*far);
    EXPECT_EQ(a->geometry(), QRect(10, 20, 150, 120));
    shared::Archive out = shared::Archive::for_storing();
    a->Serialize(out);
    EXPECT_EQ(out.bytes().size(), 44u);
    // Starts with another place and size, so the geometry checked below can come only from the
    // archive, which holds the stretched placement and not the created one.
    CColorButton2* b = CColorButton2::CreateWithColors(3, &parent, {0, 0, 5, 5}, 0xFFFFFF, 0, 0, 1);
    shared::Archive in = shared::Archive::for_loading(out.bytes());
    b->Serialize(in);
    EXPECT_EQ(b->geometry(), QRect(10, 20, 150, 120));
}

TEST_F(ColourButtonTest, AMovableButtonFollowsTheMouseInsteadOfClicking) {
    CColorButton2* b = CColorButton2::CreateWithColors(1, &parent, {10, 10, 60, 40}, 0xFFFFFF, 0, 0, 1);
    int clicks = 0;
    QObject::connect(b, &QAbstractButton::clicked, [&] { ++clicks; });
    b->SetMovable(true);
    testing::mouse(b, QEvent::MouseButtonPress, QPoint(5, 5));
    // A move reports no button of its own, with the left one among those held. From the press at
    // (5, 5) to (25, 15) is 20 right and 10 down, which takes the button from (10, 10) to (30,
    // 20).
    QMouseEvent move(QEvent::MouseMove, QPointF(25, 15), b->mapToGlobal(QPointF(25, 15)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b, &move);
    testing::mouse(b, QEvent::MouseButtonRelease, QPoint(25, 15));
    EXPECT_EQ(b->pos(), QPoint(30, 20));
    EXPECT_EQ(clicks, 0);
    // The same connection counts a click once moving is off, which shows that the zero above came
    // from the movable state.
    b->SetMovable(false);
    testing::click(b);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ColourButtonTest, SubclassingNeedsTheControl) {
    // No control has the id 77 yet, so the answer is null and no button is made.
    EXPECT_EQ(CColorButton2::SubclassWithColors(77, &parent, 1, 2, 3, 1), nullptr);
    auto* placed = new CColorButton2(&parent);
    set_control_id(placed, 77);
    placed->setGeometry(5, 6, 40, 30);
    // The existing widget itself comes back with the colours applied. Its placement is kept as
    // edges: 5 + 40 = 45 and 6 + 30 = 36.
    ASSERT_EQ(CColorButton2::SubclassWithColors(77, &parent, 0xFF0000, 0xFFFFFF, 0, 2), placed);
    EXPECT_EQ(placed->face_colour(), 0xFF0000u);
    EXPECT_EQ(placed->initial_placement().normal, (PixelRect{5, 6, 45, 36}));
    // The id exists by now but belongs to a CColorButton2, and asking for it as a CColorButton
    // answers null.
    EXPECT_EQ(CColorButton::SubclassWithColors(77, &parent, 1, 2, 3, 1), nullptr);
}

TEST_F(ColourButtonTest, PlainColourButtonShowsItsCaptionInTheThirdColourWhenDisabled) {
    auto* b = new CColorButton(&parent);
    set_control_id(b, 5);
    b->setGeometry(0, 0, 80, 40);
    // The third colour 0x0000FF is red, while face and text are white and black, so a red pixel
    // can come only from the disabled caption.
    ASSERT_EQ(CColorButton::SubclassWithColors(5, &parent, 0xFFFFFF, 0x000000, 0x0000FF, 1), b);
    b->SetText("VOID");
    b->setEnabled(false);
    const QImage img = b->grab().toImage();
    bool red = false;
    for (int y = 0; y < img.height() && !red; ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The margins accept pixels blended at the edges of the letters.
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) red = true;
        }
    }
    EXPECT_TRUE(red);
    // A third colour of 0 is replaced by the face colour here too, as on creation.
    b->SetColors(0x00FF00, 0, 0);
    EXPECT_EQ(b->third_colour(), 0x00FF00u);
}

TEST_F(ColourButtonTest, EnhancedButtonShowsItsCaptionInItsColours) {
    CBtnEnh* e = CBtnEnh::Create("OLD", {0, 0, 200, 40}, &parent, 1199);
    // The face colour comes last here, unlike CreateWithColors, which takes it first: 0xFF0000 is
    // the blue found at (150, 20), beside the caption.
    e->SetCaptionEx("TOTAL", 0xFFFFFF, 0xFF0000);
    EXPECT_EQ(e->GetCaption(), "TOTAL");
    EXPECT_EQ(e->grab().toImage().pixelColor(150, 20), QColor(0, 0, 0xFF));
    int touches = 0;
    e->on_click = [&] { ++touches; };
    testing::click(e);
    // A disabled button must not call on_click, so two clicks leave the count at 1.
    e->SetEnabled(false);
    testing::click(e);
    EXPECT_EQ(touches, 1);
    e->SetProperty45(7);
    EXPECT_EQ(e->property45(), 7);
}

}  // namespace
}  // namespace pos::shell
