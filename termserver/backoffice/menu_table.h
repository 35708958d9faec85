// The terminal server's back-office menu: every command of the main window's menu with what it
// does, in menu order. The window builds its menus from this table, shows the commands without an
// action disabled and, for a command that starts a program, asks here for the command line.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "termserver/backoffice/file_server_commands.h"
#include "termserver/backoffice/program_start.h"
#include "termserver/backoffice/report_options.h"

namespace pos::backoffice {

enum class CommandKind {
    kDisabled,        // no action: shown disabled
    kProgram,         // starts a program or batch file with a fixed command line
    kDialogProgram,   // a report option dialog, then a program with the options chosen
    kPrinterSetup,    // a batch file or a printer utility, by the printer-setup flag
    kFileServer,      // queues a command for the file server
    kManualClosing,   // the manual daily closing (manual_closing.h)
    kSetBatchNumber,  // the next card batch number (batch_number.h)
    kConfigure,       // the credit configuration program, shown normally
    kCreditSettings,  // the window's editor of the credit settings
    kExit,            // the application's: stop the system
};

// The report option dialogs by their resource numbers.
enum class OptionDialog {
    kNone = 0,
    kKeyboardMask = 132,
    kTransactionReport = 133,
    kTimeAttendance = 134,
    kSpecialReport = 135,
    kReprintReports = 136,
    kInventoryPost = 137,
    kVoidBatchItems = 139,
    kSelectBatch = 140,
    kReportType = 147,
};

struct MenuCommand {
    int id = 0;
    const char* menu = "";          // the top menu: "File", "Reports", "Closing", "Utility", "Printer Setup"
    const char* submenu = nullptr;  // the submenu's caption when the item sits in one
    const char* caption = nullptr;  // as stored; null for a command without a menu item
    CommandKind kind = CommandKind::kDisabled;
    WindowKind window = WindowKind::kMinimized;
    OptionDialog dialog = OptionDialog::kNone;
    // The program or batch file (a role's program: see kProgramRoles); for a batch file run by
    // "fg.bat", the whole head of the line.
    const char* program = nullptr;
    // Fixed arguments; a "%d" or "%02d" in them takes `number`.
    const char* args = nullptr;
    int number = 0;                // report or cycle number
    const char* prompt = nullptr;  // the status bar's prompt for the item
    FileServerCommand file_server{};
};

// Every command, in menu order (command 32792, which has no menu item, last).
std::span<const MenuCommand> menu_commands();
// The command of `id`; null when there is none.
const MenuCommand* find_command(int id);
// Whether the window enables the command's item.
inline bool enabled(const MenuCommand& c) {
    return c.kind != CommandKind::kDisabled;
}

// A role whose program the site installs in C:\Pos under the name given here.
struct ProgramRole {
    const char* role;
    const char* program;
};
std::span<const ProgramRole> program_roles();

// The printer-setup flag: 1 (the default, and always here) starts the two batch files; 0 the
// printer utilities.
inline constexpr int kPrinterSetupBatchFiles = 1;

// The command line of a command that starts a program without a dialog (kProgram, kPrinterSetup,
// kConfigure); empty for any other.
std::string command_line(const MenuCommand& c, int printer_setup_flag = kPrinterSetupBatchFiles);
// How the command's program is shown.
WindowKind window_kind(const MenuCommand& c, int printer_setup_flag = kPrinterSetupBatchFiles);

// The command line after the command's dialog; empty when the dialog is not the command's.
std::string command_line(const MenuCommand& c, const KeyboardMaskOptions& o);
std::string command_line(const MenuCommand& c, const TransactionReportOptions& o);
std::string command_line(const MenuCommand& c, const TimeAttendanceOptions& o);
std::string command_line(const MenuCommand& c, const SpecialReportOptions& o);
std::string command_line(const MenuCommand& c, const ReprintReportsOptions& o);
std::string command_line(const MenuCommand& c, const InventoryPostOptions& o);
std::string command_line(const MenuCommand& c, const VoidBatchItemsOptions& o);
std::string command_line(const MenuCommand& c, const SelectBatchOptions& o);
std::string command_line(const MenuCommand& c, const ReportTypeOptions& o);

// The transaction report dialog's presets for the command (the transaction list has Order
// Headers checked).
TransactionReportOptions transaction_report_preset(const MenuCommand& c, std::time_t now);

// The configuration program and its working folder.
inline constexpr const char* kConfigureProgram = "C:\\Pos\\Brantix.Exe";
inline constexpr const char* kConfigureFolder = "C:\\Pos\\";

}  // namespace pos::backoffice
