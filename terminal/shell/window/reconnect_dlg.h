// CReconnectDlg: "Reconnect?" (form 289), what the document asks when no host answered: Retry
// (6, the default) or Exit Program (7). Escape and closing the window count as Retry, so that
// nothing but the operator's choice ends the program.
#pragma once

#include "terminal/shell/window/modal_run.h"

class QPushButton;

namespace pos::shell {

class CReconnectDlg : public FormDialog {
  public:
    static constexpr int kFormId = 289;
    static constexpr int kRetry = 6;
    static constexpr int kExitProgram = 7;
    static constexpr char kCaption[] = "Reconnect?";
    static constexpr char kText[] = "Connection to the Server was interupted.";

    explicit CReconnectDlg(QWidget* parent = nullptr);

    void reject() override { done(kRetry); }
    QPushButton* retry_button() const { return retry_; }
    QPushButton* exit_button() const { return exit_; }

  private:
    QPushButton* retry_;
    QPushButton* exit_;
};

}  // namespace pos::shell
