// The credit program's work queues, shared by its two threads: the requests read from the
// terminals (worked by the authorization worker), the answered requests (written back by the main
// thread), the status lines and the exchange journal records (sent by the main thread), and the
// card-type table. Each queue has its own lock and every operation holds it for its whole body;
// no operation holds two queue locks, except that the request lock may be followed by the table
// lock (FindAuthRequest, CountAuthRequests).
//
// A request is never worked or answered twice:
//  - a terminal's record that arrives while a request of that terminal on that connection is still
//    held (queued, in work, or answered but not yet written back) is not queued again; when the
//    held one still waits untaken and differs, the new record takes its place;
//  - once a request has been moved to the completed queue it belongs to the main thread, which
//    writes it back and frees it; the worker asks IsQueued with the request's serial number
//    instead of touching it again.
// Requests are zeroed when they are freed, so no card data lingers in memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "creditauth/exchange/credit_record.h"

namespace pos::frames {
class CValidateCreditCard;
}

namespace pos::cr {

// The connection a request came from and its answers, status lines and journal records go to.
// Opaque here: the main thread's file-server connection.
class Connection;

inline constexpr std::size_t kReplySize = 263;  // 32-bit status, 8-bit flag, the record image
inline constexpr std::size_t kReplyRecord = 5;
inline constexpr std::size_t kJournalBodySize = 132;

struct CAuthRequest {
    ~CAuthRequest();
    std::uint64_t serial = 0;  // unique within the run
    Connection* connection = nullptr;
    // The reply of the record read, as received: card-type lookups and the links' requests read it.
    std::array<std::uint8_t, kReplySize> received{};
    // The copy the answer is written into.
    std::array<std::uint8_t, kReplySize> working{};
    bool in_work = false;  // taken by the worker (under the request lock)
    // The journal records of the exchange that answered it (set as it moves to the completed
    // queue): kept with the answer until it is written back.
    std::vector<std::array<std::uint8_t, kJournalBodySize>> journal;
    // Each text of the request that went to a host (once, however often it was sent) and the
    // journal records of those texts, made when each first went: the host may hold the request
    // though no answer came. Only the worker touches them, while the request is in its hands.
    std::vector<std::string> sent_texts;
    std::vector<std::array<std::uint8_t, kJournalBodySize>> sent_journal;

    const std::uint8_t* record() const { return received.data() + kReplyRecord; }
    std::uint8_t* answer() { return working.data() + kReplyRecord; }
    int terminal() const;  // from the key's digits 2-4
};

struct CDisplayMsg {
    Connection* connection = nullptr;
    std::string text;
};

struct COrderQueueRecord {
    Connection* connection = nullptr;
    std::array<std::uint8_t, kJournalBodySize> body{};
};

class AuthQueues {
  public:
    explicit AuthQueues(const frames::CValidateCreditCard& card_types);
    ~AuthQueues();

    // Called (outside the locks) after a request was queued or replaced: the worker's work event.
    void set_work_signal(std::function<void()> signal) { work_signal_ = std::move(signal); }
    // Called (outside the locks, on the worker) with each answered request before the main
    // thread can see it in the completed queue: the answer is kept until it is written back.
    void set_answer_keeper(std::function<void(const CAuthRequest&)> keeper) { keep_answer_ = std::move(keeper); }
    // Called (under the request lock) with a terminal's record just before it is queued or takes
    // a waiting request's place, so before the worker can take it: the request is marked taken.
    void set_taken_keeper(std::function<void(Connection*, const std::uint8_t* record)> keeper) {
        keep_taken_ = std::move(keeper);
    }
    // Called (outside the locks, on the worker) once a new text of a request went to a host.
    void set_sent_keeper(std::function<void(const CAuthRequest&)> keeper) { keep_sent_ = std::move(keeper); }

    enum class AddResult { kQueued, kReplaced, kHeld };
    AddResult AddAuthRequest(Connection* connection, const std::uint8_t* reply);

    CAuthRequest* GetNextAuthRequest();
    std::size_t GetAuthRequestCount();
    // "AX": the first queued request of card type "AX"; any other code: the first that is not
    // "AX" (no type counts as not "AX"). Null when none.
    CAuthRequest* FindAuthRequest(std::string_view code);
    std::size_t CountAuthRequests(std::string_view code);
    // The worker takes the request: from now on a new record of its terminal does not replace it,
    // and the journal records added until it is answered are its exchange's.
    void BeginWork(CAuthRequest* request);
    // The worker sent `text` (framed) of the request in its hands to a host; `records` are its
    // journal records. A text sent before is not noted again.
    void NoteRequestSent(CAuthRequest& request, std::string_view text,
                         std::vector<std::array<std::uint8_t, kJournalBodySize>> records);
    // Whether the request with this serial number is still in the request queue.
    bool IsQueued(std::uint64_t serial);
    // Moves the request to the completed queue; 1 when it was found.
    int MoveToCompleted(CAuthRequest* request);

    // The main thread's side.
    CAuthRequest* GetNextCompleted();
    void RemoveCompleted(CAuthRequest* request);
    std::size_t GetCompletedCount();

    bool AddDisplayMsg(Connection* connection, std::string text);
    std::optional<CDisplayMsg> GetNextDisplayMsg();
    void RemoveDisplayMsg();
    std::size_t GetDisplayMsgCount();

    bool AddOrderQueueRecord(Connection* connection, const std::uint8_t* body);
    std::optional<COrderQueueRecord> GetNextOrderQueueRecord();
    void RemoveOrderQueueRecord();
    std::size_t GetOrderQueueRecordCount();

    // The card type code of a record: a check code at the track field, the tender kind ('G' "SV",
    // 'D' "DB", 'C' "C0"), else the card number's range in the table. False (code empty) when none.
    bool GetCardType(const std::uint8_t* record, std::string& code);

  private:
    bool card_type_locked_table(const std::uint8_t* record, std::string& code);

    const frames::CValidateCreditCard& card_types_;
    std::function<void()> work_signal_;
    std::function<void(const CAuthRequest&)> keep_answer_;
    std::function<void(Connection*, const std::uint8_t*)> keep_taken_;
    std::function<void(const CAuthRequest&)> keep_sent_;
    std::uint64_t next_serial_ = 1;

    std::mutex request_lock_;
    std::deque<std::unique_ptr<CAuthRequest>> requests_;
    std::mutex completed_lock_;
    std::deque<std::unique_ptr<CAuthRequest>> completed_;
    std::mutex display_lock_;
    std::deque<CDisplayMsg> display_;
    std::mutex journal_lock_;
    std::deque<COrderQueueRecord> journal_;
    // The journal records added since the worker took its request in hand.
    std::vector<std::array<std::uint8_t, kJournalBodySize>> in_work_journal_;
    std::mutex table_lock_;
};

}  // namespace pos::cr
