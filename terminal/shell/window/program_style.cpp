#include "terminal/shell/window/program_style.h"

#include <QApplication>
#include <QStyleFactory>

namespace pos::shell {

PelmoraStyle::PelmoraStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int PelmoraStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_ScrollBarExtent || metric == PM_TitleBarButtonSize) return kScrollBarExtent;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QFont program_message_font() {
    QFont f = QApplication::font();
    f.setPixelSize(PelmoraStyle::kMessageFontPixels);
    return f;
}

}  // namespace pos::shell
