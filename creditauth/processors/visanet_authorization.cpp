#include "creditauth/processors/visanet_authorization.h"

#include "creditauth/exchange/auth_queues.h"
#include "creditauth/exchange/exchange_journal.h"
#include "creditauth/exchange/line_waits.h"
#include "common/hostline/link_line.h"
#include "common/hostline/lrc.h"
#include "creditauth/processors/exchange_steps.h"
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

// One exchange of the VisaNet host.
class VisaNetExchange : public ExchangeSteps<Step> {
  public:
    VisaNetExchange(LinkContext& ctx, CVisaNetAuthorization& link, CAuthRequest& request,
                    std::string& message)
        : ExchangeSteps(ctx, request, message, Step::kWaitEnq), link_(link) {}

    int Run() { return WithReason(RunSteps()); }

  private:
    bool Do(int& result) override {
        switch (step_) {
            case Step::kWaitEnq:
                return WaitFirstEnq(result);
            case Step::kBuild:
                return Build(result);
            case Step::kSend:
                return SendRequest(result, Step::kAwaitReply);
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
        Complete();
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

    // Ends the call from our side with DLE EOT.
    bool Close(int& result, std::string failure) {
        message_ = std::move(failure);
        if (!Write({kDle, kEot})) return End(result, -1);
        return End(result, message_.empty() ? 0 : -1);
    }

    CVisaNetAuthorization& link_;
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
