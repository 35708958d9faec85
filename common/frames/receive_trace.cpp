/*
 * Turns a received frame into trace text and hands the lines back to the caller, which writes
 * them. The body is classified first, and the kind picks both the field line and the byte range
 * that is dumped. Words printed with %hd are cast to short, so 65535 shows as -1.
 */
#include "common/frames/receive_trace.h"

#include <cstdio>

#include "common/services/card_mask.h"
#include "common/frames/message_bodies.h"

namespace pos::frames {

using namespace pos::shared;

namespace {

// Dump of body bytes first..last (inclusive, within the buffer), printable bytes as themselves.
std::string dump_line(const CTermMsg& msg, long first, long last) {
    std::string line = std::string(kReceiveMsgPrefix) + "mesg: |";
    std::string bytes;
    // The end may come from a length byte inside the message, so the loop also stops at the end of
    // the buffer. An end below the start gives an empty dump.
    for (long i = first; i <= last && i < static_cast<long>(kMaxBody); ++i) {
        if (i >= 0) bytes += static_cast<char>(msg.m_mesg[i]);
    }
    mask_card_numbers(bytes);
    for (char ch : bytes) {
        // Without the cast a byte above 127 would be negative where char is signed, and %x would
        // print it with more than two digits.
        auto c = static_cast<std::uint8_t>(ch);
        if (c >= 32 && c <= 126) {
            line += ch;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%.2x>", c);
            line += hex;
        }
    }
    mask_card_numbers(line);
    return line;
}

// The prefix is passed ahead of args, so every fmt must begin with %s. Text beyond 255 characters
// is cut off.
std::string fmt_line(const char* fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, kReceiveMsgPrefix, args...);
    return buf;
}

}  // namespace

std::string trace_term_addr(const CTermMsg& msg) {
    return fmt_line("%sTerm Addr: %hd", static_cast<short>(msg.m_addr));
}

std::string trace_length(const CTermMsg& msg) {
    return fmt_line("%sLength: %hd", static_cast<short>(msg.m_length));
}

std::vector<std::string> trace_body(const CTermMsg& msg) {
    const long n = msg.m_length;
    switch (classify(msg)) {
        case BodyKind::kType1:
            return {fmt_line("%sType1 - lcode: %hd, mslng: %hd", static_cast<short>(type1_lcode(msg)),
                             static_cast<short>(type1_mslng(msg))),
                    dump_line(msg, 8, n - 9)};
        case BodyKind::kTransaction:
            return {fmt_line("%sTransaction - irc: %d, ntrn: %hd, leng: %hd", transaction_irc(msg),
                             transaction_ntrn(msg), static_cast<short>(transaction_leng(msg))),
                    dump_line(msg, 5, n - 6)};
        // An Ack lands here too. The fixed offsets stay inside the buffer, but fields beyond its
        // m_length are whatever the buffer held.
        default: {
            const std::uint8_t* b = msg.m_mesg;
            int msg_length = b[type2::kMsgLength];
            // The last byte shown is counted from the message's own length byte: a value of 5
            // dumps bytes 8 to 12.
            return {fmt_line("%sType2 - dest: %d, source: %d, fun: %d, subfun: %d, flag: %d, rec_no: %d, "
                             "msg_length: %d",
                             b[type2::kDest], b[type2::kSource], b[type2::kFun], b[type2::kSubfun],
                             b[type2::kFlag], type2_rec_no(msg), msg_length),
                    dump_line(msg, 8, msg_length + 7)};
        }
    }
}

std::string trace_drain(std::uint16_t length, std::size_t discarded) {
    return fmt_line("%sBad Length: %d, %zu bytes discarded", static_cast<int>(length), discarded);
}

}  // namespace pos::frames
