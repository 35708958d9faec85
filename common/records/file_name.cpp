/*
 * Turns blank-padded 8.3 names into dotted ones, which the file operations resolve to a local path
 * before asking the given file system.
 */
#include "common/records/file_name.h"

#include "platform/paths.h"

namespace pos::shared {
namespace {

char* copy_part(char* out, const char* part, int width) {
    for (int i = 0; i < width && part[i] != ' ' && part[i] != '\0'; ++i) *out++ = part[i];
    return out;
}

std::filesystem::path local_path(const char* name) {
    char path[kMakePathSize];
    make_path(path, name);
    return platform::resolve_path(path);
}

}  // namespace

void make_path(char* destination, const char* name) {
    char* out = copy_part(destination, name, 8);
    // A NUL within the name part ends the whole name: a shorter C string has no extension
    // bytes to read.
    const char* ext = name + 8;
    bool name_ended_early = false;
    for (int i = 0; i < 8; ++i) {
        if (name[i] == '\0') {
            name_ended_early = true;
            break;
        }
    }
    // The extension is written one place past the name, leaving a gap for the point, which is set
    // only when an extension character was copied: "POS-R   XXX" puts XXX at 6-8, the point at 5
    // and the NUL at 9.
    char* ext_start = out + 1;
    char* end = name_ended_early ? ext_start : copy_part(ext_start, ext, 3);
    if (end == ext_start) {
        *out = '\0';
    } else {
        *out = '.';
        *end = '\0';
    }
}

int file_exists(const char* name, platform::FileSystem& fs) {
    return fs.exists(local_path(name)) ? 1 : 0;
}

int remove_file(const char* name, platform::FileSystem& fs) {
    return fs.remove(local_path(name)) ? 1 : 0;
}

}  // namespace pos::shared
