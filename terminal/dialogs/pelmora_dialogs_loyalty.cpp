// The key view's loyalty account panel: made by the engine's request at program load, showing the
// account the loyalty host answered, and talking back to the host, the engine and the printer
// through the document.
#include <string>

#include "platform/clock.h"
#include "terminal/dialogs/loyalty_card_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "common/records/record_table.h"
#include "terminal/shell/files/file_operations.h"

namespace pos::shell {

void PelmoraDialogs::set_loyalty_sources(std::function<int()> printer,
                                         std::function<bool(int, void*)> discount_definition) {
    loyalty_printer_ = std::move(printer);
    discount_definition_ = std::move(discount_definition);
}

CLoyaltyCardDlg& PelmoraDialogs::loyalty_card_panel() {
    if (loyalty_card_) return *loyalty_card_;
    LoyaltyHost host;
    host.exchange = [this](const std::string& text) {
        CPelmoraDoc* doc = window_.document();
        if (!doc) return 0;
        // The host's answer is no business of the panel's.
        BridgeText reply;
        return doc->ExchangeSocket3Text(text.c_str(), reply);
    };
    host.put_bridge_text = [this](const void* bytes, std::size_t n) {
        if (CPelmoraDoc* doc = window_.document()) doc->PutBridgeText(bytes, n);
    };
    host.push_input = [this](std::uint8_t b) {
        if (CPelmoraDoc* doc = window_.document()) doc->PushInput(b);
    };
    host.print_server_file = [this](const std::string& name) {
        CPelmoraDoc* doc = window_.document();
        if (!doc) return false;
        return doc->files().PrintServerFile(name, loyalty_printer_ ? loyalty_printer_() : 0);
    };
    host.read_table = [this](int table, int record, void* buffer) {
        if (CPelmoraDoc* doc = window_.document())
            access_record_table(doc->tables(), kTableRead, record, table, buffer);
    };
    host.discount_definition = [this](int n, void* buffer) {
        return discount_definition_ ? discount_definition_(n, buffer) : false;
    };
    host.now = [] { return platform::local_now(); };
    loyalty_card_ = std::make_unique<CLoyaltyCardDlg>(&window_.frame().key_view(), std::move(host));
    return *loyalty_card_;
}

// Made (hidden) on the first request, 1; hidden on the others.
std::optional<int> PelmoraDialogs::loyalty_panel(PanelCommand command) {
    switch (command) {
        case PanelCommand::kCreate:
            loyalty_card_panel();
            return 1;
        case PanelCommand::kShow:
            loyalty_card_panel().ShowPanel();
            return 1;
        case PanelCommand::kHide:
        case PanelCommand::kClose:
            if (loyalty_card_) loyalty_card_->HidePanel();
            return 0;
    }
    return 0;
}

std::optional<int> PelmoraDialogs::loyalty_show_account(BridgeText& buffer) {
    loyalty_card_panel().ShowAccount(buffer);
    return 1;
}

}  // namespace pos::shell
