/*
 * Turns a file name from a request into a checked local path, and computes a file's checksum by
 * reading it in pieces.
 */
#include "fileserver/service/document/fs_files.h"

#include <vector>

#include "platform/paths.h"

namespace pos::fs {

std::filesystem::path resolve_request_file(const std::string& name) {
    if (name.empty()) return {};
    // A drive letter or a leading slash makes the name absolute; "DATA\X.DAT" is neither and
    // becomes "C:\Pos\DATA\X.DAT".
    const bool absolute = (name.size() >= 2 && name[1] == ':') || name[0] == '\\' || name[0] == '/';
    // Neither out of the site nor out of the folder the name is mapped to.
    std::filesystem::path p = platform::resolve_inside_mapping(absolute ? name : "C:\\Pos\\" + name);
    if (p.empty() || !platform::inside_site_root(p)) return {};
    return p;
}

std::uint16_t file_crc(platform::FileSystem& fs, const std::filesystem::path& path) {
    auto file = fs.open(path, platform::OpenMode::kRead);
    if (!file) return 0;
    std::uint16_t crc = 0;
    std::vector<std::uint8_t> buf(64 * 1024);
    std::uint64_t at = 0;
    for (;;) {
        long n = file->read_at(at, buf.data(), buf.size());
        if (n <= 0) break;
        for (long i = 0; i < n; ++i) {
            // Each byte enters at the top and is shifted out bit by bit: a file holding just 0x01
            // gives 0x8005.
            crc ^= static_cast<std::uint16_t>(buf[static_cast<std::size_t>(i)] << 8);
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x8005) : static_cast<std::uint16_t>(crc << 1);
            }
        }
        // Advances by what was really read, so a short read skips nothing.
        at += static_cast<std::uint64_t>(n);
    }
    return crc;
}

}  // namespace pos::fs
