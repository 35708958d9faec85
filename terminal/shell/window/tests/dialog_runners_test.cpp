// The key view's dialog runners through the engine's requests: the date and time dialog, the
// transfer selection, the manager's menu with its editors, and the terminal dialogs' answers.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "terminal/shell/document/manager_functions.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/function_control_dlg.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/panel_record_builder.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::DialogDriver;
using testing::ScriptedTerminalDialogs;

class DialogRunnersTest : public testing::QtDispatcherTest {
  protected:
    // The window gets only a pointer to dialogs. It belongs to the base class and outlives this
    // class's members, so the destructor takes the pointer out before dialogs is destroyed.
    DialogRunnersTest() { window.set_terminal_dialogs(&dialogs); }
    ~DialogRunnersTest() override { window.set_terminal_dialogs(nullptr); }

    ScriptedTerminalDialogs dialogs;
    DialogDriver driver;
};

// The buffer is month, day, four-digit year, hour and minute: "070420051315" is 4 July 2005,
// 13:15. The dialog gets the hour modulo 12 and the minute as two separate digits, so 13:15
// becomes "1", "PM", "1", "5". Noon and midnight both become hour "0" and differ only in PM and
// AM. On the way back PM adds 12, which turns 0 PM into 12 again.
TEST_F(DialogRunnersTest,
       TheDateDialogGetsTwelveHourFieldsAndConfirmedUnchangedGivesTheSameTwelveCharacters) {
    struct Case {
        const char* text;
        ReportDateFields given;
    };
    const Case cases[] = {
        {"070420051315", {7, 4, 2005, "1", "PM", "1", "5"}},
        {"070420050015", {7, 4, 2005, "0", "AM", "1", "5"}},
        {"070420051215", {7, 4, 2005, "0", "PM", "1", "5"}},
    };
    // Confirms without touching a field, so any difference in the buffer would come from the
    // conversion there and back.
    dialogs.on_report_date = [](ReportDateFields&) { return true; };
    for (const auto& c : cases) {
        const PostedRequest r = run(REQ_DATE_TIME_DIALOG, 0, 0, c.text);
        ASSERT_TRUE(dialogs.date_given) << c.text;
        EXPECT_EQ(*dialogs.date_given, c.given) << c.text;
        EXPECT_EQ(text_of(r), c.text);
        EXPECT_EQ(r.result, 0);
    }
}

TEST_F(DialogRunnersTest, TheDateDialogsChangeComesBackAndAPmHourOfTwelveOrACancelLeavesTheBuffer) {
    struct Case {
        const char* what;
        std::function<bool(ReportDateFields&)> operator_does;
        const char* buffer;
    };
    // PM adds 12 to the hour: 11 becomes 23, and with the digits 5 and 9 the time is 2359. AM 0
    // becomes 00 and keeps the minutes 15. PM 12 would give 24, which is no hour, so the buffer
    // keeps its old text although the dialog was confirmed. On Cancel the changed hour is dropped.
    const Case cases[] = {
        {"PM 11:59 on 31 December",
         [](ReportDateFields& f) {
             f.month = 12;
             f.day = 31;
             f.hour = "11";
             f.minute1 = "5";
             f.minute2 = "9";
             return true;
         },
         "123120052359"},
        {"AM 0",
         [](ReportDateFields& f) {
             f.am_pm = "AM";
             f.hour = "0";
             return true;
         },
         "070420050015"},
        {"PM 12",
         [](ReportDateFields& f) {
             f.hour = "12";
             return true;
         },
         "070420051315"},
        {"Cancel",
         [](ReportDateFields& f) {
             f.hour = "3";
             return false;
         },
         "070420051315"},
    };
    for (const auto& c : cases) {
        dialogs.on_report_date = c.operator_does;
        const PostedRequest r = run(REQ_DATE_TIME_DIALOG, 0, 0, "070420051315");
        EXPECT_EQ(text_of(r), c.buffer) << c.what;
    }
}

// The operator's choice reaches the engine as three bytes in the input queue, so the test looks
// there and not at the request's result.
TEST_F(DialogRunnersTest, TransferAnswerThreeQueuesTwoFiftySevenFiftyThree) {
    dialogs.answer = 3;
    run(REQ_TRANSFER_DIALOG);
    EXPECT_EQ(dialogs.calls, std::vector<std::string>{"transfer"});
    EXPECT_EQ(queued(), (std::vector<std::uint8_t>{2, 57, 53}));
    // Request 417 has nothing left to close.
    EXPECT_EQ(run(REQ_TRANSFER_DIALOG_CLOSE).result, 0);
    EXPECT_FALSE(trace.contains("close_transfer_dialog"));
}

// The operator touches the function button `id` on the manager's menu.
void choose(DialogDriver& driver, int id, bool screenshot = false) {
    // Only registers what to do when the menu appears, so it has to be called before the request
    // that opens the menu; that request returns after the menu has closed. The id and the flag are
    // captured by value because the handler runs after choose has returned.
    driver.when<CFunctionControlDlg>("CFunctionControlDlg", [id, screenshot](CFunctionControlDlg& d) {
        if (screenshot) testing::save_screenshot(d, "function_control_dialog");
        // An id of 0 stands for leaving the menu with Escape, which the test below expects as
        // answer 0.
        if (id != 0) {
            testing::click(d.button(id));
        } else {
            testing::key(&d, Qt::Key_Escape);
        }
    });
}

TEST_F(DialogRunnersTest, TheManagerEditorsAreForLevelNineAndTheOthersAreToldSo) {
    struct Case {
        int button;
        std::uint16_t level;
        int answer;
        const char* message;  // the refusal, or none
        const char* editor;   // the editor that runs, or none
    };
    // A refusal changes only what the operator sees: button 1324 answers 3 at level 8 with the
    // message and at level 9 with the editor. Button 1322 has neither message nor editor at level
    // 1, and the last case leaves the menu with Escape.
    const Case cases[] = {
        {1324, 8, 3, "Editing PRESETS is a Manager process", nullptr},
        {1324, 9, 3, nullptr, "preset_editor"},
        {1325, 8, 4, "Editing PLUs is a Manager process", nullptr},
        {1325, 9, 4, nullptr, "plu_maintenance 77"},
        {1327, 0, 6, "Editing Employee Rcs is a Manager process", nullptr},
        {1327, 9, 6, nullptr, "employee_editor"},
        {1326, 8, 5, "Editing UPC's is a Manager process", nullptr},
        {1322, 1, 1, nullptr, nullptr},
        {0, 9, 0, nullptr, nullptr},
    };
    std::vector<bool> edit_modes;
    // Records each switch of the grid's edit mode. It refers to the local edit_modes, so it is
    // taken out of the window again at the end of the test.
    window.preset_grid_edit_mode = [&](bool on) { edit_modes.push_back(on); };
    for (const auto& c : cases) {
        dialogs.calls.clear();
        boxes.texts.clear();
        edit_modes.clear();
        choose(driver, c.button, c.button == 1324 && c.level == 9);
        // The level goes in as the request's count. The 77 is the value that the window keeps as
        // manager_value and that the PLU editor is started with.
        const PostedRequest r = run(REQ_MANAGER_FUNCTIONS, c.level, 77);
        EXPECT_EQ(r.result, c.answer) << c.button << "/" << c.level;
        EXPECT_EQ(window.chooser_answer(), c.answer);
        EXPECT_EQ(window.manager_value(), 77);
        EXPECT_EQ(boxes.texts, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.button << "/" << c.level;
        EXPECT_EQ(dialogs.calls, c.editor ? std::vector<std::string>{c.editor} : std::vector<std::string>{})
            << c.button << "/" << c.level;
        // Of the editors, only the preset editor switches the grid, on before it runs and off
        // afterwards. A missing false would leave the grid in edit mode once the menu has closed.
        const std::vector<bool> modes =
            c.editor && c.answer == 3 ? std::vector<bool>{true, false} : std::vector<bool>{};
        EXPECT_EQ(edit_modes, modes);
    }
    window.preset_grid_edit_mode = nullptr;
}

// While the preset editor runs, a touch on the grid is the editor's (row, column), not a key for
// the engine; afterwards the grid sells again.
TEST_F(DialogRunnersTest, ThePresetEditorTakesTheGridsTouchesWhileItRuns) {
    run(REQ_PRESET_PANEL_CREATE);
    testing::PresetRecordBuilder record;
    // The codes are given by a running index with ten to a row: index 12 is row 1, column 2, so a
    // touch on FRIES queues 0x92 when the grid is selling.
    record.set(0, 0, "BURGER  ").set(0, 1, "BURGER  ").set(1, 2, "FRIES   ").code(0, 0x90).code(12, 0x92);
    run_bytes(REQ_LOAD_PRESET_BUTTONS, record.bytes());
    run(REQ_PRESET_PANEL_SHOW);
    CButtonGridDlg* grid = window.panels().grid();
    ASSERT_NE(grid, nullptr);
    auto touch_key = [grid](int row, int column) {
        return testing::touch(grid, grid->button(row, column)->geometry().center());
    };
    // Runs inside the manager request while the scripted editor counts as open. That is the only
    // time the grid is in edit mode, so these touches cannot be made after run has returned.
    dialogs.on_preset_editor = [&] {
        EXPECT_TRUE(grid->edit_mode());
        EXPECT_TRUE(touch_key(1, 2));
        EXPECT_TRUE(touch_key(0, 0));
    };
    choose(driver, 1324);
    EXPECT_EQ(run(REQ_MANAGER_FUNCTIONS, 9, 0).result, 3);
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"preset_editor", "edit_preset_button 1 2",
                                                       "edit_preset_button 0 0"}));
    // The two touches reached the editor as row and column and left no key behind. The same touch
    // on row 1, column 2 after the editor has ended queues its code again, which shows that the
    // mode was switched back.
    EXPECT_TRUE(queued().empty());
    EXPECT_FALSE(grid->edit_mode());
    EXPECT_TRUE(touch_key(1, 2));
    EXPECT_EQ(queued(), std::vector<std::uint8_t>{0x92});
}

// With 4 scripted as the answer, the card help and delivery history requests pass it on as 4,
// while the drive-up and open orders requests answer 1. The remaining requests are checked only by
// the call they make and the arguments it carries.
TEST_F(DialogRunnersTest, TheTerminalDialogsAnswersBecomeTheRequestsResults) {
    dialogs.answer = 4;
    EXPECT_EQ(run(REQ_CARD_HELP_DIALOG).result, 4);
    EXPECT_EQ(run(REQ_DELIVERY_HISTORY_DIALOG, 2, 3, "HISTORY").result, 4);
    EXPECT_EQ(run(REQ_DRIVE_UP_ORDERS_DIALOG, 6).result, 1);
    EXPECT_EQ(run(REQ_OPEN_ORDERS_DIALOG, 12, 0, "SERVER 12").result, 1);
    run(REQ_SPLIT_CHECKS_DIALOG, 2, 0, "SPLIT");
    run(REQ_CREDIT_CARD_DIALOG, 0, 0, "CREDIT REQUEST");
    run(REQ_AGE_VERIFY_DIALOG);
    run(REQ_TABLE_MAP_DIALOG);
    run(REQ_CLOSED_ORDERS_DIALOG);
    EXPECT_EQ(dialogs.calls,
              (std::vector<std::string>{"card_help", "delivery_history HISTORY 2 3", "drive_up_orders 6",
                                        "open_orders SERVER 12 12 1", "split_checks 2 SPLIT",
                                        "card_dialog 546 CREDIT REQUEST", "age_verify", "table_map",
                                        "closed_orders"}));
}

// The engine reads a card dialog's answer from the buffer: a record whose first byte is below 10
// is no answer, so a dialog that did not run must not leave the engine's own record there.
TEST_F(DialogRunnersTest, ACardDialogThatDidNotAnswerLeavesAZeroFirstByte) {
    for (RequestCode code : {REQ_DEBIT_CARD_DIALOG, REQ_CREDIT_CARD_DIALOG, REQ_CHECK_VERIFY_DIALOG}) {
        dialogs.ok = false;
        // The text begins with "1", which is 49 and so not below 10. Left in the buffer, it would
        // pass for an answer, and the first byte has to be zeroed when the dialog did not run.
        PostedRequest r = run(code, 0, 0, "1200 CARD LINE");
        EXPECT_EQ(r.text.bytes()[0], 0) << code;
        dialogs.ok = true;
        r = run(code, 0, 0, "1200 CARD LINE");
        EXPECT_EQ(text_of(r), "1200 CARD LINE") << code;
    }
    // Having no dialogs at all must end the same way as a dialog that failed.
    window.set_terminal_dialogs(nullptr);
    const PostedRequest r = run(REQ_DEBIT_CARD_DIALOG, 0, 0, "1200 CARD LINE");
    EXPECT_EQ(r.text.bytes()[0], 0);
}

// The result is an unsigned 16-bit number, so minus one appears as 65535. The buffer starts as
// "OLD TEXT" and comes back empty unless the result is 1, so neither the engine's old text nor a
// cancelled entry can be taken for a card number. The last case differs from the first only in its
// fourth member, and that alone turns 0 into 65535.
TEST_F(DialogRunnersTest, TheModalSwipeDialogAnswersZeroMinusOneOrOneWithItsEntry) {
    struct Case {
        SwipeCardAnswer swipe;
        std::uint16_t result;
        const char* buffer;
    };
    const Case cases[] = {
        {{false, false, "IGNORED"}, 0, ""},
        {{true, true, "IGNORED"}, 65535, ""},
        {{true, false, "4111"}, 1, "4111"},
        {{false, false, "IGNORED", true}, 65535, ""},
    };
    for (const auto& c : cases) {
        dialogs.swipe = c.swipe;
        const PostedRequest r = run(REQ_SWIPE_CARD_DIALOG, 0, 0, "OLD TEXT");
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(text_of(r), c.buffer);
    }
}

// Takes away the dialogs that the fixture has set. Each request then leaves a trace naming the
// dialog class, the date text comes back as it was sent, and the transfer request queues no keys.
TEST_F(DialogRunnersTest, UntilTheTerminalDialogsAreBuiltEachIsNotAvailableAndChangesNothing) {
    window.set_terminal_dialogs(nullptr);
    const PostedRequest r = run(REQ_DATE_TIME_DIALOG, 0, 0, "070420051315");
    EXPECT_EQ(text_of(r), "070420051315");
    EXPECT_TRUE(trace.contains("not available (CReportDateDlg)"));
    run(REQ_TRANSFER_DIALOG);
    EXPECT_TRUE(trace.contains("not available (CTransferDlg)"));
    // No swipe dialog: no reader, which the engine answers with its own card entry.
    EXPECT_EQ(run(REQ_SWIPE_CARD_DIALOG, 0, 0, "OLD TEXT").result, 65535);
    EXPECT_TRUE(trace.contains("not available (CSwipeCardDlg)"));
    EXPECT_TRUE(queued().empty());
}

}  // namespace
}  // namespace pos::shell
