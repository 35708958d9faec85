// Where the terminal's outside device libraries are: the site names each in the registry key
// "Libraries" (value name = the library's name, value = its file, absolute or below the site root),
// as "Ports" names the ports. A library the site does not name is missing.
#pragma once

#include <filesystem>
#include <string>

namespace pos::shell {

inline constexpr char kLibrariesKey[] = "Libraries";
inline constexpr char kPosDeviceLibraryName[] = "aiplib32.dll";
inline constexpr char kUsbDrawerLibraryName[] = "MSPOS_USB.dll";

// The file of the library named `name`; empty when the site names none.
std::filesystem::path device_library_file(const std::string& name);

}  // namespace pos::shell
