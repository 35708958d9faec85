/*
 * Cuts fixed-position fields out of records and answers, shifting the position by one for a line
 * without STX.
 */
#include "batchtools/posters/record_field.h"

#include <cstdlib>

#include "common/hostline/lrc.h"

namespace pos::batch {

std::string_view AnswerField(std::string_view answer, RecordSpan span) {
    const auto at = static_cast<std::size_t>(span.at);
    // substr throws when the start lies past the end; a length running over is merely cut.
    if (span.at < 0 || at >= answer.size()) return {};
    return answer.substr(at, static_cast<std::size_t>(span.len));
}

std::string_view RecordField(std::string_view line, RecordSpan span) {
    const bool own_stx = !line.empty() && static_cast<unsigned char>(line.front()) == cr::kStx;
    // Position 36 is index 36 with STX and 35 without; position 0 then becomes -1 and yields
    // nothing.
    return AnswerField(line, {own_stx ? span.at : span.at - 1, span.len});
}

std::string TrimmedField(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

int LeadingNumber(std::string_view text) {
    // atoi reads the same leading digits the original's conversions read.
    return std::atoi(std::string(text).c_str());
}

}  // namespace pos::batch
