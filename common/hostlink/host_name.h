// Host names that the terminal takes from outside (its command line, the host list file on the
// server, the settings page) become parts of share paths ("\\NAME\C\POS\F_S.Doc"), so only plain
// host names are taken: letters, digits, '-', '_' and '.', no empty label, at most 253 characters.
#pragma once

#include <string_view>

namespace pos::shell {

bool is_plain_host_name(std::string_view name);

// Computer and server names are compared without regard to case.
bool same_computer_name(std::string_view a, std::string_view b);

// The terminal numbers a terminal may use on the link (the addresses below 4 are the servers').
bool valid_terminal_number(long n);

}  // namespace pos::shell
