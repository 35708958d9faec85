// The host list file: F_S.Doc on the server's share names the hosts that the terminal may reach
// besides the server, one plain host name a line. It is copied to C:\pos, then to C:\Report, and
// read from there, so the terminal keeps the last list it saw when the share is away.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace pos::shell {

inline constexpr int kHostListSlots = 4;
using HostSlots = std::array<std::string, kHostListSlots>;

// A line of the file that is no plain host name, as read.
using RefuseHostName = std::function<void(const std::string& line)>;

// Slot 0 becomes `server`. When the file reaches C:\Report, slots 1-3 are cleared and take its
// first three lines in order; an empty line leaves its slot empty, and a line that is no plain
// host name (it would become part of a share path) leaves it empty and goes to `refuse`. When the
// file cannot be copied or read, slots 1-3 keep what they held. `share_prefix` is the server's
// share ("\\SERVER\C\").
void read_host_list_file(std::string_view share_prefix, const std::string& server, HostSlots& hosts,
                         const RefuseHostName& refuse);

}  // namespace pos::shell
