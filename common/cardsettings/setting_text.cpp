/*
 * Turns raw registry text into the forms in which settings are held: trimmed, compared without
 * regard to case, read as a number, or cut and padded to a width. The functions share no state.
 * Both padding forms cut with FirstChars before they fill.
 */
#include "common/cardsettings/setting_text.h"

#include <climits>

namespace pos::cr {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

size_t Width(int n) {
    // A negative n cast straight to size_t would be huge, so it counts as width 0.
    return n > 0 ? static_cast<size_t>(n) : 0;
}

}  // namespace

std::string TrimBlanks(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsSwitchOn(std::string_view text) {
    return EqualsNoCase(text, "YES");
}

int LeadingNumber(std::string_view text) {
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        // Leaving here keeps n from overflowing on a long run of digits.
        if (n > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(n);
}

std::string RightInWidth(std::string_view text, int n) {
    std::string cut = FirstChars(text, n);
    // The cut is at most Width(n) long, so the subtraction cannot wrap: "12" in 4 gives two blanks
    // and "12".
    return std::string(Width(n) - cut.size(), ' ') + cut;
}

std::string LeftInWidth(std::string_view text, int n) {
    std::string cut = FirstChars(text, n);
    cut.append(Width(n) - cut.size(), ' ');
    return cut;
}

std::string FirstChars(std::string_view text, int n) {
    return std::string(text.substr(0, Width(n)));
}

}  // namespace pos::cr
