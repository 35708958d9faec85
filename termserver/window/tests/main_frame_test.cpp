// The main frame on Qt's offscreen platform: the back-office menu built from the command table,
// the handler that gets the commands, the status bar's pane, the About dialog and the close that
// only the program may make.
#include "termserver/window/main_frame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>
#include <vector>

#include "termserver/window/about_dlg.h"
#include "termserver/window/tests/window_test_app.h"

namespace pos::tswindow {
namespace {
namespace main_frame_test {

QStringList texts(const QList<QAction*>& actions) {
    QStringList out;
    for (const QAction* a : actions) out << a->text();
    return out;
}

class MainFrameTest : public ::testing::Test {
  protected:
    MainFrameTest() { testing::window_test_app(); }
};

TEST_F(MainFrameTest, TheMenuHasTheCommandsInOrderWithTheirCaptionsAndStates) {
    CMainFrame frame;
    EXPECT_EQ(texts(frame.menuBar()->actions()),
              (QStringList{"&File", "&Reports", "&Closing", "&Utility", "&Printer Setup", "&Window", "&Help"}));
    // Window's one item sends the window behind the others (a terminal full screen on the same
    // display brings it up by touch and gets the screen back by this).
    const QMenu* window = frame.menuBar()->actions()[5]->menu();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(texts(window->actions()), QStringList{"Send to &Back"});

    // Commands without an action are shown, disabled.
    for (int id : {32778, 32831, 32784}) {
        SCOPED_TRACE(id);
        ASSERT_NE(frame.command_action(id), nullptr);
        EXPECT_FALSE(frame.command_action(id)->isEnabled());
    }
    struct Item {
        int id;
        const char* caption;
        const char* menu;  // the menu the item sits in
    };
    const Item items[] = {
        {32771, "&POS Data Edit ", "&File"},
        {57665, "E&xit", "&File"},
        {32828, "    by &Terminal", "&Reports"},
        {32838, "Voids && Discounts (details)", "&Reports"},
        {32842, "Month", "Cycle Sales Data Base"},
        {32882, "&Pay Period", "Cycle T&A"},
        {32813, "Set New Batch &Number", "Credit Card Deposit"},
        {32821, "&Copy POS-R to POS-B", "&Utility"},
        {32895, "Configure Credit &Auth", "&Utility"},
        {32897, "Configure", "Credit Authorization"},
        {32815, "&Normal    Printer Setup", "&Printer Setup"},
    };
    for (const Item& i : items) {
        SCOPED_TRACE(i.id);
        QAction* a = frame.command_action(i.id);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), i.caption);
        EXPECT_TRUE(a->isEnabled());
        ASSERT_FALSE(a->associatedObjects().isEmpty());
        auto* menu = qobject_cast<QMenu*>(a->associatedObjects().first());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), i.menu);
    }
    // The submenus stand in their top menu where their first item is.
    QMenu* closing = frame.menuBar()->actions()[2]->menu();
    const QStringList closing_items = texts(closing->actions());
    EXPECT_EQ(closing_items.mid(0, 5),
              (QStringList{"&Manual Closing Start", "&Recover Interrupted Closing",
                           "&Print Report (spooled) Files", "&Backup to Diskette", "Cycle Sales Data Base"}));
    // The command without a menu item has none.
    EXPECT_EQ(frame.command_action(32792), nullptr);
}

TEST_F(MainFrameTest, AnEnabledItemGoesToTheHandlerWithItsId) {
    CMainFrame frame;
    std::vector<int> got;
    frame.on_command = [&](int id) { got.push_back(id); };
    for (int id : {32821, 32828, 32784, 57665}) frame.command_action(id)->trigger();
    // 32784 is disabled: nothing comes of it.
    EXPECT_EQ(got, (std::vector<int>{32821, 32828, 57665}));
}

TEST_F(MainFrameTest, AnItemsPromptShowsInTheStatusBarWhileThePointerIsOnIt) {
    CMainFrame frame;
    frame.resize(840, 600);
    frame.show();
    // The operator opens File on the menu bar.
    frame.menuBar()->setActiveAction(frame.menuBar()->actions()[0]);
    QMenu* file = frame.menuBar()->actions()[0]->menu();
    ASSERT_TRUE(file->isVisible());
    QAction* edit = frame.command_action(32771);
    const QPoint at = file->actionGeometry(edit).center();
    QMouseEvent move(QEvent::MouseMove, at, file->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(file, &move);
    QApplication::processEvents();
    EXPECT_EQ(file->activeAction(), edit);
    EXPECT_EQ(frame.statusBar()->currentMessage(),
              "Edit data in POS-R and SKU-R while file server is running");
    file->hide();
}

TEST_F(MainFrameTest, TheStatusBarPaneTakesTheTextsItIsGiven) {
    CMainFrame frame;
    frame.show();
    ShowStatusBarText(0, "Socket Connection  2");
    EXPECT_EQ(frame.status_bar_text(), "Socket Connection  2");
    ShowStatusBarText(1, "no such pane");
    EXPECT_EQ(frame.status_bar_text(), "Socket Connection  2");

    // The records of the status bar's kinds reach it through the view.
    frames::DisplayRecord rec;
    rec.kind = 3;
    rec.text = "LINK ERROR";
    frame.view().ShowRecord(rec);
    EXPECT_EQ(frame.status_bar_text(), "LINK ERROR");
    auto* pane = frame.statusBar()->findChild<QLabel*>();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->text(), "LINK ERROR");
}

TEST_F(MainFrameTest, ACloseFromTheWindowManagerIsRefusedAndTheProgramsCloseIsNot) {
    CMainFrame frame;
    frame.show();
    EXPECT_FALSE(frame.windowFlags() & Qt::WindowCloseButtonHint);
    QCloseEvent e;
    QApplication::sendEvent(&frame, &e);
    EXPECT_FALSE(e.isAccepted());
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible());

    frame.CloseFrame();
    EXPECT_FALSE(frame.isVisible());
}

TEST_F(MainFrameTest, HelpAboutOpensTheAboutDialogWithItsTexts) {
    CMainFrame frame;
    frame.show();
    QStringList shown;
    bool was_about = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* about = dynamic_cast<CAboutDlg*>(modal)) {
            was_about = true;
            for (const QLabel* l : about->findChildren<QLabel*>())
                if (!l->text().isEmpty()) shown << l->text();
        }
        if (modal) modal->close();
    });
    QMenu* help = frame.menuBar()->actions().last()->menu();
    help->actions().first()->trigger();
    EXPECT_TRUE(was_about);
    EXPECT_EQ(shown, (QStringList{"TKV_TS Version 3.8.15", "10--AUG-2004   08:45",
                                  "Modifications:", "1) Modified to Support WIN2000/XP",
                                  "2) Release Concurrency on disconnected Terminals",
                                  "3) Add JBC to Credit Card Verification List"}));
}

}  // namespace main_frame_test
}  // namespace
}  // namespace pos::tswindow
