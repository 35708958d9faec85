#include "fileserver/program/window/fs_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStyle>
#include <xcb/xcb.h>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "platform/touchmap/touch_map_writer.h"

namespace pos::fswindow {

namespace {

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 400;

// One of the framework's commands that this program has no handler for: shown, not enabled.
void add_unhandled(QMenu* menu, const char* caption) { menu->addAction(QString::fromLatin1(caption))->setEnabled(false); }

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About TKV_FS"));
    auto* grid = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addWidget(new QLabel(QString::fromLatin1(kText), this), 0, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    grid->addWidget(buttons, 1, 0, 1, 2);
    setModal(true);
}

CMainFrame::CMainFrame() {
    setWindowTitle(QString::fromLatin1(kTitle));
    // The view draws nothing.
    setCentralWidget(new QWidget(this));
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    for (const char* c : {"&New\tCtrl+N", "&Open...\tCtrl+O", "&Save\tCtrl+S", "Save &As..."}) add_unhandled(file, c);
    file->addSeparator();
    exit_ = file->addAction(QStringLiteral("E&xit"));
    connect(exit_, &QAction::triggered, this, [this] { close(); });
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    for (const char* c : {"&Undo\tCtrl+Z", "Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V"}) add_unhandled(edit, c);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    about_ = help->addAction(QStringLiteral("&About TKV_FS..."));
    connect(about_, &QAction::triggered, this, [this] { OnAppAbout(); });
    resize(kFrameWidth, kFrameHeight);
}

void CMainFrame::OnAppAbout() {
    CAboutDlg dlg(this);
    dlg.exec();
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    if (on_close) on_close();
    e->accept();
}

bool display_present() {
    // Started hidden (the terminal server starts it so) it is given no screen.
    if (const char* platform = std::getenv("QT_QPA_PLATFORM");
        platform && (std::string_view(platform) == "offscreen" || std::string_view(platform) == "minimal"))
        return false;
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) return true;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    // A display named that does not answer is none: Qt would end the program on it.
    xcb_connection_t* c = xcb_connect(display, nullptr);
    const bool answers = c && xcb_connection_has_error(c) == 0;
    if (c) xcb_disconnect(c);
    return answers;
}

void run_with_frame(QApplication& app, const std::function<void()>& serve, const std::function<void()>& stop) {
    QApplication::setQuitOnLastWindowClosed(false);
    CMainFrame frame;
    frame.on_close = stop;
    // It opens beneath the windows already up (TKV_TS's, which starts it with -LOG in test mode),
    // so that it neither covers their menus nor takes their focus.
    frame.setAttribute(Qt::WA_ShowWithoutActivating);
    frame.show();
    frame.lower();
    const auto touch_map = touchmap::TouchMapWriter::from_environment();
    std::thread server([&app, &serve] {
        serve();
        // Queued: also when the loop ends before Qt's has begun.
        QMetaObject::invokeMethod(&app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    QApplication::exec();
    // Qt's loop ended by other means: the server is asked to end too.
    stop();
    server.join();
    frame.on_close = nullptr;
}

void run_program_with_frame(int& argc, char** argv, const std::function<void()>& serve,
                            const std::function<void()>& stop) {
    QApplication app(argc, argv);
    run_with_frame(app, serve, stop);
}

}  // namespace pos::fswindow
