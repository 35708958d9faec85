/*
 * Decides which item numbers concern one console. Load parses the comma-separated range file line
 * by line and keeps the ranges given for that console, and Concerns then tests an item against
 * them. The table starts as one range from kMinItem to kMaxItem and stays so when a load finds no
 * usable line, so it is not left empty.
 */
#include "orderdisplay/console/item_ranges.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/paths.h"

namespace pos::od {

namespace {

// As the C library's atoi: leading white space, an optional sign, the digits up to the first
// other character; 0 without digits. Values too large for an int saturate.
int leading_integer(std::string_view s) {
    std::size_t p = 0;
    while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
    long long v = 0;
    for (; p < s.size() && std::isdigit(static_cast<unsigned char>(s[p])); ++p) {
        // Growth stops once v passes INT_MAX, so a long run of digits cannot overflow the long
        // long; the clamp below then brings the value back into int range.
        if (v <= INT_MAX) v = v * 10 + (s[p] - '0');
    }
    v = std::min<long long>(v, INT_MAX);
    return static_cast<int>(negative ? -v : v);
}

// The text after the n-th comma (empty when there are fewer).
std::string_view after_comma(std::string_view line, int n) {
    // For "3,100,199", n = 1 leaves "100,199", which leading_integer reads as 100. A missing field
    // reads as 0, which item_in_range refuses.
    for (; n > 0; --n) {
        std::size_t comma = line.find(',');
        if (comma == std::string_view::npos) return {};
        line.remove_prefix(comma + 1);
    }
    return line;
}

bool item_in_range(int v) {
    return v >= kMinItem && v <= kMaxItem;
}

}  // namespace

bool ItemRanges::Load(const std::filesystem::path& file, int console_number) {
    SetDefault();
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::vector<ItemRange> used;
    std::string line;
    while (used.size() < static_cast<std::size_t>(kMaxItemRanges) && std::getline(in, line)) {
        // Binary mode keeps the carriage return of a CRLF ending; left in place, it would hide the
        // empty line that ends the list.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) break;
        int console = leading_integer(line);
        int low = leading_integer(after_comma(line, 1));
        int high = leading_integer(after_comma(line, 2));
        if (console < kMinRangeConsole || console > kMaxRangeConsole || console != console_number) continue;
        if (!item_in_range(low) || !item_in_range(high)) continue;
        used.push_back(ItemRange{low, high});
    }
    if (!used.empty()) ranges_ = std::move(used);
    return true;
}

bool ItemRanges::Concerns(int item) const {
    return std::any_of(ranges_.begin(), ranges_.end(),
                       [item](const ItemRange& r) { return item >= r.low && item <= r.high; });
}

std::filesystem::path item_range_file() {
    return platform::resolve_path(kItemRangeFile);
}

}  // namespace pos::od
