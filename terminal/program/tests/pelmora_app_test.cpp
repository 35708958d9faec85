// The program put together as main puts it together, on Qt's offscreen platform, against a
// loopback host playing the terminal server.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/single_instance.h"
#include "platform/socket.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/temp_site.h"
#include "common/ui/close_on_signal.h"
#include "terminal/program/engine_seam.h"
#include "terminal/program/tests/app_on_loopback_site.h"
#include "terminal/shell/window/sign_on_dlg.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/panel_record_builder.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::process_until;

class PelmoraAppTest : public testing::AppOnLoopbackSite {};

TEST_F(PelmoraAppTest, TheTitleComesAboutTwoSecondsAfterTheStart) {
    EngineNotBuilt engine;
    AppParts p = parts([&engine](EngineBridge& b, RecordTable& t) { engine.run(b, t); });
    p.before_close = [&engine] { engine.wake(); };
    CPelmoraApp app(std::move(p));
    QElapsedTimer since_start;
    since_start.start();
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    EXPECT_TRUE(app.frame().isVisible());
    EXPECT_TRUE(app.frame().isFullScreen());
    EXPECT_NE(app.frame().windowTitle(), QStringLiteral("PELMORA"));
    EXPECT_EQ(app.shell().bridge(), nullptr);
    ASSERT_TRUE(process_until([&] { return app.frame().windowTitle() == QStringLiteral("PELMORA"); }));
    EXPECT_GE(since_start.elapsed(), 1900);
    EXPECT_NE(app.shell().bridge(), nullptr);
    ASSERT_TRUE(process_until([&] { return engine.started(); }));
    // The key view's timer 1 runs from now, 5 s first.
    bool order_queue_timer = false;
    for (const auto& [id, ms] : app.loop().running_timers()) order_queue_timer |= ms == 5000;
    EXPECT_TRUE(order_queue_timer);
    // The main window's close wakes the engine's stand-in and ends the program.
    app.frame().close();
    EXPECT_TRUE(app.closed());
    EXPECT_FALSE(app.frame().isVisible());
    EXPECT_EQ(app.Run(), 0);
}

// SIGTERM, as main wires it, closes the program in order: the engine, waiting for a key that
// never comes, woken and ended, the link closed, the lock given back, the event loop left with 0.
TEST_F(PelmoraAppTest, SigtermClosesInOrderAsTheWindowsCloseDoes) {
    std::atomic<bool> waiting{false};
    std::atomic<bool> aborted{false};
    CPelmoraApp app(parts([&](EngineBridge& b, RecordTable&) {
        waiting = true;
        try {
            for (;;) b.bios_request(REQ_GET_INPUT_BYTE, 0, 0);
        } catch (const engine_abort&) {
            aborted = true;
            throw;
        }
    }));
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    CloseOnSignal on_signal([&app] { app.Close(); });
    ASSERT_TRUE(on_signal.installed());
    ASSERT_TRUE(process_until([&] { return waiting.load(); }));
    platform::TcpSocket link;
    ASSERT_TRUE(host.accept(&link));
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
    EXPECT_TRUE(aborted);
    EXPECT_EQ(app.shell().bridge(), nullptr);
    EXPECT_EQ(app.shell().doc().main_link(), nullptr);
    EXPECT_FALSE(platform::SingleInstance::is_held("OnlyOnePELMORA"));
    EXPECT_EQ(app.Run(), 0);
    // The terminal server sees the link end.
    char b;
    bool readable = false;
    link.wait(&readable, nullptr, 10000);
    EXPECT_TRUE(readable);
    EXPECT_EQ(link.recv(&b, 1), 0);
}

// A stop that comes while a dialog the engine asked for is open (the sign-on dialog, where a
// terminal waits most of the day) ends the dialog and stops the engine; the program closes once
// the dialog's request is over, not under it.
TEST_F(PelmoraAppTest, ACloseWhileTheEnginesDialogIsOpenEndsTheDialogThenCloses) {
    std::atomic<int> asked{0};
    std::atomic<bool> aborted{false};
    CPelmoraApp app(parts([&](EngineBridge& b, RecordTable&) {
        try {
            for (;;) {
                b.bios_request(REQ_SIGN_ON_DIALOG, 0, 0);
                ++asked;
            }
        } catch (const engine_abort&) {
            aborted = true;
            throw;
        }
    }));
    testing::DialogDriver dialogs;
    bool closed_under_the_dialog = false;
    dialogs.when<QDialog>("CSignOnDlg", [&](QDialog& d) {
        app.Close();
        closed_under_the_dialog = app.closed();
        // The close ended the dialog.
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
    EXPECT_FALSE(closed_under_the_dialog);
    EXPECT_TRUE(aborted);
    // The engine was stopped waiting for the dialog's answer: it asked no more.
    EXPECT_EQ(asked.load(), 0);
    EXPECT_EQ(dialogs.seen, std::vector<std::string>{"CSignOnDlg"});
    EXPECT_EQ(app.shell().bridge(), nullptr);
    EXPECT_FALSE(platform::SingleInstance::is_held("OnlyOnePELMORA"));
}

TEST_F(PelmoraAppTest, ASecondCopySaysAlreadyRunningAndEnds) {
    EngineNotBuilt engine;
    AppParts p = parts([&engine](EngineBridge& b, RecordTable& t) { engine.run(b, t); });
    p.before_close = [&engine] { engine.wake(); };
    CPelmoraApp first(std::move(p));
    ASSERT_TRUE(first.InitInstance("127.0.0.1 4"));
    {
        CPelmoraApp second(parts(nullptr));
        EXPECT_FALSE(second.InitInstance("127.0.0.1 5"));
        EXPECT_FALSE(second.frame().isVisible());
    }
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), "PELMORA is already Running");
    EXPECT_FALSE(first.closed());
    EXPECT_TRUE(first.frame().isVisible());
    first.Close();
    EXPECT_TRUE(first.closed());
}

// An engine of the test's own, on the engine thread: its requests reach the windows through
// the bridge and Qt's event loop, and a touch on the key screen reaches it through request 1.
TEST_F(PelmoraAppTest, TheEnginesRequestsReachTheWindowsAndTouchesReachTheEngine) {
    std::atomic<bool> filled{false};
    std::atomic<int> key{0};
    CPelmoraApp app(parts([&](EngineBridge& b, RecordTable&) {
        auto text = [&b](RequestCode code, std::string_view t) {
            b.put_bridge_text(t.data(), t.size());
            b.bios_request(code, 0, 0);
        };
        text(REQ_TOP_FIELD_TEXT_3, "ENTER Item or Function");
        text(REQ_LIST_ADD_LINE, " 1 CHEESEBURGER       8.50");
        std::vector<std::uint8_t> records(12 * 11, ' ');
        for (int k = 0; k < 12; ++k) records[static_cast<std::size_t>(k) * 11] = static_cast<std::uint8_t>(0x60 + k);
        records[5 * 11] = 0x41;
        std::memcpy(&records[5 * 11 + 1], "RECALL", 6);
        b.put_bridge_text(records.data(), records.size());
        b.bios_request(REQ_LOAD_PROGRAM_KEYS, 0, 0);
        filled = true;
        std::uint16_t k;
        while ((k = b.bios_request(REQ_GET_INPUT_BYTE, 0, 0)) == 0xFF) {
        }
        key = k;
    }));
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(process_until([&] { return filled.load(); }));
    EXPECT_EQ(app.frame().top_view().fields().text(3), "ENTER Item or Function");
    EXPECT_EQ(app.frame().list_view().ReadLine(0), " 1 CHEESEBURGER       8.50");
    CColorButton2* v6 = app.frame().key_view().key(1021);
    EXPECT_EQ(v6->text(), QStringLiteral("RECALL"));
    testing::click(v6);
    // The engine returns with the key, and the program closes after it.
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
    EXPECT_EQ(key, 0x41);
}

// The engine's panels in the program: the preset grid and the numeric keypad created and filled
// by the engine's requests at its start, a touch on a preset key and a keypad key read back by
// the engine with request 1.
TEST_F(PelmoraAppTest, TheEnginesPanelsTakeTouchesForTheEngine) {
    std::atomic<bool> ready{false};
    std::vector<std::uint16_t> keys;
    CPelmoraApp app(parts([&](EngineBridge& b, RecordTable&) {
        b.bios_request(REQ_PRESET_PANEL_CREATE, 0, 0);
        testing::PresetRecordBuilder grid;
        grid.set(1, 3, "CHICKEN ").code(13, 0xF2);
        b.put_bridge_text(grid.bytes().data(), grid.bytes().size());
        b.bios_request(REQ_LOAD_PRESET_BUTTONS, 0, 0);
        b.bios_request(REQ_PRESET_PANEL_SHOW, 0, 0);
        b.bios_request(REQ_KEYPAD_CREATE, 0, 0);
        b.put_bridge_text("ENTER Quantity", 14);
        b.bios_request(REQ_KEYPAD_SET_MODE, 3, 0);
        ready = true;
        while (keys.size() < 2) {
            const std::uint16_t k = b.bios_request(REQ_GET_INPUT_BYTE, 0, 0);
            if (k != 0xFF) keys.push_back(k);
        }
    }));
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(process_until([&] { return ready.load(); }));
    CButtonGridDlg* grid = app.window().panels().grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->button(1, 3)->text(), QStringLiteral("CHICKEN "));
    testing::click(grid->button(1, 3));
    CKeypadDlg* keypad = app.window().panels().keypad();
    ASSERT_NE(keypad, nullptr);
    EXPECT_EQ(keypad->prompt(), "ENTER Quantity");
    testing::click(keypad->key(1044));
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
    EXPECT_EQ(keys, (std::vector<std::uint16_t>{0xF2, '3'}));
}

// Every panel of the key screen as the engine drives it in the program: one table of requests
// with the results the engine gets back over the bridge, then a touch on each button panel and
// pad read back by the engine with request 1. The terminal dialogs' panels are not built in the
// program yet: their create answers 0 and the swipe panel reads as cancelled.
TEST_F(PelmoraAppTest, TheKeyScreensPanelsAnswerTheEngineAndTheirTouchesReachIt) {
    struct Step {
        RequestCode code;
        std::uint16_t count;
        std::vector<std::uint8_t> buffer;
        std::uint16_t result;
        std::optional<std::string> text_back;  // what the buffer holds after it, where it matters
    };
    auto text = [](std::string_view t) { return std::vector<std::uint8_t>(t.begin(), t.end()); };
    // Black captions on white keys; codes by panel and unit.
    const testing::ColourBytes black{0, 0, 0, 0};
    const testing::ColourBytes white{0xFF, 0xFF, 0xFF, 0};
    auto sale = testing::sale_record();
    for (int u = 0; u < 6; ++u) sale.code(u, static_cast<std::uint8_t>(0xA0 + u)).colours(u, black, white);
    sale.caption(0, "SUBTOTAL");
    auto edits = testing::edits_record();
    for (int u = 0; u < 12; ++u) edits.code(u, static_cast<std::uint8_t>(0xB0 + u)).colours(u, black, white);
    edits.caption(7, "VOID LINE");
    auto action = testing::action_record();
    for (int u = 0; u < 4; ++u) action.code(u, static_cast<std::uint8_t>(0xC0 + u)).colours(u, black, white);
    action.caption(3, "NO SALE");
    testing::PresetRecordBuilder grid;
    grid.set(0, 0, "BURGER  ").set(0, 1, "BURGER  ").colours(0, 0, black, white).code(0, 0x90);
    const std::vector<Step> steps = {
        {REQ_PRESET_PANEL_CREATE, 0, {}, 0, {}},
        {REQ_LOAD_PRESET_BUTTONS, 0, grid.bytes(), 0, {}},
        {REQ_PRESET_PANEL_SHOW, 0, {}, 0, {}},
        {REQ_SALE_PANEL_CREATE, 0, {}, 0, {}},
        {REQ_SALE_PANEL_LOAD, 0, sale.bytes(), 0, {}},
        {REQ_SALE_PANEL_SHOW, 0, {}, 0, {}},
        {REQ_EDITS_PANEL_CREATE, 0, {}, 0, {}},
        {REQ_LOAD_EDITS_BUTTONS, 0, edits.bytes(), 0, {}},
        {REQ_EDITS_PANEL_SHOW, 0, {}, 0, {}},
        {REQ_ACTIVE_PANEL_CREATE, 0, {}, 0, {}},
        {REQ_ACTIVE_PANEL_LOAD, 0, action.bytes(), 0, {}},
        {REQ_ACTIVE_PANEL_SHOW, 0, {}, 0, {}},
        {REQ_KEYBOARD_CREATE, 0, {}, 0, {}},
        {REQ_KEYPAD_CREATE, 0, {}, 1, {}},
        {REQ_KEYPAD_SET_MODE, 6, text("ENTER Amount"), 0, {}},
        {REQ_CUSTOMER_DISPLAY_OPEN, 0, text("WELCOME"), 0, {}},
        {REQ_GET_PROMPT_TEXT, 0, text("OLD"), 0, std::string()},
        {REQ_GET_PROMPT_TEXT, 895, {}, 0, "ENTER Quantity" + std::string(26, ' ')},
        {REQ_LOGO_OPEN, 0, {}, 0, {}},
        {REQ_LOGO_TEXT, 0, text("12:00"), 0, {}},
        {REQ_INVENTORY_PANEL_CREATE, 0, {}, 0, {}},
        {REQ_SWIPE_PANEL_READ, 0, text("OLD"), 0xFFFF, std::string()},
    };
    std::atomic<bool> ready{false};
    std::vector<std::uint16_t> results;
    std::vector<std::string> texts;
    std::vector<std::uint16_t> keys;
    CPelmoraApp app(parts([&](EngineBridge& b, RecordTable&) {
        for (const Step& s : steps) {
            if (!s.buffer.empty()) b.put_bridge_text(s.buffer.data(), s.buffer.size());
            results.push_back(b.bios_request(s.code, s.count, 0));
            char back[64] = {};
            b.get_bridge_text(back, sizeof back - 1);
            texts.emplace_back(back);
        }
        ready = true;
        while (keys.size() < 6) {
            const std::uint16_t k = b.bios_request(REQ_GET_INPUT_BYTE, 0, 0);
            if (k != 0xFF) keys.push_back(k);
        }
    }));
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(process_until([&] { return ready.load(); }));
    ASSERT_EQ(results.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(results[i], steps[i].result) << "request " << steps[i].code;
        if (steps[i].text_back) {
            EXPECT_EQ(texts[i], *steps[i].text_back) << "request " << steps[i].code;
        }
    }
    KeyScreenPanels& panels = app.window().panels();
    ASSERT_TRUE(panels.sale() && panels.edits() && panels.action() && panels.keyboard() && panels.keypad());
    EXPECT_EQ(panels.grid()->button(0, 0)->geometry(),
              panels.grid()->button(0, 0)->geometry().united(panels.grid()->button(0, 1)->geometry()));
    EXPECT_FALSE(panels.grid()->button(0, 1)->isVisible());
    EXPECT_EQ(panels.edits()->button(2, 1)->text(), QStringLiteral("VOID LINE "));
    EXPECT_EQ(panels.keypad()->prompt(), "ENTER Amount");
    ASSERT_NE(panels.message_banner(), nullptr);
    EXPECT_EQ(panels.message_banner()->text_control()->GetCaption(), "WELCOME");
    ASSERT_NE(panels.picture_banner(), nullptr);
    EXPECT_EQ(panels.picture_banner()->caption()->GetCaption(), "12:00");
    testing::save_screenshot(app.frame(), "program_picture_banner");
    // Its Hide key uncovers the panels.
    testing::click(panels.picture_banner()->hide_key());
    EXPECT_FALSE(panels.picture_banner()->isVisible());
    testing::save_screenshot(app.frame(), "program_key_screen_panels");
    testing::click(panels.sale()->button(0, 2));  // row 0: unit 0 whichever button
    testing::click(panels.edits()->button(2, 1));
    testing::click(panels.action()->button(0, 3));
    testing::click(panels.keyboard()->key(1060));
    testing::click(panels.keypad()->key(pad_id::kDoubleZero));
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
    EXPECT_EQ(keys, (std::vector<std::uint16_t>{0xA0, 0xB7, 0xC3, 'Q', '0', '0'}));
}

TEST_F(PelmoraAppTest, TheEnginesDialogsRunOverTheProgramsWindowsAndTheTerminalDialogsItIsGiven) {
    // An earlier test's program asked Qt's event loop to end as it closed, and no loop ran to
    // take it: until one does, every loop (a modal dialog's too) ends at once.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    testing::ScriptedTerminalDialogs dialogs;
    dialogs.on_report_date = [](ReportDateFields& f) {
        f.hour = "2";
        return true;
    };
    testing::DialogDriver driver;
    driver.when<CSignOnDlg>("CSignOnDlg", [](CSignOnDlg& d) { testing::click(d.row_button(0)); });
    std::atomic<bool> done{false};
    std::string date;
    std::string answer;
    AppParts p = parts([&](EngineBridge& b, RecordTable&) {
        std::vector<std::uint8_t> list(200, ' ');
        std::memcpy(list.data(), "0042ANNA", 8);
        b.put_bridge_text(list.data(), list.size());
        b.bios_request(REQ_SET_SIGN_ON_LIST, 0, 0);
        b.bios_request(REQ_SIGN_ON_DIALOG, 0, 0);
        b.bios_request(REQ_GET_SIGN_ON_RESULT, 0, 0);
        char text[101] = {};
        b.get_bridge_text(text, 100);
        answer = text;
        b.put_bridge_text("070420051315", 12);
        b.bios_request(REQ_DATE_TIME_DIALOG, 0, 0);
        std::memset(text, 0, sizeof text);
        b.get_bridge_text(text, 12);
        date = text;
        done = true;
    });
    p.dialogs = [&dialogs](QtWindowSide&) { return &dialogs; };
    CPelmoraApp app(std::move(p));
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(process_until([&] { return done.load(); }));
    EXPECT_EQ(driver.seen, std::vector<std::string>{"CSignOnDlg"});
    EXPECT_EQ(answer, "0042");
    EXPECT_EQ(dialogs.calls, std::vector<std::string>{"report_date"});
    EXPECT_EQ(date, "070420051415");
    // The engine has returned: the program closes.
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
}

}  // namespace
}  // namespace pos::shell
