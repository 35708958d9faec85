// A check box that a touch anywhere on it toggles: a dialog's grid gives a check box a whole cell,
// and Qt's own counts only the box and its caption, so a finger on the cell's empty part did
// nothing though the box looks touchable there.
#pragma once

#include <QCheckBox>

namespace pos::tswindow {

class TouchCheckBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace pos::tswindow
