// The frame a link's exchange runs in: one step at a time, the worker's stop looked at before
// each, until a step ends the exchange with its result (and, for a failure, the message saying
// why). Once a link has moved its request to the completed queue the request belongs to the main
// thread, which may write it back and free it at once: an exchange keeps what it needs later (the
// connection, the card type) from its start and drops its pointer with the move.
#pragma once

#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

#include "creditauth/exchange/auth_queues.h"
#include "creditauth/exchange/exchange_journal.h"
#include "common/hostline/link_line.h"
#include "common/hostline/lrc.h"
#include "platform/clock.h"
#include "creditauth/processors/processor_link.h"

namespace pos::cr {

template <typename Step>
class ExchangeSteps {
  public:
    ExchangeSteps(LinkContext& ctx, CAuthRequest& request, std::string& message, Step first)
        : ctx_(ctx),
          line_(ctx.line),
          request_(&request),
          connection_(request.connection),
          message_(message),
          step_(first) {
        ctx_.queues.GetCardType(request.record(), card_type_);
    }
    virtual ~ExchangeSteps() = default;
    ExchangeSteps(const ExchangeSteps&) = delete;
    ExchangeSteps& operator=(const ExchangeSteps&) = delete;

  protected:
    // One step; true with the exchange's result when it ended.
    virtual bool Do(int& result) = 0;

    // The steps until one ends the exchange; a stop asked before a step ends it with "Credit Auth
    // Exiting", and a failure that gave no reason says "Authorization Error".
    int RunSteps() {
        int result = -1;
        for (;;) {
            if (line_.StopRequested()) {
                message_ = "Credit Auth Exiting";
                Post(message_);
                result = -1;
                break;
            }
            if (Do(result)) break;
        }
        return result;
    }
    int WithReason(int result) {
        if (result == -1 && message_.empty()) message_ = "Authorization Error";
        return result;
    }

    // The framed request in one write; then the host's reply is awaited at `await`.
    bool SendRequest(int& result, Step await) {
        // Noted before the write: a program that ends while the bytes go out has them on disk
        // already, and a write that fails may still have reached the host in part. A stop asked
        // for meanwhile sends nothing: the next step's look at it ends the exchange.
        if (line_.StopRequested()) return false;
        NoteSent();
        if (!line_.WriteBuffer(reinterpret_cast<const std::uint8_t*>(framed_.data()), framed_.size())) {
            return line_.StopRequested() ? false : Fail(result, "Send Error");
        }
        Post("Rcv Auth Response");
        return Next(await);
    }

    // The request goes to the host: should no answer come, the host may hold it all the same,
    // so its journal records go with the request (the worker journals them when it gives up).
    void NoteSent() {
        if (!request_) return;
        std::vector<std::array<std::uint8_t, kJournalBodySize>> bodies;
        for (const ExchangeJournalRecord& r : SentRecords(platform::local_now())) {
            bodies.push_back(JournalBody(r));
        }
        ctx_.queues.NoteRequestSent(*request_, framed_, std::move(bodies));
    }
    // The journal records of the request as sent, as the link journals them with its answer.
    virtual std::vector<ExchangeJournalRecord> SentRecords(const std::tm& now) const {
        return MakeJournalRecords(MessageText(framed_), kJournalSent, now);
    }

    // The answer was stored in the working copy: the request goes back to its terminal.
    void Complete() {
        ctx_.queues.MoveToCompleted(request_);
        request_ = nullptr;
    }

    bool Next(Step s) {
        step_ = s;
        return false;
    }
    bool End(int& result, int value) {
        result = value;
        return true;
    }
    bool Fail(int& result, std::string text) {
        message_ = std::move(text);
        return End(result, -1);
    }
    bool Write(std::initializer_list<std::uint8_t> bytes) {
        return line_.WriteBuffer(bytes.begin(), bytes.size());
    }
    // A status line on the request's connection.
    virtual void Post(const std::string& text) { ctx_.queues.AddDisplayMsg(connection_, text); }

    LinkContext& ctx_;
    LinkLine& line_;
    CAuthRequest* request_;  // null once it was moved to the completed queue
    Connection* const connection_;
    std::string& message_;
    std::string card_type_;  // the request's, looked up at the start (empty when none)
    Step step_;
    std::string framed_;    // the request as sent
    std::string response_;  // from STX through ETX
};

}  // namespace pos::cr
