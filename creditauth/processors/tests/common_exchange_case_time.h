// The local time a case table pins, written "YYYY-MM-DD HH:MM".
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

namespace pos::cr::testing {

inline std::tm OracleTime(const char* text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    EXPECT_EQ(std::sscanf(text, "%d-%d-%d %d:%d", &year, &month, &day, &hour, &minute), 5) << text;
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

}  // namespace pos::cr::testing
