/*
 * Formats the deposit's lines without their line ends. All three kinds start with the same prefix
 * and differ in its kind code; header and trailer add fields from the totals, while detail lines
 * add as many finished records as the length limit allows.
 */
#include "batchtools/nova/nova_lines.h"

#include <algorithm>

#include "batchtools/nova/nova_layout.h"
#include "common/cardsettings/credit_auth_config.h"

namespace pos::batch::nova {

namespace {

// printf's "%n.ns": at most `width` characters, right-aligned with blanks.
std::string Fixed(std::string_view text, std::size_t width) {
    // Width 6 turns "123" into three blanks and "123", and cuts "1234567" to "123456".
    text = text.substr(0, width);
    return std::string(width - text.size(), ' ') + std::string(text);
}

}  // namespace

// The prefix is 26 characters plus the terminal number, which is neither padded nor cut, so its
// length also decides how much room a detail line has for records.
std::string LinePrefix(const cr::CNovaSettings& settings, std::string_view kind) {
    std::string p(kPrefixLead);
    p += kind;
    p += kPrefixAfterKind;
    p += Fixed(settings.vendor_id, kVendorWidth);
    p += 'V';
    p += settings.market_segment.empty() ? ' ' : settings.market_segment[0];
    p += "T ";
    p += Fixed(settings.bank_id, kBankWidth);
    p += settings.terminal_nbr;
    p += kFS;
    return p;
}

std::string HeaderLine(const cr::CNovaSettings& settings, const NovaTotals& totals) {
    std::string line = LinePrefix(settings, kKindHeader);
    for (const std::string& f :
         {std::to_string(totals.record_count), std::to_string(totals.sales - totals.credits),
          std::to_string(totals.second_amounts)}) {
        line += kFS;
        line += f;
    }
    return line;
}

// Gives the gross figure before the net one: sales of 5000 and credits of 1200 write 6200, then
// 3800. The header carries only the net.
std::string TrailerLine(const cr::CNovaSettings& settings, const NovaTotals& totals,
                        std::string_view month_day) {
    std::string line = LinePrefix(settings, kKindTrailer);
    for (const std::string& f :
         {std::string(month_day), std::to_string(totals.record_count),
          std::to_string(totals.sales + totals.credits), std::to_string(totals.sales - totals.credits)}) {
        line += kFS;
        line += f;
    }
    return line;
}

std::vector<std::string> PackDetailLines(const std::string& prefix, const std::vector<std::string>& records) {
    std::vector<std::string> lines;
    // Without this return, front() would be called on an empty vector.
    if (records.empty()) return lines;
    std::string line;
    // Each record waits for the next, so that the last one is placed by the end rule.
    const std::string* waiting = &records.front();
    for (auto it = records.begin() + 1; it != records.end(); ++it) {
        // With a 30-character prefix and 100 characters already in the line, a waiting record of
        // 100 makes 230 and starts a new line here; as the last record it would still join below.
        // The check for an empty line keeps a bare prefix from going out before an oversized
        // record.
        if (!line.empty() && prefix.size() + line.size() + waiting->size() >= kDetailLineLimit) {
            lines.push_back(prefix + line);
            line.clear();
        }
        line += *waiting;
        waiting = &*it;
    }
    if (!line.empty() && prefix.size() + line.size() + waiting->size() > kDetailLineLimit) {
        lines.push_back(prefix + line);
        line.clear();
    }
    lines.push_back(prefix + line + *waiting);
    return lines;
}

}  // namespace pos::batch::nova
