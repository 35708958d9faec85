// The NDC deposit file's lines and the host's answers, as the poster reads them: sequences of
// fields split at FS, numbered from 0, an empty field keeping its number. A line may start with
// STX (a framed message, an answer) and blanks; a field also ends at ETX, so the check byte of a
// framed text never runs into its last field.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pos::batch::ndc_post {

// The block marks ("A70001" header, "A80001" or, on the last line, "A80000") follow the
// three-character terminal type in field 2.
inline constexpr std::size_t kMarkField = 2;
inline constexpr std::size_t kMarkAt = 3, kMarkWidth = 2;
inline constexpr const char* kHeaderMark = "A7";
inline constexpr const char* kBlockMark = "A8";
inline constexpr std::size_t kLastBlockAt = 8;
inline constexpr char kLastBlock = '0';
// A detail line: "*02", the bank and merchant numbers, the block mark, its sequence number, then
// the transaction slots.
inline constexpr std::size_t kFirstSlotField = 4;

// Header fields (a field past 15 is read only for the batch number, and only when 15 is empty).
inline constexpr std::size_t kSalesCountField = 7;
inline constexpr std::size_t kSalesTotalField = 8;
inline constexpr std::size_t kCreditCountField = 9;
inline constexpr std::size_t kCreditTotalField = 10;
inline constexpr std::size_t kTransactionCountField = 15;
inline constexpr std::size_t kHeaderBatchField = 16;

// Answers: to the header, field 1 holds the code and (from its position 15) the text, field 2
// the batch number; to a detail, field 1 the text, field 2 the code, field 3 the identifier.
inline constexpr std::size_t kCodeWidth = 3;
inline constexpr std::size_t kHeaderTextAt = 15;
inline constexpr std::size_t kHeaderCodeField = 1, kHeaderBatchAnswerField = 2;
inline constexpr std::size_t kDetailTextField = 1, kDetailCodeField = 2, kDetailIdentifierField = 3;
inline constexpr const char* kAccepted = "000";

// The lines of a batch without transactions, as the batch program writes it.
inline constexpr int kHeaderAndFinalBlock = 2;

std::vector<std::string_view> SplitFields(std::string_view line);

bool IsBatchHeader(std::string_view line);  // the mark compared without regard to case
bool IsFinalRecord(std::string_view line);  // the mark compared byte for byte
// The last line of a batch without transactions: the final block with only empty slots.
bool IsEmptyFinalRecord(std::string_view line);

struct HeaderFields {
    std::string sales_count, sales_total, credit_count, credit_total, transaction_count, batch_number;
};
HeaderFields ParseBatchHeader(std::string_view line);
// Sales total minus credit total, in cents ("%ld").
std::string NetAmount(const HeaderFields& header);

// The header's counts and totals, which an archived deposit is compared by; nothing for any
// other line.
std::optional<std::vector<std::string>> HeaderSummary(std::string_view line);

struct AnswerFields {
    std::string code, text, value;  // value: the batch number (header) or identifier (detail)
};
AnswerFields ReadHeaderAnswer(std::string_view answer);
AnswerFields ReadDetailAnswer(std::string_view answer);

}  // namespace pos::batch::ndc_post
