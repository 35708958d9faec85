#include "creditauth/processors/visanet_authorization.h"

#include <initializer_list>

#include "creditauth/exchange/auth_queues.h"
#include "creditauth/exchange/exchange_journal.h"
#include "creditauth/exchange/line_waits.h"
#include "creditauth/exchange/link_line.h"
#include "creditauth/exchange/lrc.h"
#include "creditauth/processors/visanet_enq_wait.h"
#include "creditauth/processors/visanet_message.h"
#include "platform/clock.h"

// The link's own names live in its namespace: the target's sources are compiled in batches, and
// other links have a Step and an exchange of their own.
namespace pos::cr::visanet {
namespace {

constexpr int kMaxSends = 3;     // the request goes out at most three times
constexpr int kMaxReceives = 3;  // answers read or checked in vain before we give up

enum class Step { kWaitEnq, kBuild, kSend, kAwaitReply, kReadResponse, kCheckByte, kSendNak, kSendAck };

// One exchange. Once the answer is stored the request belongs to the main thread: from then on
// only the locals taken at the start (connection, card type) are used.
class VisaNetExchange {
  public:
    VisaNetExchange(LinkContext& ctx, CVisaNetAuthorization& link, CAuthRequest& request,
                    std::string& message)
        : ctx_(ctx),
          link_(link),
          line_(ctx.line),
          request_(&request),
          connection_(request.connection),
          message_(message) {
        ctx_.queues.GetCardType(request.record(), card_type_);
    }

    int Run() {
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
        if (result == -1 && message_.empty()) message_ = "Authorization Error";
        return result;
    }

  private:
    // One step; true with the exchange's result when it ended.
    bool Do(int& result) {
        switch (step_) {
            case Step::kWaitEnq:
                return WaitFirstEnq(result);
            case Step::kBuild:
                return Build(result);
            case Step::kSend:
                return Send(result);
            case Step::kAwaitReply:
                return AwaitReply(result);
            case Step::kReadResponse:
                return ReadResponse(result);
            case Step::kCheckByte:
                return CheckByte(result);
            case Step::kSendNak:
                return SendNak(result);
            case Step::kSendAck:
                return SendAck(result);
        }
        return Fail(result, "Authorization Error");
    }

    bool WaitFirstEnq(int& result) {
        Post("Waiting ENQ");
        std::uint8_t last = 0;
        if (visanet::WaitEnq(line_, last)) return Next(Step::kBuild);
        if (line_.StopRequested()) return false;
        if (!line_.IsCarrierDetected()) return Fail(result, "Line Disconnected");
        return Close(result, last == kEot ? "Host Disconnect" : "ENQ Wait Timeout");
    }

    bool Build(int& result) {
        // The queue still holds this request: another one waiting lets the host keep the line.
        keep_line_ = ctx_.queues.GetAuthRequestCount() > 1;
        std::string reason;
        if (!link_.FormatAuthRequestMsg(request_->record(), framed_, 0, keep_line_, reason)) {
            return Close(result, "Format Auth Msg Error");
        }
        Post("Snd Auth Request");
        return Next(Step::kSend);
    }

    bool Send(int& result) {
        if (!line_.WriteBuffer(reinterpret_cast<const std::uint8_t*>(framed_.data()), framed_.size())) {
            return line_.StopRequested() ? false : Fail(result, "Send Error");
        }
        Post("Rcv Auth Response");
        return Next(Step::kAwaitReply);
    }

    bool AwaitReply(int& result) {
        std::uint8_t b = 0;
        if (!WaitReqAcknowledgement(line_, b)) {
            if (line_.StopRequested()) return false;
            if (!line_.IsCarrierDetected()) return Fail(result, "Line Disconnected");
            return SendAgain(result, "Auth Resp Timeout");
        }
        switch (b) {
            case kStx:
                response_.assign(1, static_cast<char>(kStx));
                return Next(Step::kReadResponse);
            case kAck:  // the request was taken; the answer follows
                return false;
            case kEnq:
            case kNak:
                return SendAgain(result, "Excessive Retries");
            default:  // EOT: the host gave up on the call, there is nothing left to close
                Post("Hanging Up");
                return Fail(result, "Auth Host Disconnect");
        }
    }

    // The request goes out again, or, after its third send, the call is closed with `why`.
    bool SendAgain(int& result, const char* why) {
        if (++resends_ >= kMaxSends) return Close(result, why);
        Post("Re-snd Auth Request");
        return Next(Step::kSend);
    }

    bool ReadResponse(int& result) {
        std::uint8_t last = 0;
        if (WaitAuthRspMsg(line_, response_, last)) return Next(Step::kCheckByte);
        if (line_.StopRequested()) return false;
        if (!line_.IsCarrierDetected()) return Fail(result, "Line Disconnected");
        return ReceiveAgain(result, "Auth Resp Timeout");
    }

    bool CheckByte(int& result) {
        std::uint8_t lrc = 0;
        if (!ReadCheckByte(line_, lrc)) {
            if (line_.StopRequested()) return false;
            if (!line_.IsCarrierDetected()) return Fail(result, "Line Disconnected");
            return ReceiveAgain(result, "Bad LRC");
        }
        const bool good = lrc == ComputeLrc(response_);
        response_.push_back(static_cast<char>(lrc));
        if (!good) return ReceiveAgain(result, "Bad LRC");
        Journal();
        StoreVisaNetAnswer(request_->record(), request_->answer(), response_, card_type_);
        ctx_.queues.MoveToCompleted(request_);
        request_ = nullptr;
        return Next(Step::kSendAck);
    }

    // The answer is asked for again with NAK, or, after the third failed one, the call is closed.
    bool ReceiveAgain(int& result, const char* why) {
        if (++receives_ >= kMaxReceives) return Close(result, why);
        return Next(Step::kSendNak);
    }

    bool SendNak(int& result) {
        if (!Write({kNak})) return line_.StopRequested() ? false : Fail(result, "Send Error");
        Post("Re-Rcv Auth Response");
        return Next(Step::kAwaitReply);
    }

    bool SendAck(int& result) {
        // The answer is stored: a lost ACK does not undo it.
        if (!Write({kAck})) return End(result, 0);
        if (keep_line_) return End(result, 1);
        Post("Waiting EOT");
        WaitEot(line_);
        Post("Hanging Up");
        return End(result, 0);
    }

    void Journal() {
        for (const ExchangeJournalRecord& r :
             VisaNetJournalRecords(framed_, response_, platform::local_now())) {
            const auto body = JournalBody(r);
            ctx_.queues.AddOrderQueueRecord(connection_, body.data());
        }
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
    // Ends the call from our side with DLE EOT.
    bool Close(int& result, std::string failure) {
        message_ = std::move(failure);
        if (!Write({kDle, kEot})) return End(result, -1);
        return End(result, message_.empty() ? 0 : -1);
    }

    bool Write(std::initializer_list<std::uint8_t> bytes) {
        return line_.WriteBuffer(bytes.begin(), bytes.size());
    }
    void Post(const std::string& text) { ctx_.queues.AddDisplayMsg(connection_, text); }

    LinkContext& ctx_;
    CVisaNetAuthorization& link_;
    LinkLine& line_;
    CAuthRequest* request_;  // null once it was moved to the completed queue
    Connection* const connection_;
    std::string& message_;
    std::string card_type_;
    Step step_ = Step::kWaitEnq;
    std::string framed_;    // the request as sent
    std::string response_;  // STX through ETX, then the check byte
    bool keep_line_ = false;
    int resends_ = 0;
    int receives_ = 0;
};

}  // namespace
}  // namespace pos::cr::visanet

namespace pos::cr {

int CVisaNetAuthorization::Authorize(CAuthRequest& request, std::string& message) {
    message.clear();
    return visanet::VisaNetExchange(ctx_, *this, request, message).Run();
}

int CVisaNetAuthorization::FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg,
                                                int resend_count, bool more_requests, std::string& message) {
    return visanet::FormatVisaNetRequest(ctx_.config, record, resend_count, more_requests, request_msg,
                                         message);
}

}  // namespace pos::cr
