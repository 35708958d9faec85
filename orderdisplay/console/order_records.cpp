/*
 * Reads the fields of an order queue record and decides which records count as order headers. Both
 * header tests share header_fields_hold and differ only in the line counts they accept, so a
 * change there affects the loaded copy, the journal and the history alike.
 */
#include "orderdisplay/console/order_records.h"

#include <algorithm>
#include <cstring>

#include "common/records/field.h"

namespace pos::od {

namespace oq = shared::oq;

namespace {

const char* chars(const OrderRecord& r) {
    return reinterpret_cast<const char*>(r.data());
}

int field_value(const OrderRecord& r, shared::QueueField f) {
    return shared::field_to_int(chars(r) + f.at, f.len);
}

bool blank(const OrderRecord& r, shared::QueueField f) {
    return std::all_of(r.begin() + f.at, r.begin() + f.at + f.len, [](std::uint8_t b) { return b == ' '; });
}

bool header_fields_hold(const OrderRecord& r) {
    if (r[oq::kKind] != oq::kKindHeader) return false;
    // A blank posted count refuses the header even when the count of new lines holds a number.
    if (blank(r, oq::kHdrLinesPosted)) return false;
    char type = static_cast<char>(r[oq::kHdrState]);
    return type != 'A' && type != 'P' && type != 'T';
}

}  // namespace

// Byte 15 is the leading digit: with '1' there and "0042" in bytes 0 to 3, the number is 10042.
int record_number(const OrderRecord& r) {
    char digits[1 + oq::kLinkLow.len];
    digits[0] = static_cast<char>(r[oq::kLinkHigh]);
    std::memcpy(digits + 1, chars(r) + oq::kLinkLow.at, oq::kLinkLow.len);
    return shared::field_to_int(digits, sizeof digits);
}

bool is_gap(const OrderRecord& r) {
    return std::all_of(r.begin(), r.end(), [](std::uint8_t b) { return b == 0; });
}

int line_count(const OrderRecord& r) {
    return field_value(r, oq::kHdrLinesPosted) + field_value(r, oq::kHdrLinesNew);
}

std::string field_text(const OrderRecord& r, shared::QueueField f) {
    const char* p = chars(r) + f.at;
    return std::string(p, static_cast<std::size_t>(std::find(p, p + f.len, '\0') - p));
}

bool IsDisplayableHeader(const OrderRecord& r) {
    if (!header_fields_hold(r)) return false;
    int lines = line_count(r);
    return lines >= 1 && lines <= kMaxDisplayedLines;
}

// A header of 51 lines passes here but not in IsDisplayableHeader, so AddToHistory still turns it
// away.
bool IsJournalHeader(const OrderRecord& r) {
    return header_fields_hold(r) && line_count(r) > 0;
}

}  // namespace pos::od
