// The enhanced button as a touch target, for any program's touch map: one that answers touches
// (the sign-on rows) is a "button", one that only shows a text (the top view's fields) a
// "field"; its caption is the text it shows.
#pragma once

#include "platform/touchmap/touch_targets.h"

class QWidget;

namespace pos::shell {

// The kind and caption of `w` when it is a CBtnEnh; false for any other widget.
bool describe_btn_enh(QWidget* w, touchmap::TouchTarget* t);

}  // namespace pos::shell
