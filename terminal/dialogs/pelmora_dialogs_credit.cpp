#include "terminal/dialogs/credit_card_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"

namespace pos::shell {

// The credit card tender: the form answers only through the request's buffer.
void PelmoraDialogs::run_credit_card(std::string_view request, CardHost host) {
    CCreditCardDlg dialog(nullptr, request, std::move(host));
    run_modal(dialog);
}

}  // namespace pos::shell
