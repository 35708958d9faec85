/*
 * Recognises the records of a Paymentech deposit file and takes apart the host's answers by fixed
 * positions. Records are told by exact length first and type field second, and RecordField evens
 * out whether a line carries its own STX. Answers are read through AnswerField, which yields an
 * empty field where the answer is too short, so the acceptance tests fail on a truncated answer.
 */
#include "batchtools/posters/pmt_deposit_records.h"

#include <cstdio>

#include "batchtools/posting/deposit_lines.h"
#include "common/hostline/lrc.h"

namespace pos::batch::pmt {

bool IsBatchRecord(std::string_view line, const char* type) {
    if (line.size() != kRecordLength && line.size() != kFramedRecordLength) return false;
    return RecordField(line, kRecordType) == type;
}

// In a bare line of 17 characters the type is the last two, indexes 15 and 16; in a framed one of
// 20 it is at 16 and 17.
bool IsBatchTrailer(std::string_view line) {
    if (line.size() != kTrailerLength && line.size() != kFramedTrailerLength) return false;
    return RecordField(line, kTrailerType) == kTrailerTypeText;
}

HeaderFields ParseBatchHeader(std::string_view line) {
    return {TrimmedField(RecordField(line, kHeaderBatch)), TrimmedField(RecordField(line, kHeaderCount)),
            TrimmedField(RecordField(line, kHeaderAmount))};
}

std::optional<std::vector<std::string>> HeaderSummary(std::string_view line) {
    // An archived file's lines are read as the deposit file's are: without their line end.
    const std::string kept = StripLineEnd(std::string(line));
    if (!IsBatchRecord(kept, kHeader1Type)) return std::nullopt;
    HeaderFields h = ParseBatchHeader(kept);
    return std::vector<std::string>{std::move(h.transaction_count), std::move(h.amount)};
}

char AnswerKind(std::string_view answer) {
    return answer.size() > static_cast<std::size_t>(kAnswerKind) ? answer[kAnswerKind] : '\0';
}

bool IsAcceptedAnswer(std::string_view answer) {
    return AnswerKind(answer) == 'A' && AnswerField(answer, kAnswerOk) == "OK";
}

bool IsHeaderAccepted(std::string_view answer) {
    return IsAcceptedAnswer(answer) && AnswerField(answer, kAnswerCode) == kHeaderAcceptedCode;
}

std::string AnswerText(std::string_view answer) {
    std::string code(AnswerField(answer, kAnswerCode));
    std::string_view text = AnswerField(answer, kAnswerText);
    // A short answer would carry its ETX and check byte into the log line.
    if (const auto etx = text.find(static_cast<char>(cr::kEtx)); etx != std::string_view::npos) {
        text = text.substr(0, etx);
    }
    // The copy supplies the terminating zero that %s may need and a view lacks.
    const std::string text_field(text);
    char buf[64];
    // The width pads on the left: "OK" cut off by ETX gets 30 blanks before it, while "OK"
    // followed by 30 blanks ends as "<OK>". At most 39 characters are written.
    std::snprintf(buf, sizeof buf, "%c %3.3s <%*.*s", AnswerKind(answer), code.c_str(), kAnswerText.len,
                  kAnswerText.len, text_field.c_str());
    return TrimmedField(buf) + ">";
}

}  // namespace pos::batch::pmt
