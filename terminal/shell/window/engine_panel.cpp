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

// Return is Enter here as on the key screen: a scanner or a card reader that types ends its code
// with it, and whether a panel or the key screen holds the focus when it comes is a matter of
// timing (a panel shown takes the focus). Escape alone stays the panel's, which it ignores.
void EnginePanel::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    if (pass_on) {
        pass_on(e);
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace pos::shell
