/*
 * Turns an order header into the five texts of a recall row and files it in descending order of
 * column 0. AddRecallRow checks the line count, builds the row through recall_row_of, inserts it
 * and trims the list, so rows_ stays sorted between calls.
 */
#include "orderdisplay/console/recall_rows.h"

#include <algorithm>

namespace pos::od {

namespace oq = shared::oq;

namespace {

std::string hh_mm(const OrderRecord& r, shared::QueueField time) {
    // Only the field's start counts: "1130" becomes "11:30".
    return field_text(r, {time.at, 2}) + ":" + field_text(r, {static_cast<std::uint16_t>(time.at + 2), 2});
}

// The list's own order compares bytes unsigned, as every text of the suite.
bool higher(const std::string& a, const std::string& b) {
    // The ranges are swapped to get "greater than"; equal texts give false, which lets
    // AddRecallRow pass them.
    return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [](char x, char y) {
        // Where char is signed, bytes from 0x80 up would otherwise sort below ASCII.
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

}  // namespace

RecallRow recall_row_of(const OrderRecord& h) {
    RecallRow row;
    row.columns[0] = field_text(h, {oq::kLinkHigh, 1}) + field_text(h, oq::kLinkLow) + " " +
                     field_text(h, oq::kOrderNumber) + " " + field_text(h, oq::kHdrCustomer);
    row.columns[1] = hh_mm(h, oq::kHdrOpenTime);
    row.columns[2] = h[oq::kHdrClosed] == '1' ? hh_mm(h, oq::kHdrClosedTime) : std::string("Open");
    row.columns[3] = std::to_string(line_count(h));
    row.columns[4] = field_text(h, oq::kHdrSales);
    return row;
}

bool RecallRows::AddRecallRow(const OrderRecord& header) {
    int lines = line_count(header);
    if (lines < 1 || lines > kMaxDisplayedLines) return false;
    RecallRow row = recall_row_of(header);
    // After the rows of the same text: a header seen again stands below its earlier row.
    auto at = std::find_if(rows_.begin(), rows_.end(),
                           [&](const RecallRow& r) { return higher(row.columns[0], r.columns[0]); });
    rows_.insert(at, std::move(row));
    // Each call adds one row, so erasing index 100 is enough.
    if (rows_.size() > static_cast<std::size_t>(kRecallRowLimit))
        rows_.erase(rows_.begin() + kRecallRowLimit);
    // Also true when the new row was itself the lowest and has just been dropped.
    return true;
}

}  // namespace pos::od
