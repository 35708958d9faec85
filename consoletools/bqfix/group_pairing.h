// Matching sales with their voids inside one group of card items (same account number and
// authorization number), and the list of the records so matched.
#pragma once

#include <array>
#include <cstdint>

namespace pos::bqfix {

struct GroupEntry {
    bool tip_taken_as_zero = false;
    long tip = 0;     // cents; 0 when tip_taken_as_zero
    long gross = 0;   // cents
    long record = 0;  // -1 once paired
};

// A group's card items in index order; the work tables are fixed, as the file may be any size.
class GroupTable {
  public:
    static constexpr int kMaxEntries = 100;

    // False when the group is already full.
    bool add(const GroupEntry& e);
    void clear() { count_ = 0; }
    int size() const { return count_; }
    GroupEntry& operator[](int i) { return entries_[i]; }

  private:
    std::array<GroupEntry, kMaxEntries> entries_{};
    int count_ = 0;
};

class DeleteList {
  public:
    static constexpr int kMaxRecords = 1000;

    bool add(long record);
    int size() const { return count_; }
    long operator[](int i) const { return records_[i]; }
    // After the last add: sorts the list so that contains() can search it.
    void seal();
    bool contains(long record) const;

  private:
    std::array<long, kMaxRecords> records_{};
    int count_ = 0;
};

// The record built from a card item's tip marker and amounts.
GroupEntry group_entry_of(const std::uint8_t* record, long record_number);

// Pairs each entry with the first later unpaired entry of opposite gross whose tip is opposite
// too (or either one's tip is taken as zero), appending the later record, then the earlier, to
// `deleted`. False when the delete list had no room for a pair.
bool pair_group(GroupTable& group, DeleteList& deleted);

}  // namespace pos::bqfix
