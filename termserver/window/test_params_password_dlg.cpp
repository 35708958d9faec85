/*
 * Builds a one-row form whose masked edit works on the caller's password string and takes the
 * keyboard focus as soon as the dialog opens.
 */
#include "termserver/window/test_params_password_dlg.h"

namespace pos::tswindow {

CDlgTestParamsPassword::CDlgTestParamsPassword(QWidget* parent, MessageBoxes& boxes, std::string& password)
    : OptionDialog(parent, kResource, "Enter Set Test Parameters Password", boxes, password) {
    QLineEdit* typed = make_text(kPasswordId, edited());
    typed->setEchoMode(QLineEdit::Password);
    add_row({text("Password:"), typed});
    setFocusProxy(typed);
    typed->setFocus();
}

}  // namespace pos::tswindow
