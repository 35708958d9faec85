/*
 * Carries a credit request from its arrival to the write-back of its answer. AddAuthRequest makes
 * the request, GetNextAuthRequest or FindAuthRequest lends it to the worker, BeginWork marks it
 * taken, and MoveToCompleted hands its ownership to the completed queue, where RemoveCompleted
 * finally frees it. The getters only look at the front entry, and a separate call removes it, so
 * an entry stays queued while it is being handled. Journal records go both to a sending queue and
 * to a list that ends up with the request in work.
 */
#include "creditauth/exchange/auth_queues.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "common/frames/card_type_table.h"

namespace pos::cr {

namespace {

// For an all-blank string the first erase empties it, and the second then erases an empty range.
std::string trimmed(std::string s) {
    const auto not_blank = [](unsigned char c) { return c != ' ' && c != '\t'; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), not_blank));
    s.erase(std::find_if(s.rbegin(), s.rend(), not_blank).base(), s.end());
    return s;
}

// The size test comes first because a string_view need not end in a NUL. "ax" matches too; "AXE"
// does not.
bool is_amex(std::string_view code) {
    return code.size() == 2 && strncasecmp(code.data(), "AX", 2) == 0;
}

// The same terminal's record from the same connection.
bool same_terminal(const CAuthRequest& r, Connection* connection, const std::uint8_t* record) {
    // Five bytes cover the part of the key that tells terminals apart, as in "21007".
    return r.connection == connection && std::memcmp(r.record(), record, 5) == 0;
}

}  // namespace

CAuthRequest::~CAuthRequest() {
    // Card data does not outlive the request.
    explicit_bzero(received.data(), received.size());
    // explicit_bzero is used because a plain memset of memory about to be freed may be optimized
    // away.
    explicit_bzero(working.data(), working.size());
    for (auto& body : journal) explicit_bzero(body.data(), body.size());
    for (auto& body : sent_journal) explicit_bzero(body.data(), body.size());
    for (auto& text : sent_texts) explicit_bzero(text.data(), text.size());
}

// Key "21007" gives 7. A byte that is not a digit gives 0, the same result as "000".
int CAuthRequest::terminal() const {
    int n = 0;
    for (std::size_t i = 2; i < 5; ++i) {
        const std::uint8_t c = record()[i];
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

AuthQueues::AuthQueues(const frames::CValidateCreditCard& card_types) : card_types_(card_types) {}

AuthQueues::~AuthQueues() = default;

// Looks for the same terminal first among the waiting requests, then among the answered ones, and
// queues a new request only when neither holds it. `reply` must have kReplySize readable bytes,
// since the whole of it is copied, status and flag included. A kHeld result returns early, without
// a work signal.
AuthQueues::AddResult AuthQueues::AddAuthRequest(Connection* connection, const std::uint8_t* reply) {
    const std::uint8_t* record = reply + kReplyRecord;
    AddResult result = AddResult::kQueued;
    {
        std::lock_guard<std::mutex> lock(request_lock_);
        for (auto& held : requests_) {
            if (!held || !same_terminal(*held, connection, record)) continue;
            // An identical reply is the same record read again; one in work must not change under
            // the worker.
            if (held->in_work || std::memcmp(held->received.data(), reply, kReplySize) == 0)
                return AddResult::kHeld;
            // The terminal posted anew before the worker took the first: only the new one counts.
            if (keep_taken_) keep_taken_(connection, record);
            // Overwriting in place keeps the request's serial number, its place in the queue and
            // the pointers already lent out.
            std::memcpy(held->received.data(), reply, kReplySize);
            std::memcpy(held->working.data(), reply, kReplySize);
            result = AddResult::kReplaced;
            break;
        }
    }
    if (result == AddResult::kQueued) {
        {
            // The request lock has been released by now, so the two queue locks are not nested.
            std::lock_guard<std::mutex> lock(completed_lock_);
            for (const auto& done : completed_) {
                if (done && same_terminal(*done, connection, record)) return AddResult::kHeld;
            }
        }
        auto request = std::make_unique<CAuthRequest>();
        request->connection = connection;
        std::memcpy(request->received.data(), reply, kReplySize);
        std::memcpy(request->working.data(), reply, kReplySize);
        std::lock_guard<std::mutex> lock(request_lock_);
        if (keep_taken_) keep_taken_(connection, record);
        // Numbered under the same lock as the push, so serial numbers rise along the queue.
        request->serial = next_serial_++;
        requests_.push_back(std::move(request));
    }
    if (work_signal_) work_signal_();
    return result;
}

// The queue keeps ownership. The pointer holds until the request, once moved to the completed
// queue, is removed there.
CAuthRequest* AuthQueues::GetNextAuthRequest() {
    std::lock_guard<std::mutex> lock(request_lock_);
    return requests_.empty() ? nullptr : requests_.front().get();
}

std::size_t AuthQueues::GetAuthRequestCount() {
    std::lock_guard<std::mutex> lock(request_lock_);
    return requests_.size();
}

CAuthRequest* AuthQueues::FindAuthRequest(std::string_view code) {
    // The code counts only as Amex or not, so "VI" and "MC" pick the same requests.
    const bool want_amex = is_amex(code);
    std::lock_guard<std::mutex> lock(request_lock_);
    for (auto& r : requests_) {
        if (!r) continue;
        std::string type;
        // The result can be ignored: on failure `type` is empty, which is not Amex.
        GetCardType(r->record(), type);
        if (is_amex(type) == want_amex) return r.get();
    }
    return nullptr;
}

// Splits the queue as FindAuthRequest does, so the count for "AX" and the count for another code
// add up to all requests held.
std::size_t AuthQueues::CountAuthRequests(std::string_view code) {
    const bool want_amex = is_amex(code);
    std::lock_guard<std::mutex> lock(request_lock_);
    std::size_t n = 0;
    for (auto& r : requests_) {
        if (!r) continue;
        std::string type;
        GetCardType(r->record(), type);
        if (is_amex(type) == want_amex) ++n;
    }
    return n;
}

void AuthQueues::BeginWork(CAuthRequest* request) {
    {
        std::lock_guard<std::mutex> lock(request_lock_);
        for (auto& r : requests_) {
            if (r.get() == request) r->in_work = true;
        }
    }
    std::lock_guard<std::mutex> lock(journal_lock_);
    // Records left from before this request must not be filed under it when MoveToCompleted
    // collects the list.
    in_work_journal_.clear();
}

void AuthQueues::NoteRequestSent(CAuthRequest& request, std::string_view text,
                                 std::vector<std::array<std::uint8_t, kJournalBodySize>> records) {
    const auto& sent = request.sent_texts;
    // The comparison is of the whole text, so a repeat of the same bytes adds no second set of
    // journal records.
    if (std::find(sent.begin(), sent.end(), text) != sent.end()) return;
    request.sent_texts.emplace_back(text);
    request.sent_journal.insert(request.sent_journal.end(), records.begin(), records.end());
    // The insert copied the bodies, so this function's own copies are wiped before their memory is
    // released.
    for (auto& body : records) explicit_bzero(body.data(), body.size());
    if (keep_sent_) keep_sent_(request);
}

// Asks by number, not by pointer: the main thread may have freed the request, and a new one could
// sit at the same address.
bool AuthQueues::IsQueued(std::uint64_t serial) {
    std::lock_guard<std::mutex> lock(request_lock_);
    return std::any_of(requests_.begin(), requests_.end(),
                       [serial](const auto& r) { return r && r->serial == serial; });
}

// Takes the request out of one queue, completes it while no queue holds it, then puts it into the
// other. Each lock is released before the next is taken.
int AuthQueues::MoveToCompleted(CAuthRequest* request) {
    std::unique_ptr<CAuthRequest> found;
    {
        std::lock_guard<std::mutex> lock(request_lock_);
        for (auto it = requests_.begin(); it != requests_.end();) {
            if (!*it) {
                // Empty slots met on the way are dropped; erase returns the next position, so the
                // loop does not advance itself.
                it = requests_.erase(it);
            } else if (it->get() == request) {
                found = std::move(*it);
                requests_.erase(it);
                break;
            } else {
                ++it;
            }
        }
    }
    if (!found) return 0;
    // A request that never went through BeginWork has no claim on the collected records and leaves
    // them alone.
    if (found->in_work) {
        std::lock_guard<std::mutex> lock(journal_lock_);
        found->journal = std::move(in_work_journal_);
        // A moved-from vector has no guaranteed content, so it is cleared explicitly.
        in_work_journal_.clear();
    }
    if (keep_answer_) keep_answer_(*found);
    std::lock_guard<std::mutex> lock(completed_lock_);
    // After this push the main thread may free the request as soon as the lock is released, so
    // nothing may touch it afterwards.
    completed_.push_back(std::move(found));
    return 1;
}

CAuthRequest* AuthQueues::GetNextCompleted() {
    std::lock_guard<std::mutex> lock(completed_lock_);
    return completed_.empty() ? nullptr : completed_.front().get();
}

void AuthQueues::RemoveCompleted(CAuthRequest* request) {
    // Declared before the lock and so destroyed after it: the request is wiped and freed with the
    // lock already released. A pointer not in the queue changes nothing.
    std::unique_ptr<CAuthRequest> gone;
    std::lock_guard<std::mutex> lock(completed_lock_);
    auto it = std::find_if(completed_.begin(), completed_.end(),
                           [request](const auto& r) { return r.get() == request; });
    if (it == completed_.end()) return;
    gone = std::move(*it);
    completed_.erase(it);
}

std::size_t AuthQueues::GetCompletedCount() {
    std::lock_guard<std::mutex> lock(completed_lock_);
    return completed_.size();
}

bool AuthQueues::AddDisplayMsg(Connection* connection, std::string text) {
    std::lock_guard<std::mutex> lock(display_lock_);
    display_.push_back(CDisplayMsg{connection, std::move(text)});
    return true;
}

std::optional<CDisplayMsg> AuthQueues::GetNextDisplayMsg() {
    std::lock_guard<std::mutex> lock(display_lock_);
    if (display_.empty()) return std::nullopt;
    // Returns a copy, so the caller can use the text without the lock. The entry itself stays
    // until RemoveDisplayMsg.
    return display_.front();
}

void AuthQueues::RemoveDisplayMsg() {
    std::lock_guard<std::mutex> lock(display_lock_);
    if (!display_.empty()) display_.pop_front();
}

std::size_t AuthQueues::GetDisplayMsgCount() {
    std::lock_guard<std::mutex> lock(display_lock_);
    return display_.size();
}

bool AuthQueues::AddOrderQueueRecord(Connection* connection, const std::uint8_t* body) {
    COrderQueueRecord r;
    r.connection = connection;
    std::memcpy(r.body.data(), body, kJournalBodySize);
    std::lock_guard<std::mutex> lock(journal_lock_);
    journal_.push_back(r);
    // The second copy stays with the request in work even after the main thread has sent and
    // removed the first.
    in_work_journal_.push_back(r.body);
    return true;
}

std::optional<COrderQueueRecord> AuthQueues::GetNextOrderQueueRecord() {
    std::lock_guard<std::mutex> lock(journal_lock_);
    if (journal_.empty()) return std::nullopt;
    return journal_.front();
}

void AuthQueues::RemoveOrderQueueRecord() {
    std::lock_guard<std::mutex> lock(journal_lock_);
    if (!journal_.empty()) journal_.pop_front();
}

std::size_t AuthQueues::GetOrderQueueRecordCount() {
    std::lock_guard<std::mutex> lock(journal_lock_);
    return journal_.size();
}

bool AuthQueues::GetCardType(const std::uint8_t* record, std::string& code) {
    code.clear();
    const std::uint8_t* track = record + rec::kTrack;
    // The check code is returned as it stands in the record, so "c1" stays in lower case. This
    // test comes before the tender kind and wins over it.
    if ((track[0] == 'C' || track[0] == 'c') && track[1] >= '0' && track[1] <= '2') {
        code.assign(reinterpret_cast<const char*>(track), 2);
        return true;
    }
    switch (record[rec::kTenderKind]) {
        case 'G':
            code = "SV";
            return true;
        case 'D':
            code = "DB";
            return true;
        case 'C':
            code = "C0";
            return true;
        default:
            break;
    }
    return card_type_locked_table(record, code);
}

// Takes table_lock_ itself, so the caller must not hold it: std::mutex cannot be locked twice by
// one thread.
bool AuthQueues::card_type_locked_table(const std::uint8_t* record, std::string& code) {
    std::string number;
    if (is_swiped(record)) {
        const std::string track = trimmed(field_text(record, rec::kTrack, rec::kTrackWidth));
        // The number is what stands before the separator: "1234=56" gives "1234". Without a
        // separator there is no number to look up, and `code` stays as GetCardType cleared it.
        const std::size_t eq = track.find('=');
        if (eq == std::string::npos) return false;
        number = track.substr(0, eq);
    } else {
        number = trimmed(field_text(record, rec::kAccount, rec::kAccountWidth));
    }
    std::lock_guard<std::mutex> lock(table_lock_);
    code = card_types_.FindPrefixCode(number);
    return !code.empty();
}

}  // namespace pos::cr
