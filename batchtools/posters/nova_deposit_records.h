// The NOVA deposit file's records and the host's answer to its trailer, as the poster reads them.
// Positions count from 0 after an optional leading STX (blanks before it, or after it, are not
// counted); fields are split at FS and end with the text at ETX.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pos::batch::nova {

// The two-digit line kind at characters 8-9 of every line's prefix.
inline constexpr std::size_t kKindAt = 8;
inline constexpr std::size_t kKindLength = 2;
inline constexpr const char* kHeaderKind = "92";
inline constexpr const char* kTrailerKind = "96";

// Header fields: 0 the prefix, 1 empty, 2 the record count, 3 the net amount in cents.
inline constexpr std::size_t kHeaderCountField = 2;
inline constexpr std::size_t kHeaderAmountField = 3;

// Answer fields: 1 starts with the batch number, 14 holds the text that starts with the code.
inline constexpr std::size_t kAnswerBatchField = 1;
inline constexpr std::size_t kAnswerBatchLength = 3;
inline constexpr std::size_t kAnswerTextField = 14;
inline constexpr std::size_t kAnswerCodeLength = 4;
inline constexpr const char* kAcceptedCode = "GBOK";

// The kinds are compared without regard to case.
bool IsBatchHeader(std::string_view line);
bool IsBatchTrailer(std::string_view line);

// The fields of `text` up to and including field `last` (fewer when the text ends first); empty
// fields keep their numbers.
std::vector<std::string_view> SplitFields(std::string_view text, std::size_t last);

struct HeaderFields {
    std::string transaction_count, amount;
};
HeaderFields ParseBatchHeader(std::string_view line);

// The header's transaction count and amount, which an archived deposit is compared by; nothing
// for any other line.
std::optional<std::vector<std::string>> HeaderSummary(std::string_view line);

struct TrailerAnswer {
    std::string batch_number;  // first three characters of field 1
    std::string code;          // first four characters of the text, when it has more than three
    std::string text;          // field 14 whole
};
// True when the code is "GBOK" (with case). The fields are taken whatever the code.
bool ValidateTrailerResponseMsg(std::string_view answer, TrailerAnswer& out);

// Rewrites character 10 of every line longer than 10 characters (its line end not counted) in
// place: "1" when `indicator` is 0, "0" otherwise. A file that cannot be opened, read or written
// ends the rewriting without a report, as the posting goes on with whatever the file holds.
void RewriteDialIndicator(const std::filesystem::path& file, int indicator);

}  // namespace pos::batch::nova
