// The system's single-byte text at the screen: Windows-1252 everywhere, CP437 where a window uses
// the OEM font (the order line list). A window's text ends at its first NUL byte, as the
// engine's fixed fields pad with NULs as often as with blanks. Colours from their 0x00BBGGRR
// values.
#pragma once

#include <QColor>
#include <QString>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "common/uimodel/colour_ref.h"

namespace pos::shell {

inline QString screen_text(std::string_view bytes,
                           platform::CodePage page = platform::CodePage::kWindows1252) {
    return QString::fromStdString(platform::to_utf8(page, bytes.substr(0, bytes.find('\0'))));
}

// A key caption marks its shortcut letter with '&' ("&Burgers"; "&&" is an ampersand): the letter is
// underlined on screen and the marker takes no room. A '&' before a blank or at the end marks
// nothing and shows as itself ("7 Gst & Ck").
inline bool caption_marks_next(const QString& caption, qsizetype i) {
    return caption[i] == u'&' && i + 1 < caption.size() && !caption[i + 1].isSpace();
}

inline QString caption_without_marks(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption_marks_next(caption, i)) ++i;
        shown.append(caption[i]);
    }
    return shown;
}

// The caption as Qt's mnemonic drawing takes it: a '&' that marks nothing doubled.
inline QString caption_to_draw(const QString& caption) {
    QString drawn;
    drawn.reserve(caption.size() + 2);
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption_marks_next(caption, i)) {
            drawn.append(caption[i]);
            drawn.append(caption[++i]);
        } else {
            if (caption[i] == u'&') drawn.append(u'&');
            drawn.append(caption[i]);
        }
    }
    return drawn;
}

inline QString oem_text(std::string_view bytes) {
    return screen_text(bytes, platform::CodePage::kCp437);
}

inline std::string system_text(const QString& text) {
    return platform::from_utf8(platform::CodePage::kWindows1252, text.toStdString());
}

inline QColor qcolour(ColourRef c) {
    const Rgb rgb = rgb_of(c);
    return QColor(rgb.r, rgb.g, rgb.b);
}

}  // namespace pos::shell
