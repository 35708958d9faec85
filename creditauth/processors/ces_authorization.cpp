#include "creditauth/processors/ces_authorization.h"

#include "creditauth/exchange/auth_queues.h"
#include "creditauth/exchange/exchange_journal.h"
#include "creditauth/exchange/line_waits.h"
#include "creditauth/exchange/link_line.h"
#include "creditauth/exchange/lrc.h"
#include "creditauth/processors/ces_message.h"
#include "creditauth/settings/credit_auth_config.h"
#include "platform/clock.h"

namespace pos::cr {

namespace {

constexpr int kMaxAcknowledgements = 4;  // the request goes out at most four times
constexpr int kMaxCheckBytes = 4;

enum class Step {
    kWaitEnq,
    kBuild,
    kSend,
    kAwaitReply,
    kReadResponse,
    kCheckByte,
    kSendNak,
    kSendAck,
    kFinalEnq
};

// One exchange. Once the answer is stored the request belongs to the main thread: from then on
// only the locals taken at the start (connection, card type) are used.
class CesExchange {
  public:
    CesExchange(LinkContext& ctx, CAuthRequest& request, std::string& message)
        : ctx_(ctx), line_(ctx.line), request_(&request), connection_(request.connection), message_(message) {
        ctx_.queues.GetCardType(request.record(), card_type_);
    }

    int Run() {
        for (;;) {
            if (line_.StopRequested()) {
                message_ = "Credit Auth Exiting";
                Post(message_);
                return -1;
            }
            if (int result = 0; Do(result)) return result;
        }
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
            case Step::kFinalEnq:
                return FinalEnq(result);
        }
        return Fail(result, "Authorization Error");
    }

    bool WaitFirstEnq(int& result) {
        Post("Waiting ENQ");
        std::uint8_t last = 0;
        if (WaitEnq(line_, last, EnqWait::kEnqOrNak)) return Next(Step::kBuild);
        if (line_.StopRequested()) return false;
        if (!line_.IsCarrierDetected()) return Fail(result, "Line Disconnected Waiting ENQ");
        return Close(result, last == kEot ? "Host Disconnect" : "ENQ Wait Timeout");
    }

    bool Build(int& result) {
        std::string reason;
        if (!FormatCesRequest(ctx_.config.ces, request_->record(), card_type_, framed_, reason)) {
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
            if (!line_.IsCarrierDetected()) {
                return Fail(result,
                            std::string("Line Disconnect Waiting ") + (acknowledged_ ? "STX" : "ACK"));
            }
            return Close(result, "Auth Rsp Timeout");
        }
        switch (b) {
            case kStx:
                response_.assign(1, static_cast<char>(kStx));
                return Next(Step::kReadResponse);
            case kAck:
                acknowledged_ = true;
                return false;
            case kEnq:
            case kNak:
                if (++acknowledgements_ >= kMaxAcknowledgements) return Fail(result, "Excessive Retries");
                Post("Resend Auth Request");
                return Next(Step::kSend);
            default:  // EOT
                return Fail(result, "Host Disconnect");
        }
    }

    bool ReadResponse(int& result) {
        std::uint8_t last = 0;
        if (WaitAuthRspMsg(line_, response_, last)) return Next(Step::kCheckByte);
        return ResponseLost(result);
    }

    bool ResponseLost(int& result) {
        if (line_.StopRequested()) return false;
        if (!line_.IsCarrierDetected()) return Fail(result, "Host Disconnect");
        return Close(result, "Auth Resp Timeout");
    }

    bool CheckByte(int& result) {
        std::uint8_t lrc = 0;
        if (!ReadCheckByte(line_, lrc)) return ResponseLost(result);
        if (lrc != ComputeLrc(response_)) {
            if (++bad_checks_ >= kMaxCheckBytes) return Close(result, "Bad LRC");
            return Next(Step::kSendNak);
        }
        JournalExchange(ctx_.queues, connection_, framed_, response_);
        StoreCesAnswer(request_->record(), request_->answer(), response_, card_type_, platform::local_now());
        ctx_.queues.MoveToCompleted(request_);
        request_ = nullptr;
        return Next(Step::kSendAck);
    }

    bool SendNak(int& result) {
        if (!Write(kNak)) return line_.StopRequested() ? false : Fail(result, "Send Error");
        Post("Re-Rcv Auth Response");
        acknowledged_ = true;
        return Next(Step::kAwaitReply);
    }

    bool SendAck(int& result) {
        if (!Write(kAck)) return Fail(result, "ACK Send Error");
        Post(std::string(status_));
        if (!ctx_.config.ces.multi_trans) {
            WaitEot(line_);
            Post("Hanging Up");
            return End(result, 0);
        }
        // The next request of the same host group goes out on this call.
        if (ctx_.queues.CountAuthRequests(card_type_) > 0) return End(result, 1);
        return Next(Step::kFinalEnq);
    }

    bool FinalEnq(int& result) {
        std::uint8_t last = 0;
        if (WaitEnq(line_, last, EnqWait::kEnqOrNak)) return Close(result, "");
        if (last == kEot) return End(result, 0);
        if (line_.StopRequested()) return false;
        if (!line_.IsCarrierDetected()) {
            Post("Line Disconnected");
            return End(result, 0);
        }
        Post("Timed Out waiting final ENQ");
        return Close(result, "");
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
    // Ends the call from our side with EOT: -1 when `failure` says why, else 0.
    bool Close(int& result, std::string failure) {
        message_ = std::move(failure);
        if (Write(kEot)) Post("Sending EOT");
        return End(result, message_.empty() ? 0 : -1);
    }

    bool Write(std::uint8_t byte) { return line_.WriteBuffer(&byte, 1); }
    void Post(const std::string& text) {
        status_ = text;
        ctx_.queues.AddDisplayMsg(connection_, text);
    }

    LinkContext& ctx_;
    LinkLine& line_;
    CAuthRequest* request_;  // null once it was moved to the completed queue
    Connection* const connection_;
    std::string& message_;
    std::string card_type_;
    Step step_ = Step::kWaitEnq;
    std::string framed_;         // the request as sent
    std::string response_;       // STX through ETX
    std::string status_;         // the status line last posted
    bool acknowledged_ = false;  // an ACK came, or the answer is being asked for again: STX is awaited
    int acknowledgements_ = 0;
    int bad_checks_ = 0;
};

}  // namespace

int CCesAuthorization::Authorize(CAuthRequest& request, std::string& message) {
    message.clear();
    return CesExchange(ctx_, request, message).Run();
}

int CCesAuthorization::FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg,
                                            std::string& message) {
    std::string card_type;
    ctx_.queues.GetCardType(record, card_type);
    return FormatCesRequest(ctx_.config.ces, record, card_type, request_msg, message);
}

}  // namespace pos::cr
