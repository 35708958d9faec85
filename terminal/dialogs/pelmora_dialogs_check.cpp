#include "terminal/dialogs/check_verify_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"

namespace pos::shell {

// The check verification runs over whatever the screen shows; the tender line (or no tender)
// goes back in the request's buffer.
void PelmoraDialogs::run_check_verify(std::string_view request, CardHost host) {
    CCheckVerifyDlg dialog(nullptr, request, std::move(host));
    run_modal(dialog);
}

}  // namespace pos::shell
