// The key view's fuel pump panel: made on the engine's create or its first start, kept for the
// life of the view, started and stopped by the engine and stopped when the main link is lost.
#include "terminal/dialogs/fuel_pump_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"

namespace pos::shell {

FuelPumpHost PelmoraDialogs::fuel_pump_host() {
    FuelPumpHost host;
    host.link = [this]() -> CTSock* {
        CPelmoraDoc* doc = window_.document();
        return doc ? doc->main_link() : nullptr;
    };
    // A command's text reaches the engine's buffer with the byte pushed after it.
    host.put_text = [this](const std::string& text) {
        if (CPelmoraDoc* doc = window_.document()) doc->PutBridgeText(text.data(), text.size());
    };
    host.push_input = [this](std::uint8_t byte) {
        if (CPelmoraDoc* doc = window_.document()) doc->PushInput(byte);
    };
    return host;
}

CFuelPumpDlg* PelmoraDialogs::fuel_pump() const {
    return fuel_pump_.get();
}

CFuelPumpDlg& PelmoraDialogs::make_fuel_pump() {
    if (!fuel_pump_) {
        fuel_pump_ = std::make_unique<CFuelPumpDlg>(fuel_pump_host());
        fuel_pump_->CreatePanel(window_.dialog_owner());
    }
    return *fuel_pump_;
}

std::optional<int> PelmoraDialogs::fuel_panel(PanelCommand command) {
    switch (command) {
        case PanelCommand::kCreate:
            if (fuel_pump_) return 1;
            make_fuel_pump();
            return 1;
        case PanelCommand::kHide:
        case PanelCommand::kClose:
            if (fuel_pump_) fuel_pump_->StopPanel();
            return 0;
        case PanelCommand::kShow:
            make_fuel_pump().show();
            return 0;
    }
    return 0;
}

// The start's answer: its last code and the amount text its status read emptied, which the
// engine's buffer then holds.
std::optional<PanelAnswer> PelmoraDialogs::fuel_panel_start() {
    CFuelPumpDlg& panel = make_fuel_pump();
    const int code = panel.StartPanel();
    return PanelAnswer{code, panel.amount_text()};
}

bool PelmoraDialogs::stop_fuel_panel() {
    if (fuel_pump_) fuel_pump_->StopPanel();
    return true;
}

}  // namespace pos::shell
