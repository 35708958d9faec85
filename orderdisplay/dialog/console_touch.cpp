#include "orderdisplay/dialog/console_touch.h"

#include <QHeaderView>
#include <string>

#include "orderdisplay/dialog/sort_list_ctrl.h"
#include "common/ui/btn_enh_touch.h"
#include "common/ui/control_ids.h"

namespace pos::od {

namespace {

std::string trimmed(QString s) {
    while (!s.isEmpty() && s.back() == QLatin1Char(' ')) s.chop(1);
    return s.toStdString();
}

std::string tile_lines(const CSortListCtrl& tile) {
    std::string text;
    for (int i = 0; i < tile.topLevelItemCount(); ++i) {
        if (i > 0) text += " | ";
        text += trimmed(shown_text(tile.topLevelItem(i)->text(0)));
    }
    return text;
}

// The columns a reader sees: one set to no width (the detail list's sequence) is not there.
bool column_shows(const CSortListCtrl& list, int c) {
    return !list.isColumnHidden(c) && list.columnWidth(c) > 0;
}

std::string row_cells(const CSortListCtrl& list, QTreeWidgetItem* item) {
    std::string text;
    for (int c = 0; c < list.columnCount(); ++c) {
        if (!column_shows(list, c)) continue;
        if (!text.empty()) text += " | ";
        text += trimmed(c == 0 ? shown_text(item->text(0)) : item->text(c));
    }
    return text;
}

bool describe(QWidget* w, touchmap::TouchTarget* t) {
    if (shell::describe_btn_enh(w, t)) return true;
    auto* list = dynamic_cast<CSortListCtrl*>(w);
    if (!list) return false;
    if (list->style() == CSortListCtrl::Style::kList) {
        t->kind = "tile";
        t->caption = tile_lines(*list);
        return true;
    }
    t->kind = "list";
    for (int c = 0; c < list->columnCount(); ++c) {
        if (!column_shows(*list, c)) continue;
        if (!t->caption.empty()) t->caption += " | ";
        t->caption += trimmed(list->headerItem()->text(c));
    }
    return true;
}

// A report list's shown column headers, each a "column" with its caption: a touch there sorts
// by that column.
void add_columns(const CSortListCtrl& list, const touchmap::TouchTarget& listed,
                 std::vector<touchmap::TouchTarget>* out) {
    const QHeaderView* header = list.header();
    if (!header || header->isHidden()) return;
    for (int c = 0; c < list.columnCount(); ++c) {
        if (!column_shows(list, c)) continue;
        const QRect section =
            QRect(header->sectionViewportPosition(c), 0, header->sectionSize(c), header->height())
                .intersected(header->viewport()->rect());
        if (section.isEmpty()) continue;
        touchmap::TouchTarget t;
        t.window = listed.window;
        t.kind = "column";
        t.id = listed.id;
        t.enabled = listed.enabled;
        t.rect = QRect(header->viewport()->mapToGlobal(section.topLeft()), section.size());
        t.caption = trimmed(list.headerItem()->text(c));
        out->push_back(std::move(t));
    }
}

// A report list's shown rows, each a "row" with its cells: a touch there picks the row. A
// highlighted row is listed once more as "lit", so that a reader sees which row the recall
// commands stand on.
void add_rows(QWidget* w, const touchmap::TouchTarget& listed, std::vector<touchmap::TouchTarget>* out) {
    auto* list = dynamic_cast<CSortListCtrl*>(w);
    if (!list || list->style() != CSortListCtrl::Style::kReport) return;
    add_columns(*list, listed, out);
    const QRect shown = list->viewport()->rect();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        const QRect row = list->visualItemRect(item).intersected(shown);
        if (row.isEmpty()) continue;
        touchmap::TouchTarget t;
        t.window = listed.window;
        t.kind = "row";
        t.id = listed.id;
        t.enabled = listed.enabled;
        t.rect = QRect(list->viewport()->mapToGlobal(row.topLeft()), row.size());
        t.caption = row_cells(*list, item);
        out->push_back(t);
        if (item->isSelected()) {
            t.kind = "lit";
            out->push_back(std::move(t));
        }
    }
}

}  // namespace

touchmap::WidgetKinds console_widget_kinds() {
    touchmap::WidgetKinds kinds;
    kinds.describe = describe;
    kinds.control_id = [](const QWidget* w) { return shell::control_id(w); };
    kinds.after = add_rows;
    return kinds;
}

}  // namespace pos::od
