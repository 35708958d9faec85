// What the terminal's record forms share: their colours painted on a widget, their line edits
// with a control id, a length limit and what a number field takes, and texts blank padded to a
// record field's width.
#pragma once

#include <QLineEdit>
#include <QPalette>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QWidget>
#include <cstddef>
#include <string>

#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "common/uimodel/colour_ref.h"

namespace pos::shell::form {

inline void paint(QWidget* w, ColourRef face, ColourRef text = colour::kBlack) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, qcolour(face));
    p.setColor(QPalette::Base, qcolour(face));
    p.setColor(QPalette::WindowText, qcolour(text));
    p.setColor(QPalette::Text, qcolour(text));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// A limit of 0 leaves the edit's own.
inline QLineEdit* line_edit(QWidget* parent, int id, int limit) {
    auto* e = new QLineEdit(parent);
    set_control_id(e, id);
    if (limit > 0) e->setMaxLength(limit);
    return e;
}

// An edit wide enough to show `letters` capital letters of a name whole, its frame and margins besides: a
// name field narrower than its record field shows only the end of a long name, scrolled.
inline void show_letters(QLineEdit* e, int letters) {
    constexpr int kSideMargins = 2 * 2;  // the edit's own space either side of its text
    constexpr int kFrames = 2 * 2;       // its frame either side
    const QMargins text = e->textMargins();
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(letters, QLatin1Char('N'))) + kSideMargins +
                       kFrames + text.left() + text.right());
}

// What a number field takes as typed: the blanks the engine's texts lead with, then a whole
// number, or an amount of digits and one point; a letter, a comma or a second point is refused.
enum class Typed { kText, kCount, kSignedCount, kAmount };

inline void accept_typed(QLineEdit* e, Typed typed) {
    const char* pattern = nullptr;
    switch (typed) {
        case Typed::kText:
            return;
        case Typed::kCount:
            pattern = " *[0-9]*";
            break;
        case Typed::kSignedCount:
            pattern = " *-?[0-9]*";
            break;
        case Typed::kAmount:
            pattern = " *-?[0-9]*\\.?[0-9]*";
            break;
    }
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), e));
}

inline std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

}  // namespace pos::shell::form
