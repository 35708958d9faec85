// The key view's card status panel, made by the engine's request at program load and filled while
// it takes a card, and the card entry choice that the engine asks for when a card is not swiped.
#include "terminal/dialogs/card_help_dlg.h"
#include "terminal/dialogs/card_status_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"

namespace pos::shell {

int PelmoraDialogs::run_card_help() {
    CCardHelpDlg dialog(nullptr);
    run_modal(dialog);
    return dialog.answer();
}

CCardStatusDlg* PelmoraDialogs::card_status() const {
    return card_status_.get();
}

// The panel stands under the top view, whose place on the screen it takes when it is made. A line
// or a type that comes before the engine's create makes it then.
CCardStatusDlg& PelmoraDialogs::make_card_status() {
    if (!card_status_) {
        card_status_ = std::make_unique<CCardStatusDlg>(&window_.frame().key_view());
        const QWidget& top = window_.frame().top_view();
        const QPoint origin = top.mapToGlobal(QPoint(0, 0));
        card_status_->CreatePanel(
            PixelRect{origin.x(), origin.y(), origin.x() + top.width(), origin.y() + top.height()});
    }
    return *card_status_;
}

std::optional<int> PelmoraDialogs::card_status_panel(PanelCommand command) {
    switch (command) {
        case PanelCommand::kCreate:
            make_card_status();
            return 1;
        case PanelCommand::kShow:
            make_card_status().show();
            return 0;
        case PanelCommand::kHide:
        case PanelCommand::kClose:
            if (card_status_) card_status_->hide();
            return 0;
    }
    return 0;
}

bool PelmoraDialogs::card_status_show_type(int type) {
    make_card_status().ShowForType(type);
    return true;
}

std::optional<int> PelmoraDialogs::card_status_text(int operation, int line, std::string_view text) {
    make_card_status().SetStatusText(operation, line, text);
    return 1;
}

}  // namespace pos::shell
