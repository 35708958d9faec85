// Windows paths of the programs ("C:\Pos\ORDER.QUE", "\\SERVER\C\POS\Orderw.Que", "F:\...",
// "POS-R.XXX") resolved to the site tree below POS_ROOT. Drive X is $POS_ROOT/X/; a UNC path to
// this machine, "localhost" or the site's server name is the local C: drive, any other server's
// share is $POS_SHARES/NAME/C/. A terminal's F: is the server's C: share. Components are matched
// without regard to case against what exists; missing ones keep the case given. Trailing blanks
// and dots of a component are dropped, as Windows drops them.
//
// Environment:
//   POS_ROOT         the site root; "./site" (made absolute) when unset.
//   POS_SHARES       where other servers' shares are mounted, one folder per server name holding
//                    one folder per share ("SERVER1/C"); $POS_ROOT/shares when unset.
//   POS_SERVER_NAME  the name the site knows its server by; a UNC path to it is local.
//   POS_DRIVE_F      the folder that drive F: stands for. Unset on the server itself, where F: is
//                    its own C: share ($POS_ROOT/C); a terminal PC sets it to where the server's
//                    C: share is mounted.
//
// ".." is applied to the Windows path before anything is looked up and stops at the drive's
// root, as Windows does: also for a relative name when the working folder lies on a drive of the
// site; elsewhere the components of the working folder itself are taken as they stand. A UNC
// server or share name must be a plain name ("\\..\x" names no file).
// Names are compared with ASCII case folding.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pos::platform {

// $POS_ROOT, or "./site" when it is unset (made absolute).
std::filesystem::path site_root();

// A tool's --site: sets POS_ROOT for this process (and the programs it starts) to `given` when it
// is not empty, else keeps $POS_ROOT, else "./site"; made absolute.
void use_site_root(const std::string& given);

// Resolves a Windows path (absolute, drive-relative, UNC or relative to the working folder) to a
// local path. Existing components are found without regard to case. An empty path means the
// name is not a file of any drive: empty input, a NUL byte, a device name ("\\.\COM1"), a UNC
// path without a share, or a share of this machine that is not a drive letter.
std::filesystem::path resolve_path(std::string_view windows_path);

// Files and folders matching a Windows wildcard pattern ("C:\TDRIVE\ORD*.DAT", "*.RTF") in its
// last component, without regard to case ('*', '?'; "*.*" matches every name and "NAME.*" also
// matches "NAME"), sorted by name without regard to case.
std::vector<std::filesystem::path> match_wildcard(std::string_view windows_pattern);

// The pattern test of match_wildcard for one name.
bool wildcard_match(std::string_view pattern, std::string_view name);

// True when `p` (resolved, made absolute and normalised, links followed for what exists) lies
// inside the site root. Used to refuse file names that outside input carries.
bool inside_site_root(const std::filesystem::path& p);
// The same test for any folder.
bool inside_folder(const std::filesystem::path& p, const std::filesystem::path& folder);

// The folder a Windows path is mapped to: its drive's folder ($POS_ROOT/X, or POS_DRIVE_F for
// F:), its share's folder ($POS_SHARES/NAME/SHARE), or for a relative path the drive folder of
// the working folder (the working folder itself when it lies on no drive of the site). Empty when
// the path names no file.
std::filesystem::path mapped_folder(std::string_view windows_path);
// resolve_path for a name that outside input carries: empty also when what it resolves to
// (links followed) leaves the folder the name is mapped to.
std::filesystem::path resolve_inside_mapping(std::string_view windows_path);

// This machine's name (the host name without its domain).
std::string this_machine_name();

// The name the site knows its server by (POS_SERVER_NAME); empty when not configured.
std::string site_server_name();

// True when a UNC path to `name` means this machine: its own name, "localhost" or the site's
// server name, without regard to case.
bool is_local_machine_name(std::string_view name);

}  // namespace pos::platform
