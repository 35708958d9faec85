#include "terminal/shell/window/touch_targets.h"

#include <QScrollBar>
#include <QWidget>

#include "terminal/shell/window/btn_enh.h"
#include "terminal/shell/window/colour_button.h"
#include "terminal/shell/window/colour_button2.h"
#include "terminal/shell/window/control_ids.h"
#include "terminal/shell/window/qt_text.h"
#include "terminal/shell/window/vlist_view.h"

namespace pos::shell {

namespace {
namespace touch {

// The list's caption is what it shows: its lines without their trailing blanks, " | " between
// them, so that a reader sees an item arrive on the order.
std::string list_lines(const OrderLineList& list) {
    std::string text;
    for (int i = 0; i < list.item_count(); ++i) {
        std::string line = list.draw_text(i);
        line.erase(line.find_last_not_of(' ') + 1);
        if (i > 0) text += " | ";
        text += oem_text(line).toStdString();
    }
    return text;
}

// A target's kind and caption for the terminal's own widgets; false for any other.
bool describe(QWidget* w, TouchTarget* t) {
    // The terminal's painted keys show their caption as it is (Qt's own buttons drop the '&').
    if (dynamic_cast<CColorButton*>(w) || dynamic_cast<CColorButton2*>(w)) {
        t->kind = "button";
        t->caption = static_cast<QAbstractButton*>(w)->text().toStdString();
        return true;
    }
    if (auto* field = dynamic_cast<CBtnEnh*>(w)) {
        // An enhanced button that answers touches is a button (the sign-on rows); the top view's
        // are display fields.
        t->kind = field->on_click ? "button" : "field";
        t->caption = screen_text(field->GetCaption()).toStdString();
        return true;
    }
    if (auto* list = dynamic_cast<CVListView*>(w)) {
        t->kind = "list";
        t->caption = list_lines(list->list());
        return true;
    }
    return false;
}

// The list's lit rows (the line a touch picked, the line editor's line), each a target of kind
// "lit" with the row's text: a reader sees which line the terminal works on.
void add_lit_rows(QWidget* w, const TouchTarget& listed, std::vector<TouchTarget>* out) {
    auto* list = dynamic_cast<CVListView*>(w);
    if (!list) return;
    const OrderLineList& lines = list->list();
    const int h = OrderLineList::kLineHeight;
    const int offset = list->verticalScrollBar()->value();
    for (int i = 0; i < lines.item_count(); ++i) {
        if (!lines.selected(i)) continue;
        TouchTarget t;
        t.window = listed.window;
        t.kind = "lit";
        t.rect = QRect(list->viewport()->mapToGlobal(QPoint(0, i * h - offset)),
                       QSize(list->viewport()->width(), h));
        std::string text = lines.draw_text(i);
        text.erase(text.find_last_not_of(' ') + 1);
        t.caption = oem_text(text).toStdString();
        out->push_back(std::move(t));
    }
}

}  // namespace touch
}  // namespace

touchmap::WidgetKinds terminal_widget_kinds() {
    touchmap::WidgetKinds kinds;
    kinds.describe = touch::describe;
    kinds.control_id = [](const QWidget* w) { return control_id(w); };
    kinds.after = touch::add_lit_rows;
    return kinds;
}

std::vector<TouchTarget> visible_touch_targets() {
    return touchmap::visible_touch_targets(terminal_widget_kinds());
}

}  // namespace pos::shell
