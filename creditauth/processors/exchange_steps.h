// The frame a link's exchange runs in: one step at a time, the worker's stop looked at before
// each, until a step ends the exchange with its result (and, for a failure, the message saying
// why). Once a link has moved its request to the completed queue the request belongs to the main
// thread, which may write it back and free it at once: an exchange keeps what it needs later (the
// connection, the card type) from its start and drops its pointer with the move.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "creditauth/exchange/auth_queues.h"
#include "common/hostline/link_line.h"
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
        if (!line_.WriteBuffer(reinterpret_cast<const std::uint8_t*>(framed_.data()), framed_.size())) {
            return line_.StopRequested() ? false : Fail(result, "Send Error");
        }
        Post("Rcv Auth Response");
        return Next(await);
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
