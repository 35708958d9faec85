// The Paymentech deposit file's records and the host's answers to its header and trailer, as the
// poster reads them. Positions count STX as 0 (record_field.h); a line's length is taken as it
// stands, so a record that carries its own STX, ETX and check byte is three characters longer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batchtools/posters/record_field.h"

namespace pos::batch::pmt {

inline constexpr std::size_t kRecordLength = 96;
inline constexpr std::size_t kFramedRecordLength = 99;
inline constexpr RecordSpan kRecordType{36, 2};
inline constexpr const char* kHeader1Type = "51";
inline constexpr const char* kHeader2Type = "54";

inline constexpr std::size_t kTrailerLength = 17;
inline constexpr std::size_t kFramedTrailerLength = 20;
inline constexpr RecordSpan kTrailerType{16, 2};
inline constexpr const char* kTrailerTypeText = "55";

inline constexpr RecordSpan kHeaderBatch{38, 6};
inline constexpr RecordSpan kHeaderCount{48, 6};
inline constexpr RecordSpan kHeaderAmount{54, 10};  // with a decimal point

// Answers, STX at 0.
inline constexpr int kAnswerKind = 1;  // 'A' accepted, 'E' error
inline constexpr RecordSpan kAnswerCode{3, 3};
inline constexpr RecordSpan kAnswerIdentifier{3, 6};
inline constexpr RecordSpan kAnswerText{29, 32};
inline constexpr RecordSpan kAnswerOk{29, 2};
inline constexpr const char* kHeaderAcceptedCode = "901";

// A header or detail record of `type` ("51", "54").
bool IsBatchRecord(std::string_view line, const char* type);
bool IsBatchTrailer(std::string_view line);

struct HeaderFields {
    std::string batch_number, transaction_count, amount;  // each trimmed
};
HeaderFields ParseBatchHeader(std::string_view line);

// Header 1's transaction count and amount, which an archived deposit is compared by; nothing for
// any other line.
std::optional<std::vector<std::string>> HeaderSummary(std::string_view line);

// The answer's kind character; 0 when the answer is too short to hold one.
char AnswerKind(std::string_view answer);
// Kind "A" and "OK" at 29-30.
bool IsAcceptedAnswer(std::string_view answer);
// Kind "A", code "901" and "OK": the host takes the batch's header and waits for the rest.
bool IsHeaderAccepted(std::string_view answer);
// "%c %3.3s <%*.*s" with the kind, the code and 32 characters from position 29, trimmed, and ">".
std::string AnswerText(std::string_view answer);

}  // namespace pos::batch::pmt
