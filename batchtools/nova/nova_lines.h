// The lines of the NOVA deposit file: the prefix every line starts with, the header and trailer,
// and the packing of transaction records into detail lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pos::cr {
struct CNovaSettings;
}

namespace pos::batch::nova {

// "@ENV0000", `kind`, "0NB", vendor ("%2.2s"), "V", the market segment's first character, "T ",
// bank ("%6.6s"), the terminal number as stored, FS.
std::string LinePrefix(const cr::CNovaSettings& settings, std::string_view kind);

struct NovaTotals {
    int record_count = 0;  // sales + credits + the header and the trailer
    long sales = 0, credits = 0, second_amounts = 0;
};

std::string HeaderLine(const cr::CNovaSettings& settings, const NovaTotals& totals);
// `month_day` is today's "%m%d".
std::string TrailerLine(const cr::CNovaSettings& settings, const NovaTotals& totals,
                        std::string_view month_day);

// Detail lines (`prefix` and records each) holding `records` in order. While more records
// follow, a line takes the next one only when it stays under 230 characters; the last record joins
// its line when the line is then at most 230 characters long. A record too long to share a line
// has one of its own: no line goes out without a record.
std::vector<std::string> PackDetailLines(const std::string& prefix, const std::vector<std::string>& records);

}  // namespace pos::batch::nova
