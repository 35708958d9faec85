// CMainFrame: the terminal server's main window: the status view in its centre, the back-office
// menu above it and a status bar of one pane below. The menu is built from the back-office
// command table; every enabled command goes to the program's handler by its id. The window cannot
// be closed from its title bar: the program closes it (File > Exit, a signal).
#pragma once

#include <QMainWindow>
#include <functional>
#include <string_view>

#include "termserver/window/status_view.h"

class QAction;
class QLabel;

namespace pos::tswindow {

class CMainFrame : public QMainWindow {
  public:
    // The frame owns `view`; a view of its own (with a model of its own) when none is given.
    explicit CMainFrame(CStatusView* view = nullptr);

    CStatusView& view() const { return *view_; }
    // Puts the text into the status bar's pane (only pane 0 exists) and repaints it at once.
    void ShowStatusBarText(int pane, std::string_view text);
    QString status_bar_text() const;
    // The menu item of a command; null when the menu has none.
    QAction* command_action(int id) const;

    // Shows the frame as large as its whole view (with the menu, the status bar and the scroll
    // bars' room), as far as the screen allows, at the top left of the screen's free area.
    void ShowOnScreen();

    // Help > About: the About dialog, modal.
    void OnAppAbout();
    // The program's close (after File > Exit was confirmed, or on a signal): the only close the
    // frame lets through.
    void CloseFrame();

    // Every enabled menu command but Help > About, by its id (File > Exit included).
    std::function<void(int id)> on_command;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void BuildMenus();

    CStatusView* view_;
    QLabel* pane_;
    bool closing_ = false;
};

// The status bar's pane of the application's main window (the first CMainFrame among the top
// windows); nothing when there is none.
void ShowStatusBarText(int pane, std::string_view text);

}  // namespace pos::tswindow
