// CPinPad: a customer PIN pad on a serial port (1200 baud, 7 bits, even parity), spoken to in
// framed texts (pin_pad_frame.h). The document owns one, which the engine opens and uses through
// requests 6 and 7; the debit card dialog makes one of its own on the port it is given. The class
// sends the command texts its callers give and hands back the text of a reply: what a PIN block
// holds is none of its business.
//
// A failure of the port itself in a read or write comes out as the port's CSerialException; the
// document catches it where it serves the request.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/serial/serial_port_by_number.h"

namespace pos::shell {

inline constexpr char kPinPadOnLine[] = "----ON LINE-----";
inline constexpr char kPinPadOffLine[] = "----OFF LINE----";
inline constexpr char kPinPadErrorPort[] = "ERROR PORT";
inline constexpr char kPinPadErrorEot[] = "ERROR EOT";
inline constexpr char kPinPadErrorTxd[] = "ERROR TXD";

class CPinPad {
  public:
    static constexpr std::size_t kMostSent = 40;
    static constexpr std::size_t kMostShown = 16;
    static constexpr std::uint32_t kReadBytes = 46;
    static constexpr int kReplyTries = 3;
    static constexpr int kByteWrites = 1000;

    // A closed pad, off line (the document's).
    CPinPad();
    // Opens the port and, when that works, goes on line (the debit dialog's).
    explicit CPinPad(int port_number);
    virtual ~CPinPad();
    CPinPad(const CPinPad&) = delete;
    CPinPad& operator=(const CPinPad&) = delete;

    // 1 when the port is open (an online pad keeps its first port).
    int Open(int port_number);
    int IsOnline() const { return online_; }
    int port_number() const { return port_number_; }
    // 1 when the pad acknowledged the frame; a NAK or silence is 0, and nothing is sent again.
    int Send(std::string_view text);
    int GoOnline();
    int Reset();
    int StartPinEntry();
    void SendZ71();
    int Display(std::string_view text);
    // The reply to a PIN entry after its "81.": empty on any failure, "ERROR PORT" off line.
    std::string ReadPinReply();
    // The reply to a debit request after its "71": "ERROR EOT", "ERROR TXD", "ERROR PORT" or
    // empty on a failure.
    std::string ReadReply();

  private:
    enum class ReplyKind { kPin, kDebit };
    std::string read_reply(ReplyKind kind);
    bool write_byte(std::uint8_t b);

    serial::CSerialPort port_{serial::FailureMode::kThrow};
    int online_ = 0;
    int port_number_ = 0;
};

}  // namespace pos::shell
