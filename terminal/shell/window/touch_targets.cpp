#include "terminal/shell/window/touch_targets.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QListWidget>
#include <QTreeWidget>
#include <QStyle>
#include <QScrollBar>
#include <QWidget>

#include "common/ui/btn_enh.h"
#include "common/ui/btn_enh_touch.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/colour_button.h"
#include "terminal/shell/window/colour_button2.h"
#include "terminal/shell/window/report_list_ctrl.h"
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
    if (describe_btn_enh(w, t)) return true;
    if (auto* list = dynamic_cast<CVListView*>(w)) {
        t->kind = "list";
        t->caption = list_lines(list->list());
        return true;
    }
    // A report list is a list captioned by its column headers; its rows follow it.
    if (auto* report = dynamic_cast<CReportListCtrl*>(w)) {
        t->kind = "list";
        std::string headers;
        const QTreeWidgetItem* header = report->headerItem();
        for (int c = 0; header && c < report->columnCount(); ++c) {
            if (c > 0) headers += " | ";
            headers += header->text(c).toStdString();
        }
        t->caption = headers;
        return true;
    }
    // A plain list (the table map's table numbers) or tree (the manager menu's help topics) is a
    // list; its rows follow it.
    if (dynamic_cast<QListWidget*>(w) || dynamic_cast<QTreeWidget*>(w)) {
        t->kind = "list";
        return true;
    }
    return false;
}

// Each row of a plain list that shows, a target of kind "row" with its text.
void add_list_rows(QListWidget* list, const TouchTarget& listed, std::vector<TouchTarget>* out) {
    const QRect shown = list->viewport()->rect();
    for (int i = 0; i < list->count(); ++i) {
        const QRect row = list->visualItemRect(list->item(i)).intersected(shown);
        if (row.isEmpty()) continue;
        TouchTarget t;
        t.window = listed.window;
        t.kind = "row";
        t.id = listed.id;
        t.enabled = listed.enabled;
        t.rect = QRect(list->viewport()->mapToGlobal(row.topLeft()), row.size());
        t.caption = list->item(i)->text().toStdString();
        out->push_back(std::move(t));
    }
}

// Each row of a plain tree that shows, its open items' rows among them, a target of kind "row"
// with its text (its cells with " | " between them): a touch there picks the row.
void add_tree_rows(QTreeWidget* tree, QTreeWidgetItem* parent, const TouchTarget& listed,
                   std::vector<TouchTarget>* out) {
    const QRect shown = tree->viewport()->rect();
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* item = parent->child(i);
        if (item->isHidden()) continue;
        const QRect row = tree->visualItemRect(item).intersected(shown);
        if (!row.isEmpty()) {
            TouchTarget t;
            t.window = listed.window;
            t.kind = "row";
            t.id = listed.id;
            t.enabled = listed.enabled;
            t.rect = QRect(tree->viewport()->mapToGlobal(row.topLeft()), row.size());
            for (int c = 0; c < tree->columnCount(); ++c) {
                if (c > 0) t.caption += " | ";
                t.caption += item->text(c).toStdString();
            }
            out->push_back(std::move(t));
        }
        if (item->isExpanded()) add_tree_rows(tree, item, listed, out);
    }
}

// Each row of a report list that shows, a target of kind "row" with its cells: a touch there
// picks the row.
void add_report_rows(CReportListCtrl* report, const TouchTarget& listed, std::vector<TouchTarget>* out) {
    const QRect shown = report->viewport()->rect();
    for (int i = 0; i < report->count(); ++i) {
        QTreeWidgetItem* item = report->topLevelItem(i);
        const QRect row = report->visualItemRect(item).intersected(shown);
        if (row.isEmpty()) continue;
        TouchTarget t;
        t.window = listed.window;
        t.kind = "row";
        t.id = listed.id;
        t.enabled = listed.enabled;
        t.rect = QRect(report->viewport()->mapToGlobal(row.topLeft()), row.size());
        for (int c = 0; c < report->columnCount(); ++c) {
            if (c > 0) t.caption += " | ";
            t.caption += item->text(c).toStdString();
        }
        out->push_back(std::move(t));
    }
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

// The rows that follow a list's target: a report list's, a plain list's or a plain tree's shown
// rows, the order list's lit ones.
void add_rows(QWidget* w, const TouchTarget& listed, std::vector<TouchTarget>* out) {
    if (auto* report = dynamic_cast<CReportListCtrl*>(w)) {
        add_report_rows(report, listed, out);
    } else if (auto* plain = dynamic_cast<QListWidget*>(w)) {
        add_list_rows(plain, listed, out);
    } else if (auto* tree = dynamic_cast<QTreeWidget*>(w)) {
        add_tree_rows(tree, tree->invisibleRootItem(), listed, out);
    } else {
        add_lit_rows(w, listed, out);
    }
}

// A report list's column headers and shown cells wider than their columns (the list shortens
// them with an ellipsis), a text a cell.
std::vector<std::string> report_cut_texts(CReportListCtrl* report) {
    std::vector<std::string> cut;
    // The room a cell's text has: its column less the view's margin either side.
    const int margin = report->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, report) + 1;
    const int header_margin = report->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, report->header());
    const QTreeWidgetItem* header = report->headerItem();
    const QFontMetrics header_fm(report->header()->font());
    for (int c = 0; header && !report->isHeaderHidden() && c < report->columnCount(); ++c) {
        const QString text = header->text(c);
        if (!text.trimmed().isEmpty() && header_fm.horizontalAdvance(text) > report->columnWidth(c) - 2 * header_margin)
            cut.push_back(text.toStdString());
    }
    const QRect shown = report->viewport()->rect();
    for (int i = 0; i < report->count(); ++i) {
        QTreeWidgetItem* item = report->topLevelItem(i);
        if (report->visualItemRect(item).intersected(shown).isEmpty()) continue;
        for (int c = 0; c < report->columnCount(); ++c) {
            const QString text = item->text(c);
            const QFontMetrics fm(item->font(c));
            const int indent = c == 0 && report->rootIsDecorated() ? report->indentation() : 0;
            if (!text.trimmed().isEmpty() &&
                fm.horizontalAdvance(text) > report->columnWidth(c) - 2 * margin - indent)
                cut.push_back(text.toStdString());
        }
    }
    return cut;
}

// The texts a widget of the terminal shows cut by its own font: a key's caption that even its
// smallest size breaks short, a field's caption beyond its edges, a report list's cells; Qt's
// own widgets as the touch map library measures them. The order line list shortens its long
// lines with "..." by design and scrolls: its rows are not captions.
std::vector<std::string> cut_texts(QWidget* w) {
    if (auto* key = dynamic_cast<CColorButton*>(w))
        return key->fitted_caption().fit.elided ? std::vector<std::string>{key->text().toStdString()}
                                                : std::vector<std::string>{};
    if (auto* key = dynamic_cast<CColorButton2*>(w))
        return key->fitted_caption().fit.elided ? std::vector<std::string>{key->text().toStdString()}
                                                : std::vector<std::string>{};
    if (auto* field = dynamic_cast<CBtnEnh*>(w))
        return field->caption_cut() ? std::vector<std::string>{screen_text(field->GetCaption()).toStdString()}
                                    : std::vector<std::string>{};
    if (dynamic_cast<CVListView*>(w)) return {};
    if (auto* report = dynamic_cast<CReportListCtrl*>(w)) return report_cut_texts(report);
    return touchmap::standard_cut_texts(w);
}

}  // namespace touch
}  // namespace

touchmap::WidgetKinds terminal_widget_kinds() {
    touchmap::WidgetKinds kinds;
    kinds.describe = touch::describe;
    kinds.control_id = [](const QWidget* w) { return control_id(w); };
    kinds.after = touch::add_rows;
    kinds.cut_texts = touch::cut_texts;
    return kinds;
}

std::vector<TouchTarget> visible_touch_targets() {
    return touchmap::visible_touch_targets(terminal_widget_kinds());
}

}  // namespace pos::shell
