// CSortListCtrl: the console's list views (the five tiles, the detail list and the recall list).
// Each row is drawn in the colours its first-column marker asks for, a report list sorts by the
// column whose header is clicked, and the small column and row operations the console's line
// operations are built on.
#pragma once

#include <QColor>
#include <QTreeWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/uimodel/report_list_rules.h"

namespace pos::od {

class CSortListCtrl : public QTreeWidget {
  public:
    // A list-style list shows only its first column's text, across the whole list; a report
    // list shows its columns under a header.
    enum class Style { kList, kReport };

    explicit CSortListCtrl(Style style, QWidget* parent = nullptr);

    Style style() const { return style_; }
    // Rows inserted in column 0 take their place in descending order of that column's text.
    void set_sorted_descending(bool on) { sorted_descending_ = on; }

    void DeleteAllItems();
    void DeleteAllColumns();
    // A left-aligned column at `column` (the end when beyond), as wide as the text plus 15
    // pixels in the list's font. The new column's index.
    int InsertColumnAuto(std::string_view text, int column);
    void SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    int GetColumnCount() const { return static_cast<int>(widths_.size()); }

    // Column 0 inserts a new row with the text at `row` (its sorted place in a sorted list);
    // another column sets that column's text of the row at `row`. The row's index, -1 when there
    // is no such row or column.
    int SetRowText(int row, int column, std::string_view text);
    // A cell's text in the system's code page; empty when there is no such cell.
    std::string GetItemText(int row, int column) const;
    int GetItemCount() const { return topLevelItemCount(); }

    // Rows without a marker are drawn in these.
    void SetDefaultTextBackground(const QColor& colour);
    void SetDefaultTextColour(const QColor& colour);
    // The list's own background, which rows with an ordinary marker keep.
    void SetBkColor(const QColor& colour);
    QColor bk_colour() const;

    // Remembers `index` as the current item and selects that row.
    void SelectRow(int index);
    // The next selected row after `start` (-1: from the top); -1 when none.
    int NextSelected(int start) const;
    bool IsRow(int index) const { return index >= 0 && index < topLevelItemCount(); }
    int current_item() const { return current_item_; }

    // What a row is painted in: the marker's colours, the defaults for a row without '#', or
    // nothing (the list's own) for any other marker.
    struct RowPaint {
        std::optional<QColor> text;
        std::optional<QColor> background;
    };
    RowPaint RowPaintAt(int row) const;

    // A click on a column's header: descending first, then each click on it turns the order.
    void SortByColumn(int column);
    const shell::ReportSort& sort_state() const { return sort_; }

    // The text's width in the list's font.
    int TextWidth(std::string_view text) const;

    // A click on a row (its index).
    std::function<void(int row)> on_row_clicked;

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void ApplyWidths();
    int SortedPlace(const QString& text) const;

    Style style_;
    bool sorted_descending_ = false;
    std::vector<int> widths_;
    shell::ReportSort sort_;
    int current_item_ = -1;
    QColor default_text_background_{255, 255, 255};
    QColor default_text_colour_{0, 0, 0};
};

// A first column's text as the list shows it: without the colour markers that end it.
QString shown_text(const QString& first_column);

}  // namespace pos::od
