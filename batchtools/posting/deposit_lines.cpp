#include "batchtools/posting/deposit_lines.h"

#include <fstream>

namespace pos::batch {

DepositRead ReadDepositLines(const std::filesystem::path& file, std::vector<std::string>& lines) {
    lines.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) return DepositRead::kOpenFailed;
    std::string line;
    // getline drops the LF that ends a line, which is the first LF of it.
    while (std::getline(in, line)) {
        line = StripLineEnd(std::move(line));
        if (!IsBlankLine(line)) lines.push_back(line);
    }
    return in.bad() ? DepositRead::kReadError : DepositRead::kOk;
}

std::string StripLineEnd(std::string line) {
    for (char end : {'\r', '\n'}) {
        const std::size_t at = line.find(end);
        if (at != std::string::npos) line.erase(at, 1);
    }
    return line;
}

bool IsBlankLine(const std::string& line) {
    // Trailing white space as a trimmed line loses it: tabs and a second CR count as blanks too.
    return line.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

}  // namespace pos::batch
