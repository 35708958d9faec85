/*
 * Carries a card request to the credit program and brings back its answer through one shared
 * record. post() reads the record, settles what an earlier request left there, then joins the
 * polls for a request already out or writes a new one; take_up() can join but raises nothing. The
 * polls run in poll(), which clears the answer it takes, and note() then updates the per-terminal
 * memory of unanswered requests. That memory is shared by the exchange objects, while written_,
 * waiting_ and card_ belong to one object and must describe the request before poll() and note()
 * run.
 */
#include "terminal/dialogs/card_request_exchange.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/byte_order.h"
#include "platform/clock.h"

namespace pos::shell {

namespace {
namespace exchange {

constexpr std::uint16_t kReadByKey = 2;
constexpr std::uint16_t kWriteRecord = 9;
constexpr std::uint16_t kReadMode = 1;
constexpr int kWriteReplyLimit = 260;
constexpr std::size_t kKeySize = 22;
constexpr std::size_t kStatus = 22;
constexpr std::size_t kKind = 24;
constexpr std::size_t kData = 25;
// The last two bytes, 256 and 257. Fills, copies and comparisons of the data stop before them,
// because a write must carry the number that the read returned.
constexpr std::size_t kRecordNumber = 256;
// From here on an answer keeps the bytes of the request it answers.
constexpr std::size_t kKeptByAnswer = 97;
constexpr std::uint16_t kWaiting = 1;
constexpr std::uint16_t kAnswered = 2;
constexpr std::uint8_t kCardRequest = 3;
// Added to the request's kind it gives the answer's kind: 3 + 10 = 13.
constexpr std::uint8_t kAnswerAdds = 10;

// The search for a NUL ends at `width`, so a full field needs no terminator. The caller must keep
// at + width within the record.
std::string text_at(const RequestRecord& r, std::size_t at, std::size_t width) {
    const auto* p = reinterpret_cast<const char*>(r.data() + at);
    const std::size_t n = std::min(width, static_cast<std::size_t>(std::find(p, p + width, '\0') - p));
    return std::string(p, n);
}

}  // namespace exchange
}  // namespace

// Terminal 7 gives "21007" and 17 blanks. The modulo holds the number to three digits, so the text
// is exactly the five characters copied.
std::array<char, 22> CardRequestExchange::key_of(std::uint16_t terminal) {
    std::array<char, 22> key;
    key.fill(' ');
    char digits[8];
    std::snprintf(digits, sizeof digits, "21%03u", static_cast<unsigned>(terminal % 1000));
    std::memcpy(key.data(), digits, 5);
    return key;
}

// Takes the reply only when it has all 258 bytes and starts with the key asked for. On failure
// `record` is left as it was.
bool CardRequestExchange::read(RequestRecord& record) const {
    std::uint8_t request[2 + exchange::kKeySize];
    platform::put_u16(request, exchange::kReadMode);
    const std::array<char, 22> key = key_of(host_.terminal);
    std::memcpy(request + 2, key.data(), key.size());
    RequestRecord reply{};
    const int n = host_.request(exchange::kReadByKey, request, sizeof request, reply.data(),
                                static_cast<int>(reply.size()));
    if (n != static_cast<int>(kRequestRecordSize) || !std::equal(key.begin(), key.end(), reply.begin()))
        return false;
    record = reply;
    return true;
}

bool CardRequestExchange::still_waiting(const RequestRecord& r) const {
    return platform::get_u16(r.data() + exchange::kStatus) == exchange::kWaiting &&
           r[exchange::kKind] == exchange::kCardRequest &&
           std::equal(r.begin() + exchange::kData, r.begin() + exchange::kRecordNumber,
                      written_.begin() + exchange::kData);
}

// Looks at status 2 and kind 13 alone and does not tell which request was answered;
// answers_request() compares the kept bytes for that.
bool CardRequestExchange::answered(const RequestRecord& r) const {
    return platform::get_u16(r.data() + exchange::kStatus) == exchange::kAnswered &&
           r[exchange::kKind] == exchange::kCardRequest + exchange::kAnswerAdds;
}

bool CardRequestExchange::holds_request(const RequestRecord& r, const RequestRecord& request) {
    return platform::get_u16(r.data() + exchange::kStatus) == exchange::kWaiting &&
           r[exchange::kKind] == exchange::kCardRequest &&
           std::equal(r.begin() + exchange::kData, r.begin() + exchange::kRecordNumber,
                      request.begin() + exchange::kData);
}

// Bytes 25 to 96 are left out of the comparison, since the answer may have replaced them.
bool CardRequestExchange::answers_request(const RequestRecord& r, const RequestRecord& request) {
    return platform::get_u16(r.data() + exchange::kStatus) == exchange::kAnswered &&
           r[exchange::kKind] == exchange::kCardRequest + exchange::kAnswerAdds &&
           std::equal(r.begin() + exchange::kKeptByAnswer, r.begin() + exchange::kRecordNumber,
                      request.begin() + exchange::kKeptByAnswer);
}

// The first call for a terminal makes an entry with held false. References stay valid when other
// terminals are added, as std::map does not move its elements.
UnansweredRequest& CardRequestExchange::unanswered(std::uint16_t terminal) {
    static std::map<std::uint16_t, UnansweredRequest> requests;
    return requests[terminal];
}

bool CardRequestExchange::given_up_for(std::string_view card) const {
    const UnansweredRequest& u = unanswered(host_.terminal);
    return u.held && u.given_up && !card.empty() && u.card == card;
}

CardRequestExchange::Result CardRequestExchange::post(std::span<const std::uint8_t> data,
                                                      const std::function<void(int)>& progress,
                                                      const std::function<bool()>& stop, std::string_view card) {
    RequestRecord record{};
    if (!read(record)) return Result::kNoResponse;

    // Starting from the record just read keeps its key and record number. Data shorter than 231
    // bytes (256 - 25) are followed by zeros, longer data are cut.
    RequestRecord request = record;
    platform::put_u16(request.data() + exchange::kStatus, exchange::kWaiting);
    request[exchange::kKind] = exchange::kCardRequest;
    std::fill(request.begin() + exchange::kData, request.begin() + exchange::kRecordNumber, 0);
    std::copy_n(data.begin(), std::min(data.size(), exchange::kRecordNumber - exchange::kData),
                request.begin() + exchange::kData);
    card_ = std::string(card);

    // The same request left waiting by the last post: it is polled again, not raised again.
    const bool same =
        waiting_ && std::equal(request.begin() + exchange::kData, request.begin() + exchange::kRecordNumber,
                               written_.begin() + exchange::kData);
    if (same && (still_waiting(record) || answered(record)))
        return note(poll(progress, now() + kAnswerWaitMs, stop));
    // A request left unanswered, by this form or an earlier one: its answer is its own.
    UnansweredRequest& left = unanswered(host_.terminal);
    if (left.held) {
        // The record has moved on to something else, so the note is stale.
        if (!holds_request(record, left.written) && !answers_request(record, left.written)) {
            left.held = false;
        } else if (std::equal(request.begin() + exchange::kData, request.begin() + exchange::kRecordNumber,
                              left.written.begin() + exchange::kData)) {
            written_ = left.written;
            waiting_ = true;
            // An empty card would otherwise replace the noted one when note() runs, and
            // given_up_for() could not find the request again.
            if (card_.empty()) card_ = left.card;
            return note(poll(progress, now() + kAnswerWaitMs, stop));
        } else if (left.given_up) {
            // Returned before any write and without note(), so the given-up request stays noted as
            // it was.
            return Result::kBusy;
        } else {
            // Its form waited its whole time for it and left no card waiting: another request
            // may take the record, never its answer.
            left.held = false;
        }
    }
    // The same request still waiting in the record: polled, never raised a second time.
    if (holds_request(record, request)) {
        // This covers a request with no note, for instance after a restart, as the notes live in
        // memory.
        written_ = request;
        waiting_ = true;
        return note(poll(progress, now() + kAnswerWaitMs, stop));
    }

    written_ = request;
    // Stays false until the request is known to be stored; otherwise note() could remember one
    // that never reached the record.
    waiting_ = false;
    // Taken before the write, so the write and the first wait count towards the 77 seconds (2000 +
    // 25 * 3 * 1000 ms).
    const std::int64_t deadline = now() + kAnswerWaitMs;
    std::uint8_t reply[exchange::kWriteReplyLimit];
    // Any length from 0 up counts as the acknowledgement; the reply's bytes are not examined.
    if (host_.request(exchange::kWriteRecord, request.data(), static_cast<std::uint16_t>(request.size()),
                      reply, exchange::kWriteReplyLimit) < 0) {
        // No acknowledgement: only a request found stored goes on to the polls.
        RequestRecord now{};
        if (!read(now) || !still_waiting(now)) return Result::kNoResponse;
    }
    waiting_ = true;
    host_.wait(kFirstWaitMs);
    if (stop && stop()) return note(Result::kGivenUp);
    return note(poll(progress, deadline, stop));
}

// Restores written_, waiting_ and card_ from the note, then polls. An unreadable record keeps the
// note for another try; a record with neither the request nor its answer drops it.
CardRequestExchange::Result CardRequestExchange::take_up(std::string_view card,
                                                         const std::function<void(int)>& progress,
                                                         const std::function<bool()>& stop) {
    UnansweredRequest& left = unanswered(host_.terminal);
    if (!given_up_for(card)) return Result::kNoResponse;
    RequestRecord record{};
    if (!read(record)) return Result::kNoResponse;
    if (!holds_request(record, left.written) && !answers_request(record, left.written)) {
        left.held = false;
        return Result::kNoResponse;
    }
    written_ = left.written;
    waiting_ = true;
    card_ = left.card;
    return note(poll(progress, now() + kAnswerWaitMs, stop));
}

CardRequestExchange::Result CardRequestExchange::note(Result r) {
    UnansweredRequest& left = unanswered(host_.terminal);
    if (r == Result::kAnswered) {
        left.held = false;
    } else if (waiting_) {
        // A given-up request stays given up when a later wait for it runs out.
        const bool same = left.held && left.written == written_;
        // Example: a request is given up, then polled again until the time runs out. The result is
        // kNoResponse, but `same` keeps given_up true, so other requests still get kBusy. `same`
        // has to be worked out before left.written is replaced below.
        left.given_up = r == Result::kGivenUp || (same && left.given_up);
        left.held = true;
        left.written = written_;
        left.card = card_;
    }
    return r;
}

std::int64_t CardRequestExchange::now() const {
    return host_.now ? host_.now() : platform::monotonic_ms();
}

// `progress` is called unchecked and must be set; `stop` may be empty. Each read is examined
// before `stop` is asked, so an answer that has already come is taken even while the operator
// gives up.
CardRequestExchange::Result CardRequestExchange::poll(const std::function<void(int)>& progress,
                                                      std::int64_t deadline, const std::function<bool()>& stop) {
    progress(0);
    for (int attempt = 1; attempt <= kPolls * kReadsPerPoll; ++attempt) {
        // Rounds up to the poll step: attempts 1 to 3 give 1, attempt 4 gives (4 + 2) / 3 = 2,
        // attempt 75 gives 25.
        progress((attempt + kReadsPerPoll - 1) / kReadsPerPoll);
        RequestRecord record{};
        const bool whole = read(record);
        if (whole && answered(record)) {
            answer_ = record;
            clear_answer();
            return Result::kAnswered;
        }
        if (stop && stop()) return Result::kGivenUp;
        // The wait is over once its time has passed, however few reads it made.
        if (now() > deadline) break;
        // A reply that is not the whole record is read again at once.
        if (whole) host_.wait(kPollWaitMs);
        if (stop && stop()) return Result::kGivenUp;
    }
    return Result::kNoResponse;
}

// Works on a copy, so answer() still returns the full answer afterwards. Key, kind and record
// number go back as read.
void CardRequestExchange::clear_answer() {
    waiting_ = false;
    RequestRecord cleared = answer_;
    platform::put_u16(cleared.data() + exchange::kStatus, 0);
    std::fill(cleared.begin() + exchange::kData, cleared.begin() + exchange::kRecordNumber, ' ');
    std::uint8_t reply[exchange::kWriteReplyLimit];
    host_.request(exchange::kWriteRecord, cleared.data(), static_cast<std::uint16_t>(cleared.size()), reply,
                  exchange::kWriteReplyLimit);
    written_.fill(0);
}

namespace card_answer {

bool approved(const RequestRecord& r) {
    return r[exchange::kData] == 'A' || r[exchange::kData] == 'a';
}

std::string refusal_text(const RequestRecord& r) {
    return exchange::text_at(r, 25, 25);
}

std::string message_text(const RequestRecord& r) {
    return exchange::text_at(r, 25, 65);
}

std::string approval_code(const RequestRecord& r) {
    return exchange::text_at(r, 57, 6);
}

// Built with an explicit length, so a NUL does not end the text and each character keeps its
// place.
std::string answer_text(const RequestRecord& r) {
    return std::string(reinterpret_cast<const char*>(r.data() + 90), 100);
}

}  // namespace card_answer

}  // namespace pos::shell
