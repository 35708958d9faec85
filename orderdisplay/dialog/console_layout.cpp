/*
 * Builds the console's font in pixels, so screen DPI cannot resize it.
 */
#include "orderdisplay/dialog/console_layout.h"

namespace pos::od {

QFont console_font() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(kConsoleFontPixels);
    return f;
}

}  // namespace pos::od
