/*
 * Reads a prompt file line by line into the prompt table: the number comes from the first four
 * characters, and the text runs from the sixth up to its double quote.
 */
#include "terminal/shell/files/prompt_file.h"

#include <cstdio>
#include <fstream>

#include "terminal/shell/core/fixed_field.h"
#include "terminal/shell/files/local_copies.h"

namespace pos::shell {

namespace {

constexpr std::size_t kShortestLine = 6;
constexpr std::int16_t kNumberChars = 4;
constexpr std::size_t kTextAt = 5;
constexpr std::size_t kTextMax = 50;
constexpr std::size_t kQuoteFirst = 10;
constexpr std::size_t kQuoteLast = 40;

}  // namespace

std::string prompt_file_path(int digit) {
    char path[48];
    std::snprintf(path, sizeof path, "%s%1d.txt", "c:/pos/TKV_Prompts", digit);
    return path;
}

int LoadPromptFile(const std::string& windows_path, CPromptDefaults& prompts) {
    const auto path = resolved(windows_path);
    if (path.empty()) return 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    int lines = 0;
    std::string line;
    while (std::getline(in, line)) {
        // The binary stream keeps the CR of a CR LF ending, which would otherwise count towards
        // the shortest length.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Six characters hold the number, the separator and one text character, so substr below
        // starts inside the line.
        if (line.size() < kShortestLine) break;
        ++lines;
        const int number = field_to_int(line.data(), kNumberChars);
        const std::string text = line.substr(kTextAt, kTextMax);
        const std::size_t quote = text.find('"');
        // The quote is counted from the text's start, so 10 means the line's index 15. A line
        // skipped here is already in the returned count.
        if (quote == std::string::npos || quote < kQuoteFirst || quote > kQuoteLast) continue;
        prompts.SetPrompt(number, std::string_view(text).substr(0, quote));
    }
    return lines;
}

}  // namespace pos::shell
