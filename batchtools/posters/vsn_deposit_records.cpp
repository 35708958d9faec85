/*
 * Recognises a deposit file's header and trailer by the record type alone and cuts the trailer's
 * fields by position, for the batch check and the archive comparison.
 */
#include "batchtools/posters/vsn_deposit_records.h"

#include "batchtools/posting/deposit_lines.h"

namespace pos::batch::vsn {

bool IsBatchHeader(std::string_view line) {
    return RecordField(line, kRecordType) == kHeaderType;
}

bool IsBatchTrailer(std::string_view line) {
    return RecordField(line, kRecordType) == kTrailerType;
}

// Does not check the record type, so callers test IsBatchTrailer first.
TrailerFields ParseBatchTrailer(std::string_view line) {
    return {TrimmedField(RecordField(line, kTrailerBatch)), TrimmedField(RecordField(line, kTrailerCount)),
            TrimmedField(RecordField(line, kTrailerAmount))};
}

std::optional<std::vector<std::string>> TrailerSummary(std::string_view line) {
    // An archived file's lines are read as the deposit file's are: without their line end.
    const std::string kept = StripLineEnd(std::string(line));
    if (!IsBatchTrailer(kept)) return std::nullopt;
    TrailerFields t = ParseBatchTrailer(kept);
    // Count before amount, the order ValidateBatch gives CheckNotArchived; the batch number is
    // left out.
    return std::vector<std::string>{std::move(t.transaction_count), std::move(t.amount)};
}

}  // namespace pos::batch::vsn
