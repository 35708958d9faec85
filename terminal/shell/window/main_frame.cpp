/*
 * Stacks the three views down the window and keeps them fitted to it. A resize and a change of the
 * panels over the list both end in RecalcLayout, which works out the rows afresh from the window's
 * height and the views' layout rectangles. The context menu sends its command through OnCommand.
 */
#include "terminal/shell/window/main_frame.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QGuiApplication>
#include <QScreen>
#include <QWheelEvent>

#include "common/ui/qt_text.h"
#include "terminal/shell/window/about_dlg.h"
#include "terminal/shell/window/model/key_screen_area.h"

namespace pos::shell {

ScreenSize primary_screen_size() {
    const QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen the caller gets a default ScreenSize.
    if (!s) return {};
    const QSize size = s->size();
    return {size.width(), size.height()};
}

CMainFrame::CMainFrame(ScreenSize screen, std::function<void(std::uint8_t)> put_key)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), screen_(screen) {
    top_ = new CTopView(screen, this);
    list_ = new CVListView(this);
    keys_ = new CButtonView(screen, std::move(put_key), this);
    resize(screen.width, screen.height);
    // Qt holds back the resize event of a window not yet shown, so the first layout is made here
    // directly.
    RecalcLayout();
}

FrameRows CMainFrame::rows() const {
    return FrameLayout::rows(height(), top_->layout_rect().height(), keys_->layout_rect().height());
}

PixelRect CMainFrame::list_row() const {
    const FrameRows r = rows();
    return {0, r.top, width(), r.top + r.list};
}

void CMainFrame::KeepListClearOf(std::vector<PixelRect> panels) {
    over_list_ = std::move(panels);
    RecalcLayout();
}

void CMainFrame::RecalcLayout() {
    const FrameRows r = rows();
    const int w = width();
    top_->setGeometry(0, 0, w, r.top);
    // Only the list shrinks for the panels; the rows above and below keep their places.
    const PixelRect list = order_list_room(list_row(), over_list_);
    list_->setGeometry(list.left, list.top, list.width(), list.height());
    // With no height left for its row the list is hidden.
    list_->setVisible(r.list > 0);
    // The key screen starts where the whole list row ends, whatever the panels took from the list:
    // a top of 100 and a list row of 300 put it at 400.
    keys_->setGeometry(0, r.top + r.list, w, r.keys);
}

void CMainFrame::SetTitle(std::string_view title) { setWindowTitle(screen_text(title)); }

void CMainFrame::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    RecalcLayout();
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    // The callback is optional and runs before the close is accepted.
    if (on_close) on_close();
    e->accept();
}

void CMainFrame::wheelEvent(QWheelEvent* e) { e->accept(); }

void CMainFrame::contextMenuEvent(QContextMenuEvent* e) {
    // The right button on the order line list is the list's own (its settings sheet).
    if (list_->isVisible() && list_->geometry().contains(e->pos())) {
        e->ignore();
        return;
    }
    QMenu menu(this);
    QAction* about = menu.addAction(QStringLiteral("&About Pelmora..."));
    const int id = kAboutCommand;
    connect(about, &QAction::triggered, this, [this, id] { OnCommand(id); });
    // exec returns once the menu has closed, so the menu can live on the stack.
    menu.exec(e->globalPos());
    e->accept();
}

void CMainFrame::OnCommand(int id) {
    if (id == kAboutCommand) OnAppAbout();
}

void CMainFrame::OnAppAbout() {
    CAboutDlg dlg(this);
    run_modal(dlg);
}

}  // namespace pos::shell
