// The program's own look: scroll bars 40 pixels wide and high, the rows of every list at least as
// tall (a finger picks a row as it touches a key), and message boxes (and the progress window) in
// a 16-pixel font, as the terminal's touch screen needs. A style of this
// program only: the desktop's settings are never changed, so nothing needs putting back.
#pragma once

#include <QFont>
#include <QProxyStyle>

namespace pos::shell {

class PelmoraStyle : public QProxyStyle {
  public:
    static constexpr int kScrollBarExtent = 40;
    static constexpr int kMessageFontPixels = 16;
    static constexpr int kListRowHeight = 40;
    // A list whose form has no room for rows that tall names its own row height in this property
    // (an int, in pixels).
    static constexpr char kRowHeightProperty[] = "listRowHeight";

    PelmoraStyle();
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
};

// The font of message boxes and the progress window.
QFont program_message_font();

}  // namespace pos::shell
