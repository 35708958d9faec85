// A throw-away site root for one test: a fresh folder set as POS_ROOT while the object lives.
#pragma once

#include <filesystem>
#include <string>

namespace pos::testsupport {

class TempSiteRoot {
public:
    TempSiteRoot();
    ~TempSiteRoot();
    TempSiteRoot(const TempSiteRoot&) = delete;
    TempSiteRoot& operator=(const TempSiteRoot&) = delete;

    const std::filesystem::path& path() const { return root_; }
    // Creates the folders of `rel` below the root and returns the full path.
    std::filesystem::path mkdir(const std::string& rel) const;
    // Writes a file below the root (folders created) and returns its path.
    std::filesystem::path write(const std::string& rel, const std::string& bytes) const;
    std::string read(const std::string& rel) const;

private:
    std::filesystem::path root_;
    std::string old_root_;
    bool had_old_root_ = false;
};

// Reads a whole file; empty when missing.
std::string read_file(const std::filesystem::path& p);

}  // namespace pos::testsupport
