// CAboutDlg: the program's About box (form 100): its icon, "Pelmora Version 1.0" and OK.
#pragma once

#include "terminal/shell/window/modal_run.h"

namespace pos::shell {

class CAboutDlg : public FormDialog {
  public:
    static constexpr int kFormId = 100;
    static constexpr char kVersionText[] = "Pelmora Version 1.0";

    explicit CAboutDlg(QWidget* parent);
};

}  // namespace pos::shell
