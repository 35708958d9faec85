/*
 * Turns the values behind the report dialogs into the argument text of the programs that are
 * started with them, and checks those values beforehand. A check() takes its fields in a fixed
 * order and returns the message of the first one that fails, or nullopt when they pass. The
 * functions that build arguments use the members as they stand and do not call check(), so the
 * caller has to check first. Typed integer text goes through check_integer_field, which words its
 * refusal with the same range message as the member checks.
 */
#include "termserver/backoffice/report_options.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pos::backoffice {

namespace {

// The first snprintf only measures the text; the second writes it, its size + 1 covering the
// terminator that falls on the string's own closing null. A negative result counts as length 0 and
// gives an empty string. The arguments pass through C varargs, so a std::string has to come in as
// c_str().
std::string format(const char* f, auto... args) {
    const int n = std::snprintf(nullptr, 0, f, args...);
    std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(s.data(), s.size() + 1, f, args...);
    return s;
}

std::optional<std::string> check_range(long value, long lo, long hi) {
    if (value < lo || value > hi) return integer_range_message(lo, hi);
    return std::nullopt;
}

std::optional<std::string> check_length(const std::string& text, int count) {
    if (text.size() > static_cast<std::size_t>(count)) return max_chars_message(count);
    return std::nullopt;
}

bool digits_only(const std::string& text) {
    // The unsigned char matters because isdigit is undefined for negative values. An empty text
    // passes, which lets item fields stay blank.
    for (unsigned char c : text) {
        if (!std::isdigit(c)) return false;
    }
    return true;
}

}  // namespace

std::string integer_range_message(long lo, long hi) {
    return format("Please enter an integer between %ld and %ld.", lo, hi);
}

std::string max_chars_message(int count) {
    return format("Please enter no more than %d characters.", count);
}

std::optional<long> read_integer_field(std::string_view text) {
    // strtol needs a terminating null, which a string_view does not promise.
    std::string s(text);
    const char* begin = s.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a stale ERANGE would refuse a good
    // number.
    errno = 0;
    const long v = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE) return std::nullopt;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return std::nullopt;
    return v;
}

std::optional<long> check_integer_field(std::string_view text, long lo, long hi, std::string* message) {
    // Text that is no number at all is refused with the range it must lie in.
    std::optional<long> v = read_integer_field(text);
    // On success the message is left untouched; a caller that wants no text may pass null.
    if (!v || *v < lo || *v > hi) {
        if (message) *message = integer_range_message(lo, hi);
        return std::nullopt;
    }
    return v;
}

std::optional<std::string> KeyboardMaskOptions::check() const {
    if (auto m = check_range(first_table, 1, 99)) return m;
    return check_range(last_table, 1, 99);
}

std::string KeyboardMaskOptions::arguments() const {
    std::string a = format("-F POS-B -FPS %02d -LPS %02d", first_table, last_table);
    // The 16.5 pitch is tested first and wins if both are set; with neither, -TYPEPR is left out.
    if (pitch_16_5) {
        a += " -TYPEPR 1";
    } else if (pitch_17) {
        a += " -TYPEPR 2";
    }
    if (alpha_keys) a += " -ALPHA";
    if (plu_numbers) a += " -NPLU";
    return a;
}

TransactionReportOptions TransactionReportOptions::preset(bool transaction_list, std::time_t now) {
    TransactionReportOptions o;
    std::tm tm{};
    localtime_r(&now, &tm);
    char mmddyy[16];
    std::strftime(mmddyy, sizeof mmddyy, "%m%d%y", &tm);
    // 15 March 2005 gives "031505" and is kept as 31505; the %06ld of the argument functions puts
    // the leading zero back.
    o.date = std::atol(mmddyy);
    o.order_headers = transaction_list ? 1 : 0;
    return o;
}

std::optional<std::string> TransactionReportOptions::check() const {
    if (auto m = check_range(queue, 1, 9)) return m;
    // Zero passes: list_arguments then leaves -DT out, while summary_arguments prints 000000.
    return check_range(date, 0, 999999);
}

std::string TransactionReportOptions::summary_arguments(int report) const {
    return format("-F POS-B -Q ORDER%d.QUE -RPT %02d -DT %06ld", queue, report, date);
}

std::string TransactionReportOptions::list_arguments() const {
    std::string a = "-F POS-B";
    if (order_headers && transactions) {
        a += " -RPT 03";
    } else if (order_headers) {
        a += " -RPT 02";
    } else if (transactions) {
        a += " -RPT 01";
    }
    a += format(" -Q ORDER%1d.QUE", queue);
    if (date != 0) a += format(" -DT %06ld", date);
    return a;
}

std::string TimeAttendanceOptions::arguments(int report) const {
    return format("-F POS-B -RPT %02d -OPT %1d -IT %1d -SM %1d -SP %1d -SS %1d -SX %4s", report, page_breaks,
                  itemized, summary_by_sort, primary_sort, secondary_sort, sort_exclusion.c_str());
}

int sort_code(std::string_view name) {
    for (std::size_t i = 0; i < kSortNames.size(); ++i) {
        // "by card #" at place 0 gives 7 and "no sort" at place 7 gives 0; sort_name does the
        // reverse.
        if (name == kSortNames[i]) return 7 - static_cast<int>(i);
    }
    return -1;
}

std::string sort_name(int code) {
    if (code < 0 || code > 7) return {};
    return kSortNames[static_cast<std::size_t>(7 - code)];
}

std::optional<std::string> SpecialReportOptions::check() const {
    if (auto m = check_length(data_base, 8)) return m;
    return check_length(report_name, 8);
}

std::string SpecialReportOptions::arguments() const {
    return "-F " + data_base + " -RPT " + report_name;
}

std::optional<std::string> ReprintReportsOptions::check() const {
    if (auto m = check_length(day_of_week, 2)) return m;
    if (auto m = check_length(drive, 1)) return m;
    return check_length(report_name, 8);
}

std::string ReprintReportsOptions::command_line() const {
    return "pos-rpt1.bat " + day_of_week + " " + drive + " " + report_name;
}

std::optional<std::string> InventoryPostOptions::check() const {
    return check_range(month, 1, 13);
}

std::string InventoryPostOptions::arguments() const {
    std::string a = format("-F %s -CM %d", data_base.c_str(), month);
    if (inventory_report) a += " -RI";
    if (post_purchases) a += " -PP";
    if (post_sales) a += " -PS";
    if (post_purchases_report) a += " -RP";
    if (post_sales_report) a += " -RS";
    return a;
}

std::optional<std::string> VoidBatchItemsOptions::check() const {
    for (std::size_t i = 0; i < kItems; ++i) {
        if (auto m = check_length(items[i], max_chars(i))) return m;
        // The fields take digits only; text that got past them is no item number.
        if (!digits_only(items[i])) return integer_range_message(0, i == kLongItem ? 99999999 : 9999);
    }
    return std::nullopt;
}

std::string VoidBatchItemsOptions::arguments() const {
    std::string a = batch;
    for (const std::string& item : items) a += " " + item;
    return a;
}

std::string ReportTypeOptions::arguments(int report) const {
    // Only year_to_date decides the type; current is not read here.
    return format("-F SALES -RPT %02d -TYPE %d", report, year_to_date ? 2 : 1);
}

}  // namespace pos::backoffice
