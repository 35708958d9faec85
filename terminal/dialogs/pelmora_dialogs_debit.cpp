#include "terminal/dialogs/debit_card_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"

namespace pos::shell {

// The debit card form answers through the buffer alone: the approved tender line, or a first
// byte of 0.
void PelmoraDialogs::run_debit_card(std::string_view request, CardHost host) {
    CDebitCardDlg dialog(nullptr, request, std::move(host));
    run_modal(dialog);
}

}  // namespace pos::shell
