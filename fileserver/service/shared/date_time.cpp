/*
 * Splits the platform's local time into two-digit groups and writes them straight into the
 * caller's fixed-width fields.
 */
#include "fileserver/service/shared/date_time.h"

#include <ctime>

#include "platform/clock.h"

namespace pos::shared {
namespace {

void two_digits(int v, char* at) {
    // The % 10 keeps the tens to one digit, so a value of 100 or more loses its hundreds.
    at[0] = static_cast<char>('0' + v / 10 % 10);
    at[1] = static_cast<char>('0' + v % 10);
}

}  // namespace

int get_date_time(char* time_field, char* date_field) {
    std::tm tm = platform::local_now();
    two_digits(tm.tm_hour, time_field);
    two_digits(tm.tm_min, time_field + 2);
    two_digits(tm.tm_sec, time_field + 4);
    two_digits(tm.tm_mon + 1, date_field);
    two_digits(tm.tm_mday, date_field + 2);
    two_digits(tm.tm_year % 100, date_field + 4);
    // tm_wday counts from Sunday as 0, so only Sunday needs changing.
    return tm.tm_wday == 0 ? 7 : tm.tm_wday;
}

}  // namespace pos::shared
