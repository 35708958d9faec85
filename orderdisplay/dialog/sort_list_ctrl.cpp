#include "orderdisplay/dialog/sort_list_ctrl.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>

#include "orderdisplay/console/list_colours.h"
#include "common/ui/qt_text.h"
#include "common/ui/sorted_rows.h"

namespace pos::od {

namespace {

QColor qt_colour(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

shell::ColourRef colour_ref_of(const QColor& c) {
    return static_cast<shell::ColourRef>(c.red()) | (static_cast<shell::ColourRef>(c.green()) << 8) |
           (static_cast<shell::ColourRef>(c.blue()) << 16);
}

bool only_marker_characters(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c == QChar(kMarkerLead) || c.isDigit(); });
}

// Paints each row in the colours its marker asks for, as the list's custom draw did.
class MarkerDelegate : public QStyledItemDelegate {
  public:
    explicit MarkerDelegate(CSortListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

  protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(o, index);
        const CSortListCtrl::RowPaint paint = list_->RowPaintAt(index.row());
        if (paint.background) o->backgroundBrush = *paint.background;
        if (paint.text) o->palette.setColor(QPalette::Text, *paint.text);
        if (index.column() == 0) o->text = shown_text(o->text);
        // The row that has the focus keeps its colours: the focus is no selection.
        o->state &= ~QStyle::State_HasFocus;
    }

  private:
    CSortListCtrl* list_;
};

}  // namespace

QString shown_text(const QString& first_column) {
    const qsizetype lead = first_column.indexOf(QStringLiteral("##"));
    if (lead < 0 || !only_marker_characters(first_column.mid(lead))) return first_column;
    return first_column.left(lead);
}

CSortListCtrl::CSortListCtrl(Style style, QWidget* parent) : QTreeWidget(parent), style_(style) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setTextElideMode(Qt::ElideNone);
    setItemDelegate(new MarkerDelegate(this));
    // A list view without the single-selection style lets several rows be selected.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setColumnCount(0);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setVisible(style_ == Style::kReport);
    if (style_ == Style::kList) setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { SortByColumn(column); });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        if (on_row_clicked) on_row_clicked(indexOfTopLevelItem(item));
    });
    // A list on a screen whose button face is its window colour would not stand out from the
    // dialog; it takes a text background of its own.
    const shell::ColourRef picked =
        shell::report_text_background(shell::kNoColour, colour_ref_of(palette().color(QPalette::Button)),
                                      colour_ref_of(palette().color(QPalette::Base)));
    if (picked != shell::kNoColour) SetBkColor(shell::qcolour(picked));
}

void CSortListCtrl::DeleteAllItems() {
    clear();
    current_item_ = -1;
}

void CSortListCtrl::DeleteAllColumns() {
    widths_.clear();
    setColumnCount(0);
}

int CSortListCtrl::InsertColumnAuto(std::string_view text, int column) {
    const int at = std::clamp(column, 0, GetColumnCount());
    QStringList captions;
    for (int i = 0; i < GetColumnCount(); ++i) captions << headerItem()->text(i);
    captions.insert(at, shell::screen_text(text));
    widths_.insert(widths_.begin() + at, shell::report_column_width(TextWidth(text)));
    setColumnCount(static_cast<int>(captions.size()));
    setHeaderLabels(captions);
    for (int i = 0; i < GetColumnCount(); ++i)
        headerItem()->setTextAlignment(i, Qt::AlignLeft | Qt::AlignVCenter);
    ApplyWidths();
    return at;
}

void CSortListCtrl::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= GetColumnCount()) return;
    widths_[static_cast<std::size_t>(column)] = std::max(0, width);
    ApplyWidths();
}

int CSortListCtrl::GetColumnWidth(int column) const {
    if (column < 0 || column >= GetColumnCount()) return 0;
    return widths_[static_cast<std::size_t>(column)];
}

// A list-style list shows its first column across the whole list whatever width the column
// has; a report list shows each column at its width (0 hides it).
void CSortListCtrl::ApplyWidths() {
    for (int c = 0; c < GetColumnCount(); ++c) {
        if (style_ == Style::kList) {
            setColumnHidden(c, c != 0);
            if (c == 0) setColumnWidth(0, viewport()->width());
        } else {
            setColumnWidth(c, widths_[static_cast<std::size_t>(c)]);
        }
    }
}

void CSortListCtrl::resizeEvent(QResizeEvent* e) {
    QTreeWidget::resizeEvent(e);
    if (style_ == Style::kList) ApplyWidths();
}

// Byte by byte as unsigned values, as every text of the suite compares; a row equal to one
// already there goes below it.
int CSortListCtrl::SortedPlace(const QString& text) const {
    const std::string key = shell::system_text(text);
    int place = 0;
    while (place < topLevelItemCount() && shell::system_text(topLevelItem(place)->text(0)).compare(key) >= 0)
        ++place;
    return place;
}

int CSortListCtrl::SetRowText(int row, int column, std::string_view text) {
    if (column < 0 || column >= std::max(1, GetColumnCount())) return -1;
    const QString shown = shell::screen_text(text);
    if (column == 0) {
        const int at = sorted_descending_ ? SortedPlace(shown) : std::clamp(row, 0, topLevelItemCount());
        auto* item = new QTreeWidgetItem();
        item->setText(0, shown);
        insertTopLevelItem(at, item);
        return at;
    }
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item) return -1;
    item->setText(column, shown);
    return row;
}

std::string CSortListCtrl::GetItemText(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    if (!item || column < 0 || column >= columnCount()) return {};
    return shell::system_text(item->text(column));
}

void CSortListCtrl::SetDefaultTextBackground(const QColor& colour) {
    default_text_background_ = colour;
    viewport()->update();
}

void CSortListCtrl::SetDefaultTextColour(const QColor& colour) {
    default_text_colour_ = colour;
    viewport()->update();
}

void CSortListCtrl::SetBkColor(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::Base, colour);
    setPalette(p);
    viewport()->update();
}

QColor CSortListCtrl::bk_colour() const {
    return palette().color(QPalette::Base);
}

void CSortListCtrl::SelectRow(int index) {
    current_item_ = index;
    QTreeWidgetItem* item = topLevelItem(index);
    if (!item) return;
    // A single-selection list holds one selected row, however the row was chosen.
    if (selectionMode() == QAbstractItemView::SingleSelection) clearSelection();
    item->setSelected(true);
}

int CSortListCtrl::NextSelected(int start) const {
    for (int i = std::max(-1, start) + 1; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected()) return i;
    }
    return -1;
}

CSortListCtrl::RowPaint CSortListCtrl::RowPaintAt(int row) const {
    const std::string first = GetItemText(row, 0).substr(0, kMarkerScanLength);
    if (first.find(kMarkerLead) == std::string::npos) return {default_text_colour_, default_text_background_};
    const std::optional<RowColours> colours = row_colours(first);
    if (!colours) return {};
    return {qt_colour(colours->text), qt_colour(colours->background)};
}

void CSortListCtrl::SortByColumn(int column) {
    if (column < 0 || column >= GetColumnCount()) return;
    sort_.click(column);
    // The rows keep their selection, and the current item follows its row.
    current_item_ = shell::sort_rows_by_column(*this, column, sort_, current_item_);
}

int CSortListCtrl::TextWidth(std::string_view text) const {
    return fontMetrics().horizontalAdvance(shell::screen_text(text));
}

}  // namespace pos::od
