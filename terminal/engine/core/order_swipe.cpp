/*
 * Turns the text of a card swipe into a four-character employee number. take_employee_swipe
 * fetches the kept swipe and passes it to employee_number_from_swipe, which first decides whether
 * the card is acceptable, then picks the four characters and checks that they are digits. The
 * output is written only on success and gets no terminator.
 */
#include "terminal/engine/core/order_swipe.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/raw_key_read.h"

namespace pos::engine {

namespace {

constexpr int kShortestSwipe = 4;
constexpr int kLongestSwipe = 40;
constexpr int kFirstQuestionMark = 4;  // positions 5-19, from 0
constexpr int kLastQuestionMark = 18;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool has_prefix(const OrderSettings& s, const char* swipe, int length) {
    const int n = s.employee_card_prefix_length;
    // The second try starts one character later, to step over a start sentinel.
    for (int start = 0; start <= 1; ++start)
        if (start + n <= length && std::memcmp(swipe + start, s.employee_card_prefix, static_cast<std::size_t>(n)) == 0)
            return true;
    return false;
}

}  // namespace

bool employee_number_from_swipe(const Engine& e, const char* swipe, std::int16_t length, char* number) {
    if (length <= 0 || length > kLongestSwipe) return false;
    const OrderSettings& s = e.state.orders.settings;
    const char* equals = static_cast<const char*>(std::memchr(swipe, '=', static_cast<std::size_t>(length)));
    if (s.employee_card_prefix_length > 0) {
        if (!has_prefix(s, swipe, length)) return false;
    } else {
        const char* end = equals ? equals : swipe + length;
        int digits = 0;
        for (const char* p = swipe; p < end; ++p) digits += is_digit(*p) ? 1 : 0;
        if (digits >= kPaymentCardDigits) return false;
    }
    const char* from = nullptr;
    if (equals) {
        // Fewer than four characters before '=' would put the start ahead of the buffer.
        if (equals - swipe < 4) return false;
        from = equals - 4;
    } else {
        if (length < kShortestSwipe + 1) return false;
        from = swipe + 1;
        for (int i = kFirstQuestionMark; i <= kLastQuestionMark && i < length; ++i)
            if (swipe[i] == '?' && i >= 4) {
                // The first '?' in range wins: with one at index 6, the number is taken from
                // indexes 2 to 5.
                from = swipe + i - 4;
                break;
            }
    }
    for (int i = 0; i < 4; ++i)
        if (!is_digit(from[i])) return false;
    std::memcpy(number, from, 4);
    // 0042 becomes 1042, so both spellings give the same employee.
    if (number[0] == '0') number[0] = '1';
    return true;
}

bool take_employee_swipe(Engine& e, char* number) {
    char swipe[sizeof e.state.keys.card_text];
    std::int16_t length = take_card_swipe(e, swipe);
    bool ok = employee_number_from_swipe(e, swipe, length, number);
    std::memset(swipe, 0, sizeof swipe);
    return ok;
}

}  // namespace pos::engine
