#include "creditauth/processors/common_exchange.h"

#include "creditauth/exchange/auth_queues.h"
#include "creditauth/exchange/exchange_journal.h"
#include "creditauth/exchange/line_waits.h"
#include "common/hostline/link_line.h"
#include "common/hostline/lrc.h"
#include "creditauth/processors/exchange_steps.h"

namespace pos::cr {

namespace {

constexpr int kCommonMaxSends = 3;     // the request goes out at most three times
constexpr int kCommonMaxReceives = 3;  // at most three answers read or checked in vain
constexpr int kSecondMessageSeconds = 15;

// After an acknowledged answer, a host that may follow it with another message: true when STX
// came (`eot` false) or EOT came (`eot` true) within 15 s, other bytes skipped.
bool WaitEotOrStx(LinkLine& line, bool& eot) {
    const std::int64_t start = line.NowSeconds();
    while (line.NowSeconds() - start <= kSecondMessageSeconds) {
        std::uint8_t b = 0;
        if (!line.ReceiveChar(b, kSecondMessageSeconds, true)) return false;
        if (b == kStx || b == kEot) {
            eot = b == kEot;
            return true;
        }
    }
    return false;
}

}  // namespace

// Named outside the anonymous namespace: the link's nested exchange derives from a frame of it.
enum class CommonStep { kWaitEnq, kBuild, kSend, kWaitStx, kReadResponse, kCheckByte, kSendNak, kSendAck };

class CommonExchangeLink::Exchange : public ExchangeSteps<CommonStep> {
  public:
    Exchange(CommonExchangeLink& link, CAuthRequest& request, std::string& message)
        : ExchangeSteps(link.ctx_, request, message, CommonStep::kWaitEnq),
          link_(link),
          rules_(link.rules_) {}

    int Run() {
        const int result = RunSteps();
        // A host that may send a further answer leaves the request with us until here.
        if (answered_) Complete();
        return WithReason(result);
    }

  private:
    using Step = CommonStep;

    bool Do(int& result) override {
        switch (step_) {
            case Step::kWaitEnq:
                return WaitForEnq(result);
            case Step::kBuild:
                return Build(result);
            case Step::kSend:
                return SendRequest(result, Step::kWaitStx);
            case Step::kWaitStx:
                return WaitForStx(result);
            case Step::kReadResponse:
                return ReadResponse(result);
            case Step::kCheckByte:
                return CheckByte(result);
            case Step::kSendNak:
                return SendNak(result);
            case Step::kSendAck:
                return SendAck(result);
        }
        return Fail(result, "");
    }

    bool WaitForEnq(int& result) {
        Post("Waiting ENQ");
        std::uint8_t last = 0;
        if (WaitEnq(line_, last)) return Next(Step::kBuild);
        if (line_.StopRequested()) return false;
        if (!line_.IsCarrierDetected()) return Fail(result, "Line Disconnected");
        return Fail(result, last == kEot ? "Host Disconnect" : "ENQ Wait Timeout");
    }

    bool Build(int& result) {
        std::string reason;
        if (!link_.FormatAuthRequestMsg(request_->record(), framed_, reason)) {
            return Fail(result, rules_.keep_format_reason ? reason : "Format Auth Msg Error");
        }
        Post(rules_.send_status);
        return Next(Step::kSend);
    }

    bool WaitForStx(int& result) {
        std::uint8_t last = 0;
        if (WaitStx(line_, last, rules_.stx_wait_seconds)) return BeginResponse();
        if (line_.StopRequested()) return false;
        if (!line_.IsCarrierDetected()) return Fail(result, "Line Disconnected");
        if (last == kEot) return Fail(result, "Host Disconnect");
        if (++sends_ >= kCommonMaxSends) return Fail(result, "Auth Resp Timeout");
        Post("Re-snd Auth Request");
        return Next(Step::kSend);
    }

    bool BeginResponse() {
        response_.assign(1, static_cast<char>(kStx));
        return Next(Step::kReadResponse);
    }

    bool ReadResponse(int& result) {
        std::uint8_t last = 0;
        if (WaitAuthRspMsg(line_, response_, last, rules_.accept_rs)) return Next(Step::kCheckByte);
        if (line_.StopRequested()) return false;
        if (!line_.IsCarrierDetected()) return Fail(result, "Line Disconnected");
        return Unreadable(result, "Auth Resp Timeout");
    }

    bool CheckByte(int& result) {
        std::uint8_t lrc = 0;
        const bool got = ReadCheckByte(line_, lrc);
        if (got && lrc == ComputeLrc(response_)) {
            TakeAnswer();
            return Next(Step::kSendAck);
        }
        if (line_.StopRequested()) return false;
        if (!got && !line_.IsCarrierDetected()) return Fail(result, "Line Disconnected");
        return Unreadable(result, "Bad LRC");
    }

    // A response that could not be taken: asked for again (NAK), or `failure` at the third.
    bool Unreadable(int& result, const char* failure) {
        if (++receives_ >= kCommonMaxReceives) return Fail(result, failure);
        return Next(Step::kSendNak);
    }

    std::vector<ExchangeJournalRecord> SentRecords(const std::tm& now) const override {
        std::string journaled_request = framed_, journaled_response;
        link_.JournaledTexts(journaled_request, journaled_response);
        return MakeJournalRecords(MessageText(journaled_request), kJournalSent, now,
                                  {.rs_as_tilde = rules_.accept_rs});
    }

    void TakeAnswer() {
        std::string journaled_request = framed_, journaled_response = response_;
        link_.JournaledTexts(journaled_request, journaled_response);
        JournalExchange(ctx_.queues, connection_, journaled_request, journaled_response,
                        {.rs_as_tilde = rules_.accept_rs});
        link_.StoreHostAnswer(request_->record(), request_->answer(), response_, card_type_);
        answered_ = true;
        // Most hosts are done with the request once it is acknowledged: it goes back to its
        // terminal at once.
        if (!rules_.may_send_second_message) {
            Complete();
            answered_ = false;
        }
    }

    bool SendNak(int& result) {
        if (!Write({kNak})) return line_.StopRequested() ? false : Fail(result, "Send Error");
        Post("Re-Rcv Auth Response");
        return Next(Step::kWaitStx);
    }

    bool SendAck(int& result) {
        // The answer stands though the host never hears that it arrived.
        if (!Write({kAck})) return End(result, 0);
        if (link_.keep_line_) return End(result, 1);
        Post("Waiting EOT");
        if (rules_.may_send_second_message) return AfterAckMessage(result);
        WaitEot(line_);
        Post("Hanging Up");
        return End(result, 0);
    }

    bool AfterAckMessage(int& result) {
        bool eot = false;
        if (WaitEotOrStx(line_, eot) && !eot) {
            Post("Rcv Auth Response");
            return BeginResponse();
        }
        if (line_.StopRequested()) return false;
        Post("Hanging Up");
        return eot ? End(result, 0) : Fail(result, "COMM Error");
    }

    CommonExchangeLink& link_;
    const CommonExchangeRules& rules_;
    bool answered_ = false;  // an answer is stored and the request not yet moved
    int sends_ = 0;          // failed waits for the answer, each followed by a resend
    int receives_ = 0;       // responses unreadable or with a bad check byte
};

int CommonExchangeLink::Authorize(CAuthRequest& request, std::string& message) {
    message.clear();
    return Exchange(*this, request, message).Run();
}

}  // namespace pos::cr
