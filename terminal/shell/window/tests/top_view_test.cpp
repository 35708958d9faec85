// The top view as the engine fills it: requests 2 to 5 add a character, 12 to 15 a text.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::QtDispatcherTest;

class TopViewTest : public QtDispatcherTest {
  protected:
    CTopView& top() { return window.frame().top_view(); }
    std::string shown(int field) { return top().control(field)->GetCaption(); }
};

TEST_F(TopViewTest, FieldsKeepTheirLastThirtyOrFiftyCharacters) {
    run(REQ_TOP_FIELD_TEXT_1, 0, 0, std::string(29, 'a'));
    run(REQ_TOP_FIELD_TEXT_1, 0, 0, "ABC");
    EXPECT_EQ(shown(1), std::string(27, 'a') + "ABC");
    const std::string fifty_five = std::string(5, 'x') + std::string(50, 'L');
    run(REQ_TOP_FIELD_TEXT_2, 0, 0, fifty_five);
    EXPECT_EQ(shown(2), std::string(50, 'L'));
    run(REQ_TOP_FIELD_TEXT_3, 0, 0, "ENTER Quantity");
    run(REQ_TOP_FIELD_TEXT_4, 0, 0, std::string(60, '4'));
    EXPECT_EQ(shown(4), std::string(50, '4'));
    // Characters scroll in one by one; a 0 byte adds nothing.
    run(REQ_TOP_FIELD_CHAR_3, '5');
    run(REQ_TOP_FIELD_CHAR_3, 0);
    EXPECT_EQ(shown(3), "ENTER Quantity5");
    for (int f = 1; f <= 4; ++f) {
        EXPECT_EQ(top().control(f)->text_colour(), 0xFFFFFFu);
        EXPECT_EQ(top().control(f)->face_colour(), 0xFF0000u);
    }
}

// While a scanned code is being typed the prompt field is left as it is.
TEST_F(TopViewTest, PromptTextWaitsWhileAScannedCodeIsTyped) {
    run(REQ_TOP_FIELD_TEXT_3, 0, 0, "PROMPT");
    doc.PutKey(0x11);
    run(REQ_TOP_FIELD_TEXT_3, 0, 0, "ECHO");
    EXPECT_EQ(shown(3), "PROMPT");
}

// A field's new text is painted by the paint that the window thread asks for before it waits on
// a host link, not only once the event loop comes round again after the wait.
TEST_F(TopViewTest, ATextShownBeforeAHostWaitIsPaintedBeforeIt) {
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    QCoreApplication::processEvents();
    top().control(1)->installEventFilter(&counter);
    run(REQ_TOP_FIELD_TEXT_1, 0, 0, "Sending In Process");
    EXPECT_EQ(counter.paints, 0);
    window.paint_pending();
    EXPECT_GE(counter.paints, 1);
    top().control(1)->removeEventFilter(&counter);
}

TEST_F(TopViewTest, FieldsOnTheFormAndTheRowsHeight) {
    // Field 1 at 1, 0, 167 x 28 units; field 4 at 172, 28, 226 x 18.
    EXPECT_EQ(top().control(1)->geometry(), QRect(2, 0, 334, 53));
    EXPECT_EQ(top().control(4)->geometry(), QRect(344, 53, 452, 33));
    EXPECT_EQ(top().layout_rect().height(), 88);
    run(REQ_TOP_FIELD_TEXT_1, 0, 0, "ORDER 1234 SENT");
    run(REQ_TOP_FIELD_TEXT_2, 0, 0, "TOTAL            12.50");
    run(REQ_TOP_FIELD_TEXT_3, 0, 0, "ENTER Quantity");
    run(REQ_TOP_FIELD_TEXT_4, 0, 0, "Server 12   Table 4   Guests 2");
    testing::save_screenshot(top(), "top_view");
}

}  // namespace
}  // namespace pos::shell
