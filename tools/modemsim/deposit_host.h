// The deposit hosts on the far side of one call. The host asks for each message of the batch
// with ENQ and takes it framed STX, the line, ETB or ETX, and the check byte over the bytes after
// STX through ETB or ETX (a wrong one is NAKed, and the message comes again).
//
//   VisaNet, NOVA  every block (ETB) is acknowledged with ACK and BEL in turn, the first with
//               ACK; the trailer (ETX) gets the answer in place of its acknowledgement (VisaNet:
//               or after it when the scenario says so).
//   Paymentech  every record is acknowledged with ACK but the header (the first message) and
//               the trailer (17 characters, type "55" at 16-17), which get an answer in place of
//               the ACK. An accepted header's answer, once acknowledged, is followed by the next
//               ENQ; a refused one by EOT. With no header answer the header is acknowledged like a
//               record and EOT comes instead of the next ENQ.
//   CES         every message is acknowledged with ACK and then answered; the next ENQ follows
//               the terminal's ACK of an accepting answer.
//   NDC         every line is answered (no ACK); the next ENQ follows the terminal's ACK of an
//               accepting answer.
// The answers: deposit_answers.h, ces_ndc_nova_deposit_answers.h.
//
// Once the terminal acknowledged the answer that ends the batch (the trailer's; NDC: the final
// block's) or refuses one of its messages, the host sends EOT, and the terminal ends the call with
// DLE EOT (or hangs up). The terminal's NAK brings an answer again.
//
// The scenario's NAKs, keep-alives (DC2 or SYN before the acknowledgement or the answer), an
// EOT for the request, a repeated acknowledgement, a refusal and a carrier drop fall on message
// `fault_message` only; its wrong check bytes on every answer. Every frame received is kept in
// the call's record, refused ones too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/modemsim/sim_host.h"

namespace pos::modemsim {

class DepositHost : public SimHost {
  public:
    DepositHost(HostKind kind, const HostScenario& scenario, CallRecord& record)
        : SimHost(scenario, record), kind_(kind) {}

    void connected(std::int64_t now_ms) override;
    void input(std::string_view bytes, std::int64_t now_ms) override;
    void tick(std::int64_t now_ms) override;

  private:
    enum class State { kGreeting, kAwaitMessage, kPreparing, kAwaitAnswerAck, kSilent, kClosed };
    // What the host does once it has prepared (after the keep-alives).
    enum class Reply { kAcknowledge, kAnswer };

    void message_complete(std::int64_t now_ms);
    void reply(Reply r);
    void acknowledge();
    void ask_for_next();
    void send_answer();
    void answer_acknowledged();
    std::string prepared_answer();
    bool at_fault() const { return message_ == s_.fault_message; }
    // VisaNet and NOVA: blocks acknowledged with ACK and BEL in turn.
    bool alternates() const { return kind_ == HostKind::kVisaNetDeposit || kind_ == HostKind::kNovaDeposit; }
    // The scenario's refusal falls on this message.
    bool refusing() const { return at_fault() && !s_.refuse_code.empty(); }

    HostKind kind_;
    State state_ = State::kGreeting;
    std::string frame_;  // the message being received, from its STX
    bool awaiting_lrc_ = false;
    int message_ = 0;  // the batch's message the host asked for last (1: the first)
    char last_ack_ = 0;
    std::string header_;  // the first message's text (Paymentech: header 1)
    bool final_ = false;  // the answer awaiting its ACK ends the batch
    bool header_accepted_ = false;
    bool refused_ = false;  // the answer awaiting its ACK refuses the message (CES, NDC)
    std::string answer_;
    int bad_lrcs_left_ = 0;
    std::int64_t enq_at_ = 0;
    Reply pending_ = Reply::kAcknowledge;
    KeepAlives keepalives_;
};

// The check byte of a deposit frame: the low seven bits of every byte after the first STX
// through the first ETB or ETX, XORed.
std::uint8_t deposit_frame_lrc(std::string_view frame);

}  // namespace pos::modemsim
