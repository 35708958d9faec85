/*
 * Mirrors the server's order queue into a local file and passes order headers on to the history
 * and the recall rows. The expected order is NoteJournalBeforeCopy, the snapshot, then
 * LoadOrderQueueCopy, after which FollowJournal runs on each tick and ApplyRecords works through
 * the journal to the reported length. position_ is the journal record up to which the file counts
 * as current, and a negative value holds back applying until a copy has been loaded. kRetakeCopy
 * only reports that the journal shrank; taking the copy again is left to the caller.
 */
#include "orderdisplay/console/journal_follower.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/unique_fd.h"

namespace pos::od {

namespace oq = shared::oq;

namespace {

// The reply buffer of the main link's Type 2 requests.
constexpr int kReplyMax = 520;
constexpr int kLengthBytes = 4;
constexpr int kRecordBytes = static_cast<int>(oq::kRecordBytes);
constexpr int kHighestRecord = 99999;

std::uint32_t u32_at(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// False at end of file, on a read error or on a cut-off last record; r may then be partly filled
// and must not be used.
bool read_whole(int fd, OrderRecord& r) {
    std::size_t got = 0;
    while (got < r.size()) {
        ssize_t n = ::read(fd, r.data() + got, r.size() - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Records are numbered from 1, so record 3 starts at byte 256. pwrite may write less than asked,
// hence the loop.
bool write_at(int fd, const OrderRecord& r, int number) {
    off_t at = static_cast<off_t>(number - 1) * kRecordBytes;
    std::size_t done = 0;
    while (done < r.size()) {
        ssize_t n = ::pwrite(fd, r.data() + done, r.size() - done, at + static_cast<off_t>(done));
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

JournalFollower::JournalFollower(JournalSource& source, OrderHistory& history, RecallRows& recall,
                                 std::string copy_path)
    : source_(source), history_(history), recall_(recall), copy_path_(std::move(copy_path)) {}

// A header changed since the snapshot differs in some byte and so still counts as new, even inside
// the overlap.
bool JournalFollower::ShownWithTheCopy(std::int64_t entry, int number, const OrderRecord& r) const {
    if (entry > overlap_until_) return false;
    auto in_copy = snapshot_headers_.find(number);
    return in_copy != snapshot_headers_.end() && in_copy->second == r;
}

void JournalFollower::HandOn(const OrderRecord& header) {
    history_.AddToHistory(header);
    recall_.AddRecallRow(header);
}

int JournalFollower::LoadOrderQueueCopy() {
    std::unordered_map<int, OrderRecord> previous = std::move(headers_in_copy_);
    headers_in_copy_.clear();
    int handed = 0;
    platform::UniqueFd fd(::open(copy_path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() >= 0) {
        OrderRecord r;
        for (int number = 1; read_whole(fd.get(), r); ++number) {
            if (!IsDisplayableHeader(r)) continue;
            headers_in_copy_[number] = r;
            auto before = previous.find(number);
            // The first load hands on every displayable header; a retake hands on only those that
            // are new or changed at their record number.
            if (loaded_once_ && before != previous.end() && before->second == r) continue;
            HandOn(r);
            ++handed;
        }
    }
    loaded_once_ = true;
    handed_through_ = 0;
    // Polling may not have started yet (the first copy is taken before the first tick). The
    // position goes back to where the journal stood before the snapshot: what was posted while
    // it was written and copied is applied from the journal, and the orders the copy already
    // showed are not shown twice.
    AskJournalLength();
    position_ = length_;
    overlap_until_ = 0;
    snapshot_headers_.clear();
    // With 40 noted and 43 now, records 41 to 43 are applied again and checked against the
    // snapshot headers. Those are a separate copy, because ApplyRecords keeps changing
    // headers_in_copy_.
    if (before_copy_ >= 0 && before_copy_ < length_) {
        position_ = before_copy_;
        overlap_until_ = length_;
        snapshot_headers_ = headers_in_copy_;
    }
    before_copy_ = -1;
    return handed;
}

void JournalFollower::NoteJournalBeforeCopy() {
    before_copy_ = -1;
    if (AskJournalLength()) before_copy_ = length_;
}

bool JournalFollower::AskJournalLength() {
    std::uint8_t reply[kReplyMax];
    std::uint32_t asked = position_ < 0 ? 0 : static_cast<std::uint32_t>(position_);
    int n = source_.RequestLength(asked, reply, kReplyMax);
    // A server without the file server answers with two zero bytes: no length at all.
    if (n < kLengthBytes) return false;
    length_ = u32_at(reply);
    return true;
}

FollowResult JournalFollower::FollowJournal() {
    bool answered = AskJournalLength();
    if (position_ < 0) return FollowResult::kNoCopy;
    // Only a real answer can show a shrunken journal. Without one, length_ keeps its last value,
    // so records left over from an incomplete pass are still asked for.
    if (answered && length_ < position_) return FollowResult::kRetakeCopy;
    if (length_ <= position_) return FollowResult::kNothingNew;
    platform::UniqueFd fd(::open(copy_path_.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0) return FollowResult::kNoCopy;
    return ApplyRecords(fd.get());
}

FollowResult JournalFollower::ApplyRecords(int fd) {
    for (std::int64_t e = position_ + 1; e <= length_; ++e) {
        std::uint8_t reply[kReplyMax];
        if (source_.RequestRecord(static_cast<std::uint32_t>(e), reply, kReplyMax) != kRecordBytes)
            return FollowResult::kIncomplete;
        OrderRecord r;
        std::copy(reply, reply + kRecordBytes, r.begin());
        int number = r[oq::kLinkHigh] == oq::kEmptyFill ? 0 : record_number(r);
        if (number < 1 || number > kHighestRecord) break;
        if (!write_at(fd, r, number)) return FollowResult::kIncomplete;
        if (IsDisplayableHeader(r))
            headers_in_copy_[number] = r;
        else
            headers_in_copy_.erase(number);
        // A failed request or write leaves position_ alone, so the next tick starts over from
        // there. With position_ 10 and a failure at 13, handed_through_ is 12: records 11 and 12
        // are written again, but handing on resumes at 13.
        if (e > handed_through_) {
            if (IsJournalHeader(r) && !ShownWithTheCopy(e, number, r)) HandOn(r);
            handed_through_ = e;
        }
    }
    position_ = length_;
    handed_through_ = 0;
    if (position_ >= overlap_until_) {
        overlap_until_ = 0;
        snapshot_headers_.clear();
    }
    return FollowResult::kApplied;
}

}  // namespace pos::od
