/*
 * Describes the report option dialogs, one constructor each, as calls that tie a control id to a
 * member of the dialog's edited copy. Nothing here reads the controls again: OptionForm takes the
 * values at OK, checks them and hands the copy back to the caller's options. Edit fields are
 * checked in the order they are made here, so the order of calls decides which refusal the user
 * sees first. Ids need to be unique within one dialog only; 1046, for one, serves in two of them.
 */
#include "termserver/window/report_option_dialogs.h"

#include <QGridLayout>
#include <utility>

namespace pos::tswindow {

using namespace pos::backoffice;

namespace {
namespace report_dialogs {

// The archived reports that the reprint dialog lists, with their meanings.
constexpr std::pair<const char*, const char*> kArchivedReports[] = {
    {"PSUM01 -- PSUM03", "Daily Production Summary"},
    {"ASUM01 -- ASUM04", "Daily Audit Report"},
    {"DSALESxx, WSALESxx", "Daily/Weekly Sales Report xx"},
    {"TIME01 -- TIME04", "Time && Attendence Reports"},
    {"HIST01", "History Report"},
    {"INV01 -- INV08", "Inventory Reports"},
    {"DEPOSIT, CMNLOG, SVCRDIT, CRHIST", "Credit Card Batch Deposit Reports"},
    {"ADDTX", "Added Value Tax Report"},
};

}  // namespace report_dialogs
}  // namespace

CKeyboardMaskDlg::CKeyboardMaskDlg(QWidget* parent, MessageBoxes& boxes, KeyboardMaskOptions& options)
    : OptionDialog(parent, kResource, "Print Keyboard Mask Options", boxes, options) {
    // A braced list is evaluated from left to right, so field 1000 is made, and at OK checked,
    // before field 1001.
    add_row({text("Preset table number range:"), make_number(1000, edited().first_table, 1, 99),
             text("through"), make_number(1001, edited().last_table, 1, 99)});
    // Check boxes are stored after all edit fields have passed, so a refused table number leaves
    // these members as they were.
    add_check(1009, "PLU Numbers", edited().plu_numbers);
    add_check(1008, "16.5char/in", edited().pitch_16_5);
    add_check(1007, "17 char/in", edited().pitch_17);
    add_check(1010, "ALPHA Keys", edited().alpha_keys);
}

CTransactionReportDlg::CTransactionReportDlg(QWidget* parent, MessageBoxes& boxes,
                                             TransactionReportOptions& options)
    : OptionDialog(parent, kResource, "Transaction Report", boxes, options) {
    add_row({text("ORDER.QUE Number"), make_number(1014, edited().queue, 1, 9), text("(1-9)")});
    // The date is kept as a number of at most six digits, so a leading zero is lost: a stored
    // 10524 opens as 10524, not as 010524.
    add_row({text("Override Date:"), make_number(1013, edited().date, 0, 999999), text("(MMDDYY)")});
    begin_group("Print:");
    add_check(1011, "Order Headers", edited().order_headers);
    add_check(1012, "Transactions", edited().transactions);
    end_group();
}

CTimeAttendanceDlg::CTimeAttendanceDlg(QWidget* parent, MessageBoxes& boxes, TimeAttendanceOptions& options)
    : OptionDialog(parent, kResource, "Time and Attendance ", boxes, options) {
    // The list opens on the fixed starting sort, not on the value in primary_sort, and OK stores
    // whatever the list shows. The starting name has to be one of kSortNames, or the list opens
    // with nothing chosen.
    add_row({text("Primary sort:"),
             make_list(1015, kSortNames, sort_name(kPrimarySortOnOpen), edited().primary_sort, sort_code)});
    // As with the primary sort, an earlier choice in secondary_sort is not shown and is replaced
    // at OK.
    add_row({text("Secondary sort:"), make_list(1016, kSortNames, sort_name(kSecondarySortOnOpen),
                                                edited().secondary_sort, sort_code)});
    add_check(1017, "Page Breaks", edited().page_breaks);
    add_check(1018, "Itemized Report", edited().itemized);
    add_check(1019, "Summary by Sort", edited().summary_by_sort);
    // With the default rule this field has no length limit of its own and takes any characters.
    add_row({text("Sort Exclusion"), make_text(1020, edited().sort_exclusion)});
}

CSpecialReportDlg::CSpecialReportDlg(QWidget* parent, MessageBoxes& boxes, SpecialReportOptions& options)
    : OptionDialog(parent, kResource, "Tips and Special Reports", boxes, options) {
    add_line("Tips and Special Reports");
    // The limit stops typing at eight characters, but an empty name is not refused by the field
    // itself.
    add_row({text("Data Base Name:"), make_text(1022, edited().data_base, {.max_chars = 8})});
    add_row({text("Report Name:"), make_text(1023, edited().report_name, {.max_chars = 8})});
}

CReprintReportsDlg::CReprintReportsDlg(QWidget* parent, MessageBoxes& boxes, ReprintReportsOptions& options)
    : OptionDialog(parent, kResource, "Reprint Reports from Archive", boxes, options) {
    add_line("Reprint Reports from Archive");
    // Lower case is corrected while typing, so "su" becomes "SU" as the hint spells it. The field
    // does not compare the entry with the hint's list.
    add_row({text("Select Day of Week: "),
             make_text(1048, edited().day_of_week, {.max_chars = 2, .upper_case = true}),
             text("(SU, MO, TU,  WE, TH, FR, SA)")});
    add_row({text("Select Archive Drive: "),
             make_text(1049, edited().drive, {.max_chars = 1, .upper_case = true}),
             text("D for hard disk, A for day disk.")});
    // Eight characters hold the longest single names in the table below, such as DSALESxx;
    // upper-casing leaves a "*" as it is.
    add_row({text("Select Report Name:"),
             make_text(1024, edited().report_name, {.max_chars = 8, .upper_case = true}),
             text("Report name from the list below or * for all.")});
    // add_row() takes widgets and not layouts, so the two-column grid sits in a widget of its own.
    // The grid keeps names and meanings aligned across all rows.
    auto* list = new QWidget(this);
    auto* grid = new QGridLayout(list);
    int row = 0;
    for (const auto& [names, meaning] : report_dialogs::kArchivedReports) {
        // The table is there to read only: its labels are not connected to the report name field.
        grid->addWidget(text(names), row, 0);
        grid->addWidget(text(meaning), row, 1);
        ++row;
    }
    add_row({list});
}

CInventoryPostDlg::CInventoryPostDlg(QWidget* parent, MessageBoxes& boxes, InventoryPostOptions& options)
    : OptionDialog(parent, kResource, "Manual Post to Sales / Purchases", boxes, options) {
    add_line("Manual Post to Sales / Purchases");
    add_row({text("Data Base:"), make_text(1046, edited().data_base)});
    // The upper bound is 13, so whatever reads the month must be ready for a 13. The digit rule
    // keeps out signs and letters while typing, but an emptied field is left to the range check at
    // OK.
    add_row({text("Calendar Month"), make_number(1033, edited().month, 1, 13, {.digits_only = true})});
    add_check(1034, "Post Sales", edited().post_sales);
    add_check(1035, "Post Purchases", edited().post_purchases);
    add_check(1036, "Post Sales Report", edited().post_sales_report);
    add_check(1037, "Post Purchases Report", edited().post_purchases_report);
    add_check(1038, "Inventory Report", edited().inventory_report);
}

CVoidBatchItemsDlg::CVoidBatchItemsDlg(QWidget* parent, MessageBoxes& boxes, VoidBatchItemsOptions& options)
    : OptionDialog(parent, kResource, "Void Invalid Items in Settlement Batch", boxes, options) {
    add_line("Void Invalid Items in Settlement Batch");
    add_row({text("Batch:"), make_text(1045, edited().batch)});
    // Two rows of six: controls 1039-1044, then 1046-1051.
    auto item = [this](std::size_t i) {
        // i = 0 gives 1039 and i = 5 gives 1044; i = 6 gives 1046 and i = 11 gives 1051. The gap
        // is 1045, the id of the batch field above.
        const int id = i < 6 ? 1039 + static_cast<int>(i) : 1046 + static_cast<int>(i - 6);
        // The items are digits kept as text, so leading zeros survive. The length limit depends on
        // the item's position and comes from the options type.
        return make_text(id, edited().items[i],
                         {.max_chars = VoidBatchItemsOptions::max_chars(i), .digits_only = true});
    };
    add_row({item(0), item(1), item(2), item(3), item(4), item(5)});
    add_row({item(6), item(7), item(8), item(9), item(10), item(11)});
}

CSelectBatchDlg::CSelectBatchDlg(QWidget* parent, MessageBoxes& boxes, SelectBatchOptions& options)
    : OptionDialog(parent, kResource, "Select Credit Card Batch", boxes, options) {
    add_row({text("Select Credit Card Batch: "), make_text(1047, edited().batch)});
}

CReportTypeDlg::CReportTypeDlg(QWidget* parent, MessageBoxes& boxes, ReportTypeOptions& options)
    : OptionDialog(parent, kResource, "Report Type Selection", boxes, options) {
    // The dialog opens on Current, and its members say so until a click changes them.
    edited().choose_current();
    begin_group("Report Type");
    // The button checked first must agree with the choose_current() call above, because opening
    // the dialog runs neither function. A click changes the edited copy at once instead of at OK;
    // Cancel still drops it, since only commit() writes to the caller's options. OK without a
    // click hands back Current, whatever the options held before.
    add_radio_pair(
        1056, "Current", 1057, "Year to Date", true, [this] { edited().choose_current(); },
        [this] { edited().choose_year_to_date(); });
    end_group();
}

}  // namespace pos::tswindow
