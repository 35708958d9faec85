// The card swipe in the program's own window, asked for by an engine of the test's own over the
// bridge: the modal form's answers and texts as the engine reads them, the key view's swipe panel
// made, shown and read, and no swipe shown on the screen or in the touch map.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/swipe_card_dlg.h"
#include "terminal/dialogs/tests/dialogs_in_program.h"
#include "terminal/shell/window/touch_targets.h"

namespace pos::shell {
namespace {

using testing::process_until;

namespace swipe_app {

constexpr char kTrack[] = "%B4111111111111111^DOE/JOHN^28121010000000000000?;4111111111111111=2812101?";

// As a keyboard-wedge reader types: a key press a character.
void type(QLineEdit* edit, const std::string& text) {
    for (char c : text) testing::key(edit, Qt::Key_A, Qt::NoModifier, QString(QChar::fromLatin1(c)));
}

void enter(QLineEdit* edit) {
    testing::key(edit, Qt::Key_Return);
}

struct Answer {
    int result;
    std::string text;
    bool operator==(const Answer&) const = default;
};

void PrintTo(const Answer& a, std::ostream* os) {
    *os << a.result << " \"" << a.text << '"';
}

Answer ask(EngineBridge& b, RequestCode code) {
    const char old[] = "ENGINE TEXT";
    b.put_bridge_text(old, sizeof old - 1);
    const int result = b.bios_request(code, 0, 0);
    char text[400] = {};
    b.get_bridge_text(text, sizeof text - 1);
    return {result, text};
}

// Whether any target on the screen shows a piece of the card's number or name.
bool swipe_on_screen_map() {
    for (const auto& t : visible_touch_targets()) {
        if (t.caption.find("4111") != std::string::npos || t.caption.find("DOE") != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace swipe_app

class SwipeCardAppTest : public testing::DialogsInTheProgram {
  protected:
    testing::DialogDriver driver;
};

TEST_F(SwipeCardAppTest, TheSwipeFormAnswersTheEngineAndNeverShowsTheSwipe) {
    std::atomic<bool> done{false};
    std::vector<swipe_app::Answer> answers;
    CPelmoraApp app(program([&](EngineBridge& b, RecordTable&) {
        for (int i = 0; i < 5; ++i) answers.push_back(swipe_app::ask(b, REQ_SWIPE_CARD_DIALOG));
        done = true;
    }));
    int runs = 0;
    bool same_picture = false;
    bool in_map = true;
    bool edit_listed = false;
    driver.when<CSwipeCardDlg>("CSwipeCardDlg", [&](CSwipeCardDlg& d) {
        QLineEdit* entry = d.edit();
        switch (runs++) {
            case 0:  // the reader's Enter alone
                swipe_app::enter(entry);
                break;
            case 1: {  // a card swiped: the form shows the same whatever the card
                swipe_app::type(entry, swipe_app::kTrack);
                QApplication::processEvents();
                const QImage swiped = d.grab().toImage();
                testing::save_screenshot(d, "swipe_card_in_program");
                in_map = swipe_app::swipe_on_screen_map();
                for (const auto& t : visible_touch_targets()) edit_listed = edit_listed || t.id == 1292;
                entry->setText(QString(static_cast<int>(sizeof swipe_app::kTrack - 1), u'7'));
                QApplication::processEvents();
                same_picture = swiped == d.grab().toImage();
                entry->setText(QString::fromLatin1(swipe_app::kTrack));
                swipe_app::enter(entry);
                break;
            }
            case 2:  // Manual Entry with a swipe in the entry
                swipe_app::type(entry, swipe_app::kTrack);
                testing::click(d.button(1293));
                break;
            case 3:  // 301 characters: the 301st refused
                swipe_app::type(entry, std::string(300, '5') + "6");
                swipe_app::enter(entry);
                break;
            default:
                testing::click(d.button(2));
                break;
        }
    });
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(process_until([&] { return done.load(); }));
    using A = swipe_app::Answer;
    EXPECT_EQ(answers, (std::vector<A>{A{1, ""}, A{1, swipe_app::kTrack}, A{0xFFFF, ""},
                                       A{1, std::string(300, '5')}, A{0, ""}}));
    EXPECT_TRUE(same_picture);
    EXPECT_TRUE(edit_listed);
    EXPECT_FALSE(in_map);
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
}

TEST_F(SwipeCardAppTest, ThePanelOverTheKeyViewAnswersItsLastSwipeAndAfterManualEntryMinusOneFromThenOn) {
    std::atomic<int> stage{0};
    std::vector<swipe_app::Answer> answers;
    auto wait_for = [&stage](int s) {
        while (stage.load() != s) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    CPelmoraApp app(program([&](EngineBridge& b, RecordTable&) {
        b.bios_request(REQ_SWIPE_PANEL_CREATE, 0, 0);
        b.bios_request(REQ_SWIPE_PANEL_SHOW, 0, 0);
        answers.push_back(swipe_app::ask(b, REQ_SWIPE_PANEL_READ));
        stage = 1;
        wait_for(2);
        answers.push_back(swipe_app::ask(b, REQ_SWIPE_PANEL_READ));
        stage = 3;
        wait_for(4);
        answers.push_back(swipe_app::ask(b, REQ_SWIPE_PANEL_READ));
        stage = 5;
        wait_for(6);
        answers.push_back(swipe_app::ask(b, REQ_SWIPE_PANEL_READ));
        b.bios_request(REQ_SWIPE_PANEL_HIDE, 0, 0);
        stage = 7;
    }));
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(process_until([&] { return stage.load() == 1; }));
    CSwipeCardDlg* panel = dialogs->swipe_card_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // A swipe and the reader's Enter: the panel hides.
    swipe_app::type(panel->edit(), swipe_app::kTrack);
    EXPECT_FALSE(swipe_app::swipe_on_screen_map());
    swipe_app::enter(panel->edit());
    EXPECT_FALSE(panel->isVisible());
    stage = 2;
    ASSERT_TRUE(process_until([&] { return stage.load() == 3; }));
    EXPECT_TRUE(panel->isVisible());
    testing::save_screenshot(*panel, "swipe_panel_in_program");
    testing::click(panel->button(1293));
    stage = 4;
    ASSERT_TRUE(process_until([&] { return stage.load() == 5; }));
    swipe_app::type(panel->edit(), "%B5500000000000004^ROE/ANN^2901?");
    swipe_app::enter(panel->edit());
    stage = 6;
    ASSERT_TRUE(process_until([&] { return stage.load() == 7; }));
    EXPECT_FALSE(panel->isVisible());
    // After Manual Entry the engine takes no text: only the answers count.
    ASSERT_EQ(answers.size(), 4u);
    using A = swipe_app::Answer;
    EXPECT_EQ(answers[0], (A{1, ""}));
    EXPECT_EQ(answers[1], (A{1, swipe_app::kTrack}));
    EXPECT_EQ(answers[2].result, 0xFFFF);
    EXPECT_EQ(answers[3].result, 0xFFFF);
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
}

}  // namespace
}  // namespace pos::shell
