// The pending transfers as the open-orders report lists them: the order at columns 1-6, its
// owner at 19-22, the pending destination at 25-30 and the line count at 37-39.
#include <cstring>

#include "terminal/engine/check/check_line_edits.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/orders/order_transfer.h"
#include "terminal/engine/core/table_layout.h"
#include "terminal/engine/core/top_display.h"

namespace pos::engine {

namespace {

constexpr int kReportLine = 128;
constexpr int kFrom = 1;
constexpr int kEntryOperator = 19;
constexpr int kTo = 25;
constexpr int kCount = 37;
constexpr int kCountWidth = 3;
constexpr int kHeadingLines = 3;
constexpr std::int16_t kNothingToTransfer = 788;
constexpr std::int16_t kNothingToChange = 789;

bool blank6(const char* p) {
    for (int i = 0; i < 6; ++i)
        if (p[i] != ' ') return false;
    return true;
}

// The count's digits; blanks (the report blanks leading zeros) are skipped.
int count_of(const char* line) {
    int v = 0;
    for (int i = 0; i < kCountWidth; ++i) {
        const char c = line[kCount + i];
        // Blanks are passed over wherever they stand, but one other character voids the whole
        // count: " 12" gives 12, "1-2" gives 0, and read_transfer_entries drops a line whose count
        // is 0.
        if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
        else if (c != ' ') return 0;
    }
    return v;
}

}  // namespace

// Blank destination columns mean the order has no transfer pending yet; filters 1 and 2 of
// list_transfers split the entries on this test.
bool entry_has_to_order(const TransferEntry& t) { return !blank6(t.to); }

// Parses the report lines afresh on each call and keeps nothing between calls, so the list and
// both checks below work from what the document table holds at that moment.
std::vector<TransferEntry> read_transfer_entries(Engine& e) {
    std::vector<TransferEntry> out;
    const int lines = e.state.reports.line_count;
    for (int n = kHeadingLines + 1; n <= lines; ++n) {
        char line[kReportLine];
        e.state.tables.read(Role::kDocumentLines, n, line);
        // Lines without a carriage return are passed over. list_transfers relies on this: it reads
        // the same line again and takes the return's position as the length without testing for
        // null.
        if (!std::memchr(line, '\r', sizeof line)) continue;
        TransferEntry t;
        t.line = n;
        t.count = count_of(line);
        if (t.count <= 0) continue;
        std::memcpy(t.from, line + kFrom, 6);
        std::memcpy(t.operator_number, line + kEntryOperator, 4);
        std::memcpy(t.to, line + kTo, 6);
        out.push_back(t);
    }
    return out;
}

// Filter 1 lists orders without a destination, filter 2 those with one, and another value lists
// both. The returned entries are in the order of the lines added to the cleared view, so an
// entry's index matches its place in the list. empty is judged after the owner test, so it can be
// 1 although the report has entries.
std::vector<TransferEntry> list_transfers(Engine& e, std::int16_t filter, std::int16_t& empty) {
    std::vector<TransferEntry> listed;
    const bool manager = edit_manager(e);
    clear_list_view(e);
    for (const TransferEntry& t : read_transfer_entries(e)) {
        if (filter == 1 && entry_has_to_order(t)) continue;
        if (filter == 2 && !entry_has_to_order(t)) continue;
        // Without manager rights an operator gets just the entries that carry their own
        // four-character employee number.
        if (!manager && std::memcmp(t.operator_number, e.state.order.employee_number, 4) != 0) continue;
        char line[kReportLine];
        e.state.tables.read(Role::kDocumentLines, t.line, line);
        const char* cr = static_cast<const char*>(std::memchr(line, '\r', sizeof line));
        add_list_line(e, line, static_cast<std::int16_t>(cr - line));
        listed.push_back(t);
    }
    empty = listed.empty() ? 1 : 0;
    if (empty == 1 && filter == 1) display_message(e, kNothingToTransfer);
    if (empty == 1 && filter == 2) display_message(e, kNothingToChange);
    return listed;
}

// Result 0 accepts the pair, 1 refuses it. A blank destination is refused too: an entry free to
// transfer has a blank destination itself and so matches it.
void check_transfer_pair(Engine& e, const char* from, const char* to, std::int16_t& result) {
    result = 1;
    bool free_from = false;
    for (const TransferEntry& t : read_transfer_entries(e)) {
        if (std::memcmp(t.to, to, 6) == 0) return;
        // The loop goes on after a match, because a later entry may already hold the destination
        // and that has to refuse the pair.
        if (std::memcmp(t.from, from, 6) == 0 && !entry_has_to_order(t)) free_from = true;
    }
    result = free_from ? 0 : 1;
}

// Accepts, with result 0, a new destination for a pair that is already pending, unless some entry
// has that number as its destination. Giving the pair's present destination again is refused,
// since its own entry matches.
void check_new_order_number(Engine& e, const char* from, const char* to, const char* new_number,
                            std::int16_t& result) {
    result = 1;
    // A blank destination would compare equal to an entry that has none and make it look like a
    // pending pair.
    if (blank6(from) || blank6(to)) return;
    bool paired = false;
    for (const TransferEntry& t : read_transfer_entries(e)) {
        if (std::memcmp(t.to, new_number, 6) == 0) return;
        if (std::memcmp(t.from, from, 6) == 0 && std::memcmp(t.to, to, 6) == 0) paired = true;
    }
    result = paired ? 0 : 1;
}

}  // namespace pos::engine
