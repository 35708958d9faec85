// The program's own look: scroll bars 40 pixels wide and high, and message boxes (and the
// progress window) in a 16-pixel font, as the terminal's touch screen needs. A style of this
// program only: the desktop's settings are never changed, so nothing needs putting back.
#pragma once

#include <QFont>
#include <QProxyStyle>

namespace pos::shell {

class PelmoraStyle : public QProxyStyle {
  public:
    static constexpr int kScrollBarExtent = 40;
    static constexpr int kMessageFontPixels = 16;

    PelmoraStyle();
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

// The font of message boxes and the progress window.
QFont program_message_font();

}  // namespace pos::shell
