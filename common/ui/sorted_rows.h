// A report list's rows sorted by one column's text, as a header click sorts them: the rows keep
// their selection, and a row the list keeps by its index follows its row.
#pragma once

#include <QTreeWidget>

#include "common/uimodel/report_list_rules.h"

namespace pos::shell {

// Sorts the rows of `list` by `column` in the order `sort` holds (after its click). Returns the
// new index of the row that was at `kept_row`, or `kept_row` when it names no row.
int sort_rows_by_column(QTreeWidget& list, int column, const ReportSort& sort, int kept_row);

}  // namespace pos::shell
