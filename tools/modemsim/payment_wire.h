// The socket between the stand-in payment library (tools/ptcoresim) and the simulator's
// Paymentech host: a local stream socket at ROOT/run/modemsim-payment.sock that the simulator
// serves while it runs for the site. The library asks, the simulator answers each message once
// (or, holding a send, never). Integers are little-endian.
//
//   create:  'C'                                   answer: code 0 (a processor) or 1 (none)
//   send:    'S', method (int32), merchant, terminal, request (each: uint32 length, the bytes)
//                                                  answer: code 0 and the answer bytes, or the
//                                                  failure's code and its text
//   answer:  code (int32), uint32 length, the bytes
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pos::modemsim::payment {

// Relative to the site root.
inline constexpr char kSocketName[] = "run/modemsim-payment.sock";

inline constexpr char kCreate = 'C';
inline constexpr char kSend = 'S';
// No field of an honest message comes near this; a longer one is not read.
inline constexpr std::uint32_t kMostFieldBytes = 64 * 1024;

inline constexpr std::int32_t kNoProcessor = 1;

// The stand-in library's own failures of a send (PT_error_code), beside the codes a scenario
// gives: the simulator cannot be reached, it ended the exchange without an answer, or the call
// itself is wrong (no processor or transaction, a negative length).
inline constexpr int kNoSimulator = 9001;
inline constexpr int kNoAnswer = 9002;
inline constexpr int kBadCall = 9003;

struct Message {
    char op = 0;
    std::int32_t method = 0;
    std::string merchant;
    std::string terminal;
    std::string request;
};

struct Answer {
    std::int32_t code = 0;
    std::string bytes;
};

enum class Parsed { kMore, kDone, kBad };

std::string encode(const Message& m);
std::string encode(const Answer& a);
// A whole message or answer from the front of `buffer`: kDone with `*used` bytes taken, kMore
// while it is incomplete, kBad when it can never become one.
Parsed parse(std::string_view buffer, Message* m, std::size_t* used);
Parsed parse(std::string_view buffer, Answer* a, std::size_t* used);

// All of `bytes` on the socket `fd`; false when the peer is gone (never a SIGPIPE).
bool write_all(int fd, const std::string& bytes);

}  // namespace pos::modemsim::payment
