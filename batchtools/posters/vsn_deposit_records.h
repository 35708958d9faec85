// The VisaNet deposit file's records and the host's answer to its trailer, as the poster reads
// them. Positions count STX as 0 (record_field.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batchtools/posters/record_field.h"

namespace pos::batch::vsn {

inline constexpr RecordSpan kRecordType{5, 5};
inline constexpr const char* kHeaderType = "H@@@@";
inline constexpr const char* kTrailerType = "T@@@@";

inline constexpr RecordSpan kTrailerBatch{14, 3};
inline constexpr RecordSpan kTrailerCount{17, 9};
inline constexpr RecordSpan kTrailerAmount{58, 16};  // cents

// The answer to the trailer: STX, the host's fields, ETX at 67 and the check byte.
inline constexpr std::size_t kAnswerMinLength = 69;  // "longer than 68 characters"
inline constexpr int kAnswerEtx = 67;
inline constexpr RecordSpan kAnswerCode{35, 2};
inline constexpr RecordSpan kAnswerText{37, 30};

// The marks are compared byte for byte: a mark in lower case is no record of the batch.
bool IsBatchHeader(std::string_view line);
bool IsBatchTrailer(std::string_view line);

struct TrailerFields {
    std::string batch_number, transaction_count, amount;  // each trimmed
};
TrailerFields ParseBatchTrailer(std::string_view line);

// The trailer's transaction count and amount, which an archived deposit is compared by; nothing
// for any other line.
std::optional<std::vector<std::string>> TrailerSummary(std::string_view line);

}  // namespace pos::batch::vsn
