/*
 * Holds a fixed table of numbered texts and expands bracketed numbers in a line into them. The
 * expansion walks the line once from left to right, turns what stands between two brackets into a
 * number and looks that up by binary search. Inserted text goes straight to the output and is not
 * scanned again.
 */
#include "termserver/server/view_strings.h"

#include <algorithm>
#include <iterator>

namespace pos::ts {
namespace {

struct StringEntry {
    unsigned id;
    std::string_view text;
};

// Sorted by number. 776 to 794 are the labels that the file server's status lines name.
constexpr StringEntry kStrings[] = {
    {104, "Windows sockets initialization failed."},
    {108, "STOP SYSTEM?"},
    {770, "TOLVAN KESTRANE CORPORATION"},
    {772, "TKV_TS   V3.8.16   10-AUG- 2004   08:45"},
    {773, "POINT-OF-SALE TERMINAL SERVER"},
    {774, "Send File:"},
    {776, "CLOSE:"},
    {777, "TR"},
    {778, "PLUs Loading"},
    {779, "Log Server:"},
    {780, "Snd Order: "},
    {781, "Rcv Order "},
    {782, "ER"},
    {783, "TR"},
    {784, "Assign #: "},
    {785, "Report: "},
    {786, "Request Tr Cycle\""},
    {787, "New PLU Index"},
    {788, "Cycle Override"},
    {789, "Copy "},
    {790, "Release Concurrency"},
    {792, "Socket Connection"},
    {793, "TOLVAN TERMINAL SERVER"},
    {794, "Copy order.que -> orderw.que"},
    {797, "Listening Socket Create Failure"},
    {800, "Listening Socket Memoryr Allocation Error"},
    {801, "Listening Socket Listen Failure"},
};

// The binary search in view_string relies on this order, so an entry added out of place stops the
// build.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; }));

// The number between the brackets as the original's string-to-number call reads it: leading
// blanks skipped, then digits; anything else ends it.
unsigned ref_number(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    unsigned n = 0;
    // The bound on n ends the loop before it can overflow: 99999 may still take one digit, giving
    // 999999. Without digits the result is 0, a number the table lacks.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 100000; ++i) n = n * 10 + (s[i] - '0');
    return n;
}

}  // namespace

std::optional<std::string_view> view_string(unsigned id) {
    auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                               [](const StringEntry& e, unsigned v) { return e.id < v; });
    // lower_bound stops at the first id not below the wanted one: 775 lands on 776, hence the
    // second comparison.
    if (it == std::end(kStrings) || it->id != id) return std::nullopt;
    return it->text;
}

std::string expand_string_refs(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '[') {
            out += text[i++];
            continue;
        }
        std::size_t close = text.find(']', i + 1);
        if (close == std::string_view::npos) {
            // "a[bc" becomes "ac". With the bracket last, i passes the end, which the loop
            // condition allows for.
            i += 2;
            continue;
        }
        // "[774] X, 3" becomes "Send File: X, 3".
        if (auto s = view_string(ref_number(text.substr(i + 1, close - i - 1)))) out += *s;
        i = close + 1;
    }
    return out;
}

}  // namespace pos::ts
