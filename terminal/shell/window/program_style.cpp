/*
 * Wraps Qt's Fusion style and changes only a few sizes for touch: scroll bars, title bar buttons
 * and the height of list rows. Everything else is passed on to the base style. The message font is
 * a separate function, which widgets have to apply themselves.
 */
#include "terminal/shell/window/program_style.h"

#include <QApplication>
#include <QStyleFactory>
#include <QVariant>
#include <QWidget>

namespace pos::shell {

PelmoraStyle::PelmoraStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int PelmoraStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_ScrollBarExtent || metric == PM_TitleBarButtonSize) return kScrollBarExtent;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize PelmoraStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const {
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type != CT_ItemViewItem) return s;
    int rows = kListRowHeight;
    // A valid property replaces the 40-pixel minimum, but it is still only a minimum: with 24, a
    // row of 18 grows to 24 and a row of 30 stays.
    if (widget && widget->property(kRowHeightProperty).isValid()) rows = widget->property(kRowHeightProperty).toInt();
    if (s.height() < rows) s.setHeight(rows);
    return s;
}

QFont program_message_font() {
    QFont f = QApplication::font();
    f.setPixelSize(PelmoraStyle::kMessageFontPixels);
    return f;
}

}  // namespace pos::shell
