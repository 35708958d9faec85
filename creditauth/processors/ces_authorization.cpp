/*
 * Runs one authorization with the CES host as a sequence of steps: wait for the host's ENQ, build
 * and send the request, await the reply, read it, compare its check byte, acknowledge it and end
 * or keep the call. Do runs the step held in step_, and a step either names its successor or sets
 * the final result. The counters, the framed request and the response live in the exchange object,
 * so resending and asking again work on the same state. A result of 1 keeps the line for another
 * request, 0 ends normally and -1 comes with a message.
 */
#include "creditauth/processors/ces_authorization.h"

#include "creditauth/exchange/auth_queues.h"
#include "creditauth/exchange/credit_record.h"
#include "creditauth/exchange/exchange_journal.h"
#include "creditauth/exchange/line_waits.h"
#include "common/hostline/link_line.h"
#include "common/hostline/lrc.h"
#include "creditauth/processors/ces_message.h"
#include "creditauth/processors/exchange_steps.h"
#include "common/cardsettings/credit_auth_config.h"
#include "platform/clock.h"

namespace pos::cr {

namespace {

constexpr int kMaxAcknowledgements = 4;  // the request goes out at most four times
// The fourth bad check byte ends the call, so the host is asked to repeat its answer at most three
// times.
constexpr int kMaxCheckBytes = 4;

// A smooth exchange passes through these in order, leaving out kSendNak, which leads back to
// kAwaitReply.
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

// One exchange of the CES host.
class CesExchange : public ExchangeSteps<Step> {
  public:
    CesExchange(LinkContext& ctx, CAuthRequest& request, std::string& message)
        : ExchangeSteps(ctx, request, message, Step::kWaitEnq) {}

    int Run() { return RunSteps(); }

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
            case Step::kFinalEnq:
                return FinalEnq(result);
        }
        // Each step returns from the switch; this is reached only if step_ holds none of the
        // listed values.
        return Fail(result, "Authorization Error");
    }

    bool WaitFirstEnq(int& result) {
        Post("Waiting ENQ");
        std::uint8_t last = 0;
        // This host may open with NAK as well as ENQ, and either one lets the request go out.
        if (WaitEnq(line_, last, EnqWait::kEnqOrNak)) return Next(Step::kBuild);
        if (line_.StopRequested()) return false;
        // The carrier is tested before Close, because Close writes an EOT and that needs a line.
        if (!line_.IsCarrierDetected()) return Fail(result, "Line Disconnected Waiting ENQ");
        return Close(result, last == kEot ? "Host Disconnect" : "ENQ Wait Timeout");
    }

    bool Build(int& result) {
        std::string reason;
        // framed_ is built once; a resend goes back to kSend and so sends the same bytes.
        if (!FormatCesRequest(ctx_.config.ces, request_->record(), card_type_, framed_, reason)) {
            return Close(result, "Format Auth Msg Error");
        }
        Post("Snd Auth Request");
        return Next(Step::kSend);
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
                // Starts the text afresh with the STX just read, which also drops an earlier
                // answer that had a bad check byte. WaitAuthRspMsg appends the rest.
                response_.assign(1, static_cast<char>(kStx));
                return Next(Step::kReadResponse);
            case kAck:
                acknowledged_ = true;
                // The step stays the same, so the wait begins again, now for the STX.
                return false;
            case kEnq:
            case kNak:
                // Only ENQ and NAK are counted, not ACK. After the first sending, three of them
                // cause a resend and the fourth ends the exchange.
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

    // Shared by the text and the check byte: either one missing means the answer is incomplete,
    // and nothing of it is stored.
    bool ResponseLost(int& result) {
        if (line_.StopRequested()) return false;
        if (!line_.IsCarrierDetected()) return Fail(result, "Host Disconnect");
        return Close(result, "Auth Resp Timeout");
    }

    bool CheckByte(int& result) {
        std::uint8_t lrc = 0;
        if (!ReadCheckByte(line_, lrc)) return ResponseLost(result);
        // The check is computed over response_ as collected, STX through ETX, so that string must
        // not be changed before this point.
        if (lrc != ComputeLrc(response_)) {
            if (++bad_checks_ >= kMaxCheckBytes) return Close(result, "Bad LRC");
            return Next(Step::kSendNak);
        }
        // The answer is journalled and stored before the ACK goes out, so the host is not told of
        // an arrival that has yet to be recorded.
        JournalExchange(ctx_.queues, connection_, framed_, response_);
        StoreCesAnswer(request_->record(), request_->answer(), response_, card_type_, platform::local_now());
        Complete();
        return Next(Step::kSendAck);
    }

    bool SendNak(int& result) {
        // A write can also fail because a stop was requested, and that is not reported as a send
        // error.
        if (!Write({kNak})) return line_.StopRequested() ? false : Fail(result, "Send Error");
        Post("Re-Rcv Auth Response");
        acknowledged_ = true;
        return Next(Step::kAwaitReply);
    }

    bool SendAck(int& result) {
        if (!Write({kAck})) return Fail(result, "ACK Send Error");
        Post(std::string(status_));
        if (!ctx_.config.ces.multi_trans) {
            // The outcome does not matter: with an EOT or after 15 seconds of waiting, the call is
            // over and the answer is already stored.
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
        // The host is ready for another request but none is queued, so we end the call ourselves.
        // The empty text makes the result 0.
        if (WaitEnq(line_, last, EnqWait::kEnqOrNak)) return Close(result, "");
        // The host has ended the call itself, so no EOT is sent back.
        if (last == kEot) return End(result, 0);
        if (line_.StopRequested()) return false;
        if (!line_.IsCarrierDetected()) {
            Post("Line Disconnected");
            return End(result, 0);
        }
        Post("Timed Out waiting final ENQ");
        // A missing final ENQ is no failure, since the answer was stored and acknowledged earlier.
        return Close(result, "");
    }

    // Ends the call from our side with EOT: -1 when `failure` says why, else 0.
    bool Close(int& result, std::string failure) {
        message_ = std::move(failure);
        if (Write({kEot})) Post("Sending EOT");
        // Tests message_ because failure has been moved from. The result does not depend on
        // whether the EOT could be written.
        return End(result, message_.empty() ? 0 : -1);
    }

    // The status line last posted is posted again once the answer is acknowledged.
    void Post(const std::string& text) override {
        status_ = text;
        ExchangeSteps::Post(text);
    }

    std::string status_;
    bool acknowledged_ = false;  // an ACK came, or the answer is being asked for again: STX is awaited
    // Counts the host's calls to send again, ENQ or NAK, over the whole exchange.
    int acknowledgements_ = 0;
    int bad_checks_ = 0;
};

}  // namespace

// Each request gets a new exchange object, so counters and flags start from zero even when the
// line was kept.
int CCesAuthorization::Authorize(CAuthRequest& request, std::string& message) {
    message.clear();
    return CesExchange(ctx_, request, message).Run();
}

// An empty string means the request may be sent. Any amount that CesAmountCents does not class as
// a sale, with the configured maximum taken into account, gives its refusal text before the host
// is involved.
std::string CCesAuthorization::RefusedUnsent(const std::uint8_t* record) const {
    std::int64_t cents = 0;
    const CesAmount amount =
        CesAmountCents(field_text(record, rec::kAmount, rec::kAmountWidth), ctx_.config.ces.maximum_cents, cents);
    return amount == CesAmount::kSale ? std::string() : CesAmountRefusal(amount);
}

int CCesAuthorization::FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg,
                                            std::string& message) {
    std::string card_type;
    // The card type is looked up here because no exchange is running that already holds it.
    ctx_.queues.GetCardType(record, card_type);
    return FormatCesRequest(ctx_.config.ces, record, card_type, request_msg, message);
}

}  // namespace pos::cr
