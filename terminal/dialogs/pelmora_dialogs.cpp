#include "terminal/dialogs/pelmora_dialogs.h"

#include "terminal/dialogs/employee_edit_dlg.h"
#include "terminal/dialogs/report_date_dlg.h"
#include "terminal/dialogs/table_map_dlg.h"
#include "terminal/dialogs/transfer_dlg.h"
#include "terminal/shell/window/keypad_dlg.h"

namespace pos::shell {

PelmoraDialogs::PelmoraDialogs(QtWindowSide& window) : TerminalDialogsNotBuilt(window), window_(window) {}

PelmoraDialogs::~PelmoraDialogs() = default;

bool PelmoraDialogs::run_report_date(ReportDateFields& fields, std::string_view title) {
    CReportDateDlg dialog(window_.dialog_owner());
    dialog.OnInitDialog(fields, title);
    if (run_modal(dialog) != kIdOk) return false;
    fields = dialog.fields();
    return true;
}

int PelmoraDialogs::run_transfer() {
    CTransferDlg dialog(window_.dialog_owner());
    const CKeypadDlg* keypad = window_.panels().keypad();
    dialog.OnInitDialog(keypad ? keypad->prompt_box() : nullptr);
    run_modal(dialog);
    return dialog.answer();
}

void PelmoraDialogs::run_employee_editor() {
    EmployeeServer server;
    if (CPelmoraDoc* doc = window_.document()) {
        server.link = doc->main_link();
        server.server_name = doc->server_name();
        server.computer_name = doc->computer_name();
    }
    CEmployeeEditDlg dialog(window_.dialog_owner(), std::move(server));
    dialog.OnInitDialog();
    run_modal(dialog);
}

}  // namespace pos::shell

namespace pos::shell {

TableMapHost PelmoraDialogs::table_map_host() {
    TableMapHost host;
    if (CPelmoraDoc* doc = window_.document()) {
        host.link = doc->main_link();
        host.remote_server = doc->remote_server();
    }
    host.queue_table_keys = [this](int table) {
        if (CPelmoraDoc* doc = window_.document()) doc->QueueTableKeys(table);
    };
    host.key_view_bottom = [this] {
        QWidget& keys = window_.frame().key_view();
        return keys.mapToGlobal(QPoint(0, keys.height())).y();
    };
    return host;
}

// Run modally, the map reads its layout and the report as the panel does when it is made.
void PelmoraDialogs::run_table_map() {
    CTableMapDlg dialog(window_.dialog_owner(), table_map_host());
    dialog.OnInitDialog();
    if (QWidget* owner = window_.dialog_owner()) dialog.resize(owner->size());
    run_modal(dialog);
}

std::optional<int> PelmoraDialogs::table_map_panel(PanelCommand command) {
    if (command == PanelCommand::kHide || command == PanelCommand::kClose) {
        if (table_map_) table_map_->hide();
        return 0;
    }
    if (!table_map_) {
        table_map_ = std::make_unique<CTableMapDlg>(table_map_host());
        table_map_->CreatePanel();
        if (command == PanelCommand::kShow) table_map_->ShowMap();
    } else {
        table_map_->ShowMap();
    }
    if (table_map_->isVisible()) {
        table_map_->activateWindow();
        table_map_->setFocus();
    }
    return 0;
}

bool PelmoraDialogs::table_set_status(int table, int status) {
    if (table_map_) table_map_->SetTableStatus(table, status);
    return true;
}

bool PelmoraDialogs::table_set_server(int table, std::string_view text) {
    if (table_map_) table_map_->SetTableServer(table, text);
    return true;
}

bool PelmoraDialogs::table_status_report(int report) {
    CTableMapDlg::RequestStatusReport(table_map_host(), report);
    return true;
}

}  // namespace pos::shell
