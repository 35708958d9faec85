/*
 * Runs terminal dialogs for the engine: a method gathers what its dialog needs from the window
 * side and the document, loads the dialog with OnInitDialog, runs it modally and passes the answer
 * back by return value or through the bridge buffer. The document can be absent, and most dialogs
 * then open with default values. The modal dialogs are locals and end with their call. The table
 * map can also live on as a panel in table_map_, made by the first panel command that needs it and
 * reached by the later status and server updates.
 */
#include "terminal/dialogs/pelmora_dialogs.h"

#include "platform/clock.h"
#include "terminal/dialogs/card_status_dlg.h"
#include "terminal/dialogs/closed_orders_dlg.h"
#include "terminal/dialogs/delivery_customer_dlg.h"
#include "terminal/dialogs/drive_up_orders_dlg.h"
#include "terminal/dialogs/employee_edit_dlg.h"
#include "terminal/dialogs/fuel_pump_dlg.h"
#include "terminal/dialogs/guest_entry_dlg.h"
#include "terminal/dialogs/inventory_item_dlg.h"
#include "terminal/dialogs/loyalty_card_dlg.h"
#include "terminal/dialogs/open_orders_dlg.h"
#include "terminal/dialogs/plu_maint_dlg.h"
#include "terminal/dialogs/preset_mask_dlg.h"
#include "terminal/dialogs/report_date_dlg.h"
#include "terminal/dialogs/sku_edit_dlg.h"
#include "terminal/dialogs/split_check_dlg.h"
#include "terminal/dialogs/swipe_card_dlg.h"
#include "terminal/dialogs/table_map_dlg.h"
#include "terminal/dialogs/totals_dlg.h"
#include "terminal/dialogs/transfer_dlg.h"
#include "terminal/shell/files/file_operations.h"
#include "terminal/shell/window/keypad_dlg.h"

namespace pos::shell {

PelmoraDialogs::PelmoraDialogs(QtWindowSide& window) : TerminalDialogsNotBuilt(window), window_(window) {}

// Defined here rather than in the header, where the dialog classes are only declared: the
// unique_ptr members need the complete types to delete them. The includes of those dialogs must
// stay for this, even where no method here names the class.
PelmoraDialogs::~PelmoraDialogs() = default;

bool PelmoraDialogs::run_report_date(ReportDateFields& fields, std::string_view title) {
    CReportDateDlg dialog(window_.dialog_owner());
    dialog.OnInitDialog(fields, title);
    // The caller's fields change only on OK; after any other end they keep what they held before.
    if (run_modal(dialog) != kIdOk) return false;
    fields = dialog.fields();
    return true;
}

int PelmoraDialogs::run_transfer() {
    CTransferDlg dialog(window_.dialog_owner());
    const CKeypadDlg* keypad = window_.panels().keypad();
    // There may be no keypad, and the dialog then gets a null prompt box.
    dialog.OnInitDialog(keypad ? keypad->prompt_box() : nullptr);
    run_modal(dialog);
    return dialog.answer();
}

bool PelmoraDialogs::run_guest_entry(BridgeText& buffer) {
    CGuestEntryDlg dialog(window_.dialog_owner());
    // The buffer serves both ways: the sent fields are read from it before the run, and the answer
    // overwrites it only after OK, so a cancelled entry leaves the engine's bytes as they were.
    dialog.OnInitDialog(guest_buffer::read_sent(buffer.bytes()));
    if (run_modal(dialog) != kIdOk) return false;
    guest_buffer::write_answer(buffer.bytes(), dialog.fields());
    return true;
}

// The count is the check's number of lines; the dialog works on the engine's record tables.
void PelmoraDialogs::run_split_checks(int mode, std::string_view text) {
    CPelmoraDoc* doc = window_.document();
    // Unlike most dialogs here this one does not open without a document, since its constructor
    // needs the document's tables.
    if (!doc) return;
    CSplitCheckDlg dialog(window_.dialog_owner(), doc->tables());
    dialog.OnInitDialog(mode, text);
    run_modal(dialog);
}

// The customer's records travel as bytes in the buffer, not as text.
int PelmoraDialogs::run_delivery_history(std::string_view, BridgeText& buffer, int count, int value) {
    CDeliveryHistoryDlg dialog(window_.dialog_owner());
    dialog.OnInitDialog(buffer.bytes(), count, value, platform::local_now());
    run_modal(dialog);
    return dialog.answer();
}

void PelmoraDialogs::run_employee_editor() {
    EmployeeServer server;
    // Without a document the editor still opens, with the server's default values.
    if (CPelmoraDoc* doc = window_.document()) {
        server.link = doc->main_link();
        server.server_name = doc->server_name();
        server.computer_name = doc->computer_name();
    }
    CEmployeeEditDlg dialog(window_.dialog_owner(), std::move(server));
    dialog.OnInitDialog();
    run_modal(dialog);
}

void PelmoraDialogs::run_plu_maintenance(int value) {
    PluServer server;
    // The engine's value is the index count. This and the pictures do not depend on the document,
    // so they are set outside its check.
    server.index_count = value;
    server.pictures = &window_.panels().pictures();
    if (CPelmoraDoc* doc = window_.document()) {
        server.link = doc->main_link();
        server.tables = &doc->tables();
        server.picture_names = doc->files().key_bitmaps();
    }
    CPluMaintDlg dialog(window_.dialog_owner(), std::move(server));
    dialog.OnInitDialog();
    run_modal(dialog);
}

void PelmoraDialogs::run_preset_editor() {
    KeyScreenPanels& panels = window_.panels();
    PresetKeyScreen key_screen;
    if (CPelmoraDoc* doc = window_.document()) {
        key_screen.link = doc->main_link();
        key_screen.tables = &doc->tables();
    }
    key_screen.pictures = &panels.pictures();
    key_screen.screen = ScreenSize{window_.frame().width(), window_.frame().height()};
    key_screen.grid = panels.grid();
    key_screen.hide_keypad = [&panels] { panels.HideKeypad(); };
    // Read before key_screen is moved into the dialog and before the dialog can change the grid,
    // so that GiveBackGrid below learns the state from before the run.
    const bool grid_shown = key_screen.grid && key_screen.grid->isVisible();
    CPresetMaskDlg dialog(window_.dialog_owner(), std::move(key_screen));
    // Set before the dialog loads, so that edit_preset_button can reach it during loading and the
    // modal run. It points at a local and must be cleared before this method returns.
    preset_editor_ = &dialog;
    dialog.OnInitDialog();
    run_modal(dialog);
    preset_editor_ = nullptr;
    // The grid's keys show the engine's table again, as its touches send the engine's codes.
    if (dialog.key_screen_grid_changed()) panels.GiveBackGrid(grid_shown);
}

void PelmoraDialogs::edit_preset_button(int row, int column) {
    // Outside a run of the preset editor the pointer is null and the request is dropped.
    if (preset_editor_) preset_editor_->EditPresetButton(row, column);
}

void PelmoraDialogs::run_closed_orders(BridgeText& buffer) {
    CClosedOrdersDlg dialog(window_.dialog_owner(), buffer);
    CPelmoraDoc* doc = window_.document();
    // The names come from the document's order log; without a document the dialog gets an empty
    // list.
    dialog.OnInitDialog(doc ? order_log_names(doc->files().order_log()) : std::vector<std::string>());
    run_modal(dialog);
}

void PelmoraDialogs::run_drive_up_orders(int count, BridgeText& buffer) {
    DriveUpSite site;
    if (CPelmoraDoc* doc = window_.document()) {
        site.report = {doc->main_link(), doc->files().on_server_pc()};
        site.bump_list = &doc->files().order_log().recent_orders();
        // The dialog gets a send function only when there is a feed link at this moment; otherwise
        // send_to_host stays empty.
        if (doc->feed_link()) {
            site.send_to_host = [doc](const std::string& record) {
                // The link is looked up again for each record, so one that has gone since the
                // dialog opened is not used and the record is dropped. The captured document
                // itself has to outlive the modal run.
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
        // Without a document the link stays null, for which fetch_server_report returns an empty
        // path.
        site.report = {doc->main_link(), doc->files().on_server_pc()};
        site.server_name = doc->server_name();
    }
    COpenOrdersDlg dialog(window_.dialog_owner(), buffer, std::move(site));
    // The engine's count is passed as the dialog's server number.
    dialog.OnInitDialog(text, count, value);
    run_modal(dialog);
}

// The link and the remote server are taken once, when the host is made, while the two functions
// look up the document and the key view at each call. They capture this object, which is sound for
// the panel because table_map_ is a member and is destroyed with it.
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
        // The lower edge of the key view in screen coordinates: a view 300 high whose top lies at
        // 400 gives 700. Working it out at each call follows a moved or resized window.
        return keys.mapToGlobal(QPoint(0, keys.height())).y();
    };
    return host;
}

// Run modally, the map reads its layout and the report as the panel does when it is made.
void PelmoraDialogs::run_table_map() {
    CTableMapDlg dialog(window_.dialog_owner(), table_map_host());
    dialog.OnInitDialog();
    // The map takes the owner's size; without an owner it keeps its own.
    if (QWidget* owner = window_.dialog_owner()) dialog.resize(owner->size());
    run_modal(dialog);
}

std::optional<int> PelmoraDialogs::table_map_panel(PanelCommand command) {
    // Close only hides the panel as well, so the map object is kept and a later command shows it
    // again. When no map has been made yet, neither command makes one.
    if (command == PanelCommand::kHide || command == PanelCommand::kClose) {
        if (table_map_) table_map_->hide();
        return 0;
    }
    if (!table_map_) {
        table_map_ = std::make_unique<CTableMapDlg>(table_map_host());
        table_map_->CreatePanel();
        // On a new panel only kShow calls ShowMap, so another command can make the map without
        // showing it here. Once the map exists, any command other than hide and close shows it.
        if (command == PanelCommand::kShow) table_map_->ShowMap();
    } else {
        table_map_->ShowMap();
    }
    // Tested after both branches, so that a panel made but not visible does not take the focus
    // from the window in use.
    if (table_map_->isVisible()) {
        table_map_->activateWindow();
        table_map_->setFocus();
    }
    return 0;
}

bool PelmoraDialogs::table_set_status(int table, int status) {
    // Without a panel the update is dropped and still answered with true, as in table_set_server
    // below. A map running modally is a separate object and is not reached from here.
    if (table_map_) table_map_->SetTableStatus(table, status);
    return true;
}

bool PelmoraDialogs::table_set_server(int table, std::string_view text) {
    if (table_map_) table_map_->SetTableServer(table, text);
    return true;
}

bool PelmoraDialogs::table_status_report(int report) {
    // Goes through the class and a fresh host rather than table_map_, so the report can be
    // requested before any panel has been made.
    CTableMapDlg::RequestStatusReport(table_map_host(), report);
    return true;
}

}  // namespace pos::shell
