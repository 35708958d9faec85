// The date and time dialog's runner: the engine's 12 characters MMDDYYYYHHMM become the dialog's
// month, day and year, an "AM" or "PM" text with an hour of 0 to 11, and the two minute digits;
// the dialog's fields after OK become the 12 characters again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pos::shell {

inline constexpr std::size_t kReportDateChars = 12;
inline constexpr char kAm[] = "AM";
inline constexpr char kPm[] = "PM";

struct ReportDateFields {
    int month = 0;
    int day = 0;
    int year = 0;
    std::string hour;     // decimal
    std::string am_pm;    // "AM" or "PM"
    std::string minute1;  // one character each
    std::string minute2;
    friend bool operator==(const ReportDateFields&, const ReportDateFields&) = default;
};

// The fields the dialog opens with. Hours below 12 are "AM" and the hour, others "PM" and the
// hour less 12, so 00 is "AM" 0 and 12 is "PM" 0.
ReportDateFields report_date_fields(std::string_view text);

// The 12 characters of the confirmed fields ("%02d%02d%04d%02d%1.1s%1.1s", 12 added to a "PM"
// hour); none when they are not a date and time: a month outside 1-12, a day outside 1-31, a year
// outside 1-9999, an hour that is not a number or lies outside 0-23, a "PM" hour outside 0-11,
// minutes that are not two digits of 00-59.
std::optional<std::string> report_date_text(const ReportDateFields& fields);

}  // namespace pos::shell
