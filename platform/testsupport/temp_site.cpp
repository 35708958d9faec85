/*
 * Creates a fresh temporary folder, points POS_ROOT at it for the object's life, then restores the
 * former value and deletes the folder. The variable belongs to the whole process, so overlapping
 * objects must end in reverse order.
 */
#include "platform/testsupport/temp_site.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pos::testsupport {

TempSiteRoot::TempSiteRoot() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "possite-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    // mkdtemp has replaced the X's in place, so the text now names the real folder.
    root_ = tmpl;
    if (const char* old = std::getenv("POS_ROOT")) {
        old_root_ = old;
        had_old_root_ = true;
    }
    setenv("POS_ROOT", root_.c_str(), 1);
}

TempSiteRoot::~TempSiteRoot() {
    if (had_old_root_)
        setenv("POS_ROOT", old_root_.c_str(), 1);
    else
        unsetenv("POS_ROOT");
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::filesystem::path TempSiteRoot::mkdir(const std::string& rel) const {
    auto p = root_ / rel;
    std::filesystem::create_directories(p);
    return p;
}

std::filesystem::path TempSiteRoot::write(const std::string& rel, const std::string& bytes) const {
    auto p = root_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

std::string TempSiteRoot::read(const std::string& rel) const { return read_file(root_ / rel); }

std::string read_file(const std::filesystem::path& p) {
    // A file that cannot be opened reads as empty text, just like an empty one.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace pos::testsupport
