// A message box of the window side while the operator types: digits typed at the box go on to
// the key screen's queue (an operator's number typed while the program load asks to acknowledge
// its printer); the keys that answer the box still answer it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "terminal/shell/window/message_box.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::key;
using testing::QtDispatcherTest;

class MessageBoxTypeAheadTest : public QtDispatcherTest {
  protected:
    // The real box, answered by keys typed at its focused button.
    MessageBoxTypeAheadTest() { set_message_box_answerer({}); }

    // Types the keys at the box once it shows, then answers it with `answer`.
    void type_at_box(std::vector<std::pair<int, QString>> keys, int answer) {
        QTimer::singleShot(0, [keys, answer] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            QWidget* at = box->focusWidget() ? box->focusWidget() : box;
            for (const auto& [k, text] : keys) key(at, k, Qt::NoModifier, text);
            key(at, answer);
        });
    }
};

TEST_F(MessageBoxTypeAheadTest, DigitsTypedAtABoxReachTheKeyQueueAndEnterStillAnswersIt) {
    type_at_box({{Qt::Key_1, "1"}, {Qt::Key_0, "0"}, {Qt::Key_0, "0"}, {Qt::Key_1, "1"}}, Qt::Key_Return);
    EXPECT_EQ(window.message_box("Printer Not Ready !!", MessageBoxStyle::kOk), 1);
    EXPECT_EQ(queued(), (std::vector<std::uint8_t>{'1', '0', '0', '1'}));
}

TEST_F(MessageBoxTypeAheadTest, OtherKeysStayTheBoxs) {
    // Escape answers a question with Cancel; a letter goes nowhere.
    type_at_box({{Qt::Key_A, "a"}, {Qt::Key_7, "7"}}, Qt::Key_Escape);
    EXPECT_EQ(window.message_box("Exit Program?", MessageBoxStyle::kOkCancel), 2);
    EXPECT_EQ(queued(), (std::vector<std::uint8_t>{'7'}));
}

}  // namespace
}  // namespace pos::shell
