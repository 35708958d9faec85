// CReportListCtrl: the list control in report form that the terminal's list dialogs bind to:
// columns as wide as their captions, cells set by item and column, one remembered selected row,
// sorting by a clicked column and odd rows tinted.
#pragma once

#include <QFont>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/uimodel/colour_ref.h"
#include "common/uimodel/report_list_rules.h"

namespace pos::shell {

class CReportListCtrl : public QTreeWidget {
  public:
    explicit CReportListCtrl(QWidget* parent = nullptr);

    static constexpr int kFormatLeft = 0;
    static constexpr int kFormatRight = 1;
    static constexpr int kFormatCentre = 2;

    // Inserts the column at `column` (the end when beyond), its caption and cells aligned as
    // `format` says; the subitem and the mask of the old control change nothing here. The new
    // column's index.
    int AddColumn(std::string_view caption, int column, int subitem = -1, int mask = 0, int format = kFormatLeft);
    // Subitem 0 inserts an item at `item` with the text; another sets that cell of an existing
    // item (nothing when there is none).
    bool SetItem(int item, int subitem, std::string_view text);
    // The next selected item after `start` (-1: from the top), or -1.
    int GetSelectedItem(int start = -1) const;
    // Clears the remembered item's selection, selects `item` and remembers it.
    void SelectItem(int item);
    // Clears items 0, 1, ... while items remain; how many were cleared.
    int ClearSelection();
    void SetOwnerValue(std::int32_t value) { owner_value_ = value; }
    void SetAltRowTextColor(ColourRef c);
    void SetAltRowBkColor(ColourRef c);

    // The text of a cell, in the system's code page.
    std::string text(int item, int column) const;
    int count() const { return topLevelItemCount(); }
    std::int32_t owner_value() const { return owner_value_; }
    const ReportSort& sort_state() const { return sort_; }
    // The owner's fonts.
    std::array<QFont, 4>& fonts() { return fonts_; }
    // A click on a column's header.
    void SortByColumn(int column);

  private:
    void tint_rows();
    void pick_text_background();

    std::vector<Qt::Alignment> alignments_;
    std::array<QFont, 4> fonts_;
    std::int32_t owner_value_ = 0;
    ReportSort sort_;
    int remembered_ = -1;
    ColourRef alt_back_ = colour::kWhite;
    ColourRef alt_text_ = colour::kBlack;
};

}  // namespace pos::shell
