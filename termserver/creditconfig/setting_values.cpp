/*
 * Reads registry texts in trimmed form, compares texts without regard to case, finds list entries
 * by their beginning and builds the dialogs' messages. Both find_entry() overloads go through one
 * template, which rests on equal_no_case(), so lists and flags follow the same rule for case.
 */
#include "termserver/creditconfig/setting_values.h"

#include <algorithm>
#include <cctype>

#include "termserver/server/credit_settings.h"

namespace pos::creditconfig {

namespace {
namespace values_detail {

// The cast matters where char is signed: std::toupper is undefined for negative values other than
// EOF.
char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool starts_with_no_case(std::string_view entry, std::string_view text) {
    return entry.size() >= text.size() && equal_no_case(entry.substr(0, text.size()), text);
}

// The first match wins, so order decides when several entries share a beginning. An empty text
// matches index 0 of a list that has entries; callers who want another result must handle it
// first.
template <class Entries>
std::optional<std::size_t> find_in(const Entries& entries, std::string_view text) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (starts_with_no_case(entries[i], text)) return i;
    return std::nullopt;
}

}  // namespace values_detail
}  // namespace

std::optional<std::string> read_setting(platform::Registry& registry, const std::string& key,
                                        const std::string& name) {
    std::optional<std::string> v = registry.read_string(key, name);
    if (!v) return std::nullopt;
    return ts::trim_value(*v);
}

// The sizes are compared first because std::equal is given no end for `b` and would read past a
// shorter one.
bool equal_no_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return values_detail::upper(x) == values_detail::upper(y);
           });
}

std::string upper_case(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = values_detail::upper(c);
    return out;
}

const char* flag_text(bool on) {
    return on ? "YES" : "NO";
}

std::optional<std::size_t> find_entry(std::span<const char* const> entries, std::string_view text) {
    return values_detail::find_in(entries, text);
}

std::optional<std::size_t> find_entry(std::span<const std::string> entries, std::string_view text) {
    return values_detail::find_in(entries, text);
}

std::string access_message(const std::string& key) {
    return "Could Not Access Registry Entry " + key;
}

std::string update_access_message(const std::string& key) {
    return "Could Not Access Registry Entry " + key + " for Update";
}

std::string max_chars_message(int limit) {
    return "Please enter no more than " + std::to_string(limit) + " characters.";
}

}  // namespace pos::creditconfig
