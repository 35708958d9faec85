// The message banner (requests 433, 434 and 436) and the two-picture banner (522 to 524).
#include <gtest/gtest.h>

#include <QImage>

#include <initializer_list>

#include "platform/testsupport/temp_site.h"
#include "terminal/shell/window/testsupport/panel_record_builder.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::click;
using testing::QtDispatcherTest;
using testing::save_screenshot;
using Bytes = std::vector<std::uint8_t>;

class BannersTest : public QtDispatcherTest {
  protected:
    CBannerDlg* banner() { return window.panels().message_banner(); }
    CLogoDlg* logo() { return window.panels().picture_banner(); }
};

TEST_F(BannersTest, TheMessageBannerShowsFortyCharactersOrAStoredPrompt) {
    // The prompt fetch makes the banner without showing it.
    run(REQ_GET_PROMPT_TEXT, 5);
    ASSERT_NE(banner(), nullptr);
    EXPECT_FALSE(banner()->isVisible());
    const std::string line = "WELCOME TO THE STORE - TODAY: 2 FOR 1 ON ALL PIZZAS";
    run(REQ_CUSTOMER_DISPLAY_OPEN, 0, 0, line);
    EXPECT_TRUE(banner()->isVisible());
    EXPECT_EQ(banner()->geometry(), QRect(50, 250, 700, 270));
    EXPECT_EQ(banner()->text_control()->GetCaption(), line.substr(0, 40));
    EXPECT_EQ(banner()->text_control()->face_colour(), colour::kBlue);
    EXPECT_EQ(banner()->text_control()->text_colour(), colour::kWhite);
    save_screenshot(window.frame(), "message_banner_frame");
    key_view.prompts.SetPrompt(7, "THANK YOU");
    run(REQ_CUSTOMER_DISPLAY_OPEN, 7, 0, line);
    EXPECT_EQ(banner()->text_control()->GetCaption(), "THANK YOU" + std::string(31, ' '));
    run(REQ_CUSTOMER_DISPLAY_CLOSE);
    EXPECT_EQ(banner(), nullptr);
    run(REQ_CUSTOMER_DISPLAY_CLOSE);
    EXPECT_EQ(banner(), nullptr);
}

class PictureBannerTest : public BannersTest {
  protected:
    PictureBannerTest() {
        const auto folder = site.mkdir("C/POS Bitmaps");
        for (auto [slot, colour] : {std::pair{99, Qt::red}, {98, Qt::yellow}}) {
            QImage image(60, 40, QImage::Format_RGB32);
            image.fill(colour);
            const auto file = folder / ("Logo." + std::to_string(slot));
            EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
            window.load_key_bitmap(slot, "C:\\POS Bitmaps\\Logo." + std::to_string(slot));
        }
    }
    testsupport::TempSiteRoot site;
};

TEST_F(PictureBannerTest, CoversTheScreenWithPicturesNinetyNineAndNinetyEight) {
    run(REQ_LOGO_TEXT, 0, 0, "not open");
    EXPECT_EQ(logo(), nullptr);
    run(REQ_LOGO_OPEN);
    ASSERT_NE(logo(), nullptr);
    EXPECT_TRUE(logo()->isVisible());
    EXPECT_EQ(logo()->geometry(), QRect(1, 1, 799, 599));
    EXPECT_EQ(logo()->caption()->GetCaption(), "TIME");
    EXPECT_TRUE(logo()->picture(1002)->has_picture());
    EXPECT_TRUE(logo()->picture(1005)->has_picture());
    run(REQ_LOGO_TEXT, 0, 0, "FRIDAY 12:45 PM  OPEN UNTIL MIDNIGHT");
    EXPECT_EQ(logo()->caption()->GetCaption(), "FRIDAY 12:45 PM  OPEN UNTIL M");
    save_screenshot(window.frame(), "picture_banner_frame");
    // Hide ends the banner with 2; the next open shows the same banner again, and only a close
    // removes it.
    click(logo()->hide_key());
    EXPECT_FALSE(logo()->isVisible());
    EXPECT_EQ(logo()->result(), 2);
    CLogoDlg* const hidden = logo();
    run(REQ_LOGO_OPEN);
    EXPECT_EQ(logo(), hidden);
    EXPECT_TRUE(logo()->isVisible());
    EXPECT_EQ(logo()->result(), 0);
    EXPECT_EQ(logo()->geometry(), QRect(1, 1, 799, 599));
    EXPECT_EQ(logo()->caption()->GetCaption(), "FRIDAY 12:45 PM  OPEN UNTIL M");
    save_screenshot(window.frame(), "picture_banner_open_after_hide");
    run(REQ_LOGO_CLOSE);
    EXPECT_EQ(logo(), nullptr);
    run(REQ_LOGO_OPEN);
    ASSERT_NE(logo(), nullptr);
    EXPECT_TRUE(logo()->isVisible());
}

// The banner may come up between a person's look at the screen and his touch, or while he types:
// what he touched or typed is the screen's under it. A touch on the banner's face (a picture, the
// caption, the blue between them) takes the banner away and lands on the key beneath; a key typed
// while the banner has the focus reaches the engine as it would without the banner.
TEST_F(PictureBannerTest, ATouchOrAKeyOnTheBannerGoesToTheScreenUnderIt) {
    run(REQ_ACTIVE_PANEL_CREATE);
    auto record = testing::action_record();
    const char* captions[] = {"PRINT", "SEND", "TENDER", "TIME OUT"};
    for (int i = 0; i < 4; ++i) record.code(i, static_cast<std::uint8_t>(0x70 + i)).caption(i, captions[i]);
    record.code(3, '!');
    run_bytes(REQ_ACTIVE_PANEL_LOAD, record.bytes());
    run(REQ_ACTIVE_PANEL_SHOW);
    CActionPanelDlg* action = window.panels().action();
    ASSERT_NE(action, nullptr);
    QWidget& frame = window.frame();
    const auto centre_of = [&](int column) {
        QWidget* key = action->button(0, column);
        return key->mapTo(&frame, key->rect().center());
    };

    run(REQ_LOGO_OPEN);
    ASSERT_TRUE(logo()->isVisible());
    // The banner is on top where the keys are.
    ASSERT_TRUE(logo()->isAncestorOf(frame.childAt(centre_of(3))) || frame.childAt(centre_of(3)) == logo());
    save_screenshot(frame, "picture_banner_over_keys");
    ASSERT_TRUE(testing::touch(&frame, centre_of(3)));
    EXPECT_FALSE(logo()->isVisible());
    EXPECT_EQ(queued(), (Bytes{'!'}));

    // Over a picture, and over the caption: the banner goes the same way.
    for (QWidget* face : std::initializer_list<QWidget*>{logo()->picture(1002), logo()->caption()}) {
        run(REQ_LOGO_OPEN);
        ASSERT_TRUE(logo()->isVisible());
        click(face);
        EXPECT_FALSE(logo()->isVisible());
    }

    // Typed while the banner has the focus.
    run(REQ_LOGO_OPEN);
    Bytes expected = queued();
    logo()->setFocus(Qt::MouseFocusReason);
    testing::key(logo(), Qt::Key_4, Qt::NoModifier, "4");
    expected.push_back('4');
    EXPECT_EQ(queued(), expected);

    // Its Hide key only hides it.
    click(logo()->hide_key());
    EXPECT_FALSE(logo()->isVisible());
    EXPECT_EQ(queued(), expected);
}


// The keypad of the prompt under the banner stands over it: the banner's Hide key stands out
// from under the keypad's place, whole on the banner, with the caption beside it, from before the
// keypad comes to after it has gone: it never moves under a finger on its way to it.
TEST_F(PictureBannerTest, TheKeypadOverTheBannerLeavesItsHideKeyWholeInReach) {
    run(REQ_LOGO_OPEN);
    const QRect alone = logo()->hide_key()->geometry();
    run(REQ_KEYPAD_CREATE);
    EXPECT_EQ(logo()->hide_key()->geometry(), alone) << "Hide moved when the keypad came";
    QWidget* keypad = window.panels().keypad();
    ASSERT_NE(keypad, nullptr);
    ASSERT_TRUE(keypad->isVisible());
    QWidget& frame = window.frame();
    const QRect hide(logo()->hide_key()->mapTo(&frame, QPoint(0, 0)), logo()->hide_key()->size());
    save_screenshot(frame, "picture_banner_under_keypad");
    EXPECT_FALSE(hide.intersects(keypad->geometry())) << "Hide under the keypad";
    EXPECT_TRUE(logo()->rect().contains(logo()->hide_key()->geometry()));
    EXPECT_EQ(frame.childAt(hide.center()), logo()->hide_key());
    EXPECT_EQ(logo()->caption()->geometry().top(), logo()->hide_key()->geometry().top());
    EXPECT_FALSE(QRect(logo()->caption()->mapTo(&frame, QPoint(0, 0)), logo()->caption()->size())
                     .intersects(keypad->geometry()));
    run(REQ_KEYPAD_HIDE);
    EXPECT_EQ(logo()->hide_key()->geometry(), alone);
}

}  // namespace
}  // namespace pos::shell
