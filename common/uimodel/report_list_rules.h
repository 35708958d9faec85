// The report list control's rules: sorting by a clicked column (descending first, then each
// click on the same column turns the order), texts compared without regard to case, the width of
// a column from its caption, and the text background it picks when the screen's button face and
// window colours are the same.
#pragma once

#include <string_view>

#include "common/uimodel/colour_ref.h"

namespace pos::shell {

class ReportSort {
  public:
    // A click on a column's header.
    void click(int column);
    int column() const { return column_; }
    bool ascending() const { return ascending_; }
    // <0, 0 or >0: how a's text sorts against b's in the current direction.
    int compare(std::string_view a, std::string_view b) const;

  private:
    int column_ = -1;
    bool ascending_ = true;
};

// Texts of the system's code page compared without regard to case.
int compare_no_case(std::string_view a, std::string_view b);

inline constexpr int kColumnPadding = 15;
inline int report_column_width(int caption_width) { return caption_width + kColumnPadding; }

inline constexpr ColourRef kNoColour = 0xFFFFFFFF;
inline constexpr ColourRef kDefaultColourMarker = 0xFF000000;

// The text background for a list bound to a dialog control, given its current one and the
// screen's button-face and window colours.
ColourRef report_text_background(ColourRef current, ColourRef button_face, ColourRef window);

}  // namespace pos::shell
