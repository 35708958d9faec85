/*
 * Lays out a prompt over one upper-case edit for the host name, which has the keyboard focus from
 * the start.
 */
#include "termserver/window/add_host_dlg.h"

namespace pos::tswindow {

CDlgAddFileServerHost::CDlgAddFileServerHost(QWidget* parent, MessageBoxes& boxes, std::string& host)
    : OptionDialog(parent, kResource, "Add File Server Host Connection", boxes, host) {
    add_line("Enter the Network Name (or IP Address) of the Computer Hosting the File Server");
    QLineEdit* name = make_text(kHostId, edited(), {.upper_case = true});
    add_row({name});
    setFocusProxy(name);
    name->setFocus();
}

}  // namespace pos::tswindow
