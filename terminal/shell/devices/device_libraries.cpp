#include "terminal/shell/devices/device_libraries.h"

#include "platform/paths.h"
#include "platform/registry.h"

namespace pos::shell {

std::filesystem::path device_library_file(const std::string& name) {
    auto value = platform::Registry::machine().read_string(kLibrariesKey, name);
    if (!value || value->empty()) return {};
    std::filesystem::path p(*value);
    return p.is_absolute() ? p : platform::site_root() / p;
}

}  // namespace pos::shell
