#include "terminal/shell/window/engine_panel.h"

#include <QKeyEvent>
#include <QPalette>

#include "common/ui/qt_text.h"

namespace pos::shell {

EnginePanel::EnginePanel(QWidget* parent, ColourRef background) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, qcolour(background));
    setPalette(pal);
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

void EnginePanel::Place(const PixelRect& r) {
    setGeometry(r.left, r.top, r.width(), r.height());
    LayOutKeys();
}

void EnginePanel::ShowPanel() {
    raise();
    show();
}

void EnginePanel::setVisible(bool visible) {
    const bool was = !isHidden();
    QWidget::setVisible(visible);
    if (was != visible && on_shown_or_hidden) on_shown_or_hidden();
}

void EnginePanel::ShowAndFocus() {
    ShowPanel();
    setFocus(Qt::OtherFocusReason);
}

void EnginePanel::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter: e->accept(); return;
        default:
            break;
    }
    if (pass_on) {
        pass_on(e);
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace pos::shell
