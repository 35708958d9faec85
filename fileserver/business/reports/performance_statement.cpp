/*
 * Prints one performance statement by walking the flash categories twice. The first walk only
 * gathers the sales total and the customer count, because the shares and the average need them
 * before printing starts. The second prints the category lines and, when the category code
 * changes, closes the group with its totals. Closing the receipts also prints the summary and
 * leaves the balance that the last section works from, so the categories must come in group order.
 */
#include "fileserver/business/reports/performance_statement.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "fileserver/business/shared/report_line.h"

namespace pos::biz {

namespace {

// Columns of the statement lines.
constexpr std::size_t kTitleColumn = 3;
// The fields abut: the units take columns 13 to 17 (13 + 5 = 18) and the first amount 18 to 26 (18
// + 9 = 27), so a wider field runs into the next one.
constexpr std::size_t kUnitsColumn = 13;
constexpr int kUnitsWidth = 5;
constexpr std::size_t kFirstColumn = 18;
constexpr std::size_t kSecondColumn = 27;
constexpr int kAmountWidth = 9;
constexpr int kNetSecondWidth = 7;
constexpr std::size_t kShareColumn = 34;
constexpr int kShareWidth = 6;
constexpr std::size_t kAverageColumn = 19;
constexpr int kAverageWidth = 8;
constexpr std::size_t kCustomersColumn = 35;
constexpr std::size_t kCaptionWidth = 18;

// Category codes. second_pass tests 1 to 4 as a range, so the four groups that print totals must
// keep consecutive values.
constexpr int kGroupSales = 1;
constexpr int kGroupAdjustments = 2;
constexpr int kGroupTax = 3;
constexpr int kGroupReceipts = 4;
constexpr int kGroupPaid = 5;
constexpr int kGroupXSales = 6;
constexpr int kGroupXTrans = 7;

struct Amounts {
    std::int64_t first = 0, second = 0;
};

// A key shorter than the prefix fails on its length, before its bytes are compared.
bool key_begins(const CategoryDef& c, const char* prefix) {
    std::size_t n = std::strlen(prefix);
    return static_cast<std::size_t>(c.key_length) >= n && std::memcmp(c.key, prefix, n) == 0;
}

// Sums stay in 64 bits and are capped only for printing: 3,000,000,000 prints as 2,147,483,647,
// while the arithmetic that follows still uses the whole value.
std::int32_t clamp32(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

class Statement {
public:
    Statement(const StatementSources& in, ReportOutput& out, int address, int report, int number)
        : in_(in), out_(out), address_(address), report_(report), number_(number) {}

    void run() {
        out_.report_line_out(0, address_, nullptr);
        header();
        first_pass();
        second_pass();
        end_section();
        out_.report_line_out(2, address_, nullptr);
    }

private:
    void print(const ReportLine& line) { out_.report_line_out(1, address_, line.data()); }
    void blank() { print(ReportLine()); }
    void rule() { print(ReportLine(" ---------------------------------------")); }
    void amount(ReportLine& line, std::size_t column, std::int64_t value, int width = kAmountWidth, int decimals = 2) {
        format_flash_amount(clamp32(value), decimals, width, line.at(column), in_.no_point);
    }
    // One title line can hold two captions, told apart by `column`. substr throws
    // std::out_of_range when the line ends before `column`, so the titles must reach that far.
    std::string title(int t, int line, std::size_t column, std::size_t width) const {
        return in_.titles.line(t, line).substr(column, width);
    }
    // A caption with the two amounts of a group or summary line.
    void sums_line(const std::string& caption, Amounts a, int second_width = kAmountWidth) {
        ReportLine line(caption);
        amount(line, kFirstColumn, a.first);
        amount(line, kSecondColumn, a.second, second_width);
        print(line);
    }
    // False ends the whole pass, not just one category. Both passes stop on it.
    bool read(int category, FlashCell* cell) {
        return in_.flash.get_flash_totals(report_, number_, category, &cell->units, &cell->amount1, &cell->amount2) != 0;
    }

    void header() {
        const int t = report_ == 5 ? 5 : report_ == 6 ? 6 : 23;
        ReportLine first(in_.titles.line(t, 1));
        if (report_ != 5) {
            char digits[8];
            // The last four digits, zero-filled: 42 gives 0042 and 12345 gives 2345.
            std::snprintf(digits, sizeof digits, "%04d", number_ % 10000);
            first.put(35, std::string_view(digits, 4));
        }
        print(first);
        blank();
        print(ReportLine(in_.titles.line(t, 2)));
    }

    void first_pass() {
        const auto& cats = in_.flash.categories();
        for (std::size_t i = 0; i < cats.size(); ++i) {
            FlashCell cell;
            if (!read(static_cast<int>(i), &cell)) break;
            if (cats[i].code == kGroupSales) sales_total_ += cell.amount1;
            // The units of a TAX category carry the customer count. With several such categories
            // the last one read stands.
            if (key_begins(cats[i], "TAX")) customers_ = cell.units;
        }
    }

    void second_pass() {
        const auto& cats = in_.flash.categories();
        for (std::size_t i = 0; i < cats.size(); ++i) {
            FlashCell cell;
            if (!read(static_cast<int>(i), &cell)) break;
            const CategoryDef& c = cats[i];
            // A group closes when a category of another code arrives, so its totals print only if
            // a category follows it. Once current_ leaves 1 to 4 it stays as it is: close_group
            // then falls to its default and prints nothing, however the codes change after that.
            if (c.code != current_) {
                close_group(current_);
                if (current_ >= kGroupSales && current_ <= kGroupReceipts) {
                    current_ = c.code;
                    sums_ = {};
                    if (current_ == kGroupPaid) paid_reached_ = true;
                }
            }
            // The X amounts print no line here; they wait for end_section. This comes after the
            // group change, so an X category can still close the receipts. A second category of
            // the same code replaces the amounts of the first.
            if (c.code == kGroupXSales) {
                xsales_ = {cell.amount1, cell.amount2};
                continue;
            }
            if (c.code == kGroupXTrans) {
                xtrans_ = {cell.amount1, cell.amount2};
                continue;
            }
            category_line(c, cell);
        }
    }

    void category_line(const CategoryDef& c, const FlashCell& cell) {
        const std::string_view name(c.title, sizeof c.title);
        // Leaving early loses nothing from the sums below, since both amounts are zero.
        if (name == " PAID Srvc" && cell.amount1 == 0 && cell.amount2 == 0) return;
        ReportLine line;
        line.put(kTitleColumn, name);
        // The units here are customers, not items, and close_group prints them on the average
        // line.
        if (!key_begins(c, "TAX")) amount(line, kUnitsColumn, cell.units, kUnitsWidth, 0);
        amount(line, kFirstColumn, cell.amount1);
        amount(line, kSecondColumn, cell.amount2);
        if (current_ == kGroupSales) {
            // In 64 bits: a category above $21,474.83 would overflow the product in 32.
            std::int64_t share = sales_total_ > 0 ? static_cast<std::int64_t>(cell.amount1) * 1000 / sales_total_ : 0;
            // The share is in tenths of a percent, hence one decimal: 2500 of 10000 gives 250, for
            // 25.0. The division drops the remainder.
            amount(line, kShareColumn, share, kShareWidth, 1);
        }
        print(line);
        sums_.first += cell.amount1;
        sums_.second += cell.amount2;
        // Both amounts go into one figure, which end_section takes off the balance.
        if (key_begins(c, "97")) paid_ += static_cast<std::int64_t>(cell.amount1) + cell.amount2;
    }

    void close_group(int group) {
        switch (group) {
            case kGroupSales: {
                // Each group's sums are copied before second_pass clears sums_, because summary
                // needs all four groups together.
                net_ = sums_;
                sums_line(title(22, 1, 0, kCaptionWidth), net_, kNetSecondWidth);
                blank();
                ReportLine line(in_.titles.line(5, 3));
                // No customers gives an average of 0 instead of a division by zero. Otherwise
                // cents are cut, not rounded: 10000 over 3 customers is 3333.
                amount(line, kAverageColumn, customers_ < 1 ? 0 : sales_total_ / customers_, kAverageWidth);
                char count[8];
                std::snprintf(count, sizeof count, "%5d", customers_);
                line.put(kCustomersColumn, std::string_view(count, 5));
                print(line);
                blank();
                print(ReportLine(" ======= X-Over      SERVER     Other   "));
                break;
            }
            case kGroupAdjustments:
                adjustments_ = sums_;
                sums_line(title(22, 1, 20, kCaptionWidth), adjustments_);
                blank();
                break;
            case kGroupTax:
                tax_ = sums_;
                sums_line(title(22, 2, 0, kCaptionWidth), tax_);
                blank();
                break;
            case kGroupReceipts:
                receipts_ = sums_;
                sums_line(title(22, 2, 20, kCaptionWidth), receipts_);
                // The receipts are the last figure the summary needs, so it can run only after
                // receipts_ is set.
                summary();
                blank();
                break;
            default:
                break;
        }
    }

    void summary() {
        // With net 10000, adjustments 500, tax 760 and receipts 10000, adjusted is 9500, due is
        // 10260 and the balance 260. The balance uses the first amounts only.
        const Amounts adjusted{net_.first - adjustments_.first, net_.second - adjustments_.second};
        const Amounts due{adjusted.first + tax_.first, adjusted.second + tax_.second};
        balance_ = due.first - receipts_.first;
        sums_line(title(20, 1, 1, kCaptionWidth), net_);
        sums_line(title(20, 1, 21, kCaptionWidth), adjustments_);
        sums_line(title(20, 2, 1, kCaptionWidth), adjusted);
        sums_line(title(20, 2, 21, kCaptionWidth), tax_);
        sums_line(title(21, 1, 1, kCaptionWidth), due);
        sums_line(title(21, 1, 21, kCaptionWidth), receipts_);
        ReportLine line(title(21, 2, 1, kCaptionWidth));
        amount(line, kFirstColumn, balance_);
        print(line);
    }

    void end_line(const std::string& caption, std::int64_t value) {
        ReportLine line(caption);
        amount(line, kFirstColumn, value);
        print(line);
    }

    void end_section() {
        // The flag, not the amount, decides: a paid group that was reached gets its line even when
        // paid_ is 0.
        if (paid_reached_) {
            end_line(title(21, 2, 21, 14), paid_);
            blank();
        }
        rule();
        end_line(title(35, 3, 0, 14), balance_ - paid_);
        end_line("    X-Tender    ", xsales_.first);
        end_line("    X-Transfers ", xtrans_.first);
        // With balance 260, paid 60, X-Tender 100 and X-Transfers 0, the net open amount is 300.
        end_line("         Net Open", xtrans_.first - paid_ + xsales_.first + balance_);
        rule();
    }

    const StatementSources& in_;
    ReportOutput& out_;
    const int address_, report_, number_;

    std::int64_t sales_total_ = 0;
    std::int32_t customers_ = 0;
    int current_ = kGroupSales;
    bool paid_reached_ = false;
    Amounts sums_, net_, adjustments_, tax_, receipts_, xsales_, xtrans_;
    std::int64_t paid_ = 0;
    std::int64_t balance_ = 0;
};

}  // namespace

// A new Statement for each call starts the totals and the group state from zero.
void performance_statement(const StatementSources& in, ReportOutput& out, int address, int report, int number) {
    Statement(in, out, address, report, number).run();
}

}  // namespace pos::biz
