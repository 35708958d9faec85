// Terminal 4's idle screen as a person meets it, on an X server of its own: the picture banner
// that the order-open screen puts over the whole frame, its caption the clock, until the
// operator's first key; the frame's About box, reached by the right button over the frame; and
// the alarm that a refused key sounds, played through the machine's player (a stand-in on PATH
// that writes down what it was given) with the alarm file of the site's C: drive. Pictures are
// kept as pelmora_x_idle_*.png.
#include <gtest/gtest.h>

#include <QRegion>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

namespace fsys = std::filesystem;

constexpr char kAboutWindow[] = "About Pelmora";

bool banner_caption_is_clock(const TouchMap& m) {
    const MapTarget* caption = m.control(picture_banner::kCaption);
    // "MM/DD/YY W TIME  HH:MM:SS": the clock line, not the form's own "TIME".
    return caption && picture_banner_hide(m) && caption->caption.find("TIME") != std::string::npos &&
           caption->caption.find(':') != std::string::npos;
}

class IdleScreenOnTerminal4 : public PelmoraOnDemoSite {
  protected:
    void SetUp() override {
        PelmoraOnDemoSite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The machine's player: writes down its arguments, one run a line.
        played = site.path() / "played.txt";
        const fsys::path bin = site.path() / "player-bin";
        fsys::create_directories(bin);
        site.write("player-bin/aplay", "#!/bin/sh\necho \"$@\" >> \"" + played.string() + "\"\n");
        fsys::permissions(bin / "aplay", fsys::perms::owner_all);
        const char* path = std::getenv("PATH");
        pelmora_more_env.push_back("PATH=" + bin.string() + ":" + (path ? path : ""));
        alarm_file = site.write("C/Windows/Media/Zader.ezi", "RIFF....WAVE");
    }
    fsys::path played;
    fsys::path alarm_file;
};

// The sign-on dialog cancelled: the picture banner covers the frame and shows the clock; the
// frame's menu, opened by the right button over it, runs the About box (its OK; its text
// "Pelmora Version 1.0" shows in the picture). The first digit touched on the pad over the
// banner takes the banner away, and the key screen's sign-on prompt shows the digit.
TEST_F(IdleScreenOnTerminal4, ThePictureBannerShowsTheClockUntilTheFirstKeyAndTheAboutBoxOpens) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(driver->touch_button("Cancel", kSignOnDialog)) << diagnostics();
    const auto banner = driver->wait_for(banner_caption_is_clock);
    ASSERT_TRUE(banner) << diagnostics();
    keep_screenshot("pelmora_x_idle_banner");
    // Covered by the banner, the key screen's keys take no touch.
    EXPECT_EQ(banner->key("CLEAR"), nullptr);

    ASSERT_TRUE(driver->touch(*banner->control(picture_banner::kCaption), 3));
    const auto menu = driver->wait_for([](const TouchMap& m) { return m.menu_item("&About Pelmora...") != nullptr; });
    ASSERT_TRUE(menu) << diagnostics();
    keep_screenshot("pelmora_x_idle_frame_menu");
    ASSERT_TRUE(driver->touch(*menu->menu_item("&About Pelmora...")));
    // The box's text is in its picture (the map lists only a message box's texts).
    const auto about = driver->wait_for([](const TouchMap& m) { return m.button("OK", kAboutWindow) != nullptr; });
    ASSERT_TRUE(about) << diagnostics();
    keep_screenshot("pelmora_x_idle_about_box");
    ASSERT_TRUE(driver->touch(*about->button("OK", kAboutWindow)));
    const auto back = driver->wait_for_change(about->generation, [](const TouchMap& m) {
        return !m.shows_window(kAboutWindow) && banner_caption_is_clock(m) && m.button("1") != nullptr;
    });
    ASSERT_TRUE(back) << diagnostics();

    // The first digit, touched on the message window's pad over the banner.
    ASSERT_TRUE(driver->touch(*back->button("1")));
    const auto after_key = driver->wait_for([](const TouchMap& m) {
        return !picture_banner_hide(m) && m.control(picture_banner::kCaption) == nullptr &&
               field_caption(m, top_view::kPromptLine).find("SIGN ON") != std::string::npos;
    });
    ASSERT_TRUE(after_key) << diagnostics();
    keep_screenshot("pelmora_x_idle_after_first_key");
}

// The banner may come up between a person's look at the screen and his touch: the touch meant
// for the key he saw lands on that key. CLEAR at the sign-on prompt brings the sign-on dialog
// back; touched where it stands while the banner covers it (beside the banner's Hide key), it does
// the same.
TEST_F(IdleScreenOnTerminal4, AKeyTouchedThroughTheBannerWorksAsWithoutIt) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(driver->touch_button("Cancel", kSignOnDialog)) << diagnostics();
    const auto banner = driver->wait_for([](const TouchMap& m) {
        return banner_caption_is_clock(m) && m.button("1") != nullptr;
    });
    ASSERT_TRUE(banner) << diagnostics();
    // The first digit takes the banner away: the sign-on prompt's CLEAR in sight.
    ASSERT_TRUE(driver->touch(*banner->button("1")));
    const auto prompt = driver->wait_for([](const TouchMap& m) {
        return !picture_banner_hide(m) && m.key("CLEAR") != nullptr &&
               field_caption(m, top_view::kPromptLine).find("SIGN ON") != std::string::npos;
    });
    ASSERT_TRUE(prompt) << diagnostics();
    const MapTarget clear = *prompt->key("CLEAR");
    ASSERT_TRUE(driver->touch(clear)) << diagnostics();
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();

    // Again the banner, over CLEAR; the touch where CLEAR stands.
    ASSERT_TRUE(driver->touch_button("Cancel", kSignOnDialog)) << diagnostics();
    const auto covered = driver->wait_for([](const TouchMap& m) {
        return banner_caption_is_clock(m) && m.key("CLEAR") == nullptr && !sign_on_dialog_shown(m);
    });
    ASSERT_TRUE(covered) << diagnostics();
    keep_screenshot("pelmora_x_idle_banner_over_clear");
    // The banner's own Hide key may stand over part of CLEAR (a touch there is Hide's): the touch
    // lands on the part of CLEAR it leaves.
    MapTarget beside_hide = clear;
    const QRegion open_part = QRegion(clear.rect).subtracted(QRegion(picture_banner_hide(*covered)->rect));
    ASSERT_FALSE(open_part.isEmpty()) << "the banner's Hide key covers all of CLEAR\n" << diagnostics();
    beside_hide.rect = *std::max_element(open_part.begin(), open_part.end(), [](const QRect& a, const QRect& b) {
        return a.width() * a.height() < b.width() * b.height();
    });
    ASSERT_TRUE(driver->touch(beside_hide)) << diagnostics();
    const auto again = driver->wait_for_change(covered->generation, [](const TouchMap& m) {
        return sign_on_dialog_shown(m);
    });
    keep_screenshot("pelmora_x_idle_clear_through_banner");
    ASSERT_TRUE(again) << diagnostics();
}

// TOTAL on an empty check is refused in a box with the alarm: the player is given the site's
// alarm file, and the box waits for OK as before.
TEST_F(IdleScreenOnTerminal4, ARefusedKeySoundsTheAlarmFile) {
    const SaleScript s{"1001", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, s)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, s)) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "TOTAL")) << diagnostics();
    const auto box = driver->wait_for(load_box_shown);
    ASSERT_TRUE(box) << diagnostics();
    keep_screenshot("pelmora_x_idle_refused_total");
    EXPECT_TRUE(testsupport::poll_for(
        [&] { return testsupport::read_file(played).find("-q " + alarm_file.string() + "\n") != std::string::npos; },
        60000))
        << "played: " << testsupport::read_file(played) << "\n" << diagnostics();
    ASSERT_TRUE(driver->touch(*box->button("OK")));
}

}  // namespace
}  // namespace pos::xtest
