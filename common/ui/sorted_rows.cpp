/*
 * Sorts a tree widget's top-level rows by taking them all out, ordering the item pointers and
 * putting them back. The items themselves survive, so the selection and the kept row are followed
 * by pointer, not by index.
 */
#include "common/ui/sorted_rows.h"

#include <algorithm>
#include <vector>

#include "common/ui/qt_text.h"

namespace pos::shell {

int sort_rows_by_column(QTreeWidget& list, int column, const ReportSort& sort, int kept_row) {
    std::vector<QTreeWidgetItem*> rows;
    std::vector<QTreeWidgetItem*> selected;
    // A row taken out of the list has lost its selection: note it first.
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->isSelected()) selected.push_back(list.topLevelItem(i));
    while (list.topLevelItemCount() > 0) rows.push_back(list.takeTopLevelItem(0));
    // The index counts in the old order, so it is turned into an item before the sort.
    QTreeWidgetItem* kept = kept_row >= 0 && kept_row < static_cast<int>(rows.size())
                                ? rows[static_cast<std::size_t>(kept_row)]
                                : nullptr;
    // Stable, so rows with equal text in this column keep the order an earlier sort gave them.
    std::stable_sort(rows.begin(), rows.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return sort.compare(system_text(a->text(column)), system_text(b->text(column))) < 0;
    });
    for (QTreeWidgetItem* row : rows) list.addTopLevelItem(row);
    for (QTreeWidgetItem* row : selected) row->setSelected(true);
    return kept ? list.indexOfTopLevelItem(kept) : kept_row;
}

}  // namespace pos::shell
