// How a key appears in a log line: in double quotes, trailing blanks dropped, bytes outside
// blank..'~' as '?', so that a damaged key can neither break the line nor hide its damage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pos::kdb {

inline std::string shown_key(const std::uint8_t* key, std::size_t size) {
    while (size > 0 && key[size - 1] == ' ') --size;
    std::string out = "\"";
    for (std::size_t i = 0; i < size; ++i) out += key[i] >= 0x20 && key[i] <= 0x7E ? static_cast<char>(key[i]) : '?';
    return out + "\"";
}

inline std::string shown_key(const std::string& key) {
    return shown_key(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
}

}  // namespace pos::kdb
