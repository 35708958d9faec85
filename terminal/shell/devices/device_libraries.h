// The terminal's outside device libraries, found as every run-time library is: by the name the
// site gives them in "Libraries" (platform/library_file.h).
#pragma once

#include <filesystem>
#include <string>

#include "platform/library_file.h"

namespace pos::shell {

using platform::kLibrariesKey;
inline constexpr char kPosDeviceLibraryName[] = "aiplib32.dll";
inline constexpr char kUsbDrawerLibraryName[] = "MSPOS_USB.dll";

// The file of the library named `name`; empty when the site names none.
std::filesystem::path device_library_file(const std::string& name);

}  // namespace pos::shell
