/*
 * Prints the department totals in one pass over the entries, which must arrive in ascending
 * number, because the class (number / 1000) drives a state that only moves forward.
 * department_line prints an entry and adds it to running sums; net_sales_block prints those sums
 * when the sales classes end and clears the sales sum, which then gathers the receipts. Amounts
 * stay packed decimal throughout and become text only in format_bcd_field.
 */
#include "fileserver/business/reports/dept_report.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "fileserver/business/shared/report_line.h"
#include "fileserver/service/shared/bcd.h"

namespace pos::biz {

namespace {

// Sales fills columns 16 to 24, units 26 to 34 and frequency 36 to 39, so one column stays free
// between neighbours. A change here must agree with the widths in values().
constexpr std::size_t kSalesColumn = 16;
constexpr std::size_t kUnitsColumn = 26;
constexpr std::size_t kFrequencyColumn = 36;
constexpr std::size_t kDescriptionColumn = 6;
constexpr std::size_t kDescriptionShown = 8;
// Of the ten unpacked digits, seven stand before the implied point and three after it.
constexpr int kIntegerDigits = 7;

using Bcd = std::uint8_t[dept::kBcdBytes];

bool is_zero(const std::uint8_t* field) {
    for (std::size_t i = 0; i < dept::kBcdBytes; ++i)
        if (field[i] != 0) return false;
    return true;
}

// Ten's complement: each byte 0x99 minus the byte, then one added.
void negate(const std::uint8_t* field, std::uint8_t* out) {
    // No byte borrows from its neighbour, since no packed digit exceeds 9: 00 00 00 12 50 becomes
    // 99 99 99 87 49, and adding one gives 99 99 99 87 50.
    for (std::size_t i = 0; i < dept::kBcdBytes; ++i) out[i] = static_cast<std::uint8_t>(0x99 - field[i]);
    Bcd one = {0, 0, 0, 0, 1};
    shared::bcd_add(one, out, dept::kBcdBytes);
}

const char* rule_text() { return " ---------------------------------------"; }

class DepartmentReport {
public:
    DepartmentReport(DeptTotals& totals, ReportOutput& out, int address, int setting)
        : totals_(totals), out_(out), address_(address), setting_(setting) {}

    void run();

private:
    void print(const ReportLine& line) { out_.report_line_out(1, address_, line.data()); }
    void rule() { print(ReportLine(rule_text())); }
    void blank() { print(ReportLine()); }
    // A null pointer leaves its column blank, which lets caption print lines that carry a sales
    // amount only.
    void values(ReportLine& line, const std::uint8_t* sales, const std::uint8_t* units, const std::uint8_t* frequency) {
        if (sales) format_bcd_field(sales, line.at(kSalesColumn), 9, 2, 1, setting_);
        if (units) format_bcd_field(units, line.at(kUnitsColumn), 9, 3, 1, setting_);
        if (frequency) format_bcd_field(frequency, line.at(kFrequencyColumn), 4, 0, 1, setting_);
    }
    void caption(const char* text, const std::uint8_t* sales, const std::uint8_t* units = nullptr,
                 const std::uint8_t* frequency = nullptr) {
        ReportLine line(text);
        values(line, sales, units, frequency);
        print(line);
    }
    void net_sales_block();
    void department_line(const DeptEntry& e, std::uint8_t* r);

    DeptTotals& totals_;
    ReportOutput& out_;
    const int address_, setting_;
    // 1 while sales departments are listed, 2 once the net sales block is out, 9 from the first
    // receipts department on.
    int state_ = 1;
    Bcd change_ = {}, tips_ = {}, tax_ = {};
    // sales_ serves in turn as net sales, gross sales and total receipts.
    Bcd sales_ = {}, units_ = {}, frequency_ = {};
};

void DepartmentReport::net_sales_block() {
    rule();
    caption(" NET Sales", sales_, units_, frequency_);
    blank();
    caption(" TAX", tax_);
    blank();
    shared::bcd_add(tax_, sales_, dept::kBcdBytes);
    caption(" GROSS Sales", sales_);
    blank();
    rule();
    std::memset(sales_, 0, sizeof sales_);
}

void DepartmentReport::department_line(const DeptEntry& e, std::uint8_t* r) {
    ReportLine line;
    char number[8];
    std::snprintf(number, sizeof number, "%04d", e.number % 10000);
    line.put(1, std::string_view(number, 4));
    const char* description = reinterpret_cast<const char*>(r + dept::kDescription);
    // The description need not end in a zero byte within the shown width, so its length is bounded
    // here.
    line.put(kDescriptionColumn, std::string_view(description, ::strnlen(description, kDescriptionShown)));
    values(line, r + dept::kSales, r + dept::kUnits, r + dept::kFrequency);
    print(line);
    shared::bcd_add(r + dept::kSales, sales_, dept::kBcdBytes);
    shared::bcd_add(r + dept::kUnits, units_, dept::kBcdBytes);
    shared::bcd_add(r + dept::kFrequency, frequency_, dept::kBcdBytes);
}

void DepartmentReport::run() {
    out_.report_line_out(0, address_, nullptr);
    print(ReportLine(" 09 Department    TOTALS                "));
    blank();
    print(ReportLine(" Dept Descrption    Sales     Units Freq"));
    rule();
    DeptRecord r;
    // This record holds change, tips and tax in the places of sales, units and frequency. It is
    // read ahead of the loop because the net sales block needs the tax and the first receipts
    // department the change. If it cannot be read, all three stay zero.
    if (totals_.read_dept_record(dept::kOrderTotals, r)) {
        std::memcpy(change_, r + dept::kSales, dept::kBcdBytes);
        std::memcpy(tips_, r + dept::kUnits, dept::kBcdBytes);
        std::memcpy(tax_, r + dept::kFrequency, dept::kBcdBytes);
    }
    bool first = true;
    for (const DeptEntry& e : totals_.entries()) {
        // An unreadable first entry ends the report right after the headings; a later one ends
        // only the list, and the closing lines still print from the sums so far.
        if (!totals_.read_dept_record(e.number, r)) {
            if (first) {
                out_.report_line_out(2, address_, nullptr);
                return;
            }
            break;
        }
        first = false;
        // Neither record is a department line: the first was used above, the second is printed at
        // the end.
        if (e.number == dept::kOrderTotals || e.number == dept::kUncategorized) continue;
        const int department_class = e.number / 1000;
        if (state_ == 1 && department_class > 1) {
            net_sales_block();
            state_ = 2;
        }
        // Tested after the step to state 2, so a class 9 entry that directly follows the sales
        // departments passes through both steps in one turn. Moving to 9 makes the change come off
        // once only.
        if (state_ == 2 && department_class >= 9) {
            rule();
            // The tender lines counted what was tendered; the change handed back comes off the
            // first receipts department, in this report only, so the receipts are the money kept.
            shared::bcd_subtract(r + dept::kSales, change_, dept::kBcdBytes);
            state_ = 9;
        }
        department_line(e, r);
    }
    // A day with sales departments only (nothing tendered) still shows its net and gross sales.
    if (state_ == 1 && !first) {
        net_sales_block();
        state_ = 2;
    }
    rule();
    caption(" TOTAL Receipts", sales_);
    if (!is_zero(tips_)) {
        rule();
        caption(" Charged Tips", tips_);
    }
    rule();
    caption(" Change", change_);
    rule();
    DeptRecord uncategorized;
    if (totals_.read_dept_record(dept::kUncategorized, uncategorized)) {
        caption(" Uncategorized", uncategorized + dept::kSales, uncategorized + dept::kUnits,
                uncategorized + dept::kFrequency);
    } else {
        // The caption is printed even without a record, with its amount columns blank.
        caption(" Uncategorized", nullptr);
    }
    out_.report_line_out(2, address_, nullptr);
}

}  // namespace

// With width 9 and two decimals, 00 00 01 25 00 unpacks to "0000012500", is joined as
// "0000012.50", cut on the left to "000012.50" and blanked to "    12.50". A zero field returns
// before the destination is touched, so what stood there remains.
void format_bcd_field(const std::uint8_t* field, char* destination, int width, int decimals, int point, int setting) {
    if (is_zero(field)) return;
    Bcd magnitude;
    // A leading digit of 9 marks a ten's complement negative, so positive values must stay below
    // 9,000,000.000.
    const bool negative = (field[0] >> 4) == 9;
    if (negative) {
        negate(field, magnitude);
    } else {
        std::memcpy(magnitude, field, sizeof magnitude);
    }
    char digits[dept::kBcdDigits];
    shared::bcd_unpack(magnitude, digits, dept::kBcdDigits);
    std::string text(digits, kIntegerDigits);
    const int kept = point == 0 ? 0 : decimals;
    bool show_point = point != 0 && decimals > 0;
    // Where the site shows amounts without a point, two decimals go without one; a count (no
    // decimals) ends in a point instead.
    if (point != 0 && setting == 2) show_point = decimals != 2;
    if (show_point) text += '.';
    text.append(digits + kIntegerDigits, static_cast<std::size_t>(kept));
    std::memset(destination, '0', static_cast<std::size_t>(width));
    // Only the rightmost characters are kept when the text is wider than the field.
    const std::size_t n = text.size() < static_cast<std::size_t>(width) ? text.size() : static_cast<std::size_t>(width);
    std::memcpy(destination + width - static_cast<int>(n), text.data() + text.size() - n, n);
    int first = 0;
    while (first < width && destination[first] == '0') destination[first++] = ' ';
    // The sign takes the last blanked place, directly before the number, as in "   -12.50".
    if (negative) destination[first > 0 ? first - 1 : 0] = '-';
}

void department_report(DeptTotals& totals, ReportOutput& out, int address, int setting) {
    DepartmentReport(totals, out, address, setting).run();
}

}  // namespace pos::biz
