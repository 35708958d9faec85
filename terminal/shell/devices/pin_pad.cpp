/*
 * Talks to the PIN pad over one serial port that Open sets up and the destructor closes. Commands
 * go through Send, which frames the text, writes it byte by byte and waits for a one-byte answer.
 * Replies go through read_reply, which scans each read, acknowledges a good frame and asks again
 * for a bad one. Sending and reading both depend on online_, so Open must come first.
 */
#include "terminal/shell/devices/pin_pad.h"

#include "terminal/shell/devices/pin_pad_frame.h"

namespace pos::shell {

namespace {

constexpr std::uint32_t kPadBaud = 1200;
constexpr int kDataBits = 7;
constexpr std::uint32_t kReadIntervalMs = 200;
constexpr std::uint32_t kReadPerByteMs = 6;
constexpr std::uint32_t kReadTotalMs = 1000;
constexpr char kDisplayCommand[] = "Z2";
constexpr char kDisplayMark = 0x1A;
constexpr char kPinReplyPrefix[] = "81.";
constexpr char kDebitReplyPrefix[] = "71";

}  // namespace

CPinPad::CPinPad() = default;

CPinPad::CPinPad(int port_number) {
    if (Open(port_number)) GoOnline();
}

CPinPad::~CPinPad() {
    if (!port_.IsPortOpen()) return;
    // A pad whose port fails now keeps its last text; the object goes all the same.
    try {
        // Comes before online_ is cleared and the port closed, as Send does nothing off line. The
        // catch is needed because an exception leaving a destructor ends the program.
        Display(kPinPadOffLine);
    } catch (const serial::CSerialException&) {
    }
    port_.Close();
    online_ = 0;
}

int CPinPad::Open(int port_number) {
    if (online_) return 1;
    port_number_ = port_number;
    if (!port_.Open(port_number, kPadBaud, serial::kParityEven, kDataBits, serial::kStopOne, serial::kFlowNone)) return 0;
    platform::Timeouts t;
    t.read_interval = kReadIntervalMs;
    t.read_total_multiplier = kReadPerByteMs;
    t.read_total_constant = kReadTotalMs;
    port_.SetTimeouts(t);
    // Set last, so that a failure in SetTimeouts leaves the pad off line. It means that the port
    // is open, not that the pad has answered.
    online_ = 1;
    return 1;
}

bool CPinPad::write_byte(std::uint8_t b) {
    // A write that takes no byte is tried again, up to kByteWrites times; an exception from the
    // port ends the loop at once.
    for (int i = 0; i < kByteWrites; ++i)
        if (port_.Write(&b, 1) == 1) return true;
    return false;
}

int CPinPad::Send(std::string_view text) {
    if (!online_ || text.empty()) return 0;
    // Cut before the check byte is computed, so that it covers just the characters sent.
    text = text.substr(0, kMostSent);
    if (!write_byte(kStx)) return 0;
    for (char c : text)
        if (!write_byte(static_cast<std::uint8_t>(c))) return 0;
    if (!write_byte(kEtx) || !write_byte(pin_pad_lrc(text))) return 0;
    std::uint8_t answer = 0;
    return port_.Read(&answer, 1) == 1 && answer == kAck ? 1 : 0;
}

// The answers to the single sends are not looked at: a pad that missed one shows it on its own
// display, and the callers go on regardless.
int CPinPad::GoOnline() {
    Send("72");
    Send("Q41");
    Send("Z71");
    Send("Z8");
    Display(kPinPadOnLine);
    return 1;
}

int CPinPad::Reset() {
    Send("72");
    Send("Q41");
    Send("Z71");
    return 1;
}

int CPinPad::StartPinEntry() {
    Send("Q40");
    Send("Q1");
    return 1;
}

void CPinPad::SendZ71() { Send("Z71"); }

int CPinPad::Display(std::string_view text) {
    std::string command = kDisplayCommand;
    command.push_back(kDisplayMark);
    // The command is at most 2 + 1 + 16 = 19 characters, so Send never cuts it.
    command.append(text.substr(0, kMostShown));
    Send(command);
    return 1;
}

std::string CPinPad::read_reply(ReplyKind kind) {
    if (!online_) return kPinPadErrorPort;
    const std::string failed_write = kind == ReplyKind::kPin ? "" : kPinPadErrorTxd;
    // Counts the repeats, not the reads: three NAKs allow four reads, and a fourth bad frame gives
    // an empty reply.
    int tries = kReplyTries;
    for (;;) {
        char bytes[kReadBytes];
        const std::uint32_t got = port_.Read(bytes, kReadBytes);
        // Silence ends the exchange without a NAK; only a frame that came in bad is asked for
        // again.
        if (got == 0) return "";
        const ScannedFrame f = scan_pin_pad_reply(std::string_view(bytes, got));
        if (f.eot) return kind == ReplyKind::kPin ? "" : kPinPadErrorEot;
        if (f.check_ok) {
            // Acknowledged before the prefix is looked at: a sound frame of another kind is not
            // asked for again, but yields an empty reply.
            if (!write_byte(kAck)) return failed_write;
            const std::string_view prefix = kind == ReplyKind::kPin ? kPinReplyPrefix : kDebitReplyPrefix;
            if (f.text.compare(0, prefix.size(), prefix) != 0) return "";
            // For a PIN reply, "81.AB" gives "AB".
            return f.text.substr(prefix.size());
        }
        if (tries == 0) return "";
        if (!write_byte(kNak)) return failed_write;
        --tries;
    }
}

std::string CPinPad::ReadPinReply() { return read_reply(ReplyKind::kPin); }

std::string CPinPad::ReadReply() { return read_reply(ReplyKind::kDebit); }

}  // namespace pos::shell
