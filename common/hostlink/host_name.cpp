/*
 * Pure checks on names and numbers from outside, with no look-up and no state kept between calls.
 */
#include "common/hostlink/host_name.h"

#include <cctype>

#include "common/frames/term_msg.h"

namespace pos::shell {

bool is_plain_host_name(std::string_view name) {
    if (name.empty() || name.size() > 253) return false;
    bool label_empty = true;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '.') {
            // A dot must close a non-empty label: ".a" and "a..b" fail here, "a." at the final
            // return.
            if (label_empty) return false;
            label_empty = true;
            continue;
        }
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
        label_empty = false;
    }
    return !label_empty;
}

bool same_computer_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast matters because tolower is undefined for a negative char.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

bool valid_terminal_number(long n) { return n >= frames::kFirstTerminalAddr && n <= frames::kLastTerminalAddr; }

}  // namespace pos::shell
