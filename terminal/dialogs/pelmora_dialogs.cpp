#include "terminal/dialogs/pelmora_dialogs.h"

#include "terminal/dialogs/closed_orders_dlg.h"
#include "terminal/dialogs/drive_up_orders_dlg.h"
#include "terminal/dialogs/employee_edit_dlg.h"
#include "terminal/dialogs/open_orders_dlg.h"
#include "terminal/dialogs/report_date_dlg.h"
#include "terminal/dialogs/transfer_dlg.h"
#include "terminal/shell/files/file_operations.h"
#include "terminal/shell/window/keypad_dlg.h"

namespace pos::shell {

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

void PelmoraDialogs::run_closed_orders(BridgeText& buffer) {
    CClosedOrdersDlg dialog(window_.dialog_owner(), buffer);
    CPelmoraDoc* doc = window_.document();
    dialog.OnInitDialog(doc ? order_log_names(doc->files().order_log()) : std::vector<std::string>());
    run_modal(dialog);
}

void PelmoraDialogs::run_drive_up_orders(int count, BridgeText& buffer) {
    DriveUpSite site;
    if (CPelmoraDoc* doc = window_.document()) {
        site.report = {doc->main_link(), doc->files().on_server_pc()};
        site.bump_list = &doc->files().order_log().recent_orders();
        if (doc->feed_link()) {
            site.send_to_host = [doc](const std::string& record) {
                if (FeedLink* feed = doc->feed_link()) feed->SendString(record.c_str());
            };
        }
    }
    CDriveUpOrdersDlg dialog(window_.dialog_owner(), buffer, std::move(site));
    dialog.OnInitDialog(count);
    run_modal(dialog);
}

void PelmoraDialogs::run_open_orders(std::string_view text, int count, int value, BridgeText& buffer) {
    OpenOrdersSite site;
    if (CPelmoraDoc* doc = window_.document()) {
        site.report = {doc->main_link(), doc->files().on_server_pc()};
        site.server_name = doc->server_name();
    }
    COpenOrdersDlg dialog(window_.dialog_owner(), buffer, std::move(site));
    dialog.OnInitDialog(text, count, value);
    run_modal(dialog);
}

}  // namespace pos::shell
