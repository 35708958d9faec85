// Helpers for writing the deposit writers' expected lines out by hand.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace pos::batch::oracle {

// Fields with one FS (0x1C) between neighbours and nothing at either end; an empty text is an
// empty field.
inline std::string Fs(std::initializer_list<const char*> fields) {
    std::string out;
    bool first = true;
    for (const char* f : fields) {
        if (!first) out += '\x1c';
        out += f;
        first = false;
    }
    return out;
}

// "MMDD" in an expected line stands for today's month and day ("%m%d"); the test pins the date
// and PinDate puts it there.
inline std::vector<std::string> PinDate(std::vector<std::string> lines, const std::string& mmdd) {
    for (std::string& line : lines)
        for (std::size_t at = line.find("MMDD"); at != std::string::npos; at = line.find("MMDD"))
            line.replace(at, 4, mmdd);
    return lines;
}

}  // namespace pos::batch::oracle
