// The members of the report option dialogs, their presets and checks, and the arguments that OK
// gives the program the menu command starts. The window shows the fields and puts what the
// operator entered into these members; check() refuses OK with the framework's standard message.
// Arguments are built whole, however long the texts entered: nothing is cut.
#pragma once

#include <array>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace pos::backoffice {

// The framework's messages for a field that fails its check.
std::string integer_range_message(long lo, long hi);  // "Please enter an integer between 1 and 99."
std::string max_chars_message(int count);             // "Please enter no more than 8 characters."

// An integer field's text as the framework reads it (blanks around it allowed, an optional sign);
// nullopt when it is not a number.
std::optional<long> read_integer_field(std::string_view text);
// The integer check of a field's text: its value, or nullopt with `message` set.
std::optional<long> check_integer_field(std::string_view text, long lo, long hi, std::string* message);

// Dialog 132 "Print Keyboard Mask Options".
struct KeyboardMaskOptions {
    int first_table = 1;  // 1..99; the first may exceed the last
    int last_table = 1;   // 1..99
    int plu_numbers = 0;
    int pitch_16_5 = 0;  // "16.5char/in"
    int pitch_17 = 1;    // "17 char/in"
    int alpha_keys = 0;

    std::optional<std::string> check() const;
    std::string arguments() const;
};

// Dialog 133 "Transaction Report".
struct TransactionReportOptions {
    int queue = 1;  // 1..9
    long date = 0;  // 0..999999, MMDDYY read as a number
    int order_headers = 0;
    int transactions = 0;

    // What the command sets before the dialog opens: queue 1, today as MMDDYY, Order Headers
    // checked for the transaction list only.
    static TransactionReportOptions preset(bool transaction_list, std::time_t now);
    std::optional<std::string> check() const;
    // The production summary and audit programs' arguments for report `report`.
    std::string summary_arguments(int report) const;
    // The transaction list's arguments.
    std::string list_arguments() const;
};

// Dialog 134 "Time and Attendance ".
struct TimeAttendanceOptions {
    int primary_sort = 7;
    int secondary_sort = 5;
    int page_breaks = 1;
    int itemized = 1;
    int summary_by_sort = 1;
    std::string sort_exclusion;

    std::string arguments(int report) const;
};

// The sort names of both lists in the order shown; a name's code is 7 minus its place.
inline constexpr std::array<const char*, 8> kSortNames = {"by card #", "by class", "by date", "by dept",
                                                          "by div",    "by job",   "by task", "no sort"};
// The code of a sort name; -1 for a name not in the list.
int sort_code(std::string_view name);
// The name of a code 0..7; empty otherwise.
std::string sort_name(int code);
// What the lists select when the dialog opens, whatever the members held.
inline constexpr int kPrimarySortOnOpen = 7;
inline constexpr int kSecondarySortOnOpen = 5;

// Dialog 135, "Tips and Special Reports".
struct SpecialReportOptions {
    std::string data_base = "TIPS";  // at most 8 characters
    std::string report_name;         // at most 8 characters

    std::optional<std::string> check() const;
    std::string arguments() const;
};

// Dialog 136, "Reprint Reports from Archive". The fields are typed in upper case.
struct ReprintReportsOptions {
    std::string day_of_week;  // at most 2 characters
    std::string drive;        // at most 1 character
    std::string report_name;  // at most 8 characters

    std::optional<std::string> check() const;
    // The whole command line: the reprint batch file with the three fields.
    std::string command_line() const;
};

// Dialog 137, "Manual Post to Sales / Purchases".
struct InventoryPostOptions {
    std::string data_base = "INV-R";
    int month = 0;  // 1..13: the preset has to be changed
    int post_sales = 1;
    int post_purchases = 1;
    int post_sales_report = 1;
    int post_purchases_report = 1;
    int inventory_report = 1;

    std::optional<std::string> check() const;
    std::string arguments() const;
};

// Dialog 139, "Void Invalid Items in Settlement Batch": the batch file and twelve item fields,
// two rows of six in the order of their controls. Digits only; at most 4 characters each, except
// the second field of the second row, which takes 8.
struct VoidBatchItemsOptions {
    static constexpr std::size_t kItems = 12;
    static constexpr std::size_t kLongItem = 7;
    std::string batch = "CHARGE1.QUE";
    std::array<std::string, kItems> items;

    static int max_chars(std::size_t item) { return item == kLongItem ? 8 : 4; }
    std::optional<std::string> check() const;
    // Thirteen arguments separated by single blanks; an empty field leaves two blanks together.
    std::string arguments() const;
};

// Dialog 140: the card batch file.
struct SelectBatchOptions {
    std::string batch = "ORDER1.QUE";
};

// Dialog 147 "Report Type Selection": Current or Year to Date.
struct ReportTypeOptions {
    int current = 1;
    int year_to_date = 0;

    void choose_current() { current = 1, year_to_date = 0; }
    void choose_year_to_date() { current = 0, year_to_date = 1; }
    std::string arguments(int report) const;
};

}  // namespace pos::backoffice
