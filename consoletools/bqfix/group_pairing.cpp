/*
 * Finds, within one group of card items, the entries whose amounts cancel, and gathers their
 * record numbers. The caller fills a GroupTable from group_entry_of(), and pair_group() marks
 * entries used while appending to a DeleteList shared by all groups. Both tables refuse an add
 * when full. seal() must come between the last add and the first contains(), which is a binary
 * search.
 */
#include "consoletools/bqfix/group_pairing.h"

#include <algorithm>

#include "consoletools/bqfix/amounts.h"
#include "consoletools/bqfix/charge_record.h"

namespace pos::bqfix {

bool GroupTable::add(const GroupEntry& e) {
    if (count_ >= kMaxEntries) return false;
    entries_[count_++] = e;
    return true;
}

bool DeleteList::add(long record) {
    if (count_ >= kMaxRecords) return false;
    records_[count_++] = record;
    return true;
}

void DeleteList::seal() {
    std::sort(records_.begin(), records_.begin() + count_);
}

bool DeleteList::contains(long record) const {
    return std::binary_search(records_.begin(), records_.begin() + count_, record);
}

GroupEntry group_entry_of(const std::uint8_t* record, long record_number) {
    GroupEntry e;
    e.tip_taken_as_zero = charge::byte_of(record, charge::kTipMarker) == charge::kTipTakenAsZero;
    e.tip = e.tip_taken_as_zero ? 0 : pairing_cents(charge::at(record, charge::kTip));
    e.gross = pairing_cents(charge::at(record, charge::kGross));
    e.record = record_number;
    return e;
}

bool pair_group(GroupTable& group, DeleteList& deleted) {
    const int n = group.size();
    for (int a = 0; a < n; ++a) {
        if (group[a].record == -1) continue;
        for (int b = a + 1; b < n; ++b) {
            GroupEntry& later = group[b];
            GroupEntry& earlier = group[a];
            if (later.record == -1 || later.gross != -earlier.gross) continue;
            if (!later.tip_taken_as_zero && !earlier.tip_taken_as_zero && later.tip != -earlier.tip) continue;
            if (!deleted.add(later.record) || !deleted.add(earlier.record)) return false;
            // Both leave later comparisons: with gross 10.00, 10.00 and -10.00 in records 1, 2 and
            // 3, record 3 pairs with 1 and 2 stays.
            later.record = -1;
            earlier.record = -1;
            break;
        }
    }
    return true;
}

}  // namespace pos::bqfix
