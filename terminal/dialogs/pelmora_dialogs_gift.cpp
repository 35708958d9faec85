#include "terminal/dialogs/gift_card_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"

namespace pos::shell {

// The gift card form over the engine's request; it answers through the request's buffer.
void PelmoraDialogs::run_gift_card(std::string_view request, CardHost host) {
    CGiftCardDlg dialog(request, std::move(host));
    run_modal(dialog);
}

}  // namespace pos::shell
