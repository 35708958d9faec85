/*
 * Points registry values and links at a simulator and records each change so that it can be
 * undone. link, set and set_aside add to two lists, which give_back walks and clears, so a second
 * give_back does nothing. No destructor undoes the changes: the owner must call give_back.
 */
#include "tools/printersim/port_naming.h"

#include "platform/registry.h"
#include "platform/serial_names.h"

namespace pos::tools {

PortNaming::PortNaming() : key_(platform::kPortsKey) {}

bool PortNaming::link(const std::filesystem::path& target, const std::filesystem::path& link, std::string& error) {
    std::error_code ec;
    // create_symlink fails on a name that exists, so an old link goes first; the next call
    // overwrites this one's error code.
    std::filesystem::remove(link, ec);
    std::filesystem::create_symlink(target, link, ec);
    if (ec) {
        error = "cannot link " + link.string() + ": " + ec.message();
        return false;
    }
    links_.push_back(link);
    return true;
}

bool PortNaming::set(const std::string& name, const std::string& value) {
    auto& reg = platform::Registry::machine();
    std::optional<std::string> before = reg.read_string(key_, name);
    // A value that is already right is not recorded, so give_back leaves it alone.
    if (before == value) return true;
    if (!reg.write_string(key_, name, value)) return false;
    saved_.push_back({name, before});
    return true;
}

void PortNaming::set_aside(const std::string& name) {
    auto& reg = platform::Registry::machine();
    if (std::optional<std::string> before = reg.read_string(key_, name)) {
        reg.delete_value(key_, name);
        saved_.push_back({name, before});
    }
}

void PortNaming::give_back() {
    std::error_code ec;
    for (const auto& link : links_) std::filesystem::remove(link, ec);
    links_.clear();
    auto& reg = platform::Registry::machine();
    for (const Saved& s : saved_) {
        if (s.before)
            reg.write_string(key_, s.name, *s.before);
        else
            reg.delete_value(key_, s.name);
    }
    saved_.clear();
}

}  // namespace pos::tools
