/*
 * Tests a name with its trailing blanks stripped, then refuses it for its length, a leading blank,
 * dots alone or a refused character.
 */
#include "terminal/shell/files/plain_file_name.h"

namespace pos::shell {

namespace {

constexpr std::size_t kLongestName = 255;

bool refused_character(unsigned char c) {
    if (c < 0x20 || c == 0x7F) return true;
    switch (c) {
        case '/':
        case '\\':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string without_trailing_blanks(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return std::string(name);
}

bool is_plain_file_name(std::string_view name) {
    const std::string n = without_trailing_blanks(name);
    if (n.empty() || n.size() > kLongestName || n.front() == ' ') return false;
    // Dots alone are refused at any length, so "..." fails like "..", while "A..B" passes.
    if (n.find_first_not_of('.') == std::string::npos) return false;
    // Read as unsigned, bytes from 0x80 up pass; as negative chars they would fall below 0x20.
    for (unsigned char c : n) {
        if (refused_character(c)) return false;
    }
    return true;
}

}  // namespace pos::shell
