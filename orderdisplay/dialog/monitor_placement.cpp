/*
 * Picks the screen for the console window and sizes or centres the window there, counting its
 * frame.
 */
#include "orderdisplay/dialog/monitor_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace pos::od {

std::optional<QRect> monitor_rect(const QList<QRect>& screens, int monitor) {
    // With two screens, 1 names the second; 2 or -1 gives nullopt.
    if (screens.size() < 2 || monitor < 0 || monitor >= screens.size()) return std::nullopt;
    return screens[monitor];
}

void place_on_monitor(QWidget* window, int monitor) {
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens()) screens.push_back(s->geometry());
    window->winId();  // the frame's margins are known once the window exists
    const QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (const std::optional<QRect> cover = monitor_rect(screens, monitor)) {
        // setGeometry places the area inside the frame, so the margins come off first.
        window->setGeometry(cover->marginsRemoved(frame));
        return;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return;
    // move positions the frame's corner, so the framed size is centred.
    QRect outer(QPoint(0, 0), window->size().grownBy(frame));
    outer.moveCenter(primary->geometry().center());
    window->move(outer.topLeft());
}

}  // namespace pos::od
