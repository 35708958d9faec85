// Keeps the console's local copy of the order queue current from the server's order queue
// journal: loads the copy taken at connection, then applies each journal record the server
// reports, handing new order headers to the history and the recall list.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "orderdisplay/console/order_history.h"
#include "orderdisplay/console/order_records.h"
#include "orderdisplay/console/recall_rows.h"

namespace pos::od {

// The file server's journal requests on the main link (Type 2 function 20). Each returns the
// reply's data byte count, negative when the request failed.
class JournalSource {
  public:
    virtual ~JournalSource() = default;
    // Sub-function 52: the first 4 data bytes are the journal's record count (u32).
    virtual int RequestLength(std::uint32_t position, std::uint8_t* reply, int max) = 0;
    // Sub-function 50: journal record n (from 1), exactly 128 bytes.
    virtual int RequestRecord(std::uint32_t n, std::uint8_t* reply, int max) = 0;
};

enum class FollowResult {
    kNothingNew,  // no length reply, or nothing past the position
    kNoCopy,      // the copy was not taken or cannot be opened
    kIncomplete,  // a record did not arrive whole (or did not reach the copy): asked again later
    kApplied,     // the position reached the reported length
    kRetakeCopy,  // the server's journal is shorter than what was applied: it was rebuilt
};

class JournalFollower {
  public:
    JournalFollower(JournalSource& source, OrderHistory& history, RecallRows& recall, std::string copy_path);

    // The copy is being taken again: nothing is applied until it has been loaded.
    void ForgetPosition() { position_ = -1; }

    // Just before the server is asked for its snapshot: the journal's length then, from which
    // the journal is applied once the copy is loaded. An order posted while the snapshot is
    // written and copied is in the journal past this point even when the copy lacks it.
    void NoteJournalBeforeCopy();

    // Reads the copy from record 1 and takes its displayable headers; a copy taken again while
    // running adds only headers the previous copy did not hold byte for byte. Then the position
    // moves to the journal's length noted before the snapshot (else to its length now); the
    // journal's records from there to its length now are applied again, and a header among them
    // that the copy holds byte for byte is not handed on twice. Returns the number of headers
    // handed on.
    int LoadOrderQueueCopy();

    // Returns whether the server answered with a length (4 data bytes or more).
    bool AskJournalLength();

    // One timer tick.
    FollowResult FollowJournal();

    std::int64_t position() const { return position_; }
    std::uint32_t length() const { return length_; }

  private:
    FollowResult ApplyRecords(int fd);
    void HandOn(const OrderRecord& header);
    // Whether journal record `entry`, header `r` of record `number`, was handed on with the copy.
    bool ShownWithTheCopy(std::int64_t entry, int number, const OrderRecord& r) const;

    JournalSource& source_;
    OrderHistory& history_;
    RecallRows& recall_;
    std::string copy_path_;
    std::int64_t position_ = -1;
    std::uint32_t length_ = 0;
    // Journal records up to this one were handed on by a pass that then stopped early: the retry
    // writes them again but does not show their orders twice.
    std::int64_t handed_through_ = 0;
    bool loaded_once_ = false;
    // The journal's length before the snapshot was asked for; -1 when not noted.
    std::int64_t before_copy_ = -1;
    // Journal records up to this one may already be in the loaded copy: their headers that the
    // copy held byte for byte (snapshot_headers_) were handed on with the copy.
    std::int64_t overlap_until_ = 0;
    std::unordered_map<int, OrderRecord> snapshot_headers_;
    // The displayable headers the copy holds, by record number, as a retaken copy is compared
    // with what the console already has.
    std::unordered_map<int, OrderRecord> headers_in_copy_;
};

}  // namespace pos::od
