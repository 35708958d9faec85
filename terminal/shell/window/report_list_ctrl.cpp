/*
 * Turns a tree widget into a flat report with its own columns, row colours and remembered row.
 * Columns come first: a new row takes its cell alignments from the columns present at that moment.
 * Rows are then inserted through their first cell and filled cell by cell. Tinting goes by a row's
 * position, so inserting, sorting and a change of colour each run it again over the whole list.
 * The remembered row is shared by selecting and sorting.
 */
#include "terminal/shell/window/report_list_ctrl.h"

#include <QHeaderView>
#include <algorithm>
#include <vector>

#include "common/ui/qt_text.h"
#include "common/ui/sorted_rows.h"

namespace pos::shell {

namespace {

// Red goes into the low byte, green into the second and blue into the third: red 255, green 128,
// blue 0 gives 0x0080FF.
ColourRef colour_ref_of(const QColor& c) {
    return static_cast<ColourRef>(c.red()) | (static_cast<ColourRef>(c.green()) << 8) |
           (static_cast<ColourRef>(c.blue()) << 16);
}

}  // namespace

CReportListCtrl::CReportListCtrl(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A new tree widget already has one column; left in place, it would stay as an extra one
    // beside those that AddColumn inserts.
    setColumnCount(0);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { SortByColumn(column); });
    pick_text_background();
}

namespace {

Qt::Alignment alignment_of(int format) {
    switch (format) {
        case CReportListCtrl::kFormatRight: return Qt::AlignRight | Qt::AlignVCenter;
        case CReportListCtrl::kFormatCentre: return Qt::AlignHCenter | Qt::AlignVCenter;
        default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

// The place is clamped: with three columns, 7 becomes 3 and -1 becomes 0. Captions and widths are
// gathered before the column count grows, then all are written back, so columns from the new place
// on move one to the right with their settings. Cells of rows already in the list are neither
// moved nor realigned.
int CReportListCtrl::AddColumn(std::string_view caption, int column, int, int, int format) {
    const int at = std::clamp(column, 0, columnCount());
    alignments_.insert(alignments_.begin() + at, alignment_of(format));
    QStringList captions;
    for (int i = 0; i < columnCount(); ++i) captions << headerItem()->text(i);
    captions.insert(at, screen_text(caption));
    std::vector<int> widths;
    for (int i = 0; i < columnCount(); ++i) widths.push_back(columnWidth(i));
    const int width = report_column_width(fontMetrics().horizontalAdvance(screen_text(caption)));
    widths.insert(widths.begin() + at, width);
    setColumnCount(static_cast<int>(captions.size()));
    setHeaderLabels(captions);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        setColumnWidth(static_cast<int>(i), widths[i]);
        headerItem()->setTextAlignment(static_cast<int>(i), alignments_[i]);
    }
    return at;
}

// Subitem 0 inserts even when `item` exists, pushing the later rows down, and its place is
// clamped: item 99 in a list of two becomes row 2. The other subitems need the exact row and an
// existing column, or nothing changes and the answer is false.
bool CReportListCtrl::SetItem(int item, int subitem, std::string_view text) {
    if (subitem == 0) {
        auto* row = new QTreeWidgetItem();
        row->setText(0, screen_text(text));
        for (std::size_t c = 0; c < alignments_.size(); ++c) row->setTextAlignment(static_cast<int>(c), alignments_[c]);
        insertTopLevelItem(std::clamp(item, 0, topLevelItemCount()), row);
        // A row put in the middle turns odd rows below it into even ones and the reverse.
        tint_rows();
        return true;
    }
    QTreeWidgetItem* row = topLevelItem(item);
    if (!row || subitem < 0 || subitem >= columnCount()) return false;
    row->setText(subitem, screen_text(text));
    return true;
}

std::string CReportListCtrl::text(int item, int column) const {
    const QTreeWidgetItem* row = topLevelItem(item);
    return row ? system_text(row->text(column)) : std::string();
}

// Passing each answer back as `start` walks the selection: with rows 1 and 4 selected, -1 gives 1,
// 1 gives 4 and 4 gives -1.
int CReportListCtrl::GetSelectedItem(int start) const {
    for (int i = start + 1; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected()) return i;
    }
    return -1;
}

void CReportListCtrl::SelectItem(int item) {
    // The old row is cleared before the new one is set, so selecting the same item twice leaves it
    // selected. An index without a row, such as -1, only clears.
    if (QTreeWidgetItem* old = topLevelItem(remembered_)) old->setSelected(false);
    if (QTreeWidgetItem* row = topLevelItem(item)) row->setSelected(true);
    remembered_ = item;
}

// The count covers the rows gone through, selected or not: five rows with one selected give 5. The
// remembered row stays as it is.
int CReportListCtrl::ClearSelection() {
    int cleared = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        topLevelItem(i)->setSelected(false);
        ++cleared;
    }
    return cleared;
}

void CReportListCtrl::SetAltRowTextColor(ColourRef c) {
    alt_text_ = c;
    tint_rows();
}

void CReportListCtrl::SetAltRowBkColor(ColourRef c) {
    alt_back_ = c;
    tint_rows();
}

// Odd rows in the owner's colours; even rows as the control draws them.
void CReportListCtrl::tint_rows() {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        for (int c = 0; c < std::max(1, columnCount()); ++c) {
            if (i % 2 != 0) {
                row->setForeground(c, qcolour(alt_text_));
                row->setBackground(c, qcolour(alt_back_));
            } else {
                // An empty value removes the cell's own colour, which a row that was odd before an
                // insertion or a sort still carries.
                row->setData(c, Qt::ForegroundRole, QVariant());
                row->setData(c, Qt::BackgroundRole, QVariant());
            }
        }
    }
}

void CReportListCtrl::SortByColumn(int column) {
    sort_.click(column);
    // The rows keep their selection, and the remembered one follows its row.
    remembered_ = sort_rows_by_column(*this, column, sort_, remembered_);
    tint_rows();
}

// A list whose text background is unset, on a screen whose button face and window colours are
// the same, gets a background that stands out from them.
void CReportListCtrl::pick_text_background() {
    const ColourRef face = colour_ref_of(palette().color(QPalette::Button));
    const ColourRef window = colour_ref_of(palette().color(QPalette::Base));
    const ColourRef picked = report_text_background(kNoColour, face, window);
    if (picked == kNoColour) return;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, qcolour(picked));
    setPalette(pal);
}

}  // namespace pos::shell
