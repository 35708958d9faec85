/*
 * Takes NDC deposit lines and host answers apart by field number. Header, block mark and answer
 * readers go through SplitFields, so framed and unframed text share one numbering, and FieldAt
 * turns an absent field into an empty one. The views point into the caller's text, while
 * HeaderFields and AnswerFields hold copies that outlive it. Nothing is kept between calls.
 */
#include "batchtools/posters/ndc_deposit_records.h"

#include <strings.h>

#include <cstdlib>

#include "batchtools/posting/deposit_lines.h"
#include "common/hostline/lrc.h"

namespace pos::batch::ndc_post {

namespace {

constexpr char kFs = '\x1c';

std::string_view FieldAt(const std::vector<std::string_view>& fields, std::size_t n) {
    return n < fields.size() ? fields[n] : std::string_view();
}

// A field 2 of "001A70001" gives "A7". A field shorter than three characters gives an empty mark,
// because substr would throw when started past its end.
std::string_view Mark(std::string_view line) {
    const std::string_view field = FieldAt(SplitFields(line), kMarkField);
    return field.size() < kMarkAt ? std::string_view() : field.substr(kMarkAt, kMarkWidth);
}

std::string_view WithoutTrailingBlanks(std::string_view line) {
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    return line;
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// The code is read only from a field long enough to hold it; a shorter one leaves it empty,
// which is never "000".
std::string CodeOf(std::string_view field) {
    return field.size() >= kCodeWidth ? std::string(field.substr(0, kCodeWidth)) : std::string();
}

}  // namespace

std::vector<std::string_view> SplitFields(std::string_view line) {
    // An STX is dropped only from the very first position, and blanks only after it; neither
    // changes the field numbers.
    if (!line.empty() && static_cast<unsigned char>(line.front()) == cr::kStx) line.remove_prefix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    const std::size_t etx = line.find(static_cast<char>(cr::kEtx));
    // The cut comes before the split because the check byte after ETX can itself have the value of
    // FS and would then add a field.
    if (etx != std::string_view::npos) line = line.substr(0, etx);
    std::vector<std::string_view> fields;
    // Each pass takes the text up to the next FS. There is at least one field even for an empty
    // line, and an FS at the end adds a last empty field.
    for (;;) {
        const std::size_t fs = line.find(kFs);
        fields.push_back(line.substr(0, fs));
        if (fs == std::string_view::npos) return fields;
        line.remove_prefix(fs + 1);
    }
}

bool IsBatchHeader(std::string_view line) {
    const std::string_view mark = Mark(line);
    // The view is not null-terminated, so the length is checked before strncasecmp reads two
    // bytes.
    return mark.size() == kMarkWidth && strncasecmp(mark.data(), kHeaderMark, kMarkWidth) == 0;
}

bool IsFinalRecord(std::string_view line) {
    const std::string_view field = FieldAt(SplitFields(line), kMarkField);
    // Position 8 is the last digit of the mark: "001A80000" is final, "001A80001" is not.
    return Mark(line) == kBlockMark && field.size() > kLastBlockAt && field[kLastBlockAt] == kLastBlock;
}

bool IsEmptyFinalRecord(std::string_view line) {
    if (!IsFinalRecord(line)) return false;
    const std::vector<std::string_view> fields = SplitFields(WithoutTrailingBlanks(line));
    // Slots of blanks count as empty, and so does a final block that ends before field 4.
    for (std::size_t n = kFirstSlotField; n < fields.size(); ++n) {
        if (!IsBlank(fields[n])) return false;
    }
    return true;
}

HeaderFields ParseBatchHeader(std::string_view line) {
    // Padding is cut first so that a count in the last field, such as "12  ", is read as "12".
    const std::vector<std::string_view> fields = SplitFields(WithoutTrailingBlanks(line));
    auto field = [&](std::size_t n) { return std::string(FieldAt(fields, n)); };
    HeaderFields h{field(kSalesCountField),  field(kSalesTotalField),       field(kCreditCountField),
                   field(kCreditTotalField), field(kTransactionCountField), {}};
    // The file's own batch number stands in only when the count is missing.
    if (h.transaction_count.empty()) h.batch_number = field(kHeaderBatchField);
    return h;
}

std::string NetAmount(const HeaderFields& header) {
    // strtol reads an empty or non-numeric total as 0. Totals of "5000" and "1200" give "3800";
    // credits above sales give a negative amount.
    const long sales = std::strtol(header.sales_total.c_str(), nullptr, 10);
    const long credits = std::strtol(header.credit_total.c_str(), nullptr, 10);
    return std::to_string(sales - credits);
}

std::optional<std::vector<std::string>> HeaderSummary(std::string_view line) {
    // An archived file's lines are read as the deposit file's are: without their line end.
    const std::string kept = StripLineEnd(std::string(line));
    if (!IsBatchHeader(kept)) return std::nullopt;
    HeaderFields h = ParseBatchHeader(kept);
    // The order must stay that of the list CPostNdcBatch::ValidateBatch passes along with this
    // function: transactions, sales count and total, credit count and total.
    return std::vector<std::string>{std::move(h.transaction_count), std::move(h.sales_count),
                                    std::move(h.sales_total), std::move(h.credit_count),
                                    std::move(h.credit_total)};
}

AnswerFields ReadHeaderAnswer(std::string_view answer) {
    const std::vector<std::string_view> fields = SplitFields(answer);
    const std::string_view first = FieldAt(fields, kHeaderCodeField);
    AnswerFields a;
    a.code = CodeOf(first);
    // A field 1 of 15 characters or fewer has no text part, and the text stays empty.
    if (first.size() > kHeaderTextAt) a.text = std::string(first.substr(kHeaderTextAt));
    a.value = std::string(FieldAt(fields, kHeaderBatchAnswerField));
    return a;
}

AnswerFields ReadDetailAnswer(std::string_view answer) {
    const std::vector<std::string_view> fields = SplitFields(answer);
    // The text precedes the code in a detail answer, the reverse of their order in AnswerFields.
    return {CodeOf(FieldAt(fields, kDetailCodeField)), std::string(FieldAt(fields, kDetailTextField)),
            std::string(FieldAt(fields, kDetailIdentifierField))};
}

}  // namespace pos::batch::ndc_post
