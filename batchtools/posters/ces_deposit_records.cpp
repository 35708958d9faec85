/*
 * Recognises the header and trailer lines of a CES deposit file, pulls the count and amount out of
 * the trailer, and takes the host's answers apart. File lines pass through one helper that drops a
 * leading STX, so their positions hold with or without it; answers must carry the STX and are
 * indexed from it. The parsing functions do not check the kind of line themselves, so callers run
 * the matching test first.
 */
#include "batchtools/posters/ces_deposit_records.h"

#include <strings.h>

#include "batchtools/posters/record_field.h"
#include "batchtools/posting/deposit_lines.h"
#include "common/hostline/lrc.h"

namespace pos::batch::ces {

namespace {

std::string_view WithoutStx(std::string_view line) {
    if (!line.empty() && static_cast<unsigned char>(line.front()) == cr::kStx) line.remove_prefix(1);
    return line;
}

// A line too short for the field gives an empty or shortened view, which then fails the
// comparison. The early return matters because `substr` throws when the start lies beyond the end.
std::string_view Field(std::string_view line, CesSpan span) {
    const std::string_view body = WithoutStx(line);
    if (span.at >= body.size()) return {};
    return body.substr(span.at, span.len);
}

// Sizes are compared first, so `strncasecmp` never reads past either view. Header fields match in
// either case this way; the trailer's are compared exactly.
bool SameText(std::string_view field, std::string_view expected) {
    return field.size() == expected.size() && strncasecmp(field.data(), expected.data(), field.size()) == 0;
}

bool IsFieldEnd(char c) {
    return static_cast<unsigned char>(c) == cr::kFs || static_cast<unsigned char>(c) == cr::kEtx;
}

// Up to `width` characters from `at`, blanks left out, ending early at FS or ETX; `at` is left
// on the character that ended the field.
std::string ReadTrailerField(std::string_view body, std::size_t& at, std::size_t width) {
    // `n` counts blanks too, so `width` limits the positions read, not the characters kept.
    std::string out;
    for (std::size_t n = 0; n < width && at < body.size() && !IsFieldEnd(body[at]); ++n, ++at) {
        if (body[at] != ' ') out.push_back(body[at]);
    }
    return out;
}

}  // namespace

bool IsBatchHeader(std::string_view line) {
    if (line.size() < kHeaderMinLength) return false;
    const std::string_view type = Field(line, kHeaderType);
    bool known_type = false;
    for (const char* t : kHeaderTypes) known_type = known_type || SameText(type, t);
    return known_type && SameText(Field(line, kHeaderBitmap), kHeaderBitmapText) &&
           SameText(Field(line, kHeaderCode), kHeaderCodeText);
}

bool IsBatchTrailer(std::string_view line) {
    if (line.size() < kTrailerMinLength || line.size() > kTrailerMaxLength) return false;
    return Field(line, kTrailerType) == kTrailerTypeText &&
           Field(line, kTrailerBitmap) == kTrailerBitmapText && Field(line, kTrailerCode) == kTrailerCodeText;
}

bool IsFramedBatchTrailer(std::string_view framed) {
    std::string_view line = WithoutStx(framed);
    // The frame has to go before the length test: a trailer of the full 35 characters is 38 when
    // framed and would be refused.
    if (line.size() >= 2 && static_cast<unsigned char>(line[line.size() - 2]) == cr::kEtx)
        line.remove_suffix(2);
    return IsBatchTrailer(line);
}

TrailerFields ParseBatchTrailer(std::string_view line) {
    const std::string_view body = WithoutStx(line);
    TrailerFields t;
    std::size_t at = kTrailerFieldsAt;
    t.transaction_count = ReadTrailerField(body, at, kTrailerCountWidth);
    // Steps over the separator; left on it, the amount would come back empty. With "12", FS,
    // "1250" from position 13, the count ends at 15 and the amount starts at 16.
    if (at < body.size() && static_cast<unsigned char>(body[at]) == cr::kFs) ++at;
    t.amount = ReadTrailerField(body, at, kTrailerAmountWidth);
    return t;
}

std::optional<std::vector<std::string>> TrailerSummary(std::string_view line) {
    // An archived file's lines are read as the deposit file's are: without their line end.
    const std::string kept = StripLineEnd(std::string(line));
    if (!IsBatchTrailer(kept)) return std::nullopt;
    TrailerFields t = ParseBatchTrailer(kept);
    // Count first, then amount: the order in which `ValidateBatch` passes its own pair for
    // comparison.
    return std::vector<std::string>{std::move(t.transaction_count), std::move(t.amount)};
}

bool IsValidResponse(std::string_view response) {
    return response.size() >= kAnswerMinLength && static_cast<unsigned char>(response[0]) == cr::kStx &&
           static_cast<unsigned char>(response[kAnswerFs]) == cr::kFs &&
           response.find(static_cast<char>(cr::kEtx), kAnswerTextAt) != std::string_view::npos;
}

// The status is part of this text, so "OK", FS, "CLOSED" gives "OK CLOSED", 9 characters. Without
// an ETX the rest of the answer is taken.
std::string ResponseText(std::string_view response) {
    if (response.size() <= kAnswerTextAt) return {};
    std::string text(response.substr(
        kAnswerTextAt, response.find(static_cast<char>(cr::kEtx), kAnswerTextAt) - kAnswerTextAt));
    for (char& c : text) {
        if (static_cast<unsigned char>(c) == cr::kFs) c = ' ';
    }
    return TrimmedField(text);
}

// The view points into `response`, which must outlive it.
std::string_view ResponseStatus(std::string_view response) {
    if (response.size() <= kAnswerStatus.at) return {};
    return response.substr(kAnswerStatus.at, kAnswerStatus.len);
}

}  // namespace pos::batch::ces
