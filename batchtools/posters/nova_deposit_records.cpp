/*
 * Reads NOVA lines by character position and by field, and the host's trailer answer by field.
 * Deposit lines are first brought to RecordStart, while an answer goes straight to SplitFields,
 * which drops only an STX in first position. A missing field leaves its string empty.
 */
#include "batchtools/posters/nova_deposit_records.h"

#include "batchtools/posting/deposit_lines.h"
#include "common/hostline/lrc.h"
#include "common/cardsettings/setting_text.h"

namespace pos::batch::nova {

namespace {

bool IsStx(char c) {
    return static_cast<std::uint8_t>(c) == cr::kStx;
}

void SkipBlanks(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
}

// The line from the character its positions count from.
std::string_view RecordStart(std::string_view line) {
    SkipBlanks(line);
    if (!line.empty() && IsStx(line.front())) {
        line.remove_prefix(1);
        SkipBlanks(line);
    }
    return line;
}

bool KindIs(std::string_view line, const char* kind) {
    const std::string_view record = RecordStart(line);
    // Ten characters are needed to hold the kind at 8 and 9; a shorter line is of no kind.
    if (record.size() < kKindAt + kKindLength) return false;
    return cr::EqualsNoCase(record.substr(kKindAt, kKindLength), kind);
}

}  // namespace

bool IsBatchHeader(std::string_view line) {
    return KindIs(line, kHeaderKind);
}

bool IsBatchTrailer(std::string_view line) {
    return KindIs(line, kTrailerKind);
}

std::vector<std::string_view> SplitFields(std::string_view text, std::size_t last) {
    if (!text.empty() && IsStx(text.front())) text.remove_prefix(1);
    const std::size_t etx = text.find(static_cast<char>(cr::kEtx));
    if (etx != std::string_view::npos) text = text.substr(0, etx);
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t fs = text.find(static_cast<char>(cr::kFs));
        fields.push_back(text.substr(0, fs));
        // With `last` 3 the loop stops at four fields. Field 3 still ends at its own FS, and what
        // follows is dropped.
        if (fs == std::string_view::npos || fields.size() > last) break;
        text.remove_prefix(fs + 1);
    }
    return fields;
}

HeaderFields ParseBatchHeader(std::string_view line) {
    const std::vector<std::string_view> fields = SplitFields(RecordStart(line), kHeaderAmountField);
    HeaderFields out;
    if (fields.size() > kHeaderCountField) out.transaction_count = fields[kHeaderCountField];
    if (fields.size() > kHeaderAmountField) out.amount = fields[kHeaderAmountField];
    return out;
}

std::optional<std::vector<std::string>> HeaderSummary(std::string_view line) {
    // An archived file's lines are read as the deposit file's are: without their line end.
    const std::string kept = StripLineEnd(std::string(line));
    if (!IsBatchHeader(kept)) return std::nullopt;
    HeaderFields h = ParseBatchHeader(kept);
    // The order must match the list CPostNovaBatch::ValidateBatch passes with this function:
    // count, then amount.
    return std::vector<std::string>{std::move(h.transaction_count), std::move(h.amount)};
}

bool ValidateTrailerResponseMsg(std::string_view answer, TrailerAnswer& out) {
    // Cleared first, so that a short answer cannot keep values from an earlier one.
    out = {};
    const std::vector<std::string_view> fields = SplitFields(answer, kAnswerTextField);
    if (fields.size() > kAnswerBatchField)
        out.batch_number = fields[kAnswerBatchField].substr(0, kAnswerBatchLength);
    if (fields.size() > kAnswerTextField) {
        out.text = fields[kAnswerTextField];
        // A text under four characters leaves the code empty, which never equals "GBOK".
        if (out.text.size() >= kAnswerCodeLength) out.code = out.text.substr(0, kAnswerCodeLength);
    }
    return out.code == kAcceptedCode;
}

}  // namespace pos::batch::nova
