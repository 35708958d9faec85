/*
 * Checks how an amount text is split into a whole part and two cent digits, and which texts are
 * refused. SplitAmount returns 1 with both outputs set, or 0 for a text that is no amount. The
 * tables here cover ordinary and malformed texts; the last test runs the shared hand-worked cases
 * through the same call.
 */
#include "creditauth/exchange/split_amount.h"

#include <gtest/gtest.h>

#include "creditauth/exchange/tests/split_amount_cases.h"

namespace pos::cr {
namespace {

TEST(SplitAmount, WholePartAndTwoDigitCents) {
    struct Case {
        const char* amount;
        const char* whole;
        const char* cents;
    };
    // Extra cent digits are cut off, not rounded: 12.345 gives 34. A missing one is filled with a
    // zero, so " 007.1" gives 7 and 10.
    const Case cases[] = {
        {"12.50", "12", "50"}, {"0.50", "0", "50"},         {".5", "0", "50"},
        {"12.5", "12", "50"},  {" 007.1", "7", "10"},       {"   25.00", "25", "00"},
        {"25.", "25", "00"},   {"100.05", "100", "05"},     {"12.345", "12", "34"},
        {"000.00", "0", "00"}, {"10000.00", "10000", "00"},
    };
    for (const auto& c : cases) {
        // Old contents must be replaced, not added to.
        std::string whole = "stale", cents = "stale";
        EXPECT_EQ(SplitAmount(c.amount, whole, cents), 1) << c.amount;
        EXPECT_EQ(whole, c.whole) << c.amount;
        EXPECT_EQ(cents, c.cents) << c.amount;
    }
}

TEST(SplitAmount, NoPointNoAmount) {
    // Without a point, "1250" is not taken as 12.50.
    for (const char* amount : {"12", "", "1250"}) {
        std::string whole, cents;
        EXPECT_EQ(SplitAmount(amount, whole, cents), 0) << amount;
    }
}

// Money is digits and one point: a comma, a letter or a second point is no amount, so that no
// host is asked for one. A return's sign and blanks after the cents are not in the way.
TEST(SplitAmount, LettersCommasAndASecondPointAreNoAmount) {
    for (const char* amount : {"1,5.00", "x.50", "12.5x", "1.2.3", "12.a0", "1 2.00", "12..50", "--3.00"}) {
        std::string whole, cents;
        EXPECT_EQ(SplitAmount(amount, whole, cents), 0) << amount;
    }
    struct Case {
        const char* amount;
        const char* whole;
        const char* cents;
    };
    // The minus stays on the whole part. Blanks after the cents do not count as digits, so "25.5
    // " still gets its zero.
    for (const Case& c : {Case{"-8.00", "-8", "00"}, Case{"25.5   ", "25", "50"}, Case{"7.25 ", "7", "25"}}) {
        std::string whole, cents;
        EXPECT_EQ(SplitAmount(c.amount, whole, cents), 1) << c.amount;
        EXPECT_EQ(whole, c.whole) << c.amount;
        EXPECT_EQ(cents, c.cents) << c.amount;
    }
}

TEST(SplitAmount, HandWorkedCases) {
    for (const auto& c : oracle::kSplitAmountCases) {
        SCOPED_TRACE(c.name);
        std::string whole, cents;
        EXPECT_EQ(SplitAmount(c.amount, whole, cents), c.expected_result);
        // A null expectation marks a refused text, whose outputs are not compared.
        if (c.whole) {
            EXPECT_EQ(whole, c.whole);
        }
        if (c.cents) {
            EXPECT_EQ(cents, c.cents);
        }
    }
}

}  // namespace
}  // namespace pos::cr
