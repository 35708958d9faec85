#include "batchtools/posting/deposit_exchange.h"

#include "batchtools/posting/deposit_trace.h"
#include "batchtools/posting/deposit_waits.h"
#include "common/hostline/link_line.h"
#include "common/hostline/lrc.h"
#include "common/services/trace_log.h"

namespace pos::batch {

namespace {

enum State {
    kWaitForEnq = 0,
    kSendMessage = 1,
    kMessageDone = 2,
    kWaitForAck = 3,
    kWaitForStx = 4,
    kReadResponse = 5,
    kReadLrc = 6,
    kSendAck = 7,
    kSendNak = 8,
    kSendEnq = 9,
    kSendDleEot = 10,
    kWaitForEot = 11,
    kFinished = 12,
    kFailed = 13,
};

constexpr int kResponseByteSeconds = 5;
constexpr int kEnqWaitsPerMessage = 3;
constexpr int kResendsAllowed = 2;           // CES: ENQ or NAK in place of the ACK
constexpr int kBadLrcsAllowed = 3;           // CES: counted with the resends
constexpr int kResponseFailuresAllowed = 4;  // NDC, NOVA, VisaNet: NAKs for a response that went wrong
constexpr int kAckTimeoutsAllowed = 2;       // NDC, VisaNet: ENQ sent after each; NOVA: the block again

void Trace(const std::string& text) {
    shared::write_log_line(text);
}

}  // namespace

// Where the hosts part from the CES machine.
struct DepositHostRules {
    bool resend_without_limit = false;      // ENQ or NAK while waiting for ACK
    bool enq_after_ack_timeout = false;     // a silent host is asked again before the call is given up
    bool counts_response_failures = false;  // a lost or damaged response is NAKed up to four times
    int lrc_seconds = 15;
    bool ack_bel_alternate = false;  // ACK and BEL accept a block, alternately, and nothing follows
    bool ack_ends_message = false;   // ACK accepts a record and nothing follows
    bool always_final = false;       // the one response ends the call
    const char* final_ack_trace = "";
    // NOVA's own: the carrier is looked at before anything is sent; a silent host gets the block
    // again; the host hangs up itself after its EOT; and a sync error is traced as well.
    bool carrier_checked_first = false;
    bool resend_after_ack_timeout = false;
    bool sends_dle_eot = true;
    bool traces_sync_error = false;
};

static const DepositHostRules& RulesOf(DepositHost host) {
    static const DepositHostRules kCes{.lrc_seconds = 15,
                                       .final_ack_trace = "Trailer Response ACK Sent, Waiting EOT"};
    static const DepositHostRules kNdc{.resend_without_limit = true,
                                       .enq_after_ack_timeout = true,
                                       .counts_response_failures = true,
                                       .lrc_seconds = 5,
                                       .final_ack_trace = "Final ACK Sent, Waiting EOT"};
    static const DepositHostRules kVisaNet{.resend_without_limit = true,
                                           .enq_after_ack_timeout = true,
                                           .counts_response_failures = true,
                                           .lrc_seconds = 5,
                                           .ack_bel_alternate = true,
                                           .always_final = true,
                                           .final_ack_trace = "Final ACK Sent, Waiting EOT"};
    static const DepositHostRules kPaymentech{.lrc_seconds = 15,
                                              .ack_ends_message = true,
                                              .final_ack_trace = "Trailer Response ACK Sent, waiting EOT"};
    static const DepositHostRules kNova{.resend_without_limit = true,
                                        .counts_response_failures = true,
                                        .lrc_seconds = 5,
                                        .ack_bel_alternate = true,
                                        .always_final = true,
                                        .final_ack_trace = "ACK Sent",
                                        .carrier_checked_first = true,
                                        .resend_after_ack_timeout = true,
                                        .sends_dle_eot = false,
                                        .traces_sync_error = true};
    switch (host) {
        case DepositHost::kNova:
            return kNova;
        case DepositHost::kNdc:
            return kNdc;
        case DepositHost::kVisaNet:
            return kVisaNet;
        case DepositHost::kPaymentech:
            return kPaymentech;
        case DepositHost::kCes:
            break;
    }
    return kCes;
}

// One call of the send routine: the counters that live for one message.
struct DepositExchange::Machine {
    DepositExchange& x;
    const DepositHostRules& rules;
    std::string_view message;
    std::string& response;
    std::string& error;
    int retries = 0;  // resends and bad check bytes (CES); back to 0 at every ENQ
    int enq_waits = 0;
    int ack_timeouts = 0;
    int response_failures = 0;
    bool answer_taken = false;  // the response's check byte was good

    void Fail(const char* text) {
        error = text;
        x.state_ = kFailed;
    }
    bool Write(std::string_view bytes) {
        return x.line_.WriteBuffer(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    bool WriteByte(std::uint8_t b) { return x.line_.WriteBuffer(&b, 1); }
    bool Paymentech() const { return x.host_ == DepositHost::kPaymentech; }
    // Whether the message closes the batch: the poster's final-message test, or for the hosts
    // whose one answer ends the call, the block that ends with ETX.
    bool Closing() const {
        if (x.final_message_) return x.final_message_(message);
        return rules.always_final && message.size() >= 2 &&
               static_cast<std::uint8_t>(message[message.size() - 2]) == cr::kEtx;
    }
    // Whether the answer being taken is the one to the message that ends the exchange.
    bool FinalAnswer() const {
        return rules.always_final || (x.final_message_ && x.final_message_(x.last_message_));
    }
    // The watch told before the closing message first goes out; false: it must not go.
    bool AnnounceClosingMessage() {
        if (x.closing_watch_ == nullptr || x.closing_announced_ || !Closing()) return true;
        if (!x.closing_watch_->BeforeClosingMessage()) return false;
        x.closing_announced_ = true;
        return true;
    }

    void Step();
    void OnEnqWait();
    void OnAckWait();
    void OnAcknowledgement(std::uint8_t b);
    void OnResponseFailure(const char* text);
    void OnLrc();
    void OnAckSent();
    const char* ReadFailureText() {
        return x.line_.IsCarrierDetected() ? "Rcv Response Msg Timeout" : "Line Disconnected";
    }
};

void DepositExchange::Machine::Step() {
    switch (x.state_) {
        case kWaitForEnq:
            OnEnqWait();
            return;
        case kSendMessage:
            if (!AnnounceClosingMessage()) {
                Trace("Archive Write Error");
                Fail("Archive Write Error");
                return;
            }
            if (!Write(message)) {
                Trace("Error Sending Message");
                Fail("Send Timeout");
                return;
            }
            Trace("SND MSG: |" + TraceBytes(MaskDepositDigits(message)) + "|");
            if (x.closing_announced_ && Closing()) x.closing_watch_->ClosingMessageWritten();
            ++x.messages_sent_;
            x.state_ = kWaitForAck;
            return;
        case kWaitForAck:
            OnAckWait();
            return;
        case kWaitForStx:
            if (WaitStx(x.line_)) {
                response.assign(1, static_cast<char>(cr::kStx));
                x.state_ = kReadResponse;
                return;
            }
            Trace("Error waiting STX");
            OnResponseFailure(rules.counts_response_failures ? ReadFailureText()
                                                             : "Rcv Response Msg Timeout");
            return;
        case kReadResponse: {
            std::uint8_t b = 0;
            if (!x.line_.ReceiveChar(b, kResponseByteSeconds, true)) {
                Trace("Error waiting Rsp Msg");
                OnResponseFailure(ReadFailureText());
                return;
            }
            response.push_back(static_cast<char>(b));
            if (b == cr::kEtx) x.state_ = kReadLrc;
            return;
        }
        case kReadLrc:
            OnLrc();
            return;
        case kSendAck:
            // The host's word on the batch is recorded before the host can learn that it was
            // heard: once it has the ACK, a run ended here must not post the batch again.
            if (x.closing_announced_ && !x.closing_answered_ && FinalAnswer()) {
                x.closing_answered_ = true;
                x.closing_watch_->ClosingMessageAnswered(x.closing_answer_test_ && x.closing_answer_test_(response));
            }
            if (!WriteByte(cr::kAck)) {
                Trace("Error Sending ACK");
                Fail("Send ACK Timeout");
                return;
            }
            OnAckSent();
            return;
        case kSendNak:
            if (!WriteByte(cr::kNak)) {
                Trace("Error sending NAK");
                Fail("Send NAK Timeout");
                return;
            }
            Trace("NAK Sent");
            x.state_ = kReadResponse;
            return;
        case kSendEnq:
            if (!WriteByte(cr::kEnq)) {
                Trace("Error Sending ENQ");
                Fail("Send ENQ Timeout");
                return;
            }
            Trace("ENQ Sent");
            x.state_ = kWaitForAck;
            return;
        case kWaitForEot:
            WaitEot(x.line_);  // the call ends whether or not the host says goodbye
            x.state_ = rules.sends_dle_eot ? kSendDleEot : kFinished;
            return;
        case kSendDleEot: {
            const std::uint8_t bye[] = {kDle, cr::kEot};
            x.line_.WriteBuffer(bye, sizeof bye);
            Trace("Disconnect DLE EOT Sent");
            x.state_ = kFinished;
            return;
        }
        default:
            Fail("Internal Error");
            return;
    }
}

void DepositExchange::Machine::OnEnqWait() {
    const std::uint8_t b = WaitEnq(x.line_);
    if (b == cr::kEnq || b == cr::kNak) {
        Trace("ENQ Received");
        retries = 0;
        x.state_ = kSendMessage;
    } else if (b == cr::kEot) {
        Trace("EOT Received waiting ENQ");
        if (Paymentech() && x.messages_sent_ > 0) {
            // The Paymentech host hangs up once it has what it wants: not an error.
            x.pmt_outcome_ = kPmtHostEnded;
            x.state_ = kFinished;
        } else {
            Fail("HOST Disconnect");
        }
    } else if (++enq_waits >= kEnqWaitsPerMessage) {
        Fail("ENQ Wait Timeout");
    }
}

void DepositExchange::Machine::OnAckWait() {
    const std::uint8_t b = WaitAck(x.line_);
    switch (b) {
        case cr::kStx:
            response.assign(1, static_cast<char>(cr::kStx));
            x.state_ = kReadResponse;
            return;
        case cr::kAck:
        case kBel:
            OnAcknowledgement(b);
            return;
        case cr::kDc2:
        case cr::kSyn:
            return;  // the host is busy: wait again, no retry counted
        case cr::kEnq:
        case cr::kNak:
            if (rules.resend_without_limit) {
                x.state_ = kSendMessage;
            } else if (retries < kResendsAllowed) {
                ++retries;
                x.state_ = kSendMessage;
            } else {
                Fail("Excessive Retries");
            }
            return;
        case 0:
            if (rules.enq_after_ack_timeout && ack_timeouts < kAckTimeoutsAllowed) {
                ++ack_timeouts;
                x.state_ = kSendEnq;
            } else if (rules.resend_after_ack_timeout && ack_timeouts < kAckTimeoutsAllowed) {
                ++ack_timeouts;
                x.state_ = kSendMessage;
            } else {
                Fail("ACK Timeout");
            }
            return;
        default:
            Fail("Internal Error");
            return;
    }
}

void DepositExchange::Machine::OnAcknowledgement(std::uint8_t b) {
    if (rules.ack_bel_alternate) {
        if (b == x.last_ack_) {
            const char* text =
                b == cr::kAck ? "Sync error,expected BEL rcvd ACK" : "Sync error, expected ACK rcvd BEL";
            if (rules.traces_sync_error) Trace(text);
            Fail(text);
            return;
        }
        x.last_ack_ = b;
        x.state_ = kMessageDone;
    } else if (b != cr::kAck) {
        Fail("Internal Error");
    } else if (rules.ack_ends_message) {
        x.pmt_outcome_ = kPmtAcknowledged;
        x.state_ = kMessageDone;
    } else {
        x.state_ = kWaitForStx;  // CES and NDC answer every message after acknowledging it
    }
}

void DepositExchange::Machine::OnResponseFailure(const char* text) {
    if (!rules.counts_response_failures) {
        Fail(text);
        return;
    }
    if (!x.line_.IsCarrierDetected()) {
        Fail("Line Disconnected");
    } else if (response_failures < kResponseFailuresAllowed) {
        ++response_failures;
        response.clear();
        x.state_ = kSendNak;
    } else {
        Fail(text);
    }
}

void DepositExchange::Machine::OnLrc() {
    std::uint8_t b = 0;
    if (!x.line_.ReceiveChar(b, rules.lrc_seconds, true)) {
        Trace("Error waiting LRC");
        OnResponseFailure(ReadFailureText());
        return;
    }
    response.push_back(static_cast<char>(b));
    Trace("RCV MSG: |" + TraceBytes(response) + "|");
    if (b == cr::ComputeLrc(response)) {
        Trace("Good LRC");
        answer_taken = true;
        x.state_ = kSendAck;
        return;
    }
    Trace("Bad LRC");
    if (rules.counts_response_failures) {
        OnResponseFailure("Bad Response Msg LRC");
    } else if (retries < kBadLrcsAllowed) {
        ++retries;
        response.clear();
        x.state_ = kSendNak;
    } else {
        Fail("Bad Response Msg LRC");
    }
}

void DepositExchange::Machine::OnAckSent() {
    const bool first_answer = !x.answered_once_;
    x.answered_once_ = true;
    if (FinalAnswer()) {
        Trace(rules.final_ack_trace);
        x.pmt_outcome_ = kPmtTrailerAnswer;
        x.state_ = kWaitForEot;
        return;
    }
    // Paymentech answers its header; an answer to any other record is kept for the poster to
    // judge, acknowledged the same way.
    Trace(Paymentech() && first_answer ? "Header Response ACK Sent" : "ACK Sent");
    x.pmt_outcome_ = kPmtHeaderAnswer;
    x.state_ = kMessageDone;
}

DepositExchange::DepositExchange(cr::LinkLine& line, DepositHost host) : line_(line), host_(host) {}

void DepositExchange::set_final_message_test(std::function<bool(std::string_view framed_message)> test) {
    final_message_ = std::move(test);
}

int DepositExchange::Outcome() const {
    if (host_ == DepositHost::kNova) {
        switch (state_) {
            case kMessageDone:
                return kNovaAcknowledged;
            case kFinished:
                return kNovaAnswered;
            default:
                return kNovaError;
        }
    }
    if (host_ != DepositHost::kPaymentech) return state_;
    switch (state_) {
        case kMessageDone:
        case kFinished:
            return pmt_outcome_;
        default:
            return kPmtError;
    }
}

int DepositExchange::Send(std::string_view framed_message, std::string& response, std::string& error) {
    response.clear();
    error.clear();
    if (state_ == kFinished || state_ == kFailed) return Outcome();
    const DepositHostRules& rules = RulesOf(host_);
    if (rules.carrier_checked_first && !line_.IsCarrierDetected()) {
        error = "Line Disconnected";
        state_ = kFailed;
        return Outcome();
    }
    if (framed_message.empty()) {
        state_ = kWaitForStx;
    } else {
        last_message_.assign(framed_message);
        state_ = kWaitForEnq;
    }
    Machine m{*this, rules, framed_message, response, error};
    do {
        m.Step();
    } while (state_ != kMessageDone && state_ != kFinished && state_ != kFailed);
    // Only an answer taken with a good check byte leaves here: a poster must never judge a
    // damaged or half-read one. NOVA's poster tells a taken answer whose ACK failed from none.
    if (state_ == kFailed && !(host_ == DepositHost::kNova && m.answer_taken)) response.clear();
    return Outcome();
}

}  // namespace pos::batch
