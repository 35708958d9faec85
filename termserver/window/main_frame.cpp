#include "termserver/window/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <map>
#include <string>
#include <utility>

#include "termserver/backoffice/menu_table.h"
#include "termserver/server/view_strings.h"
#include "termserver/window/about_dlg.h"

namespace pos::tswindow {

namespace {

// The command's id on its menu item, for finding the item again.
const char kCommandProperty[] = "command_id";

}  // namespace

CMainFrame::CMainFrame(CStatusView* view)
    // No close button: the frame is closed through File > Exit only.
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint),
      view_(view ? view : new CStatusView) {
    setWindowTitle(view_text(*ts::view_string(ts::kStrTitle)));
    setCentralWidget(view_);
    pane_ = new QLabel(this);
    statusBar()->addWidget(pane_, 1);
    BuildMenus();
}

void CMainFrame::BuildMenus() {
    // The top menus and their submenus in the order the table first names them.
    std::map<std::string, QMenu*> menus;
    std::map<std::pair<QMenu*, std::string>, QMenu*> submenus;
    for (const backoffice::MenuCommand& c : backoffice::menu_commands()) {
        if (!c.caption) continue;
        QMenu*& top = menus[c.menu];
        if (!top) top = menuBar()->addMenu(QStringLiteral("&") + QString::fromLatin1(c.menu));
        QMenu* menu = top;
        if (c.submenu) {
            QMenu*& sub = submenus[{top, c.submenu}];
            if (!sub) sub = top->addMenu(view_text(c.submenu));
            menu = sub;
        }
        QAction* action = menu->addAction(view_text(c.caption));
        action->setProperty(kCommandProperty, c.id);
        action->setObjectName(QString::number(c.id));
        action->setEnabled(backoffice::enabled(c));
        if (c.prompt) action->setStatusTip(view_text(c.prompt));
        const int id = c.id;
        connect(action, &QAction::triggered, this, [this, id] {
            if (on_command) on_command(id);
        });
    }
    // Where a terminal runs full screen on this display and has brought this window up (its
    // back-office menu's TKV_TS key), this sends it behind the terminal again, by touch.
    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    QAction* behind = window->addAction(QStringLiteral("Send to &Back"));
    connect(behind, &QAction::triggered, this, [this] { lower(); });
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* about = help->addAction(QStringLiteral("&About TKV_TS..."));
    connect(about, &QAction::triggered, this, [this] { OnAppAbout(); });
}

QAction* CMainFrame::command_action(int id) const {
    for (QAction* a : findChildren<QAction*>())
        if (a->property(kCommandProperty).toInt() == id && !a->menu()) return a;
    return nullptr;
}

void CMainFrame::ShowStatusBarText(int pane, std::string_view text) {
    if (pane != 0) return;
    pane_->setText(view_text(text));
    pane_->repaint();
}

QString CMainFrame::status_bar_text() const {
    return pane_->text();
}

void CMainFrame::ShowOnScreen() {
    ensurePolished();
    const int scroll_bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int frame = 2 * view_->frameWidth();
    const QSize view(ts::kViewScrollWidth + frame, ts::kViewScrollHeight + frame);
    const int bars = menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
    QSize room(view.width() + scroll_bar, view.height() + bars + scroll_bar);
    if (QScreen* s = screen()) {
        const QRect free = s->availableGeometry();
        // The window manager's frame around the window takes its share of the free area too.
        room = free.size() - (frameGeometry().size() - geometry().size());
        move(free.topLeft());
    }
    // Room for a scroll bar only where the view does not fit.
    bool vertical = view.height() + bars > room.height();
    const bool horizontal = view.width() + (vertical ? scroll_bar : 0) > room.width();
    vertical = vertical || view.height() + bars + (horizontal ? scroll_bar : 0) > room.height();
    const QSize want(view.width() + (vertical ? scroll_bar : 0),
                     view.height() + bars + (horizontal ? scroll_bar : 0));
    resize(want.boundedTo(room));
    show();
}

void CMainFrame::OnAppAbout() {
    CAboutDlg dlg(this);
    dlg.exec();
}

void CMainFrame::CloseFrame() {
    closing_ = true;
    close();
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    if (closing_)
        e->accept();
    else
        e->ignore();
}

void ShowStatusBarText(int pane, std::string_view text) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* frame = dynamic_cast<CMainFrame*>(w)) {
            frame->ShowStatusBarText(pane, text);
            return;
        }
    }
}

}  // namespace pos::tswindow
