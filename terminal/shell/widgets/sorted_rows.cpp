/*
 * Reorders a tree list's top-level rows by the text of one column: the rows are taken out of the
 * list, their pointers sorted, and the same items put back.
 */
#include "terminal/shell/widgets/sorted_rows.h"

#include <algorithm>
#include <vector>

#include "terminal/shell/widgets/qt_text.h"

namespace pos::shell {

int sort_rows_by_column(QTreeWidget& list, int column, const ReportSort& sort, int kept_row) {
    std::vector<QTreeWidgetItem*> rows;
    std::vector<QTreeWidgetItem*> selected;
    while (list.topLevelItemCount() > 0) {
        QTreeWidgetItem* row = list.takeTopLevelItem(0);
        if (row->isSelected()) selected.push_back(row);
        rows.push_back(row);
    }
    // Held by pointer, since the sort makes the index stale: if row 2 sorts first, 0 is returned.
    // An out-of-range index such as -1 comes back unchanged.
    QTreeWidgetItem* kept = kept_row >= 0 && kept_row < static_cast<int>(rows.size())
                                ? rows[static_cast<std::size_t>(kept_row)]
                                : nullptr;
    std::stable_sort(rows.begin(), rows.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return sort.compare(system_text(a->text(column)), system_text(b->text(column))) < 0;
    });
    for (QTreeWidgetItem* row : rows) list.addTopLevelItem(row);
    for (QTreeWidgetItem* row : selected) row->setSelected(true);
    return kept ? list.indexOfTopLevelItem(kept) : kept_row;
}

}  // namespace pos::shell
