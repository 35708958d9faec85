// The add-host dialog of the credit settings: the network name (or IP address) of a computer
// that hosts the file server, typed in upper case.
#pragma once

#include <string>

#include "termserver/window/option_form.h"

namespace pos::tswindow {

class CDlgAddFileServerHost : public OptionDialog<std::string> {
  public:
    static constexpr int kResource = 155;
    static constexpr int kHostId = 1104;
    CDlgAddFileServerHost(QWidget* parent, MessageBoxes& boxes, std::string& host);
};

}  // namespace pos::tswindow
