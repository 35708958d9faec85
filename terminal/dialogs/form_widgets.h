// What the terminal's record forms share: their colours painted on a widget, their line edits
// with a control id and a length limit, and texts blank padded to a record field's width.
#pragma once

#include <QLineEdit>
#include <QPalette>
#include <QWidget>
#include <cstddef>
#include <string>

#include "terminal/shell/window/control_ids.h"
#include "terminal/shell/window/model/colour_ref.h"
#include "terminal/shell/window/qt_text.h"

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

inline std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

}  // namespace pos::shell::form
