// Checks on a time record image (258 bytes) that several clock tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/byte_order.h"

namespace pos::engine::testing {

// Clocked in at `time` on `date` (a `weekday`, 1 Monday): time in and date in set, time out and
// date out 0, the off-shift flag 0.
inline void expect_clocked_in(const std::uint8_t* record, int time, int date, int weekday) {
    auto word = [record](int at) { return platform::get_i16(record + at); };
    EXPECT_EQ(word(244), time);
    EXPECT_EQ(word(248), date);
    EXPECT_EQ(word(246), 0);
    EXPECT_EQ(word(250), 0);
    EXPECT_EQ(word(82), 0);
    EXPECT_EQ(word(84), weekday);
}

}  // namespace pos::engine::testing
