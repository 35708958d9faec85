// Putting a deposit file on the line: every non-empty line of the file goes out as one framed
// message (STX, the line, ETX or ETB, the check byte) in a line-by-line exchange with the
// processor's deposit host, over the modem the posting thread has dialled. The host asks for each
// message with ENQ, acknowledges it (or answers it with a framed response that is acknowledged in
// turn) and ends the call with EOT. The exchange state survives from one message to the next for
// the whole run and starts at the wait for ENQ; the processors differ in a few rules (the
// DepositHost the exchange is made for).
//
// Time is the line's whole seconds (cr::LinkLine::NowSeconds), so that a test's line lets 20 s
// of silence pass at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace pos::cr {
class LinkLine;
}

namespace pos::batch {

inline constexpr std::uint8_t kBel = 0x07;  // the host's second acknowledgement (alternates with ACK)
inline constexpr std::uint8_t kDle = 0x10;  // before the EOT that ends the call
inline constexpr std::uint8_t kEtb = 0x17;  // ends a block that is not the batch's last

// STX, the line, `end` (ETX or ETB) and the check byte over the bytes after STX through `end`.
std::string FrameDepositLine(std::string_view line, std::uint8_t end);

enum class DepositHost { kCes, kNdc, kVisaNet, kPaymentech, kNova };

// What the posting run hears of the message that closes the batch (the trailer, or the last block
// of a host whose one answer ends the call). From its first byte on the line the host may take the
// batch, and until its answer is read the run cannot know whether it did: the run marks the batch
// as sent and unanswered before that message goes, and records the host's word before the host
// hears that its answer came.
class ClosingMessageWatch {
  public:
    virtual ~ClosingMessageWatch() = default;
    // Called once, right before the closing message is first written: false keeps it off the line
    // (the exchange fails with "Archive Write Error").
    virtual bool BeforeClosingMessage() = 0;
    // The closing message's answer was read with a good check byte and is about to be
    // acknowledged; `accepted`: the poster's test reads it as the host taking the batch (false
    // when the poster gave no test).
    virtual void ClosingMessageAnswered(bool accepted) = 0;
    // The closing message was handed to the line (each time it goes); nothing by default.
    virtual void ClosingMessageWritten() {}
};

class DepositExchange {
  public:
    // Outcomes of Send for CES, NDC and VisaNet.
    static constexpr int kMessageDone = 2;  // ready for the next message
    static constexpr int kFinished = 12;    // the exchange is over and the line released
    static constexpr int kError = 13;       // `error` says why
    // Outcomes of Send for Paymentech.
    static constexpr int kPmtAcknowledged = 2;    // the record was acknowledged, nothing follows
    static constexpr int kPmtHeaderAnswer = 3;    // an answer that is not the trailer's (the first one
                                                  // is the header's), stored and acknowledged
    static constexpr int kPmtHostEnded = 4;       // EOT in place of ENQ after the first message
    static constexpr int kPmtTrailerAnswer = 14;  // the trailer's answer; EOT awaited, DLE EOT sent
    static constexpr int kPmtError = 15;          // EOT before any message, or any error
    // Outcomes of Send for NOVA.
    static constexpr int kNovaAcknowledged = 2;  // the block was taken with ACK or BEL
    static constexpr int kNovaAnswered = 10;     // the answer taken and acknowledged, EOT awaited
    static constexpr int kNovaError = 11;        // `error` says why; an answer already taken stays

    DepositExchange(cr::LinkLine& line, DepositHost host);

    // Whether the message just answered closes the batch: after acknowledging its answer the
    // exchange waits for EOT and sends DLE EOT (the CES trailer test, the NDC final-record test,
    // the Paymentech trailer test). Unset: no message does. VisaNet needs none: the one answer it
    // gets always ends the exchange.
    void set_final_message_test(std::function<bool(std::string_view framed_message)> test);

    // Told of the closing message (none when null).
    void set_closing_watch(ClosingMessageWatch* watch) { closing_watch_ = watch; }
    // Whether an answer to the closing message (STX through the check byte) says the host took
    // the batch, for the watch.
    void set_closing_answer_test(std::function<bool(const std::string& response)> test) {
        closing_answer_test_ = std::move(test);
    }

    // Sends one framed message, or with an empty one waits for a response. `response` receives a
    // response taken with a good check byte (STX through the check byte; empty after an error
    // outcome, except a NOVA answer whose ACK could not be written); `error` the reason of an
    // error outcome.
    int Send(std::string_view framed_message, std::string& response, std::string& error);

  private:
    struct Machine;
    int Outcome() const;

    cr::LinkLine& line_;
    DepositHost host_;
    std::function<bool(std::string_view)> final_message_;
    ClosingMessageWatch* closing_watch_ = nullptr;
    std::function<bool(const std::string&)> closing_answer_test_;
    bool closing_announced_ = false;  // the closing message may be on the line
    bool closing_answered_ = false;   // the watch has heard of the closing message's answer
    int state_ = 0;               // the exchange's state, kept between messages
    std::uint8_t last_ack_ = 0;   // ACK or BEL last received (NOVA, VisaNet), 0 at start
    int messages_sent_ = 0;       // messages written so far (Paymentech's EOT rules)
    bool answered_once_ = false;  // a response was received already (Paymentech's header answer)
    std::string last_message_;    // the message the awaited response answers
    int pmt_outcome_ = 0;         // Paymentech: what the state the call ended in stands for
};

}  // namespace pos::batch
