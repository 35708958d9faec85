#include "orderdisplay/dialog/console_touch.h"

#include <QHeaderView>
#include <string>

#include "orderdisplay/dialog/sort_list_ctrl.h"
#include "terminal/shell/widgets/btn_enh_touch.h"
#include "terminal/shell/widgets/control_ids.h"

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
        if (c > 0) t->caption += " | ";
        t->caption += trimmed(list->headerItem()->text(c));
    }
    return true;
}

// A report list's shown rows, each a "row" with its cells: a touch there picks the row.
void add_rows(QWidget* w, const touchmap::TouchTarget& listed, std::vector<touchmap::TouchTarget>* out) {
    auto* list = dynamic_cast<CSortListCtrl*>(w);
    if (!list || list->style() != CSortListCtrl::Style::kReport) return;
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
        for (int c = 0; c < list->columnCount(); ++c) {
            if (c > 0) t.caption += " | ";
            t.caption += trimmed(c == 0 ? shown_text(item->text(0)) : item->text(c));
        }
        out->push_back(std::move(t));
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
