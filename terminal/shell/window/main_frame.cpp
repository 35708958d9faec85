#include "terminal/shell/window/main_frame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWheelEvent>

#include "terminal/shell/window/qt_text.h"

namespace pos::shell {

ScreenSize primary_screen_size() {
    const QScreen* s = QGuiApplication::primaryScreen();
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
    RecalcLayout();
}

FrameRows CMainFrame::rows() const {
    return FrameLayout::rows(height(), top_->layout_rect().height(), keys_->layout_rect().height());
}

void CMainFrame::RecalcLayout() {
    const FrameRows r = rows();
    const int w = width();
    top_->setGeometry(0, 0, w, r.top);
    list_->setGeometry(0, r.top, w, r.list);
    list_->setVisible(r.list > 0);
    keys_->setGeometry(0, r.top + r.list, w, r.keys);
}

void CMainFrame::SetTitle(std::string_view title) { setWindowTitle(screen_text(title)); }

void CMainFrame::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    RecalcLayout();
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    if (on_close) on_close();
    e->accept();
}

void CMainFrame::wheelEvent(QWheelEvent* e) { e->accept(); }

}  // namespace pos::shell
