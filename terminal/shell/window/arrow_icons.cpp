#include "terminal/shell/window/arrow_icons.h"

#include <QPainter>
#include <QPolygonF>

#include "terminal/shell/window/model/key_screen.h"

namespace pos::shell {

namespace {

// Degrees the right-pointing arrow turns for each picture.
bool turn_for(int id, qreal* degrees) {
    switch (id) {
        case key_icon::kRightArrow: *degrees = 0; return true;
        case key_icon::kDownArrow: *degrees = 90; return true;
        case key_icon::kLeftArrow: *degrees = 180; return true;
        case key_icon::kUpArrow: *degrees = 270; return true;
        default: return false;
    }
}

}  // namespace

QPixmap arrow_icon(int id, int width, int height) {
    qreal degrees = 0;
    if (!turn_for(id, &degrees) || width <= 0 || height <= 0) return {};
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width / 2.0, height / 2.0);
    p.rotate(degrees);
    p.scale(width / 32.0, height / 32.0);
    // A shaft and a head, pointing right, on a 32 x 32 grid centred on 0, 0.
    const QPolygonF arrow({{-13, -4}, {2, -4}, {2, -11}, {14, 0}, {2, 11}, {2, 4}, {-13, 4}});
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
    return pixmap;
}

}  // namespace pos::shell
