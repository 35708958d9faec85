// The key view's dialog runners: what each dialog is given, how it runs (modally, on the window
// thread, while the engine waits) and what it hands back; the sign-on, reconnect and settings
// dialogs, the manager's menu and the help windows.
#include <cstring>

#include "terminal/shell/document/manager_functions.h"
#include "terminal/shell/document/record_editor.h"
#include "terminal/shell/window/function_control_dlg.h"
#include "terminal/shell/window/message_box.h"
#include "terminal/shell/window/qt_window_side.h"
#include "terminal/shell/window/reconnect_dlg.h"
#include "terminal/shell/window/settings_sheet.h"
#include "terminal/shell/window/sign_on_dlg.h"

namespace pos::shell {

namespace {

constexpr int kSwipeCancelled = -1;

// The buffer's text up to its first 0 byte.
std::string_view text_of(const BridgeText& buffer) {
    const auto bytes = buffer.bytes();
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), buffer.text_length());
}

}  // namespace

void QtWindowSide::set_terminal_dialogs(TerminalDialogs* dialogs) {
    dialogs_ = dialogs ? dialogs : &dialogs_not_built_;
}

QWidget* QtWindowSide::dialog_owner() {
    return frame_->isVisible() ? frame_.get() : nullptr;
}

// ---- the engine's dialogs ----

void QtWindowSide::run_date_time_dialog(BridgeText& buffer) {
    const std::string_view text = text_of(buffer);
    ReportDateFields fields = report_date_fields(text.substr(0, std::min(text.size(), kReportDateChars)));
    // The request's last 12 characters are the dialog's title.
    const std::string_view title = text.substr(text.size() - std::min(text.size(), kReportDateChars));
    if (!dialogs_->run_report_date(fields, title)) return;
    const std::optional<std::string> answer = report_date_text(fields);
    if (!answer) {
        trace_.trace("[CButtonView] the date and time dialog's answer is not a date and time: buffer kept");
        return;
    }
    buffer.put(answer->data(), answer->size());
}

int QtWindowSide::run_guest_entry_dialog(BridgeText& buffer) {
    return dialogs_->run_guest_entry(buffer) ? 1 : 0;
}

void QtWindowSide::run_age_verify_dialog() {
    dialogs_->run_age_verify();
}

int QtWindowSide::run_card_dialog(RequestCode code, BridgeText& buffer) {
    const std::string request(text_of(buffer));
    // A terminal without the card dialogs says so: the engine's card entry takes the card.
    if (!dialogs_->has_card_dialog(code)) {
        buffer.bytes()[0] = 0;
        return kNoCardDialogs;
    }
    if (dialogs_->run_card_dialog(code, request, buffer)) return 1;
    // No dialog answered: the engine must not read its own record back as the answer (a debit
    // would take bytes 128-135 of it for a service fee). A zero first byte is no answer.
    buffer.bytes()[0] = 0;
    return 0;
}

void QtWindowSide::run_table_map_modal() {
    dialogs_->run_table_map();
}
void QtWindowSide::run_closed_orders_dialog(BridgeText& buffer) {
    dialogs_->run_closed_orders(buffer);
}

int QtWindowSide::run_drive_up_orders_dialog(BridgeText& buffer, int count) {
    dialogs_->run_drive_up_orders(count, buffer);
    return 1;
}

void QtWindowSide::run_split_checks_dialog(int mode, std::string_view text) {
    dialogs_->run_split_checks(mode, text);
}

int QtWindowSide::run_open_orders_dialog(BridgeText& buffer, int count, int value) {
    const std::string text(text_of(buffer));
    dialogs_->run_open_orders(text, count, value, buffer);
    return 1;
}

int QtWindowSide::run_fuel_select_dialog(BridgeText& buffer, int count) {
    return dialogs_->run_fuel_select(count, buffer) ? 1 : 0;
}

// The editors take the fields in the order of the engine's text; the key view keeps them in the
// dialogs' declared order.
bool QtWindowSide::run_inventory_item_dialog(std::array<std::string, 14>& fields) {
    std::array<std::string, kEditorTexts> texts = editor_texts_of(fields, kInventoryFieldOfText);
    std::optional<bool> ok = dialogs_->run_inventory_item(texts);
    if (!ok) return UnavailableWindowSide::run_inventory_item_dialog(fields);
    if (*ok) fields = editor_fields_of(texts, kInventoryFieldOfText);
    return *ok;
}

bool QtWindowSide::run_sku_edit_dialog(std::array<std::string, 14>& fields, bool& check) {
    std::array<std::string, kEditorTexts> texts = editor_texts_of(fields, kSkuFieldOfText);
    bool rental = check;
    std::optional<bool> ok = dialogs_->run_sku_edit(texts, rental);
    if (!ok) return UnavailableWindowSide::run_sku_edit_dialog(fields, check);
    if (*ok) {
        fields = editor_fields_of(texts, kSkuFieldOfText);
        check = rental;
    }
    return *ok;
}
int QtWindowSide::run_card_help_dialog() {
    return dialogs_->run_card_help();
}

int QtWindowSide::run_delivery_history_dialog(BridgeText& buffer, int count, int value) {
    const std::string text(text_of(buffer));
    return dialogs_->run_delivery_history(text, buffer, count, value);
}

PanelAnswer QtWindowSide::run_swipe_card_dialog() {
    const SwipeCardAnswer a = dialogs_->run_swipe_card();
    if (a.unavailable) return {kSwipeCancelled, {}};
    if (!a.ok) return {0, {}};
    if (a.cancelled) return {kSwipeCancelled, {}};
    return {1, a.text};
}

int QtWindowSide::run_transfer_dialog() {
    return dialogs_->run_transfer();
}

// ---- the manager's menu ----

int QtWindowSide::run_manager_functions(int level, int value) {
    manager_value_ = value;
    CFunctionControlDlg chooser(dialog_owner());
    run_modal(chooser);
    chooser_answer_ = chooser.chosen_function();
    switch (chooser_answer_) {
        case kEditPresetsFunction:
        case kEditPlusFunction:
        case kEditEmployeesFunction:
            run_manager_editor(chooser_answer_, level);
            break;
        default:
            break;  // the dispatcher carries on with 5, the others end here
    }
    return chooser_answer_;
}

void QtWindowSide::run_manager_editor(int choice, int level) {
    if (const char* refusal = manager_refusal(choice, level)) {
        message_box(refusal, MessageBoxStyle::kOk);
        return;
    }
    switch (choice) {
        case kEditPresetsFunction:
            if (preset_grid_edit_mode) {
                preset_grid_edit_mode(true);
            } else {
                seam(SeamCall{"preset_grid.edit_mode", {1}, {}});
            }
            dialogs_->run_preset_editor();
            if (preset_grid_edit_mode) preset_grid_edit_mode(false);
            break;
        case kEditPlusFunction:
            dialogs_->run_plu_maintenance(manager_value_);
            break;
        case kEditEmployeesFunction:
            dialogs_->run_employee_editor();
            break;
        default:
            return;
    }
    focus_key_view();
}

// ---- sign-on, reconnect, settings ----

std::string QtWindowSide::run_sign_on_dialog(std::span<const SignOnEntry> entries, std::string_view typed) {
    std::array<SignOnRow, SignOnForm::kRows> rows;
    for (std::size_t i = 0; i < rows.size() && i < entries.size(); ++i)
        rows[i] = sign_on_row(entries[i].bytes);
    CSignOnDlg dialog(dialog_owner(), std::move(rows), typed);
    const int result = run_modal(dialog);
    return dialog.answer_for(result);
}

int QtWindowSide::run_reconnect_dialog() {
    CReconnectDlg dialog(dialog_owner());
    return run_modal(dialog);
}

void QtWindowSide::open_settings_sheet() {
    if (!doc_) return;
    CPSheet sheet(dialog_owner(), doc_->connection_settings());
    if (run_modal(sheet) == kIdOk && sheet.settings()) doc_->SetConnectionSettings(*sheet.settings());
}

// ---- help ----

void QtWindowSide::html_help(std::string_view file, HelpCommand command) {
    if (command == HelpCommand::kShowTopic) {
        help_.Show(file, dialog_owner());
    } else {
        help_.CloseAll();
    }
}

}  // namespace pos::shell
