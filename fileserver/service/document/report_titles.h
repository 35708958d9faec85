// The report titles: 40 titles of three 40-character lines, from built-in defaults, replaced line
// by line from the optional text file "titler.doc" at each data base start-up. Each file line is
// the title number (two digits, 01-40), the line number (one digit, 1-3) and the text; the text
// is taken without its line end, cut to 40 characters and blank padded.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "platform/file.h"

namespace pos::fs {

inline constexpr int kReportTitles = 40;
inline constexpr int kTitleLines = 3;
inline constexpr std::size_t kTitleWidth = 40;
inline constexpr std::size_t kTitlerLineLimit = 120;

class ReportTitles {
public:
    ReportTitles() { reset(); }

    // The built-in titles.
    void reset();
    // Applies "titler.doc"; false (titles unchanged) when the file cannot be read.
    bool load(const std::filesystem::path& path);
    // Title t (1-40), line u (1-3): 40 characters; empty for numbers outside the table.
    std::string line(int title, int line_number) const;

private:
    std::array<std::array<std::array<char, kTitleWidth>, kTitleLines>, kReportTitles> lines_{};
};

}  // namespace pos::fs
