// The card dialogs' exchange with the credit program through this terminal's request record on
// the file server ("21" + the terminal number in three digits + 17 blanks, 258 bytes): read the
// record, write the request into it, wait, poll it until the credit program has answered, take the
// answer and clear the record. One exchange serves the credit card, check, debit and gift card
// forms.
//
// What keeps a card from being charged twice or a request from going out half made:
//   - the request is written only after a read returned this terminal's whole record, so its
//     record number is known; otherwise nothing is written;
//   - an answer counts only when it is read after the file server acknowledged the write (it
//     acknowledges once the record is stored). A write without an acknowledgement is followed by
//     one read: the request still waiting there, the polls go on; else the post failed;
//   - a post that found no answer leaves its request waiting; the next post of the same request
//     polls again instead of writing it once more (a second write would raise the request again);
//   - a request that a form left unanswered (its wait ran out, or the operator gave it up while
//     it was out) stays noted for the terminal, with its card, as long as the record holds it or
//     its answer: the credit program may still be working it. Its late answer is taken only for
//     that request (the same request posted again, or the given-up card taken up again): an
//     answer does not say which card it answers. While a given-up request is there, any other
//     request waits ("Authorization Active") rather than write over it: its card may be charged
//     and waits on the check for the answer;
//   - the answer taken, approved or refused, is cleared: the record is written back once with
//     status 0 and every byte from 25 blank, so no track, PIN block or check digits stay stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace pos::shell {

inline constexpr std::size_t kRequestRecordSize = 258;
using RequestRecord = std::array<std::uint8_t, kRequestRecordSize>;

// What a card dialog needs of the terminal.
struct CardHost {
    std::uint16_t terminal = 0;
    // One type 1 exchange on the terminal's main link: function, request data; at most `limit`
    // bytes of the reply's data into `reply`. The reply's data length, or -1 when no reply came.
    std::function<int(std::uint16_t function, const void* data, std::uint16_t length, void* reply, int limit)>
        request;
    // Waits `ms` milliseconds while the dialog repaints and takes no input (tests: a clock of
    // their own).
    std::function<void(int ms)> wait;
    // Waits as `wait` does but takes the touches that come meanwhile (a form waiting for its
    // request has disabled what must not act then); none: `wait`.
    std::function<void(int ms)> wait_taking_touches;
    // Writes the engine bridge's text buffer from its start: n bytes.
    std::function<void(const void* bytes, std::size_t n)> put_bridge_text;
    // Milliseconds that only ever grow, by which the form's wait for the answer is bounded (none:
    // the monotonic clock).
    std::function<std::int64_t()> now;
};

// Poll steps (the progress bar's range is 0 to kPolls), each of kReadsPerPoll reads kPollWaitMs
// apart. The form waits as long as the credit program may take to answer a request it works,
// so that the operator reads its reason rather than a time-out of the form's own: its slowest
// answer, "No Answer" from both numbers (the modem's 30 s for each dial), comes after about 62 s;
// the polls end after kFirstWaitMs and 75 reads, and at the latest kAnswerWaitMs after the wait
// began however long the reads took: a file server slow to answer the reads (each may take the
// link's whole reply wait) would otherwise hold the form for minutes, neither closed on the
// answer nor ended with its time-out.
inline constexpr int kPolls = 25;
inline constexpr int kReadsPerPoll = 3;
inline constexpr int kFirstWaitMs = 2000;
inline constexpr int kPollWaitMs = 1000;
inline constexpr int kAnswerWaitMs = kFirstWaitMs + kPolls * kReadsPerPoll * kPollWaitMs;

// The request that a form left unanswered on the terminal's record.
struct UnansweredRequest {
    bool held = false;
    bool given_up = false;  // the operator gave it up while it was out
    RequestRecord written{};
    std::string card;  // the card number the request was made for
};

class CardRequestExchange {
  public:
    // kGivenUp: `stop` said so while the request was out; kBusy: another card's request, left
    // unanswered, is still in the record.
    enum class Result { kAnswered, kNoResponse, kGivenUp, kBusy };

    explicit CardRequestExchange(CardHost& host) : host_(host) {}

    // Posts `data` (the request from record byte 25 on, at most 231 bytes) with status 1 and
    // kind 3, waits and polls. `progress` is told 0 when the polls start (show the bar) and the
    // step 1 to kPolls before each read. kAnswered: answer() holds the answered record (already
    // cleared on the server).
    // `stop` is asked after each read and wait: true gives the request up (it stays in the record,
    // noted as unanswered, with `card`).
    Result post(std::span<const std::uint8_t> data, const std::function<void(int attempt)>& progress,
                const std::function<bool()>& stop = {}, std::string_view card = {});
    // Polls again for the request given up for `card`, when the record still holds it or its
    // answer; kNoResponse at once when there is none.
    Result take_up(std::string_view card, const std::function<void(int attempt)>& progress,
                   const std::function<bool()>& stop = {});
    // A request given up for `card` is still noted.
    bool given_up_for(std::string_view card) const;
    // The terminal's unanswered request (one per terminal for the program's run).
    static UnansweredRequest& unanswered(std::uint16_t terminal);

    const RequestRecord& answer() const { return answer_; }

    // "21" + the terminal number in three digits + 17 blanks.
    static std::array<char, 22> key_of(std::uint16_t terminal);

  private:
    bool read(RequestRecord& record) const;
    bool still_waiting(const RequestRecord& record) const;
    bool answered(const RequestRecord& record) const;
    // The record holds `request` itself, still waiting, or the answer to it that no post took
    // (the credit program keeps the request's bytes from 97 on in its answer).
    static bool holds_request(const RequestRecord& record, const RequestRecord& request);
    static bool answers_request(const RequestRecord& record, const RequestRecord& request);
    // Polls until the answer comes, the reads are done or `deadline` (of the host's clock) passed.
    Result poll(const std::function<void(int)>& progress, std::int64_t deadline, const std::function<bool()>& stop);
    // What is left after a post: a request still out is noted as unanswered.
    Result note(Result r);
    std::int64_t now() const;
    void clear_answer();

    CardHost& host_;
    RequestRecord written_{};  // the request as last written
    bool waiting_ = false;     // it was written and no answer has been taken yet
    RequestRecord answer_{};
    std::string card_;
};

// The answer's fields (record offsets).
namespace card_answer {
// Byte 25 'A' or 'a'.
bool approved(const RequestRecord& r);
// Bytes 25-49 up to a NUL: the text shown for a refusal.
std::string refusal_text(const RequestRecord& r);
// The text at byte 25 up to a NUL (at most to byte 89): shown after a gift card's approval.
std::string message_text(const RequestRecord& r);
// The first 6 characters of the text at byte 57 (up to a NUL).
std::string approval_code(const RequestRecord& r);
// The 100 characters at bytes 90-189 (NULs kept as they are).
std::string answer_text(const RequestRecord& r);
}  // namespace card_answer

}  // namespace pos::shell
