/*
 * Turns order files into readable listings, fetches report files from the file server and works
 * out how long an order has been open. The order text travels through the disk:
 * write_order_listing rebuilds a listing file, and read_listing gives back its text. Both readers
 * of order files drop the CR that getline leaves, tell the record kind from column 9 and cut the
 * fields by fixed columns. Fields stay text throughout, so a damaged number is shown as it stands.
 * Failures come back as empty text, an empty path or a result not marked opened.
 */
#include "terminal/dialogs/order_list_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/byte_order.h"
#include "platform/file.h"
#include "terminal/shell/files/local_copies.h"
#include "terminal/shell/files/order_file_log.h"
#include "common/hostlink/ctsock.h"

namespace pos::shell {

namespace {
namespace order_text {

constexpr char kHeader = '0';
constexpr char kCheckLine = '1';
// Counted from 1 like the columns of col, so direct indexing into a line subtracts one.
constexpr std::size_t kKindColumn = 9;
constexpr std::size_t kVoidColumn = 30;
constexpr std::uint16_t kServiceFunction = 12;
constexpr int kServiceReplyLimit = 40;
constexpr int kDayMinutes = 1440;
constexpr int kMostDaysOpen = 10;

// Columns counted from 1, both ends included; what the line holds of them.
std::string col(const std::string& line, std::size_t first, std::size_t last) {
    // This check keeps first - 1 inside the string, so substr cannot throw. A field that runs past
    // the end gives what is there: columns 46 to 53 of a 48-character line give min(53, 48) - 45 =
    // 3 characters.
    if (line.size() < first) return {};
    return line.substr(first - 1, std::min(last, line.size()) - (first - 1));
}

// The order header's fields.
struct Header {
    std::string stamp, hour, minute, month, day, year, terminal, order, check;
    std::string subtotal, tax, paid, change;
};

// Meant for header records only, since a check line uses the same columns differently: 62 to 69
// hold the paid amount here, while a check line has its quantity in 63 to 65.
Header header_of(const std::string& l) {
    Header h;
    h.stamp = col(l, 1, 4);
    h.hour = col(l, 5, 6);
    h.minute = col(l, 7, 8);
    h.month = col(l, 10, 11);
    h.day = col(l, 12, 13);
    h.year = col(l, 14, 15);
    h.terminal = col(l, 16, 16);
    h.order = col(l, 21, 26);
    h.check = col(l, 30, 35);
    h.subtotal = col(l, 46, 53);
    h.tax = col(l, 54, 61);
    h.paid = col(l, 62, 69);
    h.change = col(l, 70, 77);
    return h;
}

// Fills the placeholders from the values in order; a placeholder without a value counts as empty
// and surplus values are ignored. A width pads but does not cut. Each line feed of the format
// becomes CR LF, so the output stream has to be binary; line feeds inside the values are left
// alone.
std::string format(const char* f, std::initializer_list<std::string> values) {
    std::string out;
    auto v = values.begin();
    for (const char* p = f; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            if (v != values.end()) out += *v++;
            ++p;
        } else if (p[0] == '%' && p[1] >= '0' && p[1] <= '9') {
            // "%3s", "%8s": right-aligned in the width.
            const std::size_t width = static_cast<std::size_t>(p[1] - '0');
            const std::string s = v != values.end() ? *v++ : std::string();
            if (s.size() < width) out.append(width - s.size(), ' ');
            out += s;
            // Together with the loop's own step this passes the percent sign, the digit and the
            // letter after it. The letter is not checked, so a width must be one digit followed by
            // its letter.
            p += 2;
        } else if (*p == '\n') {
            out += "\r\n";
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace order_text
}  // namespace

std::string order_file_path(std::string_view name) {
    return std::string(kOrderFileFolder) + "\\" + std::string(name);
}

std::string describe_order_file(std::string_view order_file) {
    using namespace order_text;
    const auto path = resolved(order_file);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The length test comes first, as a shorter line has no column 9 to look at.
        if (line.size() < kKindColumn || line[kKindColumn - 1] != kHeader) continue;
        const Header h = header_of(line);
        return format("Order %s %s/%s/%s %s:%s", {h.order, h.month, h.day, h.year, h.hour, h.minute});
    }
    return {};
}

OrderFileText write_order_listing(std::string_view order_file, std::string_view listing_file,
                                  OrderTextForm form) {
    using namespace order_text;
    OrderFileText result;
    const auto order_path = resolved(order_file);
    std::error_code ec;
    if (order_path.empty() || !std::filesystem::is_regular_file(order_path, ec)) return result;
    std::ifstream in(order_path, std::ios::binary);
    if (!in) return result;
    const auto listing_path = resolved(listing_file);
    if (listing_path.empty()) return result;
    std::filesystem::remove(listing_path, ec);
    std::ofstream out(listing_path, std::ios::binary | std::ios::trunc);
    result.opened = true;
    // The totals stand in the header but are printed below the check lines, so the header is kept
    // until the file has been read. With several headers the last one supplies the totals and the
    // order number.
    std::optional<Header> last;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < kKindColumn) continue;
        const char kind = line[kKindColumn - 1];
        if (kind == kHeader) {
            last = header_of(line);
            const Header& h = *last;
            if (form == OrderTextForm::kClosedOrder) {
                out << format(
                    "\n Order %s %s/%s/%s %s:%s %s Tr# %s%s\n\n",
                    {h.order, h.month, h.day, h.year, h.hour, h.minute, h.check, h.terminal, h.stamp});
            } else {
                out << format(
                    "\n%s %s/%s/%s %s:%s  %s Tr# %s%s\n\n",
                    {h.order, h.month, h.day, h.year, h.hour, h.minute, h.check, h.terminal, h.stamp});
            }
        } else if (kind == kCheckLine) {
            // Masked in the line itself before any column is cut, so both forms below copy from
            // the masked text.
            mask_card_number(reinterpret_cast<std::uint8_t*>(line.data()), line.size());
            if (form == OrderTextForm::kClosedOrder) {
                const bool is_void = line.size() >= kVoidColumn && line[kVoidColumn - 1] == 'V';
                // Both prefixes are seven characters wide, which keeps the descriptions of void
                // and other lines aligned.
                out << format(is_void ? "*Void* %s\n" : "       %s\n", {col(line, 37, 77)});
            } else {
                out << format(" %3s %8s %8s\n", {col(line, 63, 65), col(line, 37, 44), col(line, 70, 77)});
            }
        }
    }
    // Without a header the fields are empty, and the captions of the totals are still written.
    const Header totals = last.value_or(Header{});
    out << format("                 Subtotal %s\n", {totals.subtotal});
    out << format("                     Tax  %s\n", {totals.tax});
    out << format("                    Paid  %s\n\n", {totals.paid});
    out << format("                   Change %s\n", {totals.change});
    result.order_number = last ? last->order : std::string();
    return result;
}

std::string read_listing(std::string_view listing_file) {
    const auto path = resolved(listing_file);
    if (path.empty()) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The line end is put back for every line, so one that ended with LF alone, or a last one
        // without an end, also comes out with CR LF.
        text += line + "\r\n";
    }
    return text;
}

std::filesystem::path fetch_server_report(const ReportSite& site, int report, int parameter,
                                          const std::tm& local) {
    using namespace order_text;
    char name[32];
    // Report 68 on March 5 gives RP680305. The parameter is not part of the name, so requests for
    // different parameters on one day share the file.
    std::snprintf(name, sizeof name, "RP%02d%02d%02d", report % 100, local.tm_mon + 1, local.tm_mday);
    const std::string server_file = std::string(site.on_server_pc ? "C:\\pos\\" : "F:\\pos\\") + name;
    const std::string local_file = std::string("C:\\report\\") + name;
    platform::FileSystem& fs = platform::default_fs();
    // Has to precede the request: a file left from an earlier one has the same name and could be
    // copied as the new answer.
    remove_file(fs, server_file);
    if (!site.link) return {};
    std::uint8_t request[4];
    platform::put_u16(request, static_cast<std::uint16_t>(report));
    platform::put_u16(request + 2, static_cast<std::uint16_t>(parameter));
    std::uint8_t head[5] = {};
    std::uint8_t reply[kServiceReplyLimit];
    // Only the return value counts; the reply's bytes are not looked at, as the report itself
    // comes through the file.
    if (site.link->FSRequest1(kServiceFunction, sizeof request, request, head, reply, sizeof reply) <= 0)
        return {};
    // The terminal's report folder is made on the first report it fetches.
    if (const std::filesystem::path to = resolved(local_file); !to.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(to.parent_path(), ec);
    }
    // When the copy fails the server's file stays, and the next request for this report on the
    // same day deletes it first.
    if (!copy_file_safely(fs, server_file, local_file)) return {};
    remove_file(fs, server_file);
    return resolved(local_file);
}

// Adds the whole days between the two dates to the difference of the clock times. From December 31
// 23:30 to January 1 00:15 that is 1 * 1440 + 15 - 1410 = 45 minutes. A month or day out of range
// counts as no days, leaving the clock difference alone, which can be negative.
int minutes_open(int start_month, int start_day, int start_hour, int start_minute, const std::tm& now) {
    using namespace order_text;
    int days = 0;
    if (start_month >= 1 && start_month <= 12 && start_day >= 1 && start_day <= 31) {
        const int month = now.tm_mon + 1;
        int year = now.tm_year + 1900;
        // The start carries no year, so a date later than today is taken from last year.
        if (start_month > month || (start_month == month && start_day > now.tm_mday)) --year;
        std::tm start{};
        start.tm_year = year - 1900;
        start.tm_mon = start_month - 1;
        start.tm_mday = start_day;
        start.tm_hour = 12;
        std::tm today{};
        today.tm_year = now.tm_year;
        today.tm_mon = now.tm_mon;
        today.tm_mday = now.tm_mday;
        today.tm_hour = 12;
        // Noon to noon in UTC: whole days, whatever the clock changes in between.
        const std::time_t from = timegm(&start);
        const std::time_t to = timegm(&today);
        days = static_cast<int>((to - from) / 86400);
        // The limit applies to the days before the clock times are added, so the result can exceed
        // 14400 minutes by part of a day.
        days = std::clamp(days, 0, kMostDaysOpen);
    }
    return days * kDayMinutes + now.tm_hour * 60 + now.tm_min - (start_hour * 60 + start_minute);
}

std::string time_open_text(int minutes) {
    char text[32];
    // The precision gives at least two digits to the hours and the width a leading blank: 125
    // minutes show as " 02:05", and 6045 as "100:45".
    std::snprintf(text, sizeof text, "%3.2d:%2.2d", minutes / 60, minutes % 60);
    return text;
}

// Gives exactly width bytes: "Smith" at width 8 gets three blanks, at width 3 it becomes "Smi".
std::string cell(std::string_view text, std::size_t width) {
    std::string c(text.substr(0, std::min(text.size(), width)));
    c.resize(width, ' ');
    return c;
}

}  // namespace pos::shell
