/*
 * Passes the name to platform::library_file and returns its answer unchanged.
 */
#include "terminal/shell/devices/device_libraries.h"

namespace pos::shell {

std::filesystem::path device_library_file(const std::string& name) {
    return platform::library_file(name);
}

}  // namespace pos::shell
