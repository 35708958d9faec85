/*
 * Checks the name first and then the number, and stops at the first failure, so one message is
 * shown at a time. A result holds either settings or a refusal, not both.
 */
#include "terminal/shell/settings/connection_settings.h"

#include "common/hostlink/host_name.h"

namespace pos::shell {

namespace {

// A decimal number of at most a few digits, with blanks around it as an edit field may leave.
std::optional<long> integer(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The sign is already removed and does not count. Six digits keep the value at 999999 or less,
    // so it cannot overflow: " -12 " gives -12, while "- 5" is refused at the inner blank.
    if (text.empty() || text.size() > 6) return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

}  // namespace

SettingsCheck check_connection_settings(std::string_view server, std::string_view terminal) {
    if (server.size() > kServerNameChars) return {std::nullopt, text::kServerNameTooLong};
    if (!is_plain_host_name(server)) return {std::nullopt, text::kServerNameNotAHost};
    const std::optional<long> number = integer(terminal);
    if (!number) return {std::nullopt, text::kNotAnInteger};
    if (!valid_terminal_number(*number)) return {std::nullopt, text::kTerminalOutOfRange};
    // The narrowing cast comes after valid_terminal_number() has accepted the value.
    return {ConnectionSettings{std::string(server), static_cast<std::uint16_t>(*number)}, nullptr};
}

}  // namespace pos::shell
