#include "terminal/shell/window/touch_targets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <tuple>

#include "terminal/shell/window/btn_enh.h"
#include "terminal/shell/window/colour_button.h"
#include "terminal/shell/window/colour_button2.h"
#include "terminal/shell/window/control_ids.h"
#include "terminal/shell/window/qt_text.h"
#include "terminal/shell/window/vlist_view.h"

namespace pos::shell {

namespace {

// Qt's own buttons show "&Cancel" as "Cancel" (the '&' marks the mnemonic, "&&" is one '&');
// the terminal's painted keys show their caption as it is.
std::string shown_caption(QAbstractButton* b) {
    const QString text = b->text();
    if (dynamic_cast<CColorButton*>(b) || dynamic_cast<CColorButton2*>(b)) return text.toStdString();
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown.toStdString();
}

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

// A target's kind and caption; false for a widget that is no touch target.
bool describe(QWidget* w, TouchTarget* t) {
    if (auto* b = dynamic_cast<QAbstractButton*>(w)) {
        t->kind = "button";
        t->caption = shown_caption(b);
        return true;
    }
    if (auto* field = dynamic_cast<CBtnEnh*>(w)) {
        // An enhanced button that answers touches is a button (the sign-on rows); the top view's
        // are display fields.
        t->kind = field->on_click ? "button" : "field";
        t->caption = screen_text(field->GetCaption()).toStdString();
        return true;
    }
    // A message box's text is a field: a reader sees what the box asks before touching its buttons.
    if (auto* label = dynamic_cast<QLabel*>(w);
        label && dynamic_cast<QMessageBox*>(label->window()) && !label->text().isEmpty()) {
        t->kind = "field";
        t->caption = label->text().toStdString();
        return true;
    }
    if (auto* edit = dynamic_cast<QLineEdit*>(w)) {
        // What the field shows: a code field's masks, never the code it holds.
        t->kind = "field";
        t->caption = edit->displayText().toStdString();
        return true;
    }
    if (auto* list = dynamic_cast<CVListView*>(w)) {
        t->kind = "list";
        t->caption = list_lines(list->list());
        return true;
    }
    return false;
}

// Whether a touch at the target's centre lands on it (or on a part of it, such as a list's
// viewport), as the window system stacks the windows.
bool reachable(QWidget* w, const QRect& on_screen) {
    QWidget* hit = QApplication::widgetAt(on_screen.center());
    return hit && (hit == w || w->isAncestorOf(hit));
}

// The list's lit rows (the line a touch picked, the line editor's line), each a target of kind
// "lit" with the row's text: a reader sees which line the terminal works on.
void add_lit_rows(CVListView* list, const std::string& window, std::vector<TouchTarget>* out) {
    const OrderLineList& lines = list->list();
    const int h = OrderLineList::kLineHeight;
    const int offset = list->verticalScrollBar()->value();
    for (int i = 0; i < lines.item_count(); ++i) {
        if (!lines.selected(i)) continue;
        TouchTarget t;
        t.window = window;
        t.kind = "lit";
        t.rect = QRect(list->viewport()->mapToGlobal(QPoint(0, i * h - offset)),
                       QSize(list->viewport()->width(), h));
        std::string text = lines.draw_text(i);
        text.erase(text.find_last_not_of(' ') + 1);
        t.caption = oem_text(text).toStdString();
        out->push_back(std::move(t));
    }
}

void collect(QWidget* top, std::vector<TouchTarget>* out) {
    const std::string window = top->windowTitle().toStdString();
    for (QWidget* w : top->findChildren<QWidget*>()) {
        TouchTarget t;
        // A window of its own (a dialog that the frame owns) is walked as its own top-level.
        if (w->window() != top || !w->isVisible() || !describe(w, &t)) continue;
        t.rect = QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
        if (t.rect.isEmpty() || !reachable(w, t.rect)) continue;
        t.window = window;
        t.id = control_id(w);
        t.enabled = w->isEnabled();
        out->push_back(std::move(t));
        if (auto* list = dynamic_cast<CVListView*>(w)) add_lit_rows(list, window, out);
    }
}

std::string one_line(std::string s) {
    std::replace_if(s.begin(), s.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return s;
}

}  // namespace

std::vector<TouchTarget> visible_touch_targets() {
    std::vector<TouchTarget> out;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        collect(modal, &out);
    } else {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible()) collect(top, &out);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const TouchTarget& a, const TouchTarget& b) {
        return std::tuple(a.window, a.rect.top(), a.rect.left()) < std::tuple(b.window, b.rect.top(), b.rect.left());
    });
    return out;
}

std::string format_touch_map(std::uint64_t generation, const std::vector<TouchTarget>& targets) {
    std::string text = "# touch targets " + std::to_string(generation) + "\n";
    for (const TouchTarget& t : targets) {
        const int numbers[] = {t.id, t.rect.x(), t.rect.y(), t.rect.width(), t.rect.height(), t.enabled ? 1 : 0};
        text += one_line(t.window) + '\t' + t.kind;
        for (int n : numbers) text += '\t' + std::to_string(n);
        text += '\t' + one_line(t.caption) + '\n';
    }
    return text;
}

}  // namespace pos::shell
