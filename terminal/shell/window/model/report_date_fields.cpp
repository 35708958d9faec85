/*
 * Splits the digits of a date and time into the dialog's fields and joins confirmed fields back
 * into text. Reading is lenient: a number cut short or broken keeps its leading digits, or is 0
 * without them. Writing is strict and returns nothing when a check fails. For example,
 * "010220261345" gives 1, 2, 2026, "PM", hour "1" and minutes "4" and "5"; on the way back 1 plus
 * 12 is 13 again.
 */
#include "terminal/shell/window/model/report_date_fields.h"

#include <cstdio>

namespace pos::shell {

namespace {

constexpr int kNoon = 12;
constexpr int kLastHour = 23;
constexpr int kLastPmHour = 11;

// The leading digits of the slice as a number, as the runner always read them.
int leading_number(std::string_view text, std::size_t at, std::size_t n) {
    int value = 0;
    for (std::size_t i = at; i < at + n && i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<int> whole_number(std::string_view text) {
    // Two characters at most keep the value within 0-99.
    if (text.empty() || text.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool is_digit(const std::string& one) {
    return !one.empty() && one[0] >= '0' && one[0] <= '9';
}

}  // namespace

ReportDateFields report_date_fields(std::string_view text) {
    ReportDateFields f;
    f.month = leading_number(text, 0, 2);
    f.day = leading_number(text, 2, 2);
    f.year = leading_number(text, 4, 4);
    const int hour = leading_number(text, 8, 2);
    f.am_pm = hour < kNoon ? kAm : kPm;
    f.hour = std::to_string(hour < kNoon ? hour : hour - kNoon);
    f.minute1 = text.size() > 10 ? std::string(1, text[10]) : std::string();
    f.minute2 = text.size() > 11 ? std::string(1, text[11]) : std::string();
    return f;
}

std::optional<std::string> report_date_text(const ReportDateFields& f) {
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31 || f.year < 1 || f.year > 9999)
        return std::nullopt;
    std::optional<int> hour = whole_number(f.hour);
    if (!hour) return std::nullopt;
    // With other text than "PM" the hour is taken as it stands, up to 23.
    if (f.am_pm == kPm) {
        if (*hour > kLastPmHour) return std::nullopt;
        *hour += kNoon;
    }
    if (*hour > kLastHour) return std::nullopt;
    if (!is_digit(f.minute1) || !is_digit(f.minute2) || f.minute1[0] > '5') return std::nullopt;
    // The checks above hold the parts to 2+2+4+2+1+1 characters, which fill the buffer together
    // with the closing zero.
    char text[kReportDateChars + 1];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%1.1s%1.1s", f.month, f.day, f.year, *hour,
                  f.minute1.c_str(), f.minute2.c_str());
    return std::string(text);
}

}  // namespace pos::shell
