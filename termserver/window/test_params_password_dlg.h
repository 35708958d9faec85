// The password dialog in front of the credit settings' test-parameters preset. The edit hides
// what is typed.
#pragma once

#include <string>

#include "termserver/window/option_form.h"

namespace pos::tswindow {

class CDlgTestParamsPassword : public OptionDialog<std::string> {
  public:
    static constexpr int kResource = 160;
    static constexpr int kPasswordId = 1128;
    CDlgTestParamsPassword(QWidget* parent, MessageBoxes& boxes, std::string& password);
};

}  // namespace pos::tswindow
