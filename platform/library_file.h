// Where the run-time libraries that the programs load are (the POS device library, the USB
// cash-drawer library, the payment library): the site names each in the registry key "Libraries"
// (value name = the library's name, value = its file, absolute or below the site root), as
// "Ports" names the ports. A library the site does not name is missing.
#pragma once

#include <filesystem>
#include <string>

namespace pos::platform {

inline constexpr char kLibrariesKey[] = "Libraries";

// The file of the library named `name`; empty when the site names none.
std::filesystem::path library_file(const std::string& name);

}  // namespace pos::platform
