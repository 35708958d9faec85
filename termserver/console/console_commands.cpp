/*
 * Turns a menu id into its action. OnCommand finds the table entry and branches on its kind:
 * programs go to start_program, directly or after with_dialog has had its options accepted, while
 * file server commands and the manual closing end as a message for queue_request. The remaining
 * kinds run their own dialogs or boxes. Everything is reached through s_, where the trace,
 * queue_request and stop_system may be left unset, but the starter, boxes, registry and run_dialog
 * are used without a check.
 */
#include "termserver/console/console_commands.h"

#include <QDialog>
#include <utility>

#include "platform/clock.h"
#include "termserver/backoffice/batch_number.h"
#include "termserver/backoffice/manual_closing.h"
#include "termserver/server/view_strings.h"
#include "termserver/window/batch_number_dlg.h"
#include "termserver/window/calendar_dlg.h"
#include "termserver/window/credit_config_dlg.h"
#include "termserver/window/report_option_dialogs.h"

namespace pos::tsconsole {

using backoffice::CommandKind;
using backoffice::MenuCommand;
using backoffice::OptionDialog;

ConsoleCommands::ConsoleCommands(ConsoleServices services) : s_(std::move(services)) {
    if (!s_.now) s_.now = [] { return platform::clock().now(); };
}

void ConsoleCommands::traceline(const std::string& line) {
    if (s_.trace && s_.trace->tracing()) s_.trace->trace(line);
}

void ConsoleCommands::OnCommand(int id) {
    const MenuCommand* c = backoffice::find_command(id);
    // Unknown ids and commands without an action end here without a trace line.
    if (!c || !backoffice::enabled(*c)) return;
    switch (c->kind) {
        case CommandKind::kProgram:
        case CommandKind::kPrinterSetup:
        case CommandKind::kConfigure:
            start_program(backoffice::command_line(*c), backoffice::window_kind(*c));
            return;
        case CommandKind::kDialogProgram:
            dialog_program(*c);
            return;
        case CommandKind::kFileServer:
            traceline("Menu command " + std::to_string(id) + " queued for the file server");
            // The command is only queued; no reply is waited for.
            if (s_.queue_request) s_.queue_request(backoffice::file_server_command_frame(c->file_server));
            return;
        case CommandKind::kManualClosing:
            manual_closing();
            return;
        case CommandKind::kSetBatchNumber:
            set_batch_number();
            return;
        case CommandKind::kCreditSettings:
            credit_settings();
            return;
        case CommandKind::kExit:
            exit_system();
            return;
        case CommandKind::kDisabled:
            return;
    }
}

void ConsoleCommands::start_program(const std::string& line, backoffice::WindowKind kind) {
    // Stored before the start, so a line that failed to start can be read back as well.
    last_line_ = line;
    traceline("Starting " + line);
    const std::optional<std::string> failure = s_.starter->start(line, kind);
    if (!failure) return;
    // The detailed cause is read from SystemProgramStarter; with another starter the trace has the
    // failure text alone. The operator sees the short text in either case.
    if (auto* system = dynamic_cast<backoffice::SystemProgramStarter*>(s_.starter))
        traceline(*failure + ": " + system->last_error());
    else
        traceline(*failure);
    if (s_.frame) s_.frame->ShowStatusBarText(0, *failure);
}

template <class Dialog, class Options>
void ConsoleCommands::with_dialog(const MenuCommand& c, Options options) {
    // The dialog works on this local object and the line is built from it after OK, so the entered
    // values have to be in it by the time run_dialog returns.
    Dialog dialog(s_.frame, *s_.boxes, options);
    // Anything but OK drops the options, and nothing is started or traced.
    if (s_.run_dialog(dialog) != QDialog::Accepted) return;
    start_program(backoffice::command_line(c, options), backoffice::window_kind(c));
}

// Options are made anew for each call, so a dialog opens with its presets and not with the last
// entries. Only the transaction report's depend on the command and the time.
void ConsoleCommands::dialog_program(const MenuCommand& c) {
    using namespace tswindow;
    switch (c.dialog) {
        case OptionDialog::kKeyboardMask:
            return with_dialog<CKeyboardMaskDlg>(c, backoffice::KeyboardMaskOptions{});
        case OptionDialog::kTransactionReport:
            return with_dialog<CTransactionReportDlg>(c, backoffice::transaction_report_preset(c, s_.now()));
        case OptionDialog::kTimeAttendance:
            return with_dialog<CTimeAttendanceDlg>(c, backoffice::TimeAttendanceOptions{});
        case OptionDialog::kSpecialReport:
            return with_dialog<CSpecialReportDlg>(c, backoffice::SpecialReportOptions{});
        case OptionDialog::kReprintReports:
            return with_dialog<CReprintReportsDlg>(c, backoffice::ReprintReportsOptions{});
        case OptionDialog::kInventoryPost:
            return with_dialog<CInventoryPostDlg>(c, backoffice::InventoryPostOptions{});
        case OptionDialog::kVoidBatchItems:
            return with_dialog<CVoidBatchItemsDlg>(c, backoffice::VoidBatchItemsOptions{});
        case OptionDialog::kSelectBatch:
            return with_dialog<CSelectBatchDlg>(c, backoffice::SelectBatchOptions{});
        case OptionDialog::kReportType:
            return with_dialog<CReportTypeDlg>(c, backoffice::ReportTypeOptions{});
        case OptionDialog::kNone:
            return;
    }
}

void ConsoleCommands::manual_closing() {
    // Takes the dialog runner along, so the closing's dialogs run the same way as the others.
    tswindow::QtClosingUi ui(s_.frame, *s_.boxes, s_.run_dialog);
    std::optional<frames::CTermMsg> request = backoffice::run_manual_closing(ui, s_.now());
    // No request means there is nothing to queue.
    if (!request) return;
    traceline("Manual closing queued for the file server");
    if (s_.queue_request) s_.queue_request(*request);
}

void ConsoleCommands::set_batch_number() {
    tswindow::QtBatchNumberUi ui(s_.frame, *s_.boxes, s_.run_dialog);
    backoffice::set_new_batch_number(ui, *s_.registry);
}

void ConsoleCommands::credit_settings() {
    tswindow::CDlgCreditConfiguration dialog(s_.frame, *s_.boxes, *s_.registry, s_.test_mode, s_.run_dialog);
    dialog.DoModal();
}

void ConsoleCommands::exit_system() {
    // If the text is not found the box still appears, with an empty question, so the stop is never
    // made without asking.
    const std::string_view question = ts::view_string(ts::kStrStopSystem).value_or("");
    if (s_.boxes->box(s_.frame, question, backoffice::Buttons::kOkCancel) != backoffice::Answer::kOk) return;
    if (s_.stop_system) s_.stop_system();
}

}  // namespace pos::tsconsole
