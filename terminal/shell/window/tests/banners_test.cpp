// The message banner (requests 433, 434 and 436) and the two-picture banner (522 to 524).
#include <gtest/gtest.h>

#include <QImage>

#include "platform/testsupport/temp_site.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::click;
using testing::QtDispatcherTest;
using testing::save_screenshot;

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

}  // namespace
}  // namespace pos::shell
