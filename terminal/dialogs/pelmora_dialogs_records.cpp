// The count sheet panel and the record editors of the terminal's dialogs: the panel the engine's
// cash count sheets fill, the inventory item and SKU/UPC editors it runs over a record's texts,
// and the panel objects its load makes for them.
#include "terminal/dialogs/inventory_item_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/sku_edit_dlg.h"
#include "terminal/dialogs/totals_dlg.h"

namespace pos::shell {

CTotalsDlg* PelmoraDialogs::count_sheet() const {
    return count_sheet_.get();
}
CInventoryItemDlg* PelmoraDialogs::inventory_object() const {
    return inventory_object_.get();
}
CSkuEditDlg* PelmoraDialogs::sku_form() const {
    return sku_form_.get();
}

// An open makes a new panel in place of the one there was; a close removes it.
std::optional<int> PelmoraDialogs::count_sheet_panel(PanelCommand command) {
    count_sheet_.reset();
    if (command != PanelCommand::kCreate) return 0;
    count_sheet_ = std::make_unique<CTotalsDlg>(&window_.frame().key_view());
    return count_sheet_->CreatePanel();
}

std::optional<QRect> PelmoraDialogs::count_sheet_place() const {
    if (!count_sheet_) return std::nullopt;
    return count_sheet_->frameGeometry();
}

// Without a panel no message is taken.
std::optional<int> PelmoraDialogs::count_sheet_message(RequestCode code,
                                                       std::span<const std::uint8_t> message) {
    return count_sheet_ ? count_sheet_->Message(code, message) : 0;
}

std::optional<bool> PelmoraDialogs::run_inventory_item(std::array<std::string, 14>& fields) {
    CInventoryItemDlg dialog(window_.dialog_owner());
    dialog.OnInitDialog(fields);
    if (run_modal(dialog) != kIdOk) return false;
    fields = dialog.fields();
    return true;
}

std::optional<bool> PelmoraDialogs::run_sku_edit(std::array<std::string, 14>& fields, bool& rental) {
    CSkuEditDlg dialog(window_.dialog_owner());
    dialog.OnInitDialog(fields, rental);
    if (run_modal(dialog) != kIdOk) return false;
    fields = dialog.fields();
    rental = dialog.rental();
    return true;
}

// The inventory panel is an object the key view keeps, with no window: the item dialog the engine
// opens is a form of its own each time.
std::optional<int> PelmoraDialogs::inventory_panel(PanelCommand command) {
    if (command == PanelCommand::kClose) {
        inventory_object_.reset();
        return 0;
    }
    if (command != PanelCommand::kCreate) return 0;
    if (!inventory_object_) inventory_object_ = std::make_unique<CInventoryItemDlg>();
    return 1;
}

std::optional<int> PelmoraDialogs::sku_panel(PanelCommand command) {
    switch (command) {
        case PanelCommand::kCreate:
            if (!sku_form_) {
                sku_form_ = std::make_unique<CSkuEditDlg>();
                return sku_form_->CreatePanel(&window_.frame().key_view());
            }
            return 1;
        case PanelCommand::kShow:
            if (sku_form_) sku_form_->ShowPanelNormal();
            return 0;
        case PanelCommand::kHide:
            if (sku_form_) sku_form_->hide();
            return 0;
        case PanelCommand::kClose:
            sku_form_.reset();
            return 0;
    }
    return 0;
}

}  // namespace pos::shell
