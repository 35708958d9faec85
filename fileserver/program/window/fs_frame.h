// TKV_FS's main window. The file server draws nothing: with -LOG on a display it shows an empty
// frame titled with the program's name, carrying the framework's File, Edit and Help menus; Help
// > About opens its About box, File > Exit (or the window's close) ends the program as the
// terminate event does. Without -LOG, or without a display, there is no window at all.
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <functional>

#include "fileserver/program/window/fs_frame_run.h"

class QAction;
class QApplication;

namespace pos::fswindow {

// The About box (form 100): the program's icon, its name and OK.
class CAboutDlg : public QDialog {
  public:
    static constexpr char kText[] = "TKV_FS File Server";
    explicit CAboutDlg(QWidget* parent);
};

class CMainFrame : public QMainWindow {
  public:
    static constexpr char kTitle[] = "TKV_FS";

    CMainFrame();
    // Help > About: the About box, modal.
    void OnAppAbout();
    // Asked to close (File > Exit, the window's close): the program ends.
    std::function<void()> on_close;
    QAction* about_action() const { return about_; }
    QAction* exit_action() const { return exit_; }

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    QAction* about_;
    QAction* exit_;
};

// run_program_with_frame (fs_frame_run.h) with the application made already: shows the frame and runs `serve` (the server's loop) on a thread of its own while Qt's loop
// runs here; the frame's close calls `stop`, which must make `serve` return. Returns once
// `serve` has returned and the frame is gone. POS_TOUCH_MAP names a file that keeps the
// window's touch targets, for the tests that drive it.
void run_with_frame(QApplication& app, const std::function<void()>& serve, const std::function<void()>& stop);

}  // namespace pos::fswindow
