/*
 * Asks the machine registry on every call and treats an empty value like a missing one: both yield
 * an empty path.
 */
#include "platform/library_file.h"

#include "platform/paths.h"
#include "platform/registry.h"

namespace pos::platform {

std::filesystem::path library_file(const std::string& name) {
    auto value = Registry::machine().read_string(kLibrariesKey, name);
    if (!value || value->empty()) return {};
    std::filesystem::path p(*value);
    return p.is_absolute() ? p : site_root() / p;
}

}  // namespace pos::platform
