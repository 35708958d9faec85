// Windows paths of the programs ("C:\Pos\ORDER.QUE", "\\SERVER\C\POS\Orderw.Que", "F:\...",
// "POS-R.XXX") resolved to the site tree below POS_ROOT. Drive X is $POS_ROOT/X/; a UNC path to
// this machine, "localhost" or the site's server name is the local C: drive, any other server's
// share is $POS_SHARES/NAME/C/. A terminal's F: is the server's C: share. Components are matched
// without regard to case against what exists; missing ones keep the case given. Trailing blanks
// and dots of a component are dropped, as Windows drops them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pos::platform {

// $POS_ROOT, or "./site" when it is unset (made absolute).
std::filesystem::path site_root();

// Resolves a Windows path (absolute, drive-relative, UNC or relative to the working folder) to a
// local path. Existing components are found without regard to case.
std::filesystem::path resolve_path(std::string_view windows_path);

// Files matching a Windows wildcard pattern ("C:\TDRIVE\ORD*.DAT", "*.RTF"), without regard to case,
// sorted by name.
std::vector<std::filesystem::path> match_wildcard(std::string_view windows_pattern);

// True when `p` (resolved, made absolute and normalised, links followed for what exists) lies
// inside the site root. Used to refuse file names that outside input carries.
bool inside_site_root(const std::filesystem::path& p);

// The name a site knows its server by (registry or POS_SERVER_NAME) and this machine's name,
// used to tell local UNC paths from remote ones.
std::string this_machine_name();

}  // namespace pos::platform
