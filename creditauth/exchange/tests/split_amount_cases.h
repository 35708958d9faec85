// Hand-worked cases for splitting an amount text into its whole part and two-digit cents.
// Derived from the written rule, never from the code under test: do not regenerate.
#pragma once

#include <vector>

namespace pos::cr::oracle {

struct SplitAmountCase {
    const char* name;
    const char* amount;
    int expected_result;  // 1 split, 0 no decimal point
    // Outputs after a split. nullptr: not checked (what a failed split leaves in them is open).
    const char* whole;
    const char* cents;
};

inline const std::vector<SplitAmountCase> kSplitAmountCases = {
    {"whole_and_two_cents", "12.50", 1, "12", "50"},
    // A whole part that is empty once its leading zeros are dropped is "0", never "1".
    {"zero_whole_part_stays_zero", "0.50", 1, "0", "50"},
    {"point_first_whole_is_zero", ".5", 1, "0", "50"},
    {"one_cent_digit_gets_a_zero", "12.5", 1, "12", "50"},
    {"no_cents_after_point", "12.", 1, "12", "00"},
    {"third_cent_digit_dropped", "1234.567", 1, "1234", "56"},
    {"leading_blank_and_zeros_dropped", " 007.10", 1, "7", "10"},
    {"three_blanks_in_front", "   25.00", 1, "25", "00"},
    // The terminal's nine-byte field, right-aligned.
    {"nine_byte_field", "    25.00", 1, "25", "00"},
    // Only leading zeros go: the zeros inside the whole part and the cents stay.
    {"inner_zeros_kept", "100.05", 1, "100", "05"},
    {"all_zero_amount", "  0.00", 1, "0", "00"},
    {"no_point_fails", "12", 0, nullptr, nullptr},
    {"empty_fails", "", 0, nullptr, nullptr},
};

}  // namespace pos::cr::oracle
