/*
 * Replaces scaling settings inherited from the environment, which Qt reads when the application
 * object is constructed.
 */
#include "orderdisplay/dialog/console_application.h"

#include <QGuiApplication>

namespace pos::od {

void pin_console_scale() {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    // Per-screen factors would multiply the pinned one.
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

}  // namespace pos::od
