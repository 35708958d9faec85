// The names a simulator gives its ports while it runs: links in the site root to its
// pseudo-terminals and the "Ports" values that name them, each given back as it was found when
// the simulator stops.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pos::tools {

class PortNaming {
  public:
    // The values are those of the key "Ports", or of `key`.
    PortNaming();
    explicit PortNaming(std::string key) : key_(std::move(key)) {}

    // `link` (replaced when present) to `target`; false with `error` set when it cannot be made.
    bool link(const std::filesystem::path& target, const std::filesystem::path& link, std::string& error);
    // "Ports" value `name` := `value`, the one found kept to give back; false when it cannot be written.
    bool set(const std::string& name, const std::string& value);
    // "Ports" value `name` removed while the simulator runs, when present.
    void set_aside(const std::string& name);
    // Removes the links and gives every changed value back.
    void give_back();

  private:
    struct Saved {
        std::string name;
        std::optional<std::string> before;
    };
    std::string key_;
    std::vector<Saved> saved_;
    std::vector<std::filesystem::path> links_;
};

}  // namespace pos::tools
