// The counter's dialogs for the engine: the card swipe (modal, or the key view's swipe panel),
// the licence age check and the recall of a fuel sale into the check.
#include "terminal/dialogs/age_verify_dlg.h"
#include "terminal/dialogs/fuel_select_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/swipe_card_dlg.h"
#include "terminal/shell/window/button_view.h"

namespace pos::shell {

CSwipeCardDlg* PelmoraDialogs::swipe_card_panel() const {
    return swipe_panel_.data();
}

// Opened over no window, with its entry empty; the manual-entry mark answers as the engine's
// "cancelled" card.
SwipeCardAnswer PelmoraDialogs::run_swipe_card() {
    CSwipeCardDlg dialog(nullptr);
    dialog.OnInitDialog();
    SwipeCardAnswer answer;
    answer.ok = run_modal(dialog) == kIdOk;
    answer.cancelled = answer.ok && dialog.manual_entry();
    if (answer.ok && !answer.cancelled) answer.text = dialog.text();
    return answer;
}

bool PelmoraDialogs::run_age_verify() {
    CAgeVerifyDlg dialog(nullptr);
    run_modal(dialog);
    return true;
}

// The window side has loaded the sale lines into the engine's record tables.
bool PelmoraDialogs::run_fuel_select(int count, BridgeText& buffer) {
    CPelmoraDoc* doc = window_.document();
    if (!doc) return false;
    CFuelSelectDlg dialog(nullptr, doc->tables(), buffer);
    dialog.set_line_count(count);
    dialog.OnInitDialog();
    return run_modal(dialog) == kIdOk;
}

// Made once over the key view, hidden until shown; hidden and shown as the engine asks.
std::optional<int> PelmoraDialogs::swipe_panel(PanelCommand command) {
    switch (command) {
        case PanelCommand::kCreate:
            if (!swipe_panel_) {
                swipe_panel_ = new CSwipeCardDlg(nullptr);
                swipe_panel_->CreatePanel(&window_.frame().key_view());
            }
            return 1;
        case PanelCommand::kShow:
            if (swipe_panel_) swipe_panel_->show();
            return 0;
        case PanelCommand::kHide:
        case PanelCommand::kClose:
            if (swipe_panel_) swipe_panel_->hide();
            return 0;
    }
    return 0;
}

// Activated, the panel answers at once with what its last entry left; none answers as the key
// view does without it.
std::optional<PanelAnswer> PelmoraDialogs::swipe_panel_read() {
    if (!swipe_panel_) return std::nullopt;
    swipe_panel_->Activate();
    if (swipe_panel_->manual_entry()) return PanelAnswer{-1, {}};
    return PanelAnswer{1, swipe_panel_->text()};
}

}  // namespace pos::shell
