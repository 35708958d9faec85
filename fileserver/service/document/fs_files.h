// Files that requests name: the Type 2 delete and checksum functions take a Windows file name
// from the requester, which is resolved through the site's path resolver (relative names from
// the working folder C:\Pos) and must stay inside the site root and the folder it is mapped to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/file.h"

namespace pos::fs {

// The local file a requester's name stands for; empty when it is empty, no file of a drive, or
// outside the site root or the folder it is mapped to.
std::filesystem::path resolve_request_file(const std::string& name);

// The 16-bit CRC of a file's bytes: polynomial 0x8005, initial value 0, most significant bit
// first, no final inversion ("123456789" gives 0xFEE8). 0 for a file that cannot be read.
std::uint16_t file_crc(platform::FileSystem& fs, const std::filesystem::path& path);

}  // namespace pos::fs
