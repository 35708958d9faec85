// The key screen as the engine and the operator reach it: request 50 loads the programmable
// keys, request 9 opens the scanner's sequence, keys and touches go through the document's input
// queue.
#include <gtest/gtest.h>

#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::click;
using testing::key;
using testing::QtDispatcherTest;

// Twelve programmable-key records: key code (1) and caption (10).
std::vector<std::uint8_t> program_keys(std::uint8_t sixth_code, const char* sixth_caption) {
    std::vector<std::uint8_t> records;
    for (int k = 1; k <= 12; ++k) {
        char caption[11];
        std::snprintf(caption, sizeof caption, "%-10s", k == 6 ? sixth_caption : ("KEY " + std::to_string(k)).c_str());
        records.push_back(k == 6 ? sixth_code : static_cast<std::uint8_t>(0x60 + k));
        records.insert(records.end(), caption, caption + 10);
    }
    return records;
}

class KeyScreenViewTest : public QtDispatcherTest {
  protected:
    CButtonView& view() { return window.frame().key_view(); }
    CColorButton2* v6() { return view().key(1021); }
};

TEST_F(KeyScreenViewTest, ProgrammableKeysQueueTheCodeOfTheirRecord) {
    run_bytes(REQ_LOAD_PROGRAM_KEYS, program_keys(0x41, "RECALL"));
    click(v6());
    EXPECT_EQ(queued(), (std::vector<std::uint8_t>{0x41}));
    EXPECT_EQ(v6()->text(), QStringLiteral("RECALL"));
    // V1 is key 1: the first record's code.
    click(view().key(1014));
    EXPECT_EQ(queued(), (std::vector<std::uint8_t>{0x41, 0x61}));
    // A record with 0xFF makes the key do nothing.
    doc.input().clear();
    run_bytes(REQ_LOAD_PROGRAM_KEYS, program_keys(0xFF, "NOTHING"));
    click(v6());
    EXPECT_TRUE(queued().empty());
}

TEST_F(KeyScreenViewTest, ArrowCaptionsShowTheirPictureAndNoText) {
    run_bytes(REQ_LOAD_PROGRAM_KEYS, program_keys(0x41, "Up Arrow"));
    EXPECT_EQ(v6()->icon_id(), key_icon::kUpArrow);
    EXPECT_TRUE(v6()->text().isEmpty());
    run_bytes(REQ_LOAD_PROGRAM_KEYS, program_keys(0x41, "   "));
    EXPECT_EQ(v6()->icon_id(), 0);
    EXPECT_FALSE(v6()->has_picture());
    EXPECT_TRUE(v6()->text().isEmpty());
}

// A scanner on the keyboard types Ctrl+V, the code and Enter: taken only while request 9 has
// set the accept flag, which clears itself at the Enter.
TEST_F(KeyScreenViewTest, ScannedCodesOnlyWhileTheAcceptFlagIsSet) {
    auto scan = [this](const QString& digits) {
        key(&view(), Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        for (QChar d : digits) key(&view(), Qt::Key_0 + (d.unicode() - '0'), Qt::NoModifier, QString(d));
        key(&view(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    };
    scan(QStringLiteral("12"));
    EXPECT_TRUE(queued().empty());
    run(REQ_SET_COM_DEVICE_ENABLE, 0, 1);
    EXPECT_TRUE(doc.input().accept());
    scan(QStringLiteral("305"));
    EXPECT_EQ(queued(), (std::vector<std::uint8_t>{0x11, '3', '0', '5', 0x0D}));
    EXPECT_FALSE(doc.input().accept());
    doc.input().clear();
    scan(QStringLiteral("4"));
    EXPECT_TRUE(queued().empty());
    // Without a sequence, digits and Enter are keys of their own.
    key(&view(), Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    key(&view(), Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"));
    EXPECT_EQ(queued(), (std::vector<std::uint8_t>{'7', 0x0D}));
}

TEST_F(KeyScreenViewTest, KeyboardKeysThroughTheTable) {
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        std::vector<std::uint8_t> want;
    } cases[] = {
        {"Shift and the slash key", Qt::Key_Question, Qt::ShiftModifier, QStringLiteral("?"), {'='}},
        {"Shift+2", Qt::Key_At, Qt::ShiftModifier, QStringLiteral("@"), {'@'}},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), {}},
        {"Ctrl+T", Qt::Key_T, Qt::ControlModifier, QStringLiteral("\x14"), {}},
        {"'t' typed without its key", Qt::Key_unknown, Qt::NoModifier, QStringLiteral("t"), {}},
        {"the T key", Qt::Key_T, Qt::NoModifier, QStringLiteral("t"), {'T'}},
        {"numeric pad 4", Qt::Key_4, Qt::KeypadModifier, QStringLiteral("4"), {'4'}},
        {"numeric pad point", Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."), {0x0D}},
        {"point", Qt::Key_Period, Qt::NoModifier, QStringLiteral("."), {'.'}},
        {"percent", Qt::Key_Percent, Qt::ShiftModifier, QStringLiteral("%"), {'%'}},
        {"Left arrow", Qt::Key_Left, Qt::NoModifier, QString(), {0x15}},
        {"Space", Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), {' '}},
        {"a letter", Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), {}},
    };
    view().setFocus();
    for (const auto& c : cases) {
        doc.input().clear();
        key(&view(), c.key, c.mods, c.text);
        EXPECT_EQ(queued(), c.want) << c.what;
    }
}

TEST_F(KeyScreenViewTest, TouchesOfTheFixedKeys) {
    // "00" (a hidden key the form keeps) queues two '0'.
    view().Press(1012);
    EXPECT_EQ(queued(), (std::vector<std::uint8_t>{'0', '0'}));
    doc.input().clear();
    // A quick second touch on "@" is a second press.
    CColorButton2* at = view().key(key_id::kAt);
    const QPoint c = at->rect().center();
    testing::mouse(at, QEvent::MouseButtonPress, c);
    testing::mouse(at, QEvent::MouseButtonRelease, c);
    testing::mouse(at, QEvent::MouseButtonDblClick, c);
    testing::mouse(at, QEvent::MouseButtonRelease, c);
    EXPECT_EQ(queued(), (std::vector<std::uint8_t>{'@', '@'}));
    // ENTER queues CR and enables the programmable keys again.
    view().EnableProgramKeys(false);
    EXPECT_FALSE(v6()->isEnabled());
    doc.input().clear();
    click(view().key(key_id::kEnter));
    EXPECT_EQ(queued(), (std::vector<std::uint8_t>{0x0D}));
    EXPECT_TRUE(v6()->isEnabled());
    EXPECT_EQ(view().key(key_id::kEnter)->text(), QStringLiteral("Enter"));
}

TEST_F(KeyScreenViewTest, KeysPlacedFromTheFormByTheScreen) {
    // V1 at 2, 2, 47 x 27 units: 4, 4 to 98, 54 at 800 x 600.
    EXPECT_EQ(view().key(1014)->geometry(), QRect(4, 4, 94, 50));
    EXPECT_EQ(view().key(key_id::kEnter)->geometry(), QRect(596, 105, 94, 56));
    // At 1024 x 768 each coordinate is first multiplied by 1.28.
    CButtonView large(ScreenSize{1024, 768}, [](std::uint8_t) {});
    EXPECT_EQ(large.key(1014)->geometry(), QRect(5, 5, 120, 64));  // 5, 5 to 125, 69
    EXPECT_EQ(large.layout_rect(), (PixelRect{0, 0, 1016, 195}));
    // The card reader starts offline: the device window is not built.
    PosDeviceNotBuilt devices;
    large.OnInitialUpdate(devices);
    EXPECT_FALSE(large.card_reader_online());
    EXPECT_EQ(devices.calls, (std::vector<std::string>{"PosInitialize"}));
}

}  // namespace
}  // namespace pos::shell
