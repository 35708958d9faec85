/*
 * Holds the back-office menu as one constant table and turns its entries into command lines. Small
 * builder functions fill a MenuCommand for the different kinds of entry, and table() collects them
 * once, in menu order. find_command picks an entry by id; command_line then joins its program with
 * fixed arguments or with those of the option dialog that belongs to it. An overload given a
 * command it does not serve returns an empty string. The entries hold bare pointers to constant
 * text, so whatever is put in the table must last as long as the program.
 */
#include "termserver/backoffice/menu_table.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace pos::backoffice {

namespace {

using K = CommandKind;
using W = WindowKind;
using D = OptionDialog;

// The programs that play the menu's roles.
constexpr const char* kDataBaseEditor = "bodbedit.exe";
// The name appears again inside kFgFileEditor, a separate literal, as kDataBaseEditor does in
// kFgDataBaseEditor. Renaming either program takes both changes, or the roles and the started line
// disagree.
constexpr const char* kFileEditor = "bofedit.exe";
constexpr const char* kTimeQueueEditor = "botqedit.exe";
constexpr const char* kProductionSummary = "bopsum.exe";
constexpr const char* kAudit = "boaudit.exe";
constexpr const char* kReport = "borpt.exe";
constexpr const char* kKeyboardMask = "bokbmask.exe";
constexpr const char* kSkuReport = "boskurpt.exe";
constexpr const char* kSalesSummary = "bosales.exe";
constexpr const char* kTimeAttendance = "botime.exe";
constexpr const char* kInventoryReport = "boinvrpt.exe";
constexpr const char* kSpecialReport = "bospcrpt.exe";
constexpr const char* kHistoricalReport = "bohist.exe";
constexpr const char* kInventoryPosting = "boinvpst.exe";
constexpr const char* kInventoryCycle = "boinvcyc.exe";
constexpr const char* kSalesTitles = "bostitle.exe";
constexpr const char* kBatchItemVoid = "bovoid.exe";
constexpr const char* kCardBatchListing = "boprtbat.bat";
constexpr const char* kCardDeposit = "bodepbat.bat";
constexpr const char* kCommLogPrint = "boprtcmn.bat";
constexpr const char* kNormalPrinterUtility = "c:\\POS\\boprtnrm.exe";
constexpr const char* kAlternatePrinterUtility = "c:\\POS\\boprtalt.exe";
// The position decides the menu: 0 to 4 go under File, 5 to 7 under Reports, 8 and 9 under
// Closing. The table and kRoles both pick by index, so reordering moves programs between items.
constexpr std::array<const char*, 10> kLegacy = {"boleg01.exe", "boleg02.exe", "boleg03.exe", "boleg04.exe",
                                                 "boleg05.exe", "boleg06.exe", "boleg07.exe", "boleg08.exe",
                                                 "boleg09.exe", "boleg10.exe"};

// The file editor and the data-base editor run through the site's "fg.bat".
constexpr const char* kFgDataBaseEditor = "fg.bat bodbedit.exe";
// The first word is what gets started, so fg.bat is the program and bofedit.exe its first
// argument, followed by the arguments of the entry.
constexpr const char* kFgFileEditor = "fg.bat bofedit.exe";

constexpr const char* kFile = "File";
constexpr const char* kReports = "Reports";
constexpr const char* kClosing = "Closing";
constexpr const char* kUtility = "Utility";
constexpr const char* kPrinterSetup = "Printer Setup";
constexpr const char* kDot = ".";

// Entry with a fixed command line. args is used as a snprintf format in command_line, so it may
// hold one integer conversion, filled from number, and a literal percent sign would have to be
// doubled. With args null the line is the program alone.
MenuCommand program(int id, const char* menu, const char* submenu, const char* caption, W w, const char* prog,
                    const char* args = nullptr, int number = 0, const char* prompt = nullptr) {
    MenuCommand c;
    c.id = id, c.menu = menu, c.submenu = submenu, c.caption = caption, c.kind = K::kProgram, c.window = w;
    c.program = prog, c.args = args, c.number = number, c.prompt = prompt;
    return c;
}

// Entry whose arguments come from a dialog. args stays null and window keeps its default, as
// window_kind answers minimized for this kind whatever the field says. Commands without a choice
// of report leave number at 0.
MenuCommand dialog(int id, const char* menu, const char* submenu, const char* caption, D d, const char* prog,
                   int number = 0) {
    MenuCommand c;
    c.id = id, c.menu = menu, c.submenu = submenu, c.caption = caption, c.kind = K::kDialogProgram;
    c.dialog = d, c.program = prog, c.number = number;
    return c;
}

// Entry with just a kind. program stays null, so a kind that starts something needs it filled in
// afterwards, as printer_setup and the Configure entry do; command_line would otherwise build a
// string from a null pointer.
MenuCommand other(int id, const char* menu, const char* submenu, const char* caption, K kind) {
    MenuCommand c;
    c.id = id, c.menu = menu, c.submenu = submenu, c.caption = caption, c.kind = kind;
    return c;
}

MenuCommand file_server(int id, const char* caption, FileServerCommand fs) {
    MenuCommand c = other(id, kUtility, nullptr, caption, K::kFileServer);
    c.file_server = fs;
    return c;
}

// Holds both alternatives of the entry, and command_line returns one of them whole. args is a
// program path here and must not be appended to program.
MenuCommand printer_setup(int id, const char* caption, const char* batch, const char* utility) {
    MenuCommand c = other(id, kPrinterSetup, nullptr, caption, K::kPrinterSetup);
    c.program = batch, c.args = utility;  // the utility stands in args: started when the flag is 0
    return c;
}

// The lambda runs on the first call, and C++ guarantees a single initialisation even when several
// threads call at once. The vector is const afterwards, so the spans and pointers given out by
// menu_commands and find_command stay valid for the rest of the run. The order of the push_back
// calls is the menu order, and ids must stay unique because find_command stops at the first match.
const std::vector<MenuCommand>& table() {
    static const std::vector<MenuCommand> t = [] {
        std::vector<MenuCommand> v;
        // File
        v.push_back(program(32771, kFile, nullptr, "&POS Data Edit ", W::kMaximized, kFgDataBaseEditor,
                            nullptr, 0, "Edit data in POS-R and SKU-R while file server is running"));
        v.push_back(program(32773, kFile, nullptr, "&Sales Data Edit", W::kMaximized, kFgFileEditor,
                            "-COLOR -F SALES -S MNPOS"));
        v.push_back(program(32774, kFile, nullptr, "&Inventory Data Edit", W::kMaximized, kFgFileEditor,
                            "-COLOR -F INV-R -S MNFDS"));
        // The two blanks after TIPS make no empty argument, as the line is split at runs of
        // blanks.
        v.push_back(program(32775, kFile, nullptr, "&Tips Data Edit", W::kMaximized, kFgFileEditor,
                            "-COLOR -F TIPS  -S MNPOS"));
        v.push_back(program(32776, kFile, nullptr, "Ti&me Data Edit", W::kMaximized, kTimeQueueEditor,
                            "-COLOR -Q TIME.QUE"));
        v.push_back(program(32777, kFile, nullptr, "&Batch Update", W::kMinimized, "UPBATCH.BAT"));
        {
            // i steps through the programs while the loop steps through the ids, so the order of
            // the ids matters: 32827 is second and starts boleg02.exe, although it is the highest
            // of the five.
            int i = 0;
            for (int id : {32800, 32827, 32802, 32803, 32804})
                v.push_back(program(id, kFile, kDot, kDot, W::kMaximized, kLegacy[i++]));
        }
        v.push_back(other(57665, kFile, nullptr, "E&xit", K::kExit));

        // Reports
        v.push_back(other(32778, kReports, nullptr, "Production Summary ...", K::kDisabled));
        // The leading blanks indent the item under the disabled entry before it, which acts as a
        // heading. The last argument is what command_line passes to summary_arguments: 1, 2 and 3
        // for facility, location and terminal.
        v.push_back(dialog(32825, kReports, nullptr, "    by &Facility", D::kTransactionReport,
                           kProductionSummary, 1));
        v.push_back(dialog(32826, kReports, nullptr, "    by &Location", D::kTransactionReport,
                           kProductionSummary, 2));
        v.push_back(dialog(32828, kReports, nullptr, "    by &Terminal", D::kTransactionReport,
                           kProductionSummary, 3));
        v.push_back(other(32831, kReports, nullptr, "Audit Summary", K::kDisabled));
        // For the audit program, a totals or summary form has the number of its detailed form plus
        // 4: Server 2 and 6, Cashier 3 and 7, voids 4 and 8, Comp. Report 5 and 9. The report by
        // Order, number 1, has no second form.
        v.push_back(dialog(32832, kReports, nullptr, "    by Order ", D::kTransactionReport, kAudit, 1));
        v.push_back(
            dialog(32834, kReports, nullptr, "    by Server (details)", D::kTransactionReport, kAudit, 2));
        v.push_back(
            dialog(32835, kReports, nullptr, "    by Server (totals)", D::kTransactionReport, kAudit, 6));
        v.push_back(
            dialog(32836, kReports, nullptr, "    by Cashier (details)", D::kTransactionReport, kAudit, 3));
        v.push_back(
            dialog(32837, kReports, nullptr, "    by Cashier (totals)", D::kTransactionReport, kAudit, 7));
        // A doubled ampersand shows as one in a Windows menu, where a single one would mark the
        // next character as the access key.
        v.push_back(dialog(32838, kReports, nullptr, "Voids && Discounts (details)", D::kTransactionReport,
                           kAudit, 4));
        v.push_back(dialog(32840, kReports, nullptr, "Voids && Discounts (summary)", D::kTransactionReport,
                           kAudit, 8));
        v.push_back(
            dialog(32839, kReports, nullptr, "Comp. Report (details)", D::kTransactionReport, kAudit, 5));
        v.push_back(
            dialog(32841, kReports, nullptr, "Comp. Report (summary)", D::kTransactionReport, kAudit, 9));
        // number is left at 0, which sets this command apart from the summaries that share its
        // dialog: command_line then takes list_arguments instead of summary_arguments.
        v.push_back(dialog(32780, kReports, nullptr, "Transactions &List", D::kTransactionReport, kReport));
        {
            const std::pair<int, const char*> reports[] = {
                {32845, "PLU Pricing"},          {32847, "Terminal Constants"},
                {32848, "Remote Routing"},       {32849, "Pricing Time Schedule"},
                {32850, "Employee Time In/Out"}, {32851, "Employee Accountability"},
                {32852, "Credit Authorization"}, {32853, "Rental Transactions"},
                {32854, "Rental Item Status"},   {32846, "PLU Constants"}};
            // Paired by position with the reports above, so a new report needs an entry at the
            // same place in both arrays and a higher loop limit. The numbers have gaps and cannot
            // be counted up from the index. The first line becomes "borpt.exe -F POS-B -RPT 04",
            // the last ends in -RPT 24.
            const int numbers[] = {4, 5, 6, 7, 8, 11, 12, 13, 14, 24};
            for (int i = 0; i < 10; ++i)
                v.push_back(program(reports[i].first, kReports, nullptr, reports[i].second, W::kMinimized,
                                    kReport, "-F POS-B -RPT %02d", numbers[i]));
        }
        v.push_back(dialog(32782, kReports, nullptr, "Preset &Keyboard", D::kKeyboardMask, kKeyboardMask));
        v.push_back(
            program(32783, kReports, nullptr, "SK&U Detail", W::kMinimized, kSkuReport, "-F SKU-B -RPT 03"));
        {
            // The captions between the first and the last are ours: each begins with its number.
            const std::pair<int, const char*> sales[] = {
                {32855, "09 Total Media"},  {32856, "10 Sales Report"}, {32857, "11 Sales Report"},
                {32858, "20 Sales Report"}, {32859, "21 Sales Report"}, {32860, "25 Sales Report"},
                {32862, "30 Sales Report"}, {32863, "41 Sales Report"}, {32864, "42 Sales Report"},
                {32865, "43 Sales Report"}, {32866, "50 Sales Report"}, {32867, "60 Hourly Sales"}};
            // atoi reads the digits at the front of the caption in base ten and stops at the
            // blank: "09 Total Media" gives 9 and "60 Hourly Sales" gives 60. The caption is
            // therefore also data, and a text put before the digits would turn the report number
            // into 0.
            for (const auto& [id, caption] : sales)
                v.push_back(dialog(id, kReports, nullptr, caption, D::kReportType, kSalesSummary,
                                   std::atoi(caption)));
        }
        // An empty caption with no action, placed before the three time and attendance items. It
        // still has an id, so find_command returns it, and enabled() is false for it.
        v.push_back(other(32784, kReports, nullptr, "", K::kDisabled));
        v.push_back(
            dialog(32868, kReports, nullptr, "Sorted Transactions", D::kTimeAttendance, kTimeAttendance, 1));
        v.push_back(dialog(32869, kReports, nullptr, "Weekly Extended Hours", D::kTimeAttendance,
                           kTimeAttendance, 2));
        v.push_back(
            dialog(32870, kReports, nullptr, "Daily Extended Hours", D::kTimeAttendance, kTimeAttendance, 3));
        {
            const std::pair<int, const char*> inventory[] = {
                {32872, "&Current Inventory"},      {32873, "&Below Minimum Stock"},
                {32874, "&Sales Register"},         {32875, "&Purchases Register"},
                {32876, "&Menu Explosion"},         {32877, "Inventory &Depletion"},
                {32878, "Inventory &Usage History"}};
            // There is no 7: the seventh item, Inventory Usage History, runs with -RPT 08. The
            // loop limit counts items and has to follow the length of both arrays.
            const int numbers[] = {1, 2, 3, 4, 5, 6, 8};
            for (int i = 0; i < 7; ++i)
                v.push_back(program(inventory[i].first, kReports, nullptr, inventory[i].second, W::kMinimized,
                                    kInventoryReport, "-F INV-R -RPT %02d", numbers[i]));
        }
        v.push_back(
            dialog(32787, kReports, nullptr, "&Tips/Special Reports", D::kSpecialReport, kSpecialReport));
        v.push_back(
            program(32788, kReports, nullptr, "&Historical Report", W::kMinimized, kHistoricalReport));
        // The program named here does not reach the command line, because the overload for this
        // dialog returns what ReprintReportsOptions::command_line builds.
        v.push_back(dialog(32789, kReports, nullptr, "&Reprint Reports", D::kReprintReports, "pos-rpt1.bat"));
        {
            const std::pair<int, const char*> legacy[] = {
                {32772, kLegacy[5]}, {32779, kLegacy[6]}, {32797, kLegacy[6]},
                {32781, kLegacy[6]}, {32785, kLegacy[6]}, {32790, kLegacy[6]},
                {32791, kLegacy[6]}, {32794, kLegacy[6]}, {32795, kLegacy[7]}};
            for (const auto& [id, prog] : legacy)
                v.push_back(program(id, kReports, kDot, kDot, W::kMaximized, prog));
        }

        // Closing
        v.push_back(other(32806, kClosing, nullptr, "&Manual Closing Start", K::kManualClosing));
        v.push_back(
            program(32807, kClosing, nullptr, "&Recover Interrupted Closing", W::kMinimized, "recover.bat"));
        v.push_back(
            program(32808, kClosing, nullptr, "&Print Report (spooled) Files", W::kMinimized, "POS-2PR.BAT"));
        v.push_back(program(32809, kClosing, nullptr, "&Backup to Diskette", W::kMinimized, "POS-2CF.BAT"));
        constexpr const char* kCycleSales = "Cycle Sales Data Base";
        v.push_back(program(32842, kClosing, kCycleSales, "Month", W::kMinimized, "POS-2CL1.BAT", nullptr, 0,
                            "Sales Data Base: new month"));
        v.push_back(program(32843, kClosing, kCycleSales, "Quarter", W::kMinimized, "POS-2CL2.BAT", nullptr,
                            0, "Sales Data Base: new quarter"));
        v.push_back(program(32844, kClosing, kCycleSales, "Year", W::kMinimized, "POS-2CL3.BAT", nullptr, 0,
                            "Sales Data Base: new year"));
        v.push_back(program(32879, kClosing, "Cycle Tips", "&Pay Period", W::kMinimized, "pos-2clt.bat"));
        v.push_back(program(32880, kClosing, "Cycle Tips", "&Year", W::kMinimized, "pos-2cly.bat"));
        v.push_back(program(32882, kClosing, "Cycle T&A", "&Pay Period", W::kMinimized, "pos-2ctq.bat"));
        v.push_back(program(32883, kClosing, "Cycle T&A", "&Month", W::kMinimized, "pos-2ct1.bat"));
        v.push_back(program(32884, kClosing, "Cycle T&A", "&Quarter", W::kMinimized, "pos-2ct2.bat"));
        v.push_back(program(32885, kClosing, "Cycle T&A", "&Year", W::kMinimized, "pos-2ct3.bat"));
        v.push_back(
            dialog(32793, kClosing, nullptr, "&Inventory Post ", D::kInventoryPost, kInventoryPosting));
        {
            const std::pair<int, const char*> cycles[] = {
                {32887, "&Day"}, {32888, "&Week"}, {32889, "&Month"}, {32890, "&Quarter"}, {32891, "&Year"}};
            // Counts up after each use, so the order of the pairs sets the cycle: Day is 1 and
            // Year is 5, and Month gives "boinvcyc.exe -F INV-R -CYC 3".
            int cycle = 1;
            for (const auto& [id, caption] : cycles)
                v.push_back(program(id, kClosing, "Inventory Cycle", caption, W::kMinimized, kInventoryCycle,
                                    "-F INV-R -CYC %d", cycle++));
        }
        constexpr const char* kDeposit = "Credit Card Deposit";
        v.push_back(dialog(32810, kClosing, kDeposit, "Print Credit Card &Batch", D::kSelectBatch,
                           kCardBatchListing));
        v.push_back(
            dialog(32811, kClosing, kDeposit, "&Deposit Credit Card Batch", D::kSelectBatch, kCardDeposit));
        v.push_back(
            program(32812, kClosing, kDeposit, "&Print Communication Log", W::kMinimized, kCommLogPrint));
        v.push_back(other(32813, kClosing, kDeposit, "Set New Batch &Number", K::kSetBatchNumber));
        v.push_back(dialog(32893, kClosing, kDeposit, "&Void Credit Transactions", D::kVoidBatchItems,
                           kBatchItemVoid));
        v.push_back(program(32805, kClosing, kDot, kDot, W::kMaximized, kLegacy[8]));
        v.push_back(program(32814, kClosing, kDot, kDot, W::kMaximized, kLegacy[9]));

        // Utility
        v.push_back(program(32796, kUtility, nullptr, "&Data Base  Utility", W::kMaximized, "tkvut2.exe"));
        v.push_back(program(32816, kUtility, nullptr, "Extract &Closing Files", W::kMinimized, "unz.exe",
                            "-o close.zip"));
        v.push_back(program(32817, kUtility, nullptr, "Extract &Sample Data", W::kMinimized, "unz.exe",
                            "-o data.zip"));
        v.push_back(program(32818, kUtility, nullptr, "Setup Empty Sa&les File", W::kMinimized, "DOSCOPY.BAT",
                            "sales-nd.* sales.*"));
        v.push_back(program(32819, kUtility, nullptr, "Setup Empty &Tips File", W::kMinimized, "DOSCOPY.BAT",
                            "tips-nd.* tips.*"));
        v.push_back(program(32820, kUtility, nullptr, "Setup Empty &Inventory File", W::kMinimized,
                            "DOSCOPY.BAT", "inv-nd.* inr-r.*"));
        v.push_back(program(32892, kUtility, nullptr, "Set&up Sales Titles", W::kMinimized, kSalesTitles,
                            "POS-B SALES"));
        v.push_back(file_server(32798, "&Setup New PLU's", kSetupNewPlus));
        v.push_back(file_server(32821, "&Copy POS-R to POS-B", kCopyPosRToPosB));
        v.push_back(file_server(32822, "Co&py SKU-R to SKU-B", kCopySkuRToSkuB));
        v.push_back(file_server(32823, "&Override Cycle Test", kOverrideCycleTest));
        v.push_back(file_server(32871, "&Release Concurrency", kReleaseConcurrency));
        v.push_back(other(32895, kUtility, nullptr, "Configure Credit &Auth", K::kCreditSettings));
        {
            // other() sets neither window nor program, so both are filled in before the entry is
            // copied into the vector. Without the first, the entry would keep the default of
            // MenuCommand, minimized.
            MenuCommand c = other(32897, kUtility, "Credit Authorization", "Configure", K::kConfigure);
            c.window = W::kNormal, c.program = kConfigureProgram;
            v.push_back(c);
        }

        // Printer Setup
        v.push_back(
            printer_setup(32815, "&Normal    Printer Setup", "c:\\POS\\PRSETUP1.BAT", kNormalPrinterUtility));
        v.push_back(printer_setup(32824, "&Alternate Printer Setup", "c:\\POS\\PRSETUP2.BAT",
                                  kAlternatePrinterUtility));

        // No menu item: the backup under another id.
        v.push_back(program(32792, kClosing, nullptr, nullptr, W::kMinimized, "POS-2CF.BAT"));
        return v;
    }();
    return t;
}

// Uses the same constants as the table, so a program renamed above changes in both. Programs that
// the table names as plain literals, such as recover.bat or unz.exe, are not listed.
constexpr ProgramRole kRoles[] = {
    {"back-office data-base editor (run by fg.bat)", kDataBaseEditor},
    {"back-office file editor (run by fg.bat)", kFileEditor},
    {"back-office time-queue editor", kTimeQueueEditor},
    {"production summary program", kProductionSummary},
    {"audit program", kAudit},
    {"back-office report program (also the transaction list)", kReport},
    {"keyboard mask program", kKeyboardMask},
    {"SKU report program", kSkuReport},
    {"sales summary program", kSalesSummary},
    {"time and attendance program", kTimeAttendance},
    {"inventory report program", kInventoryReport},
    {"special report program", kSpecialReport},
    {"historical report program", kHistoricalReport},
    {"inventory posting program", kInventoryPosting},
    {"inventory cycle program", kInventoryCycle},
    {"sales-titles program", kSalesTitles},
    {"batch item void program", kBatchItemVoid},
    {"card-batch listing batch file", kCardBatchListing},
    {"card-deposit batch file", kCardDeposit},
    {"communication-log print batch file", kCommLogPrint},
    {"printer utility, normal printer", kNormalPrinterUtility},
    {"printer utility, alternate printer", kAlternatePrinterUtility},
    {"legacy program of File > . (first item)", kLegacy[0]},
    {"legacy program of File > . (second item)", kLegacy[1]},
    {"legacy program of File > . (third item)", kLegacy[2]},
    {"legacy program of File > . (fourth item)", kLegacy[3]},
    {"legacy program of File > . (fifth item)", kLegacy[4]},
    {"legacy program of Reports > . (first item)", kLegacy[5]},
    {"legacy program of Reports > . (second to eighth items)", kLegacy[6]},
    {"legacy program of Reports > . (last item)", kLegacy[7]},
    {"legacy program of Closing > . (first item)", kLegacy[8]},
    {"legacy program of Closing > . (second item)", kLegacy[9]},
};

// Empty args leave one blank at the end, which split_command_line drops when the program is
// started. program must not be null, which holds for the dialog entries in the table.
std::string with_args(const MenuCommand& c, const std::string& args) {
    return std::string(c.program) + " " + args;
}

bool is(const MenuCommand& c, OptionDialog d) {
    return c.kind == K::kDialogProgram && c.dialog == d;
}

}  // namespace

std::span<const MenuCommand> menu_commands() {
    return table();
}

// Searches from the start and returns a pointer into the table, not a copy. An unknown id gives
// null, which callers must test for.
const MenuCommand* find_command(int id) {
    for (const MenuCommand& c : table()) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

std::span<const ProgramRole> program_roles() {
    return kRoles;
}

// For a dialog entry the result is empty, not the bare program, so the caller must use the
// overload that takes the dialog's options.
std::string command_line(const MenuCommand& c, int printer_setup_flag) {
    switch (c.kind) {
        case K::kProgram: {
            std::string line = c.program;
            if (c.args) {
                // Room for 127 characters and the terminator; snprintf cuts off the rest, so
                // longer fixed arguments need a larger buffer.
                char args[128];
                // A text without a conversion, such as "-o close.zip", leaves number unused, which
                // snprintf allows.
                std::snprintf(args, sizeof args, c.args, c.number);
                line += " ";
                line += args;
            }
            return line;
        }
        case K::kPrinterSetup:
            // Any flag other than 0 chooses the batch file. For command 32815 that is
            // PRSETUP1.BAT; with 0 it is boprtnrm.exe, held in args.
            return printer_setup_flag ? c.program : c.args;
        case K::kConfigure:
            return c.program;
        default:
            return {};
    }
}

WindowKind window_kind(const MenuCommand& c, int printer_setup_flag) {
    // Has to agree with the choice in command_line: the batch file is shown minimized, the printer
    // utility maximized. The entry's own window field is not read.
    if (c.kind == K::kPrinterSetup) return printer_setup_flag ? W::kMinimized : W::kMaximized;
    if (c.kind == K::kDialogProgram) return W::kMinimized;
    return c.window;
}

// This and the overloads below share one pattern: is() checks that the options belong to the
// command, and a mismatch gives an empty string, for which start_options returns nullopt.
std::string command_line(const MenuCommand& c, const KeyboardMaskOptions& o) {
    return is(c, D::kKeyboardMask) ? with_args(c, o.arguments()) : std::string();
}

std::string command_line(const MenuCommand& c, const TransactionReportOptions& o) {
    if (!is(c, D::kTransactionReport)) return {};
    return with_args(c, c.number == 0 ? o.list_arguments() : o.summary_arguments(c.number));
}

std::string command_line(const MenuCommand& c, const TimeAttendanceOptions& o) {
    return is(c, D::kTimeAttendance) ? with_args(c, o.arguments(c.number)) : std::string();
}

std::string command_line(const MenuCommand& c, const SpecialReportOptions& o) {
    return is(c, D::kSpecialReport) ? with_args(c, o.arguments()) : std::string();
}

std::string command_line(const MenuCommand& c, const ReprintReportsOptions& o) {
    return is(c, D::kReprintReports) ? o.command_line() : std::string();
}

std::string command_line(const MenuCommand& c, const InventoryPostOptions& o) {
    return is(c, D::kInventoryPost) ? with_args(c, o.arguments()) : std::string();
}

std::string command_line(const MenuCommand& c, const VoidBatchItemsOptions& o) {
    return is(c, D::kVoidBatchItems) ? with_args(c, o.arguments()) : std::string();
}

std::string command_line(const MenuCommand& c, const SelectBatchOptions& o) {
    return is(c, D::kSelectBatch) ? with_args(c, o.batch) : std::string();
}

// number is the one atoi took from the caption, so "30 Sales Report" asks for arguments(30).
std::string command_line(const MenuCommand& c, const ReportTypeOptions& o) {
    return is(c, D::kReportType) ? with_args(c, o.arguments(c.number)) : std::string();
}

// The first argument to preset tells whether this is the transaction list. Only kind and number
// are tested, not the dialog, so call it just for commands with the transaction report dialog; the
// special report also has number 0.
TransactionReportOptions transaction_report_preset(const MenuCommand& c, std::time_t now) {
    return TransactionReportOptions::preset(c.kind == K::kDialogProgram && c.number == 0, now);
}

}  // namespace pos::backoffice
