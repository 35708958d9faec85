#include "common/services/card_mask.h"

#include <vector>

namespace pos::shared {
namespace {

constexpr std::size_t kGroupedMinDigits = 13;
constexpr std::size_t kGroupedMaxDigits = 19;
constexpr std::size_t kGroupMin = 3;
constexpr std::size_t kGroupMax = 6;
// A number this long before a track 2 separator is a card number even without its sentinel.
constexpr std::size_t kTrackNumberMin = 12;
constexpr std::size_t kTrack1Length = 79;
constexpr std::size_t kNameLength = 26;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_line_end(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

// Track 1 carries the characters 0x20-0x5F only (blank, digits, capitals and some signs).
bool is_track1_char(char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u <= 0x5F;
}

struct Span {
    std::size_t begin;
    std::size_t end;
};

// The digit run that ends right before `at` (empty when the character before is no digit).
Span run_before(const std::string& t, std::size_t at) {
    std::size_t s = at;
    while (s > 0 && is_digit(t[s - 1])) --s;
    return {s, at};
}

// Masks the digits of [begin, end) but the first `first` and the last `last` of them; other
// characters in the span stay.
void mask_digits(std::string& t, Span span, std::size_t first, std::size_t last) {
    std::size_t count = 0;
    for (std::size_t i = span.begin; i < span.end; ++i) count += is_digit(t[i]);
    if (count <= first + last) return;
    std::size_t k = 0;
    for (std::size_t i = span.begin; i < span.end; ++i) {
        if (!is_digit(t[i])) continue;
        if (k >= first && k < count - last) t[i] = '*';
        ++k;
    }
}

// A card number found by its context: one shorter than a card number shows its last 4 only.
void mask_number(std::string& t, Span run) {
    std::size_t n = run.end - run.begin;
    mask_digits(t, run, n >= kMaskMinRun ? kMaskKeepFirst : 0, kMaskKeepLast);
}

void mask_track2(std::string& t) {
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (t[i] != '=' || !is_digit(t[i - 1])) continue;
        Span pan = run_before(t, i);
        bool sentinel = pan.begin > 0 && t[pan.begin - 1] == ';';
        if (pan.end - pan.begin < kTrackNumberMin && !sentinel) continue;
        mask_number(t, pan);
        std::size_t j = i + 1;
        for (; j < t.size() && is_digit(t[j]); ++j) t[j] = '*';
        i = j - 1;
    }
}

// Masks up to `limit` characters from `at` that `keep_going` accepts; returns where it stopped.
template <typename Pred>
std::size_t mask_while(std::string& t, std::size_t at, std::size_t limit, Pred keep_going) {
    std::size_t j = at;
    for (; j < t.size() && j - at < limit && keep_going(t[j]); ++j) t[j] = '*';
    return j;
}

void mask_track1(std::string& t) {
    auto rest_of_track = [](char c) { return c != '?' && c != '^' && is_track1_char(c); };
    std::size_t i = 0;
    while ((i = t.find('^', i)) != std::string::npos) {
        mask_number(t, run_before(t, i));
        std::size_t close = i + 1;
        while (close < t.size() && t[close] != '^' && !is_line_end(t[close])) ++close;
        if (close < t.size() && t[close] == '^') {
            for (std::size_t k = i + 1; k < close; ++k) t[k] = '*';
            i = mask_while(t, close + 1, kTrack1Length, rest_of_track);
        } else {
            i = mask_while(t, i + 1, kNameLength, rest_of_track);
        }
    }
}

void mask_card_runs(std::string& t) {
    std::size_t i = 0;
    while (i < t.size()) {
        if (!is_digit(t[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < t.size() && is_digit(t[end])) ++end;
        const std::size_t n = end - i;
        if (n >= kMaskMinRun && n <= kMaskMaxRun && luhn_valid(std::string_view(t).substr(i, n)))
            mask_digits(t, {i, end}, kMaskKeepFirst, kMaskKeepLast);
        i = end;
    }
}

std::vector<Span> digit_runs(const std::string& t) {
    std::vector<Span> runs;
    for (std::size_t i = 0; i < t.size();) {
        if (!is_digit(t[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < t.size() && is_digit(t[end])) ++end;
        runs.push_back({i, end});
        i = end;
    }
    return runs;
}

// Groups of a printed card number: each of 3 to 6 digits, one blank or dash between two.
void mask_grouped_numbers(std::string& t) {
    const std::vector<Span> runs = digit_runs(t);
    auto group_ok = [](Span s) { return s.end - s.begin >= kGroupMin && s.end - s.begin <= kGroupMax; };
    for (std::size_t a = 0; a < runs.size(); ++a) {
        if (!group_ok(runs[a])) continue;
        std::string digits = t.substr(runs[a].begin, runs[a].end - runs[a].begin);
        for (std::size_t b = a + 1; b < runs.size(); ++b) {
            const char sep = t[runs[b - 1].end];
            if (runs[b].begin != runs[b - 1].end + 1 || (sep != ' ' && sep != '-') || !group_ok(runs[b]))
                break;
            digits += t.substr(runs[b].begin, runs[b].end - runs[b].begin);
            if (digits.size() > kGroupedMaxDigits) break;
            if (digits.size() >= kGroupedMinDigits && luhn_valid(digits)) {
                mask_digits(t, {runs[a].begin, runs[b].end}, kMaskKeepFirst, kMaskKeepLast);
            }
        }
    }
}

}  // namespace

bool luhn_valid(std::string_view digits) {
    if (digits.empty()) return false;
    int sum = 0;
    bool twice = false;
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (!is_digit(digits[i])) return false;
        int d = digits[i] - '0';
        if (twice) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

// The track rules run first: they need the digits of a number to find where track data begins.
void mask_card_numbers(std::string& text) {
    mask_track2(text);
    mask_track1(text);
    mask_grouped_numbers(text);
    mask_card_runs(text);
}

std::string masked(std::string_view text) {
    std::string s(text);
    mask_card_numbers(s);
    return s;
}

}  // namespace pos::shared
